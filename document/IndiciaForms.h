#pragma once
// The Canadian indicia's forms database: the mailing types of each language, their pictures and where
// the customer number goes. The file is opened for each lookup and closed again; what it holds is kept
// while the file's size and modification time stay the same, so a print run of thousands of envelopes
// reads it once and decodes each picture once.
//
// Lookups compare values in code (trimmed, without regard to case), never by pasting them into a
// statement, so a name with an apostrophe is found and a language code from a job file selects nothing
// it does not name.
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

enum class ResKey : int;

namespace indicia {

// The program's password of the forms database.
QString FormsPassword();

struct FormRow {
    qint32 ID = 0;
    QString IndiciaName;
    QString IndiciaPicture;
    QString language_code;
    double CPCpositionX = 0;
    double CPCpositionY = 0;
};

// A picture to draw, or the file that could not be had.
struct FormPicture {
    QImage image;          // null when missing
    QString file;          // the file loaded, or the one missing
    QString error;         // a message naming the file; empty when the picture is there
};

class IndiciaForms {
public:
    // dbPath: the forms database; dataPath: the folder its picture names are relative to.
    IndiciaForms(QString dbPath, QString dataPath);

    const QString& databasePath() const { return m_dbPath; }
    // The user-interface language of the messages naming a missing file (0 English, 1 French, 2 German).
    void setLanguage(qint16 language) { m_language = language; }

    // Raise a VbError naming the file when the database cannot be opened or lacks the table.
    QStringList names(const QString& language);              // of one language, in ID order
    std::optional<FormRow> row(const QString& name);         // the first row of that name, any language
    QString getIndiciaImage(const QString& name, const QString& language); // "" when none
    // The picture of name in language; without one, the picture of fallbackName in that language.
    FormPicture picture(const QString& name, const QString& language, const QString& fallbackName);

    // How often the file was read and a picture decoded (for the benchmark and the cache's tests).
    int databaseReads() const { return m_reads; }
    int pictureDecodes() const { return m_decodes; }

private:
    const QVector<FormRow>& rows();
    QImage decode(const QString& path);
    QString message(ResKey key) const;

    QString m_dbPath, m_dataPath;
    qint64 m_size = -1;
    QDateTime m_modified;
    bool m_loaded = false;
    QVector<FormRow> m_rows;
    struct CachedImage {
        qint64 size = -1;
        QDateTime modified;
        QImage image;
    };
    QHash<QString, CachedImage> m_images;
    int m_reads = 0, m_decodes = 0;
    qint16 m_language = 0;
};

} // namespace indicia

namespace platform {
class Registry;
}

namespace indicia {
// The program's forms database (the data folder's "Calvorim.mdb"), one for the program run so its
// lookups and decoded pictures are kept between redraws and print runs; a changed data folder gives a
// fresh one. Its messages are in the given user-interface language.
IndiciaForms& ProgramForms(platform::Registry& registry, qint16 language);
} // namespace indicia
