#include "document/modJobs.h"

#include "datasources/modLabelFormat.h"
#include "datasources/modSchema.h"
#include "document/TextUnits.h"
#include "document/modDocument.h"
#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modUtils.h"
#include "platform/AppInfo.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using jobfile::JobQuery;
using jobfile::JobRow;
using jobfile::JobValue;

namespace modJobs {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void report(AppState& state, const std::exception& e, const QString& tag)
{
    if (state.dialogs) StandardError(asVbError(e), tag, *state.dialogs);
}

// Every failure to read a job names the job file after its own text.
VbError namingFile(const std::exception& e, const QString& path)
{
    VbError err = asVbError(e);
    err.Description += QStringLiteral(": ") + path;
    return err;
}

// Where in the job a message points: the line, and for a row the member and value it holds.
QString lineText(const clsResources& res, int line) { return res.JobFileLine() + QStringLiteral(" %1").arg(line); }
QString rowText(const clsResources& res, const JobRow& row)
{
    return lineText(res, row.LINE) + QStringLiteral(": %1 \"%2\"").arg(row.CONTROL_MEMBER, row.VALUE);
}

// A loader could not take a row of the job: said with the loader's site tag, naming the file and,
// when one is known, the row and its value; the job is then not opened.
void fail(JobReader& r, const std::exception& e, const QString& tag)
{
    r.failed = true;
    VbError err = namingFile(e, r.path);
    if (r.row) err.Description += QStringLiteral(" ") + rowText(r.state.res(), *r.row);
    report(r.state, err, tag);
}

IDesignWindow& design(AppState& state)
{
    if (!state.designWindow) throw VbError(VbErr::ObjectNotSet, QStringLiteral("Object variable not set"));
    return *state.designWindow;
}

IMainWindow& mainWindow(AppState& state)
{
    if (!state.mainWindow) throw VbError(VbErr::ObjectNotSet, QStringLiteral("Object variable not set"));
    return *state.mainWindow;
}

// Stored paths may come from the Windows program: when the path as written names nothing, the same
// path with "\" read as "/" is tried. Empty text when neither exists.
QString existingFile(const QString& path)
{
    // A name holding a NUL character names no file (and the file system layer would warn about it).
    if (path.isEmpty() || path.contains(QChar(0))) return {};
    if (QFileInfo(path).isFile()) return path;
    if (path.contains('\\')) {
        QString unix = path;
        unix.replace('\\', '/');
        if (QFileInfo(unix).isFile()) return unix;
    }
    return {};
}

// ---- Writing -----------------------------------------------------------------------------------

class RowWriter {
public:
    explicit RowWriter(QString separator) : m_sep(std::move(separator)) {}
    void add(const JobValue& type, const JobValue& num, const JobValue& unit, const JobValue& member,
             const JobValue& value)
    {
        rows << jobfile::FormatJobRow(type, num, unit, member, value, m_sep);
    }
    QStringList rows;

private:
    QString m_sep;
};

float single(double v) { return static_cast<float>(v); }

void addGeometry(RowWriter& w, const char* type, const JobValue& num, const JobValue& unit, const ObjectRect& r,
                 std::initializer_list<const char*> order)
{
    for (const char* m : order) {
        const QLatin1String member(m);
        double v = 0;
        if (member == QLatin1String("HEIGHT")) v = r.Height;
        else if (member == QLatin1String("WIDTH")) v = r.Width;
        else if (member == QLatin1String("TOP")) v = r.Top;
        else v = r.Left;
        w.add(type, num, unit, m, single(v));
    }
}

void writeGlobalRows(AppState& state, RowWriter& w, const JobServices& services)
{
    const platform::AppVersion version = platform::AppInfo::version();
    const DocumentState& doc = state.DocumentState;
    IJobPrinter* printer = services.printer;
    w.add("GLOBAL", "", "", "APP_MAJOR", version.Major);
    w.add("GLOBAL", "", "", "APP_MINOR", version.Minor);
    w.add("GLOBAL", "", "", "APP_REVISION", version.Revision);
    w.add("GLOBAL", "", "", "FILENAME", state.MergeFileName);
    w.add("GLOBAL", "", "", "HEADER_ROW", doc.HeaderRow);
    w.add("GLOBAL", "", "", "SCALEMODE", design(state).ScaleMode());
    w.add("GLOBAL", "", "", "ENVELOPE_WIDTH", state.EnvelopeWidth);
    w.add("GLOBAL", "", "", "ENVELOPE_HEIGHT", state.EnvelopeHeight);
    w.add("GLOBAL", "", "", "ENVELOPE_SIZE", state.EnvelopeSize);
    w.add("GLOBAL", "", "", "PRINTER_DEF_FILE", state.PrinterDefFile);
    w.add("GLOBAL", "", "", "PRINTER_NAME", printer ? printer->deviceName() : QString());
    w.add("GLOBAL", "", "", "PAPER_SIZE", printer ? printer->paperSize() : doc.PaperSize);
    w.add("GLOBAL", "", "", "PAPER_ORIENTATION", printer ? printer->orientation() : doc.Orientation);
    w.add("GLOBAL", "", "", "PAPER_BIN", printer ? printer->paperBin() : doc.PaperBin);
    // A printer that cannot tell its quality gives no row; the save goes on.
    try {
        std::optional<int> quality = printer ? printer->printQuality() : std::optional<int>(doc.PrintQuality);
        if (quality) w.add("GLOBAL", "", "", "PRINT_QUALITY", *quality);
    } catch (const std::exception&) {
    }
}

void writeTextBoxes(AppState& state, RowWriter& w)
{
    IDesignWindow& dw = design(state);
    for (int n = 0; n < design::TextBoxCount; ++n) {
        const TextBoxRecord& box = state.TextBoxes[n];
        const ObjectRect r = dw.geometry(ControlKind::rtBox, n);
        w.add("TEXTBOX", n, "-1", "TYPE", box.TYPE);
        w.add("TEXTBOX", n, "-1", "BLANKLINE", box.BLANKLINE);
        w.add("TEXTBOX", n, "-1", "UPPERCASE", box.UPPERCASE);
        addGeometry(w, "TEXTBOX", n, "-1", r, {"HEIGHT", "WIDTH", "TOP", "LEFT"});
        w.add("TEXTBOX", n, "-1", "ACTIVE", dw.isObjectVisible(ControlKind::rtBox, n));
        const int last = box.Units ? int(box.Units->size()) - 1 : -1;
        w.add("TEXTBOX", n, "-1", "NUMUNITS", last);
        if (!box.Units) continue;
        for (int u = 0; u <= last; ++u) {
            const TextUnit& unit = (*box.Units)[u];
            w.add("TEXTBOX", n, u, "FONTBOLD", unit.FONTBOLD);
            w.add("TEXTBOX", n, u, "FONTITALIC", unit.FONTITALIC);
            w.add("TEXTBOX", n, u, "FONTNAME", unit.FONTNAME);
            w.add("TEXTBOX", n, u, "FONTSIZE", unit.FONTSIZE);
            w.add("TEXTBOX", n, u, "FONTSTRIKETHRU", unit.FONTSTRIKETHRU);
            w.add("TEXTBOX", n, u, "FONTUNDERLINE", unit.FONTUNDERLINE);
            w.add("TEXTBOX", n, u, "JUSTIFICATION", unit.JUSTIFICATION);
            w.add("TEXTBOX", n, u, "STARTPOINT", unit.STARTPOINT);
            w.add("TEXTBOX", n, u, "TEXT", unit.TEXT);
            w.add("TEXTBOX", n, u, "TYPE", unit.TYPE);
        }
    }
}

void writeObjects(AppState& state, RowWriter& w)
{
    IDesignWindow& dw = design(state);
    for (int i = 0; i < design::GraphicCount; ++i) {
        w.add("GRAPHIC", i, "", "FILENAME", state.GraphicFiles[i]);
        addGeometry(w, "GRAPHIC", i, "", dw.geometry(ControlKind::pbGraphic, i), {"HEIGHT", "LEFT", "TOP", "WIDTH"});
        w.add("GRAPHIC", i, "", "ACTIVE", dw.isObjectVisible(ControlKind::pbGraphic, i));
    }
    for (int i = 0; i < 5; ++i) {
        const GraphicTextProps p = dw.graphicText(i);
        // The window hands its lines back with LF; the job keeps the CR LF every text line ends with.
        QString lines = p.Text;
        lines.replace(kCrLf, QStringLiteral("\n"));
        lines.replace(QLatin1Char('\n'), kCrLf);
        w.add("GRAPHICTEXT", i, "", "TEXT", lines);
        w.add("GRAPHICTEXT", i, "", "FONTBOLD", p.Font.FontBold);
        w.add("GRAPHICTEXT", i, "", "FONTITALIC", p.Font.FontItalic);
        w.add("GRAPHICTEXT", i, "", "FONTNAME", p.Font.FontName);
        w.add("GRAPHICTEXT", i, "", "FONTSIZE", JobValue::fixed4(p.Font.FontSize));
        w.add("GRAPHICTEXT", i, "", "FONTSTRIKETHRU", p.Font.FontStrikethru);
        w.add("GRAPHICTEXT", i, "", "FONTUNDERLINE", p.Font.FontUnderline);
        addGeometry(w, "GRAPHICTEXT", i, "", dw.geometry(ControlKind::rtGraphic, i), {"HEIGHT", "LEFT", "TOP", "WIDTH"});
        w.add("GRAPHICTEXT", i, "", "ACTIVE", dw.isObjectVisible(ControlKind::rtGraphic, i));
    }
    for (int i = 0; i < design::BarcodeCount; ++i) {
        const BarcodeRecord& b = state.Barcodes[i];
        w.add("BARCODE", i, "", "CALCHECKDIGIT", b.CALCHECKDIGIT);
        w.add("BARCODE", i, "", "FONTNAME", b.FONTNAME);
        w.add("BARCODE", i, "", "TEXT", b.TEXT);
        w.add("BARCODE", i, "", "ACTIVE", dw.isObjectVisible(ControlKind::pBarcode, i));
        addGeometry(w, "BARCODE", i, "", dw.geometry(ControlKind::pBarcode, i), {"TOP", "LEFT", "WIDTH", "HEIGHT"});
        w.add("BARCODE", i, "", "FONTSIZE", b.FONTSIZE);
        w.add("BARCODE", i, "", "POSITION", b.POSITION);
        w.add("BARCODE", i, "", "TEXTBOXINDEX", b.TEXTBOXINDEX);
    }
    for (int i = 0; i < design::RotateTextCount; ++i) {
        const RotateTextRecord& t = state.RotateTexts[i];
        w.add("ROTATETEXT", i, "", "FONTNAME", t.FONTNAME);
        w.add("ROTATETEXT", i, "", "ANGLE", t.ANGLE);
        w.add("ROTATETEXT", i, "", "TEXT", t.TEXT);
        w.add("ROTATETEXT", i, "", "FONTBOLD", t.FONTBOLD);
        w.add("ROTATETEXT", i, "", "FONTITALIC", t.FONTITALIC);
        w.add("ROTATETEXT", i, "", "FONTSTRIKETHRU", t.FONTSTRIKETHRU);
        w.add("ROTATETEXT", i, "", "FONTSIZE", t.FONTSIZE);
        w.add("ROTATETEXT", i, "", "FONTUNDERLINE", t.FONTUNDERLINE);
        w.add("ROTATETEXT", i, "", "ACTIVE", dw.isObjectVisible(ControlKind::pbRotateText, i));
        addGeometry(w, "ROTATETEXT", i, "", dw.geometry(ControlKind::pbRotateText, i), {"LEFT", "WIDTH", "HEIGHT", "TOP"});
    }
    {
        const PermitRecord& p = state.PermitRecord;
        const FontAttributes f = dw.permitFont();
        w.add("PERMIT", "", "", "ACTIVE", dw.isObjectVisible(ControlKind::pbPermit, 0));
        addGeometry(w, "PERMIT", "", "", dw.geometry(ControlKind::pbPermit, 0), {"TOP", "LEFT", "WIDTH", "HEIGHT"});
        w.add("PERMIT", "", "", "PERMITTOP", p.PERMITTOP);
        w.add("PERMIT", "", "", "CITYSTATE", p.CITYSTATE);
        w.add("PERMIT", "", "", "PERMITNUMBER", p.PERMITNUMBER);
        w.add("PERMIT", "", "", "MAILTYPE", p.MAILTYPE);
        w.add("PERMIT", "", "", "MAILFROMZIP", p.MAILFROMZIP);
        w.add("PERMIT", "", "", "PAID", p.PAID);
        w.add("PERMIT", "", "", "PERMITBOTTOM", p.PERMITBOTTOM);
        w.add("PERMIT", "", "", "FONTNAME", f.FontName);
        w.add("PERMIT", "", "", "FONTSIZE", single(f.FontSize));
        w.add("PERMIT", "", "", "FONTBOLD", f.FontBold);
        w.add("PERMIT", "", "", "FONTITALIC", f.FontItalic);
        w.add("PERMIT", "", "", "FONTSTRIKETHRU", f.FontStrikethru);
        w.add("PERMIT", "", "", "FONTUNDERLINE", f.FontUnderline);
    }
    {
        const IndiciaRecord& r = state.IndiciaRecord;
        w.add("INDICIA", "", "", "ACTIVE", dw.isObjectVisible(ControlKind::pbIndicia, 0));
        addGeometry(w, "INDICIA", "", "", dw.geometry(ControlKind::pbIndicia, 0), {"TOP", "LEFT", "WIDTH", "HEIGHT"});
        w.add("INDICIA", "", "", "CPCNUMBER", r.CPCNUMBER);
        w.add("INDICIA", "", "", "MAILTYPE", r.MAILTYPE);
        w.add("INDICIA", "", "", "LANGUAGE", r.LANGUAGE);
    }
    for (int i = 0; i < 4; ++i)
        w.add("PICCLUSTER", i, "", "TOP", single(dw.geometry(ControlKind::picCluster, i).Top));

    const SchemaRecord& s = state.SchemaRecord;
    if (s.DELIMITTYPE != 0) {
        w.add("SCHEMA", "", "-1", "DELIMITTYPE", s.DELIMITTYPE);
        w.add("SCHEMA", "", "-1", "DELIMITER", s.DELIMITER);
        w.add("SCHEMA", "", "-1", "NUMCOLUMNS", s.NUMCOLUMNS);
        // The list ends with one spare entry that carries no width.
        if (s.DELIMITTYPE == 2 && s.COLWIDTH)
            for (int c = 0; c + 1 < int(s.COLWIDTH->size()); ++c) w.add("SCHEMA", "", c, "COLWIDTH", (*s.COLWIDTH)[c]);
    }
}

} // namespace

QStringList JobRows(AppState& state, const JobServices& services)
{
    const QString sep = jobfile::GetListSeparator();
    RowWriter w(sep);
    w.rows << jobfile::HeaderRow(sep);
    writeGlobalRows(state, w, services);
    writeTextBoxes(state, w);
    writeObjects(state, w);
    return w.rows;
}

namespace {

// The job's bytes: Windows-1252 as always when every character fits, so such a job stays byte for
// byte what it was; otherwise UTF-8 behind its byte-order mark, which the reader takes, rather than
// turning a Polish or Greek name into question marks.
QByteArray jobBytes(const QString& text)
{
    const QByteArray ansi = vb::toCp1252(text);
    if (vb::fromCp1252(ansi) == text) return ansi;
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

VbError fileError(int number, const QString& why, const QString& path)
{
    return VbError(number, (why.isEmpty() ? QStringLiteral("Path not found") : why) + QStringLiteral(": ") + path);
}

// Writes over the file itself, for a writable job in a folder that takes no new file. The old
// contents go aside into the program's own data folder first and come back when the write fails.
void writeInPlace(const QString& path, const QByteArray& bytes)
{
    const QString asideFolder = platform::AppInfo::dataFolder();
    QDir().mkpath(asideFolder);
    const QString aside =
        QDir(asideFolder).filePath(QStringLiteral("job-%1-%2.bak").arg(QCoreApplication::applicationPid()).arg(
            QDateTime::currentMSecsSinceEpoch()));
    QFile::remove(aside);
    if (!QFile::copy(path, aside))
        throw fileError(VbErr::PermissionDenied, QStringLiteral("Could not keep a copy in %1").arg(asideFolder), path);
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ok = ok && file.write(bytes) == bytes.size();
    ok = file.flush() && ok;
    const QString why = file.errorString();
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok) {
        // Put the old job back byte for byte.
        QFile restore(path);
        QFile old(aside);
        if (restore.open(QIODevice::WriteOnly | QIODevice::Truncate) && old.open(QIODevice::ReadOnly)) {
            restore.write(old.readAll());
            if (restore.flush()) QFile::remove(aside);
        }
        throw fileError(VbErr::PermissionDenied, why, path);
    }
    QFile::remove(aside);
}

} // namespace

bool SaveJob(AppState& state, const QString& path, const JobServices& services)
{
    try {
        const QStringList rows = JobRows(state, services);
        QString text;
        qsizetype size = 0;
        for (const QString& row : rows) size += row.size() + 2;
        text.reserve(size);
        for (const QString& row : rows) {
            text += row;
            text += kCrLf;
        }
        const QByteArray bytes = jobBytes(text);

        // The old job stays in place until the new one is complete, on a full disk too.
        const platform::FileWrite written = platform::WriteFileAtomically(path, bytes);
        if (!written.opened) {
            const QFileInfo info(path);
            const QFileInfo folder(info.absolutePath());
            // The folder refuses the temporary file, but the job itself may be written.
            if (info.isFile() && info.isWritable() && folder.isDir() && !folder.isWritable()) {
                writeInPlace(path, bytes);
                return true;
            }
            throw fileError(VbErr::PathNotFound, written.error, path);
        }
        if (!written) throw fileError(VbErr::PermissionDenied, written.error, path);
        return true;
    } catch (const std::exception& e) {
        report(state, e, QStringLiteral("MRV:2008"));
        return false;
    }
}

// ---- Reading -----------------------------------------------------------------------------------

namespace {

// Loader-side conversions.
double locNumber(const QString& v) { return jobfile::jobNumberOrThrow(v); }
float locSingle(const QString& v)
{
    const double d = locNumber(v);
    if (std::fabs(d) > 3.402823466e38) throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
    return static_cast<float>(d);
}
// A float stored from a leading number. The value was written in the locale's form, so a decimal
// comma is read as well; a text that is no number falls back to its leading number.
float leadingSingle(const QString& v)
{
    if (const auto d = jobfile::jobNumber(v); d && std::isfinite(*d) && std::fabs(*d) <= 3.402823466e38)
        return static_cast<float>(*d);
    return static_cast<float>(vb::Val(v));
}

void setGeometryMember(IDesignWindow& dw, ControlKind kind, int index, const QString& member, const QString& value)
{
    ObjectRect r = dw.geometry(kind, index);
    const double v = locSingle(value);
    if (member == QLatin1String("HEIGHT")) r.Height = v;
    else if (member == QLatin1String("WIDTH")) r.Width = v;
    else if (member == QLatin1String("TOP")) r.Top = v;
    else r.Left = v;
    dw.setGeometry(kind, index, r);
}

bool isGeometry(const QString& m)
{
    return m == QLatin1String("HEIGHT") || m == QLatin1String("WIDTH") || m == QLatin1String("TOP") ||
           m == QLatin1String("LEFT");
}

JobQuery typeAndNum(const char* type, int i)
{
    JobQuery q;
    q.CONTROL_TYPE = QLatin1String(type);
    q.CONTROL_NUM = QString::number(i);
    return q;
}

JobQuery typeOnly(const char* type)
{
    JobQuery q;
    q.CONTROL_TYPE = QLatin1String(type);
    return q;
}

} // namespace

namespace {

// Whether the loaders take this row's value. A job is checked whole before anything of the current
// design is touched, so one bad value refuses the job instead of leaving half a design.
void checkValue(const JobRow& row)
{
    const QString type = row.CONTROL_TYPE.toUpper();
    const QString& m = row.CONTROL_MEMBER;
    const QString& v = row.VALUE;
    static const QStringList bools = {"ACTIVE", "HEADER_ROW", "FONTBOLD", "FONTITALIC", "FONTSTRIKETHRU",
                                      "FONTUNDERLINE", "CALCHECKDIGIT"};
    static const QStringList ints = {"TYPE", "BLANKLINE", "NUMUNITS", "SCALEMODE", "ENVELOPE_SIZE", "PAPER_SIZE",
                                     "PAPER_ORIENTATION", "PAPER_BIN", "JUSTIFICATION", "POSITION",
                                     "TEXTBOXINDEX", "DELIMITTYPE", "COLWIDTH"};
    if (bools.contains(m)) jobfile::jobBool(v);
    else if (isGeometry(m)) locSingle(v);
    else if (ints.contains(m)) jobfile::leadingInt(v);
    else if (m == QLatin1String("ENVELOPE_HEIGHT") || m == QLatin1String("ENVELOPE_WIDTH")) locNumber(v);
    else if (m == QLatin1String("UPPERCASE")) vb::CInt(locNumber(v));
    else if (m == QLatin1String("PRINT_QUALITY")) jobfile::leadingLong(v);
    else if (m == QLatin1String("FONTSIZE")) {
        if (type == QLatin1String("GRAPHICTEXT")) locNumber(v);
        else if (type == QLatin1String("TEXTBOX")) jobfile::leadingLong(v);
        else if (type == QLatin1String("BARCODE") || type == QLatin1String("ROTATETEXT")) jobfile::leadingInt(v);
    }
}

// A text box names how many units it has; each of them must be there with its text and its kind, or a
// unit would be built from the rows of the one before it.
const JobRow* missingUnit(const jobfile::JobTable& table)
{
    for (int n = 0; n < design::TextBoxCount; ++n) {
        JobQuery q = typeAndNum("TEXTBOX", n);
        q.UNIT_NUM = QStringLiteral("-1");
        q.CONTROL_MEMBER = QStringLiteral("NUMUNITS");
        for (const JobRow* count : table.select(q)) {
            const int last = jobfile::leadingInt(count->VALUE);
            for (int u = 0; u <= last; ++u) {
                JobQuery unit = typeAndNum("TEXTBOX", n);
                unit.UNIT_NUM = QString::number(u);
                bool text = false, kind = false;
                for (const JobRow* row : table.select(unit)) {
                    text = text || row->CONTROL_MEMBER.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0;
                    kind = kind || row->CONTROL_MEMBER.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0;
                }
                if (!text || !kind) return count;
            }
        }
    }
    return nullptr;
}

} // namespace

std::optional<jobfile::JobTable> readJob(AppState& state, const QString& path)
{
    auto refuse = [&](const QString& why, const QString& detail) {
        if (state.dialogs)
            state.dialogs->messageBox(why + kCrLf + path + kCrLf + detail,
                                      platform::Msg::OKOnly | platform::Msg::Exclamation, AppName());
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(state, VbError(VbErr::PermissionDenied, file.errorString() + QStringLiteral(": ") + path),
               QStringLiteral("XMRV:2619"));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const auto& res = state.res();
    try {
        jobfile::JobTable table = jobfile::JobTable::parse(bytes);
        for (const JobRow& row : table.rows()) {
            try {
                checkValue(row);
            } catch (const std::exception&) {
                refuse(res.JobFileBadValue(), rowText(res, row));
                return std::nullopt;
            }
        }
        if (const JobRow* count = missingUnit(table)) {
            refuse(res.JobFileDamaged(), lineText(res, count->LINE));
            return std::nullopt;
        }
        return table;
    } catch (const jobfile::DamagedJob& e) {
        refuse(res.JobFileDamaged(), lineText(res, e.Line));
    } catch (const jobfile::NotAJob&) {
        // Whatever its name says, a file without the job's columns is told as Open Job tells a name
        // without the job's extension.
        tellNotAJob(state, path);
    } catch (const std::exception& e) {
        report(state, namingFile(e, path), QStringLiteral("XMRV:2619"));
    }
    return std::nullopt;
}

void tellNotAJob(AppState& state, const QString& path)
{
    if (!state.dialogs) return;
    const auto& res = state.res();
    state.dialogs->messageBox(res.FrmMorvelant_mnuOpenJob_msgbox() + kCrLf + path, platform::Msg::OKOnly,
                              res.FrmMorvelant_mnuOpenJob_msgbox_Header());
}

void LoadGlobalRows(JobReader& r)
{
    AppState& state = r.state;
    qint16 unitCode = 5;
    try {
        const QString units = Settings(state.registry).GetUnits();
        unitCode = units == QLatin1String("CENTIMETERS") ? 7 : units == QLatin1String("MILLIMETERS") ? 6 : 5;

        state.DocumentState.HeaderRow = true;
        QString jobPrinter;
        qint16 jobPaperSize = 0, jobOrientation = 0, jobBin = 0;
        qint32 jobQuality = 0;
        const JobRow* heightRow = nullptr;
        const JobRow* widthRow = nullptr;
        for (const JobRow& row : r.table.rows()) {
            if (row.CONTROL_TYPE != QLatin1String("GLOBAL")) continue;
            r.row = &row;
            const QString& m = row.CONTROL_MEMBER;
            const QString& v = row.VALUE;
            if (m == QLatin1String("ENVELOPE_HEIGHT")) heightRow = &row;
            else if (m == QLatin1String("ENVELOPE_WIDTH")) widthRow = &row;
            if (m == QLatin1String("FILENAME")) state.MergeFileName = v;
            else if (m == QLatin1String("HEADER_ROW")) state.DocumentState.HeaderRow = jobfile::jobBool(v);
            else if (m == QLatin1String("SCALEMODE")) unitCode = jobfile::leadingInt(v);
            // The envelope globals are doubles written with 15 digits: read back whole, so a job
            // opened and saved again keeps its bytes.
            else if (m == QLatin1String("ENVELOPE_HEIGHT")) state.EnvelopeHeight = locNumber(v);
            else if (m == QLatin1String("ENVELOPE_WIDTH")) state.EnvelopeWidth = locNumber(v);
            else if (m == QLatin1String("ENVELOPE_SIZE")) state.EnvelopeSize = jobfile::leadingInt(v);
            else if (m == QLatin1String("PRINTER_DEF_FILE")) state.PrinterDefFile = v;
            else if (m == QLatin1String("PRINTER_NAME")) jobPrinter = v;
            else if (m == QLatin1String("PAPER_SIZE")) jobPaperSize = jobfile::leadingInt(v);
            else if (m == QLatin1String("PAPER_ORIENTATION")) jobOrientation = jobfile::leadingInt(v);
            else if (m == QLatin1String("PAPER_BIN")) jobBin = jobfile::leadingInt(v);
            else if (m == QLatin1String("PRINT_QUALITY")) jobQuality = jobfile::leadingLong(v);
        }

        // A unit code the program does not know gives no factor: the paper size stays as it was.
        const float factor = ConvertToTwips(state, unitCode);
        if (factor != 0) {
            // The factors have at most three decimals; taken exactly, so that the envelope derived again
            // from these twips is the one in the job (millimetres' 56.70000076 made 230 mm 230.0000031).
            const double exact = std::round(double(factor) * 1000.0) / 1000.0;
            const double h = exact * state.EnvelopeHeight;
            const double w = exact * state.EnvelopeWidth;
            // A size that fits a number but not a page in twips: the row that gave it is named.
            if (!std::isfinite(h) || !std::isfinite(w)) {
                r.row = !std::isfinite(h) ? heightRow : widthRow;
                throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
            }
            r.row = nullptr;
            state.DocumentState.PaperHeight = h;
            state.DocumentState.PaperWidth = w;
        }

        if (state.printing && state.printing->printersInstalled()) {
            IJobPrinter* printer = r.services.printer;
            if (printer && printer->deviceName() != jobPrinter) {
                bool listed = false;
                for (const QString& name : printer->deviceNames()) {
                    if (name == jobPrinter) {
                        printer->selectPrinter(name);
                        listed = true;
                        break;
                    }
                }
                // The job prints elsewhere than it was made for: the user hears it now, not from the
                // envelopes.
                if (!listed && !jobPrinter.isEmpty() && state.dialogs)
                    state.dialogs->messageBox(state.res().PrinterNotInstalled().arg(jobPrinter, printer->deviceName()),
                                              platform::Msg::OKOnly | platform::Msg::Exclamation, {});
            }
            // From here each step may fail on its own; the next one still runs.
            auto attempt = [](auto&& step) {
                try {
                    step();
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            };
            if (printer) {
                int remembered = 0;
                bool failed = !attempt([&] { remembered = printer->paperSize(); });
                failed = !attempt([&] { printer->setPaperSize(jobPaperSize); }) || failed;
                if (failed) attempt([&] { printer->setPaperSize(remembered); });
            }
            state.DocumentState.PaperSize = jobPaperSize;
            if (printer) attempt([&] { printer->setOrientation(jobOrientation); });
            state.DocumentState.Orientation = jobOrientation;
            // A user size is the job's envelope as it lies, so the printer's page is the design's.
            if (printer && jobPaperSize == 256)
                attempt([&] {
                    const auto& ds = state.DocumentState;
                    if (printer->paperSize() == 256 && ds.PaperWidth > 0 && ds.PaperHeight > 0)
                        printer->setUserSize(std::round(ds.PaperWidth), std::round(ds.PaperHeight),
                                             printer->orientation());
                });
            if (printer) attempt([&] { printer->setPaperBin(jobBin); });
            state.DocumentState.PaperBin = jobBin;
            if (printer) attempt([&] { printer->setPrintQuality(vb::CInt(jobQuality)); });
            state.DocumentState.PrintQuality = jobQuality;
            attempt([&] {
                const QString defFile = existingFile(state.PrinterDefFile);
                state.printing->ReadDefFile(defFile.isEmpty() ? state.PrinterDefFile : defFile);
            });
        }

        LoadPicCluster(r);
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2701"));
        return;
    }

    // The unit switch is not trapped here: its failure ends the opening of the job.
    IMainWindow& main = mainWindow(state);
    if (unitCode == 5) main.mnuInch_Click();
    else if (unitCode == 7) main.mnuCentimeter_Click();
    else if (unitCode == 6) main.mnuMillimeter_Click();
}

void LoadPicCluster(JobReader& r)
{
    try {
        IDesignWindow& dw = design(r.state);
        for (int i = 0; i < 4; ++i) {
            for (const JobRow* row : r.table.select(typeAndNum("PICCLUSTER", i))) {
                r.row = row;
                if (row->CONTROL_MEMBER != QLatin1String("TOP")) continue;
                ObjectRect g = dw.geometry(ControlKind::picCluster, i);
                g.Top = locSingle(row->VALUE);
                dw.setGeometry(ControlKind::picCluster, i, g);
            }
        }
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2709"));
    }
}

void LoadTextBoxes(JobReader& r)
{
    AppState& state = r.state;
    try {
        IDesignWindow& dw = design(state);
        for (int n = 0; n < design::TextBoxCount; ++n) {
            JobQuery q = typeAndNum("TEXTBOX", n);
            q.UNIT_NUM = QStringLiteral("-1");
            for (const JobRow* row : r.table.select(q)) {
                r.row = row;
                const QString& m = row->CONTROL_MEMBER;
                const QString& v = row->VALUE;
                TextBoxRecord& box = state.TextBoxes[n];
                if (m == QLatin1String("TYPE")) box.TYPE = jobfile::leadingInt(v);
                else if (m == QLatin1String("UPPERCASE")) box.UPPERCASE = vb::CInt(locNumber(v));
                else if (m == QLatin1String("BLANKLINE")) box.BLANKLINE = jobfile::leadingInt(v);
                else if (m == QLatin1String("NUMUNITS")) {
                    const qint16 last = jobfile::leadingInt(v);
                    if (last != -1) LoadTextUnits(r, n, last);
                } else if (isGeometry(m)) setGeometryMember(dw, ControlKind::rtBox, n, m, v);
                else if (m == QLatin1String("ACTIVE")) state.TextBoxActive[n] = jobfile::jobBool(v);
            }
        }
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2702"));
    }
}

void LoadTextUnits(JobReader& r, int n, int last)
{
    AppState& state = r.state;
    try {
        // A written job has ten rows per unit; a count beyond the file's rows can only come from a
        // damaged file and would insert thousands of blank units.
        last = std::min<qsizetype>(last, r.table.rows().size());
        QString text, fontName;
        qint16 type = 0, justification = 0;
        qint32 fontSize = 0;
        bool bold = false, italic = false, strike = false, underline = false;
        for (int u = 0; u <= last; ++u) {
            JobQuery q;
            q.UNIT_NUM = QString::number(u);
            q.CONTROL_NUM = QString::number(n);
            const auto rows = r.table.select(q);
            if (!rows.empty()) {
                fontName = QStringLiteral("Arial");
                fontSize = 10;
                for (const JobRow* row : rows) {
                    r.row = row;
                    const QString& m = row->CONTROL_MEMBER;
                    const QString& v = row->VALUE;
                    if (m == QLatin1String("FONTBOLD")) bold = jobfile::jobBool(v);
                    else if (m == QLatin1String("FONTITALIC")) italic = jobfile::jobBool(v);
                    else if (m == QLatin1String("FONTSTRIKETHRU")) strike = jobfile::jobBool(v);
                    else if (m == QLatin1String("FONTUNDERLINE")) underline = jobfile::jobBool(v);
                    else if (m == QLatin1String("FONTNAME")) fontName = v;
                    else if (m == QLatin1String("FONTSIZE")) fontSize = jobfile::leadingLong(v);
                    else if (m == QLatin1String("JUSTIFICATION")) justification = jobfile::leadingInt(v);
                    else if (m == QLatin1String("TEXT")) text = v.isEmpty() ? QStringLiteral(" ") : v;
                    else if (m == QLatin1String("TYPE")) type = jobfile::leadingInt(v);
                }
            }
            InsertTextUnit(state, text, u, n, type);
            TextUnit& unit = state.TextBoxes[n].Units->at(u);
            unit.FONTNAME = fontName;
            unit.FONTBOLD = bold;
            unit.FONTITALIC = italic;
            unit.FONTSIZE = fontSize;
            unit.FONTSTRIKETHRU = strike;
            unit.FONTUNDERLINE = underline;
            unit.JUSTIFICATION = justification;
        }
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2706"));
    }
}

void LoadGraphics(JobReader& r)
{
    AppState& state = r.state;
    try {
        IDesignWindow& dw = design(state);
        for (int i = 0; i < design::GraphicCount; ++i) {
            for (const JobRow* row : r.table.select(typeAndNum("GRAPHIC", i))) {
                r.row = row;
                const QString& m = row->CONTROL_MEMBER;
                const QString& v = row->VALUE;
                if (m == QLatin1String("FILENAME")) {
                    // Every unused slot is saved with an empty name: nothing to load, nothing to say.
                    if (v.isEmpty()) continue;
                    const QString file = existingFile(v);
                    if (!file.isEmpty()) {
                        state.GraphicFiles[i] = v;
                        // A picture this system cannot draw (a Windows metafile, a damaged file) is
                        // reported, but the job keeps naming it and the other pictures still load.
                        if (!dw.loadPicture(i, file))
                            report(state, VbError(481, QStringLiteral("Invalid picture: ") + v +
                                                           (dw.pictureError().isEmpty() ? QString() : QStringLiteral(" (") + dw.pictureError() + QStringLiteral(")"))),
                                   QStringLiteral("MRV:2703"));
                    } else if (state.dialogs) {
                        state.dialogs->messageBox(QStringLiteral("Could not find ") + v,
                                                  platform::Msg::OKOnly | platform::Msg::Critical,
                                                  QStringLiteral("Error"));
                    }
                } else if (isGeometry(m)) {
                    setGeometryMember(dw, ControlKind::pbGraphic, i, m, v);
                } else if (m == QLatin1String("ACTIVE")) {
                    state.GraphicActive[i] = jobfile::jobBool(v);
                }
            }
        }
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2703"));
    }
}

void LoadGraphicText(JobReader& r)
{
    AppState& state = r.state;
    try {
        IDesignWindow& dw = design(state);
        for (int i = 0; i < 5; ++i) {
            for (const JobRow* row : r.table.select(typeAndNum("GRAPHICTEXT", i))) {
                r.row = row;
                const QString& m = row->CONTROL_MEMBER;
                const QString& v = row->VALUE;
                if (isGeometry(m)) {
                    setGeometryMember(dw, ControlKind::rtGraphic, i, m, v);
                    continue;
                }
                if (m == QLatin1String("ACTIVE")) {
                    dw.setObjectVisible(ControlKind::rtGraphic, i, jobfile::jobBool(v));
                    continue;
                }
                GraphicTextProps p = dw.graphicText(i);
                if (m == QLatin1String("TEXT")) p.Text = v;
                else if (m == QLatin1String("FONTBOLD")) p.Font.FontBold = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTITALIC")) p.Font.FontItalic = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTNAME")) p.Font.FontName = v;
                else if (m == QLatin1String("FONTSIZE")) p.Font.FontSize = locNumber(v);
                else if (m == QLatin1String("FONTSTRIKETHRU")) p.Font.FontStrikethru = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTUNDERLINE")) p.Font.FontUnderline = jobfile::jobBool(v);
                else continue;
                dw.setGraphicText(i, p);
            }
        }
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2704"));
    }
}

void LoadBarcodes(JobReader& r)
{
    AppState& state = r.state;
    try {
        IDesignWindow& dw = design(state);
        for (int i = 0; i < design::BarcodeCount; ++i) {
            BarcodeRecord& b = state.Barcodes[i];
            for (const JobRow* row : r.table.select(typeAndNum("BARCODE", i))) {
                r.row = row;
                const QString& m = row->CONTROL_MEMBER;
                const QString& v = row->VALUE;
                if (m == QLatin1String("CALCHECKDIGIT")) b.CALCHECKDIGIT = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTNAME")) b.FONTNAME = v;
                else if (m == QLatin1String("TEXT")) b.TEXT = v;
                else if (m == QLatin1String("ACTIVE")) state.BarcodeActive[i] = jobfile::jobBool(v);
                else if (isGeometry(m)) setGeometryMember(dw, ControlKind::pBarcode, i, m, v);
                else if (m == QLatin1String("FONTSIZE")) b.FONTSIZE = jobfile::leadingInt(v);
                else if (m == QLatin1String("POSITION")) b.POSITION = jobfile::leadingInt(v);
                else if (m == QLatin1String("TEXTBOXINDEX")) b.TEXTBOXINDEX = jobfile::leadingInt(v);
            }
        }
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2705"));
    }
}

void LoadRotatedText(JobReader& r)
{
    AppState& state = r.state;
    try {
        IDesignWindow& dw = design(state);
        for (int i = 0; i < design::RotateTextCount; ++i) {
            RotateTextRecord& t = state.RotateTexts[i];
            for (const JobRow* row : r.table.select(typeAndNum("ROTATETEXT", i))) {
                r.row = row;
                const QString& m = row->CONTROL_MEMBER;
                const QString& v = row->VALUE;
                if (m == QLatin1String("FONTNAME")) t.FONTNAME = v;
                else if (m == QLatin1String("TEXT")) t.TEXT = v;
                else if (m == QLatin1String("ACTIVE")) dw.setObjectVisible(ControlKind::pbRotateText, i, jobfile::jobBool(v));
                else if (isGeometry(m)) setGeometryMember(dw, ControlKind::pbRotateText, i, m, v);
                else if (m == QLatin1String("FONTSIZE")) t.FONTSIZE = jobfile::leadingInt(v);
                else if (m == QLatin1String("FONTBOLD")) t.FONTBOLD = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTITALIC")) t.FONTITALIC = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTSTRIKETHRU")) t.FONTSTRIKETHRU = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTUNDERLINE")) t.FONTUNDERLINE = jobfile::jobBool(v);
                else if (m == QLatin1String("ANGLE")) t.ANGLE = leadingSingle(v);
            }
        }
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2707"));
    }
}

void LoadPermit(JobReader& r)
{
    AppState& state = r.state;
    try {
        IDesignWindow& dw = design(state);
        PermitRecord& p = state.PermitRecord;
        for (const JobRow* row : r.table.select(typeOnly("PERMIT"))) {
            r.row = row;
            const QString& m = row->CONTROL_MEMBER;
            const QString& v = row->VALUE;
            if (m == QLatin1String("ACTIVE")) dw.setObjectVisible(ControlKind::pbPermit, 0, jobfile::jobBool(v));
            else if (isGeometry(m)) setGeometryMember(dw, ControlKind::pbPermit, 0, m, v);
            else if (m == QLatin1String("PERMITTOP")) p.PERMITTOP = v;
            else if (m == QLatin1String("CITYSTATE")) p.CITYSTATE = v;
            else if (m == QLatin1String("PERMITNUMBER")) p.PERMITNUMBER = v;
            else if (m == QLatin1String("MAILTYPE")) p.MAILTYPE = v;
            else if (m == QLatin1String("MAILFROMZIP")) p.MAILFROMZIP = v;
            else if (m == QLatin1String("PAID")) p.PAID = v;
            else if (m == QLatin1String("PERMITBOTTOM")) p.PERMITBOTTOM = v;
            else {
                FontAttributes f = dw.permitFont();
                if (m == QLatin1String("FONTNAME")) f.FontName = v;
                else if (m == QLatin1String("FONTSIZE")) f.FontSize = leadingSingle(v);
                else if (m == QLatin1String("FONTBOLD")) f.FontBold = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTUNDERLINE")) f.FontUnderline = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTSTRIKETHRU")) f.FontStrikethru = jobfile::jobBool(v);
                else if (m == QLatin1String("FONTITALIC")) f.FontItalic = jobfile::jobBool(v);
                else continue;
                dw.setPermitFont(f);
            }
        }
        r.row = nullptr;
        if (state.objectEditors) state.objectEditors->DrawPermit();
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2708"));
    }
}

void LoadSchema(JobReader& r)
{
    AppState& state = r.state;
    try {
        // The section goes beside the data file. A data file that is not there gets none: it cannot
        // be read anyway (loadJob says so), and an empty or foreign folder would put a schema.ini
        // somewhere unrelated.
        const QString dataFile = existingFile(state.MergeFileName);
        const QString fileName = FileNameFromPath(dataFile);
        const QString folder = dataFile.isEmpty() ? QString() : mainWindow(state).StripFileName(dataFile);
        const bool writeSection = !dataFile.isEmpty();

        auto first = [&](const char* member) -> const JobRow* {
            JobQuery q = typeOnly("SCHEMA");
            q.CONTROL_MEMBER = QLatin1String(member);
            const auto rows = r.table.select(q);
            return rows.empty() ? nullptr : rows.front();
        };
        const JobRow* delimiterRow = first("DELIMITER");
        const QString delimiter = delimiterRow ? delimiterRow->VALUE : QString();
        const bool header = state.DocumentState.HeaderRow;

        // The record keeps what the rows say, so a job opened and saved again keeps its SCHEMA rows.
        if (const JobRow* typeRow = first("DELIMITTYPE")) {
            const qint16 type = jobfile::leadingInt(typeRow->VALUE);
            state.SchemaRecord.DELIMITTYPE = type;
            state.SchemaRecord.DELIMITER = delimiter;
            switch (type) {
            case 0: return;
            case 1:
                if (writeSection) modSchema::WriteTabSchema(state, fileName, folder, header);
                return;
            case 3:
                if (writeSection) modSchema::WriteDelimitedSchema(state, fileName, folder, header, delimiter);
                return;
            case 4:
                if (writeSection) modSchema::WriteCSVSchema(state, fileName, folder, header);
                return;
            case 5:
                // MergeFileName keeps the label file, which is what a later save writes; the converted
                // database is held apart for the reconnection, and a later open converts again.
                state.LabelDatabasePath.clear();
                if (writeSection)
                    state.LabelDatabasePath =
                        modLabelFormat::ConvertLabelFile(state, dataFile, QStringLiteral("1"), header);
                return;
            default: break;
            }
        }

        JobQuery q = typeOnly("SCHEMA");
        q.CONTROL_MEMBER = QStringLiteral("COLWIDTH");
        const auto widths = r.table.selectByUnitNumber(q);
        if (widths.empty()) return;
        for (const JobRow* row : widths)
            if (r.row = row; !modSchema::AddFieldWidth(state, jobfile::leadingInt(row->VALUE), state.SchemaRecord.COLWIDTH))
                return;
        // The data are read as fixed length from now on; saying so keeps the widths in the next save.
        state.SchemaRecord.DELIMITTYPE = 2;
        if (writeSection)
            modSchema::WriteFixedLengthSchemaNoHeader(state, fileName, folder, state.SchemaRecord.COLWIDTH);
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2710"));
    }
}

void LoadIndicia(JobReader& r)
{
    AppState& state = r.state;
    try {
        IDesignWindow& dw = design(state);
        IndiciaRecord& ind = state.IndiciaRecord;
        for (const JobRow* row : r.table.select(typeOnly("INDICIA"))) {
            r.row = row;
            const QString& m = row->CONTROL_MEMBER;
            const QString& v = row->VALUE;
            if (m == QLatin1String("ACTIVE")) dw.setObjectVisible(ControlKind::pbIndicia, 0, jobfile::jobBool(v));
            else if (isGeometry(m)) setGeometryMember(dw, ControlKind::pbIndicia, 0, m, v);
            else if (m == QLatin1String("CPCNUMBER")) ind.CPCNUMBER = v;
            else if (m == QLatin1String("LANGUAGE")) ind.LANGUAGE = v;
            else if (m == QLatin1String("MAILTYPE")) {
                // Older jobs stored the mailing type as its option number.
                if (!vb::IsNumeric(v)) ind.MAILTYPE = v;
                else if (v == QLatin1String("0")) ind.MAILTYPE = QStringLiteral("Addressed Admail");
                else if (v == QLatin1String("1")) ind.MAILTYPE = QStringLiteral("Publication Mail");
                else if (v == QLatin1String("2")) ind.MAILTYPE = QStringLiteral("Catalogue Mail");
                else if (v == QLatin1String("3")) ind.MAILTYPE = QStringLiteral("Dimensional Addressed Admail");
                else if (v == QLatin1String("4")) ind.MAILTYPE = QStringLiteral("Lettermail");
            }
        }
        if (ind.LANGUAGE.trimmed().isEmpty()) ind.LANGUAGE = QStringLiteral("EN");
    } catch (const std::exception& e) {
        fail(r, e, QStringLiteral("MRV:2711"));
    }
}

namespace {

// The design on screen with its merge source, the printer settings and the main window's caption and
// status, set aside while a job is read into an emptied design. The job takes its place only when the
// whole job was taken; otherwise restore() puts this design back as it was, on the record it showed.
class HeldDesign {
public:
    HeldDesign(AppState& state, const JobServices& services) : m_state(state), m_printer(services.printer)
    {
        m_design = static_cast<const DesignRecords&>(state);
        m_print = static_cast<const PrintGlobals&>(state);

        // The merge source is moved out whole, so the emptying of the design cannot close it.
        m_database = std::move(state.MergeDatabase);
        m_recordset = std::move(state.MergeRecordset);
        m_recordsetOpen = state.RecordsetOpen;
        state.RecordsetOpen = false;
        m_fileName = state.MergeFileName;
        m_tableName = state.MergeTableName;
        m_connect = state.MergeConnect;
        m_databaseName = state.MergeDatabaseName;
        m_sourcePath = state.MergeSourcePath;
        m_labelDatabase = state.LabelDatabasePath;

        if (IDesignWindow* w = state.designWindow) {
            m_scaleMode = w->ScaleMode();
            for (ControlKind kind : kKinds)
                for (int i = 0; i < controlSlots(kind); ++i)
                    m_controls.push_back({kind, i, w->geometry(kind, i), w->isObjectVisible(kind, i)});
            for (int i = 0; i < 5; ++i) m_graphicText[i] = w->graphicText(i);
            for (int i = 0; i < design::GraphicCount; ++i) m_pictures[i] = w->pictureImage(i);
            m_permitFont = w->permitFont();
            m_recordCaption = w->txtRecNum();
        }
        if (IMainWindow* m = state.mainWindow) {
            m_caption = m->Caption();
            m_dbStatus = m->statusPanel(QStringLiteral("dbstatus"));
            m_dbName = m->statusPanel(QStringLiteral("dbname"));
        }
        if (m_printer && state.printing && state.printing->printersInstalled()) {
            quietly([&] { m_deviceName = m_printer->deviceName(); });
            quietly([&] { m_paperSize = m_printer->paperSize(); });
            quietly([&] { m_orientation = m_printer->orientation(); });
            quietly([&] { m_width = m_printer->width(); });
            quietly([&] { m_height = m_printer->height(); });
            quietly([&] { m_paperBin = m_printer->paperBin(); });
            quietly([&] { m_quality = m_printer->printQuality(); });
        } else {
            m_printer = nullptr;
        }
    }

    // A design the job replaced lets its merge source go as the emptying of a design does.
    ~HeldDesign()
    {
        if (m_recordset) quietly([&] { m_recordset->Close(); });
        if (m_database) quietly([&] { m_database->Close(); });
    }
    HeldDesign(const HeldDesign&) = delete;
    HeldDesign& operator=(const HeldDesign&) = delete;

    void restore()
    {
        AppState& s = m_state;
        NewDocument(s); // whatever of the job was taken goes, with the merge source it opened
        static_cast<DesignRecords&>(s) = m_design;
        const bool otherDefinition = s.PrinterDefFile != m_print.PrinterDefFile;
        static_cast<PrintGlobals&>(s) = m_print;

        s.MergeDatabase = std::move(m_database);
        s.MergeRecordset = std::move(m_recordset);
        s.RecordsetOpen = m_recordsetOpen;
        s.MergeFileName = m_fileName;
        s.MergeTableName = m_tableName;
        s.MergeConnect = m_connect;
        s.MergeDatabaseName = m_databaseName;
        s.MergeSourcePath = m_sourcePath;
        s.LabelDatabasePath = m_labelDatabase;

        if (m_printer) {
            if (!m_deviceName.isEmpty() && m_printer->deviceName() != m_deviceName)
                quietly([&] { m_printer->selectPrinter(m_deviceName); });
            quietly([&] { m_printer->setPaperSize(m_paperSize); });
            if (m_paperSize == 256) quietly([&] { m_printer->setUserSize(m_width, m_height, m_orientation); });
            quietly([&] { m_printer->setOrientation(m_orientation); });
            quietly([&] { m_printer->setPaperBin(m_paperBin); });
            if (m_quality) quietly([&] { m_printer->setPrintQuality(qint16(*m_quality)); });
        }
        if (otherDefinition && s.printing) {
            quietly([&] { s.printing->ReadDefFile(m_print.PrinterDefFile); });
            static_cast<PrintGlobals&>(s) = m_print;
        }

        IMainWindow* m = s.mainWindow;
        IDesignWindow* w = s.designWindow;
        // The record caption tells every drawing from here whether the template or a record was shown;
        // without it the first drawing would go back to the first record.
        if (w) w->setTxtRecNum(m_recordCaption);
        // The page goes back to the design's unit and size before the objects take their places in it.
        if (m && w) {
            if (m_scaleMode == 6) m->mnuMillimeter_Click();
            else if (m_scaleMode == 7) m->mnuCentimeter_Click();
            else m->mnuInch_Click();
        }
        if (w) {
            for (const Control& c : m_controls) {
                w->setGeometry(c.kind, c.index, c.rect);
                w->setObjectVisible(c.kind, c.index, c.visible);
            }
            for (int i = 0; i < 5; ++i) w->setGraphicText(i, m_graphicText[i]);
            for (int i = 0; i < design::GraphicCount; ++i) w->setPictureImage(i, m_pictures[i]);
            w->setPermitFont(m_permitFont);
            if (s.objectEditors) quietly([&] { s.objectEditors->DrawPermit(); });
            // The design showed this record before; it is drawn again as it was.
            quietly([&] { w->displayDocument(); });
        }
        if (m) {
            m->setCaption(m_caption);
            m->setStatusPanel(QStringLiteral("dbstatus"), m_dbStatus);
            m->setStatusPanel(QStringLiteral("dbname"), m_dbName);
        }
    }

private:
    static constexpr ControlKind kKinds[] = {ControlKind::picCluster, ControlKind::rtBox,    ControlKind::rtGraphic,
                                             ControlKind::pbGraphic,  ControlKind::pBarcode, ControlKind::pbRotateText,
                                             ControlKind::pbPermit,   ControlKind::pbIndicia};
    struct Control {
        ControlKind kind;
        int index;
        ObjectRect rect;
        bool visible;
    };

    template <class Step> static void quietly(Step&& step)
    {
        try {
            step();
        } catch (const std::exception&) {
        }
    }

    AppState& m_state;
    IJobPrinter* m_printer;
    DesignRecords m_design;
    PrintGlobals m_print;

    std::unique_ptr<engine::Database> m_database;
    std::unique_ptr<engine::Recordset> m_recordset;
    bool m_recordsetOpen = false;
    QString m_fileName, m_tableName, m_connect, m_databaseName, m_sourcePath, m_labelDatabase;

    int m_scaleMode = 5;
    std::vector<Control> m_controls;
    std::array<GraphicTextProps, 5> m_graphicText;
    std::array<QImage, design::GraphicCount> m_pictures;
    FontAttributes m_permitFont;
    QString m_recordCaption;

    QString m_caption, m_dbStatus, m_dbName;

    QString m_deviceName;
    int m_paperSize = 0, m_orientation = 0, m_paperBin = 0;
    double m_width = 0, m_height = 0;
    std::optional<int> m_quality;
};

} // namespace

bool loadJob(AppState& state, const QString& path, const JobServices& services)
{
    IMainWindow* main = state.mainWindow;
    IDesignWindow* dw = state.designWindow;
    auto finish = [&](bool opened) {
        if (main) main->setMousePointer(0);
        if (dw) dw->setVisible(true);
        return opened;
    };
    if (main) main->setMousePointer(11);
    if (!QFileInfo(path).isFile()) {
        if (state.dialogs)
            state.dialogs->messageBox(QStringLiteral("File not found") + kCrLf + path, platform::Msg::OKOnly, AppName());
        return finish(false);
    }
    // A damaged job or a value the loaders cannot take is refused before anything is set aside.
    const std::optional<jobfile::JobTable> read = readJob(state, path);
    if (!read) return finish(false);
    const jobfile::JobTable& table = *read;

    std::optional<HeldDesign> held;
    try {
        held.emplace(state, services);
        // The design window stays up while the job is read: hiding and showing it again would take a
        // design that is kept back to its first record.
        NewDocument(state);
        // The data whose record the counter named are set aside with the design: from here on (the
        // warnings of the reconnection included) the counter shows the template, as after a new job,
        // whether or not the job's own data open. A job that is not taken puts the record back.
        state.DocumentState.TemplateMode = true;
        if (state.designWindow) state.designWindow->setTxtRecNum(QStringLiteral("Template"));

        // A slot without an ACTIVE row is hidden, whatever the job opened before showed.
        state.TextBoxActive.fill(false);
        state.GraphicActive.fill(false);
        state.BarcodeActive.fill(false);

        JobReader reader{state, table, services, path};
        // The first row a loader cannot take ends the reading: the job is not opened.
        for (void (*loader)(JobReader&) : {LoadGlobalRows, LoadTextBoxes, LoadGraphics, LoadGraphicText,
                                           LoadBarcodes, LoadRotatedText, LoadPermit, LoadSchema, LoadIndicia}) {
            reader.row = nullptr;
            loader(reader);
            if (reader.failed) {
                held->restore();
                return finish(false);
            }
        }

        if (!state.MergeFileName.isEmpty()) {
            const QString dataFile = existingFile(state.MergeFileName);
            if (!dataFile.isEmpty()) {
                // A label file is read through the database it was converted into; the job keeps
                // naming the label file, so the next save writes it and the next open converts again.
                const bool label = state.SchemaRecord.DELIMITTYPE == 5;
                if (!label || !state.LabelDatabasePath.isEmpty()) {
                    const QString named = state.MergeFileName;
                    QString openPath = label ? state.LabelDatabasePath : dataFile;
                    bool header = state.DocumentState.HeaderRow;
                    const bool opened = mainWindow(state).openDB(openPath, header);
                    // Data that did not open (a password not given, a file that cannot be read) stay
                    // named as the job names them, as data that are gone do: a save keeps them and the
                    // next open tries again.
                    if (!opened || label) state.MergeFileName = named;
                    if (opened && label) mainWindow(state).setStatusPanel(QStringLiteral("dbname"), named);
                }
            } else if (state.dialogs) {
                state.dialogs->messageBox(state.res().MODJOBS_LOADJOB_MSGBOX1() + kCrLf + state.MergeFileName,
                                          platform::Msg::OKOnly | platform::Msg::Exclamation,
                                          QStringLiteral("Warning"));
            }
        }

        IDesignWindow& d = design(state);
        d.setVisible(true);
        for (int n = 0; n < design::TextBoxCount; ++n) d.setObjectVisible(ControlKind::rtBox, n, state.TextBoxActive[n]);
        for (int i = 0; i < design::GraphicCount; ++i)
            d.setObjectVisible(ControlKind::pbGraphic, i, state.GraphicActive[i]);
        for (int i = 0; i < design::BarcodeCount; ++i)
            d.setObjectVisible(ControlKind::pBarcode, i, state.BarcodeActive[i]);

        state.DocumentState.DocumentOpen = true;
        state.DocumentState.JobFileName = path;
        held.reset(); // the job has taken the design's place
        mainWindow(state).setCaption(path + QStringLiteral(" - ") + AppName());
        // The job is read whole by now: a record that cannot be shown (a reader failing on it)
        // is reported, but the job stays open under its name.
        try {
            d.displayDocument();
        } catch (const std::exception& e) {
            report(state, e, QStringLiteral("XMRV:2619"));
        }
        return finish(true);
    } catch (const std::exception& e) {
        report(state, namingFile(e, path), QStringLiteral("XMRV:2619"));
        if (held) held->restore();
        return finish(false);
    }
}

} // namespace modJobs
