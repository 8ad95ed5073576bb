/*
 * Finds the picture of a postal indicia by form name and language, from a password-protected
 * database table and the image files it names. The lookups go through rows(), which keeps the
 * table in memory and reads it again when the file's size or modification time changes. picture()
 * takes a file name from getIndiciaImage() and passes its path to decode(), which caches images by
 * the same test. An unreadable table raises VbError, whereas a missing picture is reported in the
 * error text of the returned FormPicture. ProgramForms() shares one instance for as long as the
 * database path in the settings stays the same.
 */
#include "document/IndiciaForms.h"
#include "document/IndiciaFormsTable.h"

#include "datasources/engine/Engine.h"
#include "foundation/Errors.h"
#include "foundation/clsResources.h"
#include "foundation/modMorvelantSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace indicia {

QString FormsPassword() { return QStringLiteral("Bertol"); }

// rows() reads these fields by the same names, so a rename has to be made in both places.
engine::TableDef FormsTableDef()
{
    engine::TableDef def = engine::CreateTableDef(QStringLiteral("indiciaCanada"));
    def.Fields = {engine::CreateField(QStringLiteral("ID"), engine::FieldType::Long),
                  engine::CreateField(QStringLiteral("IndiciaName"), engine::FieldType::Text, 100),
                  engine::CreateField(QStringLiteral("IndiciaPicture"), engine::FieldType::Text, 255),
                  engine::CreateField(QStringLiteral("language_code"), engine::FieldType::Text, 2),
                  engine::CreateField(QStringLiteral("CPCpositionX"), engine::FieldType::Double),
                  engine::CreateField(QStringLiteral("CPCpositionY"), engine::FieldType::Double)};
    return def;
}

namespace {
// Blanks at the ends and letter case don't count: " en" matches "EN".
bool same(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

QString text(const engine::Recordset& rs, const QString& field)
{
    const QVariant v = rs.Value(field);
    return v.isValid() ? v.toString() : QString();
}
} // namespace

IndiciaForms::IndiciaForms(QString dbPath, QString dataPath) : m_dbPath(std::move(dbPath)), m_dataPath(std::move(dataPath)) {}

QString IndiciaForms::message(ResKey key) const
{
    const qint16 language = m_language;
    return clsResources(language).text(key);
}

// The reference points at the cache, whose contents are replaced by a later call that reads the
// file again.
const QVector<FormRow>& IndiciaForms::rows()
{
    const QFileInfo info(m_dbPath);
    // Tested before the cache is used, so a database that has disappeared raises an error instead
    // of serving the old rows.
    if (!info.exists()) {
        m_loaded = false;
        throw VbError(engine::ErrCannotOpen, message(ResKey::IndiciaFormsMissing).arg(QDir::toNativeSeparators(m_dbPath)));
    }
    if (m_loaded && info.size() == m_size && info.lastModified() == m_modified) return m_rows;
    // Cleared before reading: if the read fails, the next call tries again.
    m_loaded = false;
    QVector<FormRow> rows;
    try {
        auto db = engine::OpenDatabase(m_dbPath, false, true, QStringLiteral(";PWD=") + FormsPassword());
        ++m_reads;
        auto rs = db->OpenRecordset(QStringLiteral("indiciaCanada"));
        for (; !rs->EOF(); rs->MoveNext()) {
            FormRow r;
            r.ID = rs->Value(QStringLiteral("ID")).toInt();
            r.IndiciaName = text(*rs, QStringLiteral("IndiciaName"));
            r.IndiciaPicture = text(*rs, QStringLiteral("IndiciaPicture"));
            r.language_code = text(*rs, QStringLiteral("language_code"));
            r.CPCpositionX = rs->Value(QStringLiteral("CPCpositionX")).toDouble();
            r.CPCpositionY = rs->Value(QStringLiteral("CPCpositionY")).toDouble();
            rows.append(r);
        }
        rs->Close();
        db->Close();
    } catch (const VbError& e) {
        throw VbError(e.Number, message(ResKey::IndiciaFormsUnreadable).arg(QDir::toNativeSeparators(m_dbPath), e.Description));
    }
    // Replaced only once the whole table has been read, so a failure halfway never leaves a
    // partial list.
    m_rows = std::move(rows);
    m_size = info.size();
    m_modified = info.lastModified();
    m_loaded = true;
    return m_rows;
}

QStringList IndiciaForms::names(const QString& language)
{
    QVector<const FormRow*> of;
    for (const FormRow& r : rows())
        if (same(r.language_code, language)) of << &r;
    // Rows with equal IDs keep the file's order: IDs 3, 1, 3 come out as 1, then both 3s as
    // stored.
    std::stable_sort(of.begin(), of.end(), [](const FormRow* a, const FormRow* b) { return a->ID < b->ID; });
    QStringList out;
    for (const FormRow* r : of) out << r->IndiciaName;
    return out;
}

std::optional<FormRow> IndiciaForms::row(const QString& name)
{
    // The row of a name is looked up without a language: the first in the file's order wins.
    for (const FormRow& r : rows())
        if (same(r.IndiciaName, name)) return r;
    return std::nullopt;
}

QString IndiciaForms::getIndiciaImage(const QString& name, const QString& language)
{
    for (const FormRow& r : rows())
        if (same(r.IndiciaName, name) && same(r.language_code, language)) return r.IndiciaPicture;
    // Empty also when the matching row names no picture; picture() treats both cases alike.
    return {};
}

QImage IndiciaForms::decode(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return {};
    auto it = m_images.find(path);
    if (it != m_images.end() && it->size == info.size() && it->modified == info.lastModified()) return it->image;
    QImageReader reader(path);
    QImage image = reader.read();
    ++m_decodes;
    // A failed decode isn't cached, so the next call tries the file again.
    if (image.isNull()) return {};
    m_images.insert(path, CachedImage{info.size(), info.lastModified(), image});
    return image;
}

FormPicture IndiciaForms::picture(const QString& name, const QString& language, const QString& fallbackName)
{
    FormPicture out;
    QString file = getIndiciaImage(name, language);
    // The fallback covers only a name without a picture entry in this language; a named file that
    // can't be decoded ends in an error below.
    if (file.isEmpty()) file = getIndiciaImage(fallbackName, language);
    if (file.isEmpty()) {
        out.error = message(ResKey::IndiciaFormsNoPicture)
                        .arg(QDir::toNativeSeparators(m_dbPath), name.trimmed(), fallbackName, language);
        return out;
    }
    out.file = QDir(m_dataPath).filePath(file.trimmed());
    out.image = decode(out.file);
    if (out.image.isNull())
        out.error = message(ResKey::IndiciaPictureMissing).arg(QDir::toNativeSeparators(out.file));
    return out;
}

} // namespace indicia

namespace indicia {
IndiciaForms& ProgramForms(platform::Registry& registry, qint16 language)
{
    // Callers shouldn't keep the returned reference: a changed database path destroys this
    // instance and creates another.
    static std::unique_ptr<IndiciaForms> forms;
    Settings settings(registry);
    const QString db = settings.GetFormsDBPath();
    if (!forms || forms->databasePath() != db) forms = std::make_unique<IndiciaForms>(db, settings.GetDataPath());
    forms->setLanguage(language);
    return *forms;
}
} // namespace indicia
