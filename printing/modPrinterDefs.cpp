#include "printing/modPrinterDefs.h"

#include "foundation/VbCompat.h"
#include "foundation/modUtils.h"
#include "platform/AppInfo.h"
#include "render/RenderUnits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace modPrinterDefs {

namespace {

VbError asVbError(const std::exception& e)
{
    if (const auto* vb = dynamic_cast<const VbError*>(&e)) return *vb;
    return VbError(VbErr::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
}

void report(AppState& state, const std::exception& e, const QString& tag)
{
    if (state.dialogs) StandardError(asVbError(e), tag, *state.dialogs);
}

bool writtenOnWindows(const QString& path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return path.contains(QLatin1Char('\\')) || drive.match(path).hasMatch();
}

VbError overflow() { return VbError(VbErr::Overflow, QStringLiteral("Overflow")); }

// The text up to and including the first comma, read as a number; the rest stays in value. Without a
// comma the number is 0 and value is left whole for the next field. A number beyond the range of a
// Double ("1e999") is an overflow, not an infinity that would travel on into the layout.
double takeField(QString& value)
{
    const int comma = value.indexOf(QLatin1Char(','));
    const double number = vb::Val(value.left(comma + 1));
    if (!std::isfinite(number)) throw overflow();
    value = value.mid(comma + 1);
    return number;
}

// The strips of all clusters stack on the envelope, so together they must fit the largest envelope;
// a height past it would put the blocks, their lines and the purge page's bars beyond every screen and
// page. Heights count by their size: a strip of a negative height takes no room on the screen, but the
// purge page still adds it up.
bool stripsFitEnvelope(const ClusterTable& clusters, int cluster, int strip, double height)
{
    // The design window's millimetre and centimetre (56.7 and 567 twips) make an inch a little more
    // than 1440 twips there; the strips must fit in every unit.
    constexpr double MaxInches = render::MaxEnvelopeTwips / (25.4 * 56.7);
    double total = std::abs(height);
    for (int c = 0; c < printdef::ClusterCount; ++c)
        for (int s = 0; s < printdef::StripCount; ++s)
            if (c != cluster || s != strip) total += std::abs(clusters[c][s].Height);
    return total <= MaxInches;
}

// The file's lines: Windows-1252, or UTF-8 after a byte order mark; CR LF or LF ends a line.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VbError(VbErr::FileNotFound, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw VbError(57, QStringLiteral("Device I/O error reading %1").arg(path));
    QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3)
                                                     : vb::fromCp1252(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast(); // the last line's end
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

// Nothing but spaces (a tab is not a blank here: such a line holds no "=" and stops the reading).
bool isBlank(const QString& line)
{
    for (QChar c : line)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

} // namespace

void ResetPrinterDef(AppState& state)
{
    try {
        state.PrinterDefFile.clear();
        state.PrinterDefName.clear();
        state.PrinterHeadType.clear();
        state.PrinterNumHeads = 1;
        for (auto& cluster : state.PrinterClusters) cluster.fill(ClusterStrip{});
    } catch (const std::exception& e) {
        report(state, e, QStringLiteral("XMRV:2012"));
    }
}

void ParseCluster(AppState& state, const QString& clusterValue)
{
    try {
        QString value = clusterValue;
        const qint16 cluster = vb::CInt(takeField(value));
        const qint16 strip = vb::CInt(takeField(value));
        const double height = takeField(value);
        const bool printable = vb::CInt(vb::Val(value)) != 0;
        if (cluster < 0 || cluster >= printdef::ClusterCount || strip < 0 || strip >= printdef::StripCount)
            throw VbError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        if (!stripsFitEnvelope(state.PrinterClusters, cluster, strip, height)) throw overflow();
        state.PrinterClusters[cluster][strip] = ClusterStrip{height, printable};
    } catch (const std::exception& e) {
        report(state, e, QStringLiteral("XMRV:2013"));
    }
}

QString LocateDefFile(const QString& path)
{
    if (path.trimmed().isEmpty() || path.contains(QChar(0))) return {};
    if (QFileInfo(path).isFile()) return path;
    if (!writtenOnWindows(path)) return {};
    QString unix = path;
    unix.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(unix).isFile()) return unix;
    // A job or setting made on Windows names the program folder there; the same definition ships here.
    const QString name = unix.mid(unix.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty()) return {};
    const QDir printers(platform::AppInfo::programFolder() + QStringLiteral("/printers"));
    for (const QString& entry : printers.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return printers.filePath(entry);
    return {};
}

void ReadDefFile(AppState& state, const QString& path)
{
    const auto& res = state.res();
    state.LineOverflowReported = false; // a definition read is told its surplus of lines afresh
    try {
        const QString found = LocateDefFile(path);
        if (found.isEmpty()) {
            // A job made while no definition was in use names none: it takes the defaults as it was
            // made with them, without a word. A file that was named and is gone is told, by its name,
            // so the user knows which definition to put back.
            if (!path.trimmed().isEmpty() && state.dialogs)
                state.dialogs->messageBox(res.MODPRINTERDEFS_READDEFFILE_MSGBOX1() + QStringLiteral("\n\n")
                                              + QDir::toNativeSeparators(path),
                                          platform::Msg::Exclamation, res.ERROR());
            state.PrinterDefName = QStringLiteral("Generic");
            state.PrinterHeadType = QStringLiteral("Moving Head");
            state.PrinterNumHeads = 0;
            return;
        }
        ResetPrinterDef(state);
        state.PrinterDefFile = found;
        for (const QString& line : readLines(found)) {
            if (isBlank(line)) continue;
            if (line.startsWith(QLatin1Char('#'))) continue;
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0) throw VbError(VbErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
            const QString key = line.left(eq);
            const QString value = line.mid(eq + 1);
            if (key == QLatin1String("PRINTER_NAME")) {
                state.PrinterDefName = value;
            } else if (key == QLatin1String("HEAD_TYPE")) {
                if (value == QLatin1String("MOVING_HEAD")) {
                    state.PrinterHeadType = QStringLiteral("Moving Head");
                } else if (value == QLatin1String("FIXED_HEAD")) {
                    state.PrinterHeadType = QStringLiteral("Fixed Head");
                } else {
                    if (state.dialogs)
                        state.dialogs->messageBox(res.MODPRINTERDEFS_READDEFFILE_MSGBOX2(), platform::Msg::Critical,
                                                  res.ERROR());
                    state.PrinterHeadType = QStringLiteral("Moving Head");
                }
            } else if (key == QLatin1String("NUM_HEADS")) {
                state.PrinterNumHeads = vb::CInt(vb::Val(value));
            } else if (key == QLatin1String("CLUSTER")) {
                ParseCluster(state, value);
            } else if (key == QLatin1String("ADDRESS_CLUSTER")) {
                state.PrinterAddressCluster = vb::CInt(vb::Val(value));
            }
        }
    } catch (const std::exception& e) {
        report(state, e, QStringLiteral("XMRV:2011"));
    }
}

} // namespace modPrinterDefs
