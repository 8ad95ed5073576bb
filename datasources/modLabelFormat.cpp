#include "datasources/modLabelFormat.h"

#include "datasources/MergeReport.h"
#include "datasources/engine/SchemaIni.h"
#include "foundation/VbCompat.h"
#include "platform/AppInfo.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <memory>

namespace modLabelFormat {

namespace {

// The database engine holds at most 255 fields in one table; a longer block is reported, not stored.
constexpr int kMaxFields = 255;

const QRegularExpression& conversionName()
{
    static const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}(_\\d+)?\\.mdb$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString canonical(const QString& path)
{
    if (path.isEmpty()) return {};
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

// Another running copy of the program may be reading a conversion of its own from the same folder (there
// is no single-instance rule). Each conversion is therefore locked by the copy that made it while that
// copy runs, and the clean-up leaves locked ones alone. The lock files are hidden beside the databases.
QString lockPathOf(const QString& database)
{
    const QFileInfo fi(database);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".lock");
}

struct HeldLock {
    std::unique_ptr<QLockFile> lock;
    QString path;
    HeldLock(std::unique_ptr<QLockFile> l, QString p) : lock(std::move(l)), path(std::move(p)) {}
    HeldLock(HeldLock&&) = default;
    HeldLock& operator=(HeldLock&&) = default;
    ~HeldLock()
    {
        // A folder removed while the program ran (a scratch folder) takes the lock file with it.
        if (lock && !QFileInfo::exists(path)) (void)lock.release();
    }
};

std::map<QString, HeldLock>& heldConversions()
{
    static std::map<QString, HeldLock> held;
    return held;
}

// False when another running copy holds the name.
bool holdConversion(const QString& database)
{
    auto lock = std::make_unique<QLockFile>(lockPathOf(database));
    lock->setStaleLockTime(0); // only a lock whose program is gone is stale
    if (!lock->tryLock(0)) return false;
    heldConversions().insert_or_assign(QFileInfo(database).absoluteFilePath(),
                                       HeldLock(std::move(lock), lockPathOf(database)));
    return true;
}

void releaseConversion(const QString& database) { heldConversions().erase(QFileInfo(database).absoluteFilePath()); }

} // namespace

bool IsBlankLine(const QString& line)
{
    for (QChar c : line)
        if (c != u' ') return false;
    return true;
}

QStringList ReadLines(const QByteArray& bytes, const QString& characterSet)
{
    const QString text = engine::decodeText(bytes, characterSet);
    QStringList lines;
    int start = 0;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n) lines << text.mid(start);
    return lines;
}

LabelTable ParseLabelFile(const QStringList& lines, int fieldCount, bool header)
{
    LabelTable t;
    const auto tooManyFields = [] {
        return VbError(VbErr::InvalidProcedureCall,
                       QStringLiteral("A record has more than %1 lines; a table holds at most %1 fields.").arg(kMaxFields));
    };
    if (header) {
        for (const QString& line : lines) {
            if (IsBlankLine(line)) break;
            if (t.names.size() >= kMaxFields) throw tooManyFields();
            t.names << line;
        }
    } else {
        if (fieldCount > kMaxFields) throw tooManyFields();
        for (int k = 1; k <= fieldCount; ++k) t.names << QStringLiteral("F%1").arg(k);
    }
    t.initialFields = static_cast<int>(t.names.size());

    bool headerPending = true;
    QStringList values;
    auto endRecord = [&] {
        if (header && headerPending)
            values.clear(); // the header block names the fields; it is no record
        else
            t.rows.push_back(values);
        values.clear();
        headerPending = false;
    };
    for (const QString& line : lines) {
        if (IsBlankLine(line)) {
            endRecord();
            continue;
        }
        if (values.size() >= t.names.size()) {
            if (t.names.size() >= kMaxFields) throw tooManyFields();
            t.names << ((header && headerPending) ? line : QStringLiteral("F%1").arg(values.size() + 1));
        }
        values << line;
    }
    if (!values.isEmpty()) endRecord();
    return t;
}

QString LabelFolder() { return platform::AppInfo::dataFolder() + QStringLiteral("/tmp"); }

QString MakeTempFileName(const QString& folder, const QString& extension, const QDateTime& now)
{
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        throw VbError(VbErr::PathNotFound, QStringLiteral("Path not found: %1").arg(folder));
    const QString stem = folder + u'/' + now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    for (int n = 1; n < 10000; ++n) {
        const QString path = n == 1 ? stem + extension : stem + QStringLiteral("_%1").arg(n) + extension;
        if (!QFileInfo::exists(path) && !QFileInfo::exists(lockPathOf(path))) return path;
    }
    throw VbError(VbErr::FileAlreadyOpen, QStringLiteral("No free file name in %1").arg(folder));
}

void CreateLabelDatabase(const QString& path, const QString& tableName, const QStringList& fieldNames)
{
    QStringList names = fieldNames;
    if (names.isEmpty()) names << QStringLiteral("F1"); // a table needs one field; an empty file gets F1

    auto db = engine::CreateDatabase(path); // refuses a file that exists: nothing of it is touched
    try {
        engine::TableDef def = engine::CreateTableDef(tableName);
        // An empty default: a field a record does not reach stays Null.
        for (const QString& n : names) def.Fields << engine::CreateField(n, engine::FieldType::Text, 255);
        db->AppendTableDef(def);
        db->Close();
    } catch (...) {
        db.reset();
        QFile::remove(path);
        throw;
    }
}

void AddTextField(engine::WritableDatabase& db, const QString& tableName, const QString& name, int size)
{
    db.AppendField(tableName, engine::CreateField(name, engine::FieldType::Text, size));
}

void LoadLabelRecords(const QString& path, const QString& tableName, const LabelTable& table)
{
    auto db = engine::OpenWritableDatabase(path);
    QStringList names;
    for (const engine::Field& f : db->TableFields(tableName)) names << f.Name;
    for (const QStringList& row : table.rows) {
        // A block longer than the table adds its fields, named as the parse named them.
        while (names.size() < row.size()) {
            const QString name = table.names.value(names.size(), QStringLiteral("F%1").arg(names.size() + 1));
            AddTextField(*db, tableName, name, 255);
            names << name;
        }
        QVector<QPair<QString, QVariant>> values;
        values.reserve(row.size());
        for (int j = 0; j < row.size(); ++j) values.append({names[j], row[j]});
        db->AddRow(tableName, values);
    }
    db->Close();
}

void RemoveOldConversions(const QString& folder, const QStringList& keep)
{
    QSet<QString> kept;
    for (const QString& k : keep)
        if (!k.isEmpty()) kept.insert(canonical(k));
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files)) {
        if (!conversionName().match(fi.fileName()).hasMatch()) continue;
        if (kept.contains(canonical(fi.filePath()))) continue;
        if (heldConversions().count(fi.absoluteFilePath())) {
            QFile::remove(fi.filePath());
            releaseConversion(fi.filePath());
            continue;
        }
        QLockFile other(lockPathOf(fi.filePath()));
        other.setStaleLockTime(0);
        if (!other.tryLock(0)) continue; // in use by another running copy
        QFile::remove(fi.filePath());
    }
}

QString ConvertLabelFile(DataContext& ctx, const QString& path, const QString& countText, bool header)
{
    std::optional<mergereport::WaitCursor> wait(std::in_place, ctx); // a large file takes seconds
    try {
        const double requested = vb::Val(countText);
        const int count = requested > 0 ? static_cast<int>(std::min(requested, 1.0e6)) : 0;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw VbError(VbErr::FileNotFound, QStringLiteral("File not found: %1").arg(path));
        const LabelTable table = ParseLabelFile(ReadLines(in.readAll(), engine::schemaCharacterSet(path)), count, header);
        in.close();

        const QString folder = LabelFolder();
        QStringList inUse{ctx.LabelDatabasePath, ctx.MergeFileName, ctx.MergeDatabaseName};
        if (ctx.MergeDatabase) inUse << ctx.MergeDatabase->Name();
        RemoveOldConversions(folder, inUse);

        // A name taken between the choice and the creation (another conversion in the same second)
        // is refused by the creation; the next free name is tried then.
        const QString tableName = QStringLiteral("LABEL");
        for (int attempt = 0;; ++attempt) {
            const QString candidate = MakeTempFileName(folder, QStringLiteral(".mdb"));
            // The lock comes first, so no other copy's clean-up can take the database while it is made.
            if (!holdConversion(candidate)) {
                if (attempt >= 20) throw VbError(VbErr::FileAlreadyOpen, QStringLiteral("No free file name in %1").arg(folder));
                continue;
            }
            try {
                CreateLabelDatabase(candidate, tableName, table.names.mid(0, table.initialFields));
            } catch (const VbError& e) {
                releaseConversion(candidate);
                if (e.Number != engine::ErrDatabaseExists || attempt >= 20) throw;
                continue;
            }
            try {
                LoadLabelRecords(candidate, tableName, table);
            } catch (...) {
                QFile::remove(candidate); // no half-filled database for the merge source
                releaseConversion(candidate);
                throw;
            }
            return candidate;
        }
    } catch (const VbError& e) {
        wait.reset(); // the normal pointer before the message
        mergereport::message(ctx, ctx.res().MODLABELFORMAT_OPENTMPACCESSFILE_MSGBOX() + QStringLiteral("\r\nError: ") +
                                      e.Description,
                             platform::Msg::OKOnly);
    }
    return {};
}

} // namespace modLabelFormat
