#pragma once
// A merge context with scripted dialogs, shared by the merge-source tests.
#include "datasources/DataContext.h"
#include "platform/UserDialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

struct MergeTestContext : DataContext {
    platform::FakeUserDialogs fake;
    MergeTestContext() { dialogs = &fake; }
};

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

// A value as the independent exports of the fixtures write it: Null, dates as "yyyy-MM-dd hh:mm:ss",
// numbers in their shortest form.
inline QString render(const QVariant& v)
{
    if (!v.isValid()) return QStringLiteral("<Null>");
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}
