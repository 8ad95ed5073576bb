#pragma once
// The dBase/FoxPro driver: the .dbf tables of one folder, each table by its base name, with their
// .dbt/.fpt memo files found beside them whatever the case of the extension.
//
// Read: dBase III (0x03, 0x83 with .dbt), dBase IV/5 (0x8B/0xCB with .dbt in length-headed blocks,
// 0x43/0x63), FoxPro 2.x (0xF5/0xFB with .fpt), Visual FoxPro (0x30, 0x31, 0x32 with .fpt and the
// hidden _NullFlags column), FoxBase 0x02 laid out like dBase III. Deleted records are skipped.
// Values: C text (trailing blanks cut; an all-blank field is Null), N/F Double, D Date (QDate),
// L Boolean, M memo text, I Long, Y Currency (double), T date-time (QDateTime in UTC holding the
// wall-clock value as stored), B Double in Visual FoxPro; binary kinds (G, B outside Visual FoxPro,
// Q, W, P and unknown types) are LongBinary fields that read as Null. Blank numbers, dates and
// logicals ("?") are Null.
//
// Text is decoded by the code-page byte of the header; an unset byte means Windows-1252.
// Every length and offset is checked against the file: a damaged file is a DbError naming it.
#include "datasources/engine/Engine.h"

#include <functional>

namespace engine {

class DbaseDriver : public Driver {
public:
    explicit DbaseDriver(QString folder);
    QStringList tableNames() override;
    std::shared_ptr<TableData> readTable(const QString& name) override;
    QVector<Field> fields(const QString& name) override;

    QString fileForTable(const QString& name) const; // the .dbf behind a table name, or empty

private:
    QString m_folder;
};

// Reads a table from a .dbf image. memo is the memo file's bytes (empty when there is none) and
// memoIsFpt tells its layout; label names the file in error descriptions.
std::shared_ptr<TableData> parseDbf(const QByteArray& dbf, const QByteArray& memo, bool memoIsFpt, bool haveMemo,
                                    const QString& tableName, const QString& label, bool fieldsOnly = false,
                                    QStringList* warnings = nullptr);

// The code page a dBase or FoxPro language-driver byte stands for: 1252 for an unset byte, 0 for a
// byte no format defines.
int dbaseCodePage(unsigned char codePageByte);

} // namespace engine
