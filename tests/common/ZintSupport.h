#pragma once
// zint as the independent encoder the barcode tests compare with. Each symbol comes back as one letter
// per bar, as a decoder of the drawn bars reports it: "F" full bar, "A" ascender, "D" descender,
// "T" tracker. POSTNET and PLANET bars stand on one line, so their short bars read "D".
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zint {

inline constexpr int Postnet = 40;
inline constexpr int Planet = 82;
inline constexpr int IntelligentMail = 85;

inline QString executable() { return QStandardPaths::findExecutable(QStringLiteral("zint")); }

// Fails the calling test (the tests need zint, they never pass without it) when it is missing.
#define REQUIRE_ZINT()                                                                            \
    do {                                                                                          \
        if (zint::executable().isEmpty())                                                         \
            FAIL() << "zint is not installed: install the Debian package \"zint\" (listed in "     \
                      "scripts/packages.txt)";                                                    \
    } while (0)

// The bits of one --dump row, one entry per column.
inline std::vector<bool> dumpBits(const QString& row)
{
    std::vector<bool> bits;
    for (QChar c : row) {
        if (c == QLatin1Char(' ')) continue;
        const int v = QString(c).toInt(nullptr, 16);
        for (int b = 3; b >= 0; --b) bits.push_back(v & (1 << b));
    }
    return bits;
}

// Encodes every input in one zint call; one bar string per input, in order. An input zint refuses
// makes the whole call fail (an empty list and a test failure).
inline QStringList encode(int symbology, const QStringList& inputs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("inputs.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << file.toStdString();
        return {};
    }
    out.write(inputs.join(QLatin1Char('\n')).toLatin1() + '\n');
    out.close();
    QProcess zint;
    zint.start(executable(), {QStringLiteral("-b"), QString::number(symbology), QStringLiteral("--batch"),
                              QStringLiteral("-i"), file, QStringLiteral("--dump")});
    if (!zint.waitForFinished(120000) || zint.exitCode() != 0) {
        ADD_FAILURE() << "zint failed: " << zint.readAllStandardError().toStdString();
        return {};
    }
    QStringList rows = QString::fromLatin1(zint.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int perSymbol = symbology == IntelligentMail ? 3 : 2;
    if (rows.size() != inputs.size() * perSymbol) {
        ADD_FAILURE() << "zint gave " << rows.size() << " rows for " << inputs.size() << " inputs";
        return {};
    }
    QStringList symbols;
    for (int s = 0; s < inputs.size(); ++s) {
        QString bars;
        if (perSymbol == 2) {
            const auto tall = dumpBits(rows[2 * s]), all = dumpBits(rows[2 * s + 1]);
            for (std::size_t c = 0; c < all.size(); ++c)
                if (all[c]) bars += QLatin1Char(c < tall.size() && tall[c] ? 'F' : 'D');
        } else {
            const auto asc = dumpBits(rows[3 * s]), track = dumpBits(rows[3 * s + 1]), desc = dumpBits(rows[3 * s + 2]);
            for (std::size_t c = 0; c < track.size(); ++c) {
                if (!track[c]) continue;
                const bool a = c < asc.size() && asc[c], d = c < desc.size() && desc[c];
                bars += QLatin1Char(a ? (d ? 'F' : 'A') : (d ? 'D' : 'T'));
            }
        }
        symbols << bars;
    }
    return symbols;
}

inline QString encodeOne(int symbology, const QString& input)
{
    const QStringList s = encode(symbology, {input});
    return s.isEmpty() ? QString() : s.first();
}

} // namespace zint
