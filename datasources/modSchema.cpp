#include "datasources/modSchema.h"

#include "datasources/MergeReport.h"
#include "datasources/engine/SchemaIni.h"
#include "foundation/VbCompat.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace modSchema {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString joinFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return name;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder + name;
    return folder + u'/' + name;
}

// The name between the brackets of a section line, or nullopt when the line starts no section.
std::optional<QString> sectionNameOf(const QByteArray& line, bool utf8)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('[')) return std::nullopt;
    const int close = t.lastIndexOf(']');
    if (close < 1) return std::nullopt;
    return utf8 ? QString::fromUtf8(t.mid(1, close - 1)) : vb::fromCp1252(t.mid(1, close - 1));
}

void report(DataContext& ctx, const VbError& e, const char* tag)
{
    mergereport::standardError(ctx, e, QString::fromLatin1(tag));
}

template <typename F>
bool trapped(DataContext& ctx, const char* tag, F&& body)
{
    try {
        body();
        return true;
    } catch (const VbError& e) {
        report(ctx, e, tag);
    } catch (const std::exception& e) {
        report(ctx, VbError(VbErr::InvalidProcedureCall, QString::fromLocal8Bit(e.what())), tag);
    }
    return false;
}

} // namespace

int EntryValue(const QString& entry)
{
    const double v = vb::Val(entry);
    if (v > 2147483647.0 || v < -2147483648.0) throw VbError(VbErr::Overflow, QStringLiteral("Overflow"));
    return static_cast<int>(v);
}

QString SectionText(const QString& fileName, const QString& formatLine, bool header, const QStringList& columnLines)
{
    QString s;
    s += u'[' + fileName + u']' + kCRLF;
    s += formatLine + kCRLF;
    s += QStringLiteral("MaxScanRows=0") + kCRLF;
    s += (header ? QStringLiteral("ColNameHeader=True") : QStringLiteral("ColNameHeader=False")) + kCRLF;
    for (const QString& line : columnLines) s += line + kCRLF;
    return s;
}

QString FixedLengthColumnLine(int k, int width)
{
    // Widths over 255 are declared Memo on every path, so a layout reads the same whether it comes
    // from the dialog or from a saved job.
    return QStringLiteral("Col%1=F%1 %2 Width %3")
        .arg(k)
        .arg(width > 255 ? QStringLiteral("Memo") : QStringLiteral("Text"))
        .arg(width);
}

QStringList FixedLengthColumns(const QStringList& separators)
{
    QStringList lines;
    for (int k = 1; k < separators.size(); ++k)
        lines << FixedLengthColumnLine(k, EntryValue(separators[k]) - EntryValue(separators[k - 1]));
    return lines;
}

QStringList FixedLengthColumns(const WidthList& COLWIDTH)
{
    QStringList lines;
    if (!COLWIDTH) return lines;
    const int held = static_cast<int>(COLWIDTH->size()) - 1; // the last element is the spare
    for (int k = 1; k <= held; ++k) lines << FixedLengthColumnLine(k, (*COLWIDTH)[k - 1]);
    return lines;
}

QByteArray ReplaceSection(const QByteArray& existing, const QString& sectionName, const QByteArray& section, bool utf8)
{
    // Lines keep their own terminators so untouched sections are copied byte for byte.
    QList<QByteArray> lines;
    int start = 0;
    while (start < existing.size()) {
        int nl = existing.indexOf('\n', start);
        if (nl < 0) nl = existing.size() - 1;
        lines << existing.mid(start, nl - start + 1);
        start = nl + 1;
    }

    QByteArray out;
    bool placed = false;
    bool skipping = false;
    for (const QByteArray& line : lines) {
        if (const auto name = sectionNameOf(line, utf8)) {
            skipping = name->compare(sectionName, Qt::CaseInsensitive) == 0;
            if (skipping && !placed) {
                out += section;
                placed = true;
            }
        }
        if (skipping) continue;
        out += line;
    }
    if (!placed) {
        if (!out.isEmpty() && !out.endsWith('\n')) out += "\r\n";
        out += section;
    }
    return out;
}

QByteArray ReplaceSectionText(const QByteArray& existing, const QString& sectionName, const QString& sectionText)
{
    static const QByteArray kBom("\xEF\xBB\xBF");
    const engine::TextDecoding was = engine::decodingOf(existing);
    bool fits = false;
    const QByteArray cp1252 = vb::toCp1252(sectionText, &fits);
    if (fits && was.codePage != 65001) return ReplaceSection(existing, sectionName, cp1252);
    // A file name Windows-1252 cannot spell ("Łódź.txt") would come out as a section no reader finds:
    // the file becomes UTF-8 with a byte-order mark, which the readers accept. The other sections keep
    // their characters; plain ASCII ones keep their bytes.
    QByteArray body = existing.mid(was.bomLength);
    if (was.codePage != 65001) body = engine::decodeText(existing).toUtf8();
    return kBom + ReplaceSection(body, sectionName, sectionText.toUtf8(), true);
}

QString NativeFolder(const QString& folder)
{
    // A folder stored by the Windows original names its separators "\"; the engine reads such a name
    // the same way, so the section lands in the folder the data are opened from.
    if (folder.contains(u'\\') && !QFileInfo(folder).isDir()) {
        QString f = folder;
        f.replace(u'\\', u'/');
        return f;
    }
    return folder;
}

QString SchemaPath(const QString& folder)
{
    const QString plain = joinFolder(folder, QStringLiteral("schema.ini"));
    if (QFileInfo::exists(plain)) return plain;
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList found = dir.entryList({QStringLiteral("schema.ini")}, QDir::Files | QDir::Hidden,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& name : found)
        if (name.compare(QLatin1String("schema.ini"), Qt::CaseInsensitive) == 0) return joinFolder(folder, name);
    return plain;
}

namespace {
void writeSectionIn(const QString& folder, const QString& fileName, const QString& sectionText);
}

void WriteSection(const QString& folderIn, const QString& fileName, const QString& sectionText)
{
    const QString folder = NativeFolder(folderIn);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        throw VbError(VbErr::PathNotFound, QStringLiteral("Path not found: %1").arg(folderIn));
    try {
        writeSectionIn(folder, fileName, sectionText);
    } catch (const VbError&) {
        // A data folder the user cannot write keeps its layout in the program's own schema.ini for
        // that folder, which the engine reads when the folder's file has no section.
        const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
        if (info.isWritable()) throw;
        const QString own = engine::ownSchemaFolder(folder);
        if (!QDir().mkpath(own)) throw;
        writeSectionIn(own, fileName, sectionText);
    }
}

namespace {
void writeSectionIn(const QString& folder, const QString& fileName, const QString& sectionText)
{
    const QString path = SchemaPath(folder);
    QByteArray existing;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            throw VbError(VbErr::PermissionDenied, QStringLiteral("Permission denied: %1").arg(path));
        existing = in.readAll();
        in.close();
    }
    const QByteArray bytes = ReplaceSectionText(existing, fileName, sectionText);
    const platform::FileWrite written = platform::WriteFileAtomically(path, bytes);
    if (!written.opened)
        throw VbError(VbErr::PermissionDenied, QStringLiteral("Permission denied: %1").arg(path));
    if (!written)
        throw VbError(VbErr::PermissionDenied, QStringLiteral("Could not write %1: %2").arg(path, written.error));
}
} // namespace

bool TableMatchesFile(const QString& tableName, const QString& fileName)
{
    if (tableName.compare(fileName, Qt::CaseInsensitive) == 0) return true;
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0) return false;
    QString driverName = fileName;
    driverName[dot] = u'#';
    return tableName.compare(driverName, Qt::CaseInsensitive) == 0;
}

bool WriteTabSchema(DataContext& ctx, const QString& fileName, const QString& folder, bool header)
{
    return trapped(ctx, "MRV:1002", [&] {
        WriteSection(folder, fileName, SectionText(fileName, QStringLiteral("Format=TabDelimited"), header));
    });
}

bool WriteDelimitedSchema(DataContext& ctx, const QString& fileName, const QString& folder, bool header,
                          const QString& delimiter)
{
    return trapped(ctx, "MRV:1004", [&] {
        WriteSection(folder, fileName,
                     SectionText(fileName, QStringLiteral("Format=Delimited(") + delimiter + u')', header));
    });
}

bool WriteCSVSchema(DataContext& ctx, const QString& fileName, const QString& folder, bool header)
{
    return trapped(ctx, "MRV:1005", [&] {
        const QString format = QStringLiteral("Format=CSVDelimited");
        // The driver reads the file by this very section, so it goes in first without columns.
        WriteSection(folder, fileName, SectionText(fileName, format, header));
        const QString connect = header ? QStringLiteral("Text;HDR=yes;") : QStringLiteral("Text;HDR=no;");
        auto db = engine::OpenDatabase(folder, false, true, connect);
        QStringList columns;
        try {
            QString table;
            for (const QString& t : db->TableDefs()) {
                if (TableMatchesFile(t, fileName)) {
                    table = t;
                    break;
                }
            }
            // The driver lists only the usual text endings, but opens any file it is asked for by
            // name: a file with another ending gets its columns all the same.
            QVector<engine::Field> fields;
            if (!table.isEmpty()) {
                fields = db->TableFields(table);
            } else {
                try {
                    fields = db->TableFields(fileName);
                } catch (const engine::DbError& e) {
                    if (e.Number != engine::ErrTableNotFound) throw;
                }
            }
            for (int k = 1; k <= fields.size(); ++k) {
                const QString name = fields[k - 1].Name.trimmed();
                if (header && !name.isEmpty())
                    columns << QStringLiteral("Col%1=%2 Text").arg(k).arg(name);
                else
                    columns << QStringLiteral("Col%1=F%1 Text").arg(k);
            }
        } catch (...) {
            db->Close();
            throw;
        }
        db->Close();
        WriteSection(folder, fileName, SectionText(fileName, format, header, columns));
    });
}

bool WriteFixedLengthSchema(DataContext& ctx, const QString& fileName, const QString& folder,
                            const QStringList& separators, bool header)
{
    return trapped(ctx, "MRV:1003", [&] {
        WriteSection(folder, fileName,
                     SectionText(fileName, QStringLiteral("Format=FixedLength"), header, FixedLengthColumns(separators)));
    });
}

bool WriteFixedLengthSchemaNoHeader(DataContext& ctx, const QString& fileName, const QString& folder,
                                    const WidthList& COLWIDTH)
{
    return trapped(ctx, "MRV:1013", [&] {
        WriteSection(folder, fileName,
                     SectionText(fileName, QStringLiteral("Format=FixedLength"), false, FixedLengthColumns(COLWIDTH)));
    });
}

void AddFieldWidths(const QStringList& separators, WidthList& COLWIDTH)
{
    if (separators.size() < 2) return;
    std::vector<int16_t> widths;
    widths.reserve(separators.size());
    for (int k = 1; k < separators.size(); ++k)
        widths.push_back(vb::CInt(EntryValue(separators[k]) - EntryValue(separators[k - 1])));
    widths.push_back(0); // the spare, always 0 even when the list held more before
    COLWIDTH = std::move(widths);
}

bool AddFieldWidth(DataContext& ctx, int width, WidthList& COLWIDTH)
{
    return trapped(ctx, "MRV:2109", [&] {
        const int16_t w = vb::CInt(width);
        if (!COLWIDTH || COLWIDTH->empty()) {
            COLWIDTH = std::vector<int16_t>{w, 0};
            return;
        }
        auto& v = *COLWIDTH;
        v.back() = w;
        v.push_back(0);
    });
}

} // namespace modSchema
