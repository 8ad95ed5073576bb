#pragma once
// A merge context with scripted dialogs, shared by the merge-source tests.
#include "datasources/DataContext.h"
#include "platform/UserDialogs.h"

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

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}
