#pragma once
// What the two print benchmarks share: the generated mailing file, the #10 design merged with it and
// the process's memory figures.
#include "document/AppState.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace printbench {

inline TextUnit makeUnit(const QString& text, int type, int justification = 0, int size = 10)
{
    TextUnit u;
    u.TEXT = text;
    u.TYPE = static_cast<int16_t>(type);
    u.JUSTIFICATION = static_cast<int16_t>(justification);
    u.FONTNAME = QStringLiteral("Liberation Sans");
    u.FONTSIZE = size;
    return u;
}

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:"), or -1.
inline long procKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// csvFolder/mailing.csv with count customers; false when it cannot be written.
inline bool writeMailing(const QString& csvFolder, int count)
{
    QDir().mkpath(csvFolder);
    QFile csv(csvFolder + QStringLiteral("/mailing.csv"));
    if (!csv.open(QIODevice::WriteOnly)) return false;
    csv.write("Name,Street,City,Zip\r\n");
    for (int i = 0; i < count; ++i)
        csv.write(QStringLiteral("Customer %1,%2 Main Street,Springfield,%3\r\n")
                      .arg(i)
                      .arg(i + 1)
                      .arg(100000000 + i)
                      .toLatin1());
    return true;
}

// The return address in box 0 and the merged address in box 1.
inline void setAddressBoxes(AppState& state)
{
    const TextUnit nl8 = makeUnit(QStringLiteral("\r\n"), 2, 0, 8), nl12 = makeUnit(QStringLiteral("\r\n"), 2, 0, 12);
    state.TextBoxes[0].Units = std::vector<TextUnit>{
        makeUnit(QStringLiteral("Quorvane Mail Room"), 0, 0, 8), nl8, makeUnit(QStringLiteral("1 Dock Road"), 0, 0, 8),
        nl8, makeUnit(QStringLiteral("Harbourtown, ST 01234"), 0, 0, 8), nl8};
    state.TextBoxes[1].Units = std::vector<TextUnit>{
        makeUnit(QStringLiteral("<<Name>>"), 1, 0, 12), nl12, makeUnit(QStringLiteral("<<Street>>"), 1, 0, 12), nl12,
        makeUnit(QStringLiteral("<<City>>"), 1, 0, 12), makeUnit(QStringLiteral(" "), 3, 0, 12),
        makeUnit(QStringLiteral("<<Zip>>"), 1, 0, 12), nl12, makeUnit(QStringLiteral("USA"), 0, 0, 12), nl12};
}

} // namespace printbench
