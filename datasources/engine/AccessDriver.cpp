#include "datasources/engine/AccessDriver.h"

#include "datasources/engine/CodePages.h"
#include "datasources/engine/Drivers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <locale.h>
#include <vector>

#include <glib.h>
extern "C" {
#include <mdbtools.h>
}

namespace engine {

namespace {

// libmdb formats numbers with printf, which follows LC_NUMERIC; the values are read back in the "C"
// locale whatever the user's locale is.
class CNumericLocale {
public:
    CNumericLocale()
    {
        m_c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        if (m_c) m_old = uselocale(m_c);
    }
    ~CNumericLocale()
    {
        if (m_c) {
            uselocale(m_old);
            freelocale(m_c);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_c = nullptr;
    locale_t m_old = nullptr;
};

constexpr size_t kBindSize = 65536;     // buffer of a bound column that is no memo
constexpr size_t kMemoBindSize = 4 << 20; // longest memo text read back whole per value
// MSysObjects types of tables whose records live elsewhere.
constexpr int kLinkedTable = 6;
constexpr int kLinkedOdbcTable = 4;

FieldType fieldType(int colType)
{
    switch (colType) {
    case MDB_BOOL: return FieldType::Boolean;
    case MDB_BYTE: return FieldType::Byte;
    case MDB_INT: return FieldType::Integer;
    case MDB_LONGINT: return FieldType::Long;
    case MDB_MONEY: return FieldType::Currency;
    case MDB_FLOAT: return FieldType::Single;
    case MDB_DOUBLE:
    case MDB_NUMERIC: return FieldType::Double;
    case MDB_DATETIME: return FieldType::Date;
    case MDB_BINARY: return FieldType::Binary;
    case MDB_OLE: return FieldType::LongBinary;
    case MDB_MEMO: return FieldType::Memo;
    default: return FieldType::Text; // text, replication ids
    }
}

class AccessDriver : public Driver {
public:
    AccessDriver(const QString& path, const QString& password) : m_path(path)
    {
        // Access compares the password as typed, capitals and blanks included.
        const std::optional<QString> stored = jetHeaderPassword(checkAccessHeader(path));
        if (stored && *stored != password)
            throw DbError(ErrInvalidPassword, QStringLiteral("Not a valid password for '%1'.").arg(path));
        CNumericLocale c;
        m_mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!m_mdb) fail(QStringLiteral("libmdb cannot open it"));
        mdb_set_date_fmt(m_mdb, "%Y-%m-%d %H:%M:%S");
        // Values no memo can fill stay short, so only memo columns get the large buffers.
        mdb_set_bind_size(m_mdb, kMemoBindSize);
        if (!readCatalogue()) {
            mdb_close(m_mdb);
            m_mdb = nullptr;
            fail(QStringLiteral("its table catalogue cannot be read"));
        }
    }
    ~AccessDriver() override
    {
        if (m_mdb) mdb_close(m_mdb);
    }

    QStringList tableNames() override
    {
        QStringList names;
        for (MdbCatalogEntry* e : tables()) names << QString::fromUtf8(e->object_name);
        // Linked tables are listed as the user knows them; choosing one says where its records are.
        for (auto it = m_linked.cbegin(); it != m_linked.cend(); ++it) names << it.key();
        return names;
    }

    std::shared_ptr<TableData> readTable(const QString& name) override
    {
        for (auto it = m_linked.cbegin(); it != m_linked.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) != 0) continue;
            if (it->odbc)
                throw DbError(ErrCannotOpen, QStringLiteral("The table '%1' of '%2' is linked to the ODBC data source "
                                                            "'%3', which holds its records.")
                                                 .arg(it.key(), m_path, it->source));
            throw DbError(ErrCannotOpen,
                          QStringLiteral("The table '%1' of '%2' is linked to '%3', which holds its records; import "
                                         "'%3' instead.")
                              .arg(it.key(), m_path, QDir::toNativeSeparators(it->source)));
        }
        MdbCatalogEntry* entry = nullptr;
        for (MdbCatalogEntry* e : tables())
            if (QString::fromUtf8(e->object_name) == name) entry = e;
        if (!entry)
            for (MdbCatalogEntry* e : tables())
                if (QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0) entry = e;
        if (!entry)
            throw DbError(ErrTableNotFound, QStringLiteral("'%1' holds no table named '%2'.").arg(m_path, name));

        CNumericLocale c;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table) fail(QStringLiteral("the table '%1' cannot be read").arg(name));
        struct TableGuard {
            MdbTableDef* t;
            ~TableGuard() { mdb_free_tabledef(t); }
        } guard{table};
        if (!mdb_read_columns(table)) fail(QStringLiteral("the columns of table '%1' cannot be read").arg(name));
        if (!hasPageMap(table)) fail(QStringLiteral("the page map of table '%1' is damaged").arg(name));

        auto data = std::make_shared<TableData>();
        data->name = QString::fromUtf8(entry->object_name);
        const int n = int(table->num_cols);
        const bool jet3 = m_mdb->f->jet_version == MDB_VER_JET3;
        std::vector<MdbColumn*> cols(static_cast<size_t>(n));
        std::vector<std::vector<char>> buffers(static_cast<size_t>(n));
        std::vector<int> lengths(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            MdbColumn* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            cols[size_t(i)] = col;
            Field f;
            f.Name = QString::fromUtf8(col->name);
            f.Type = fieldType(col->col_type);
            if (col->col_type == MDB_TEXT) f.Size = jet3 ? col->col_size : col->col_size / 2;
            data->fields.push_back(f);
            buffers[size_t(i)].assign((col->col_type == MDB_MEMO ? kMemoBindSize : kBindSize) + 1, '\0');
            mdb_bind_column(table, i + 1, buffers[size_t(i)].data(), &lengths[size_t(i)]);
        }

        mdb_rewind_table(table);
        bool cut = false;
        while (mdb_fetch_row(table)) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i) {
                // A memo that fills its whole buffer was cut there by libmdb.
                if (cols[size_t(i)]->col_type == MDB_MEMO && size_t(lengths[size_t(i)]) + 1 >= kMemoBindSize) cut = true;
                row[i] = value(cols[size_t(i)], buffers[size_t(i)].data(), lengths[size_t(i)]);
            }
            data->rows.push_back(row);
        }
        data->rows.trim();
        if (cut)
            warn(QStringLiteral("Some memo values of the table '%1' in '%2' are longer than %3 MB; only their first "
                                "%3 MB are merged.")
                     .arg(data->name, m_path)
                     .arg(kMemoBindSize >> 20));
        return data;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw DbError(ErrUnrecognizedFormat, QStringLiteral("'%1' cannot be read as an Access database: %2.").arg(m_path, what));
    }

    // libmdb finds a table's data pages through its usage map and reads it without checking that the
    // map could be read at all.
    static bool hasPageMap(const MdbTableDef* table) { return table->usage_map && table->map_sz > 0; }

    // The tables of the system table MSysObjects (always on page 2): its Id, Name and Type columns.
    // libmdb's own catalogue reader also decodes every object's property block, and a damaged one
    // sends it allocating without end; the merge needs no properties (without them libmdb also
    // formats every date the one way the values are read back).
    bool readCatalogue()
    {
        MdbCatalogEntry system{};
        system.mdb = m_mdb;
        system.object_type = MDB_TABLE;
        system.table_pg = 2;
        std::strcpy(system.object_name, "MSysObjects");
        MdbTableDef* table = mdb_read_table(&system);
        if (!table) return false;
        struct TableGuard {
            MdbTableDef* t;
            ~TableGuard() { mdb_free_tabledef(t); }
        } guard{table};
        if (!mdb_read_columns(table) || !hasPageMap(table)) return false;
        std::vector<char> id(kBindSize + 1), name(kBindSize + 1), type(kBindSize + 1), database(kMemoBindSize + 1),
            connect(kMemoBindSize + 1);
        if (mdb_bind_column_by_name(table, const_cast<char*>("Id"), id.data(), nullptr) < 1 ||
            mdb_bind_column_by_name(table, const_cast<char*>("Name"), name.data(), nullptr) < 1 ||
            mdb_bind_column_by_name(table, const_cast<char*>("Type"), type.data(), nullptr) < 1)
            return false;
        // Where a linked table's records are: the file of a linked database table, the connect
        // string of a linked ODBC one. Older files may lack the columns.
        const bool haveDatabase = mdb_bind_column_by_name(table, const_cast<char*>("Database"), database.data(), nullptr) >= 1;
        const bool haveConnect = mdb_bind_column_by_name(table, const_cast<char*>("Connect"), connect.data(), nullptr) >= 1;
        mdb_rewind_table(table);
        while (mdb_fetch_row(table)) {
            const int kind = std::atoi(type.data());
            if (kind == kLinkedTable || kind == kLinkedOdbcTable) {
                const QString connectString = haveConnect ? QString::fromUtf8(connect.data()) : QString();
                Link link;
                link.odbc = kind == kLinkedOdbcTable;
                link.source = link.odbc ? withoutPassword(connectString)
                                        : haveDatabase && database[0] ? QString::fromUtf8(database.data())
                                                                      : connectOption(connectString, QStringLiteral("DATABASE"));
                m_linked.insert(QString::fromUtf8(name.data()), link);
                continue;
            }
            if (kind != MDB_TABLE) continue; // forms, queries, ...
            auto entry = std::make_unique<MdbCatalogEntry>();
            *entry = MdbCatalogEntry{};
            entry->mdb = m_mdb;
            entry->object_type = MDB_TABLE;
            entry->table_pg = std::strtoul(id.data(), nullptr, 10) & 0x00FFFFFFu;
            std::strncpy(entry->object_name, name.data(), MDB_MAX_OBJ_NAME);
            entry->object_name[MDB_MAX_OBJ_NAME] = '\0';
            m_tables.push_back(std::move(entry));
        }
        return true;
    }

    std::vector<MdbCatalogEntry*> tables() const
    {
        std::vector<MdbCatalogEntry*> out;
        for (const auto& e : m_tables) out.push_back(e.get());
        return out;
    }

    // A bound value as the engine hands it on. libmdb binds text; an empty binding is Null (a Yes/No
    // field is never Null).
    QVariant value(MdbColumn* col, const char* buf, int len)
    {
        const int type = col->col_type;
        if (type == MDB_BOOL) return QVariant(buf[0] == '1');
        if (len <= 0) return {};
        const int size = qMin<int>(len, int(type == MDB_MEMO ? kMemoBindSize : kBindSize));
        const QByteArray text = QByteArray::fromRawData(buf, size);
        bool ok = false;
        switch (type) {
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT: {
            const int v = text.toInt(&ok);
            return ok ? QVariant(v) : QVariant();
        }
        case MDB_MONEY:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC: {
            const double v = text.toDouble(&ok);
            return ok ? QVariant(v) : QVariant();
        }
        case MDB_DATETIME: {
            const QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        case MDB_BINARY: return QByteArray(buf, size);
        case MDB_OLE: {
            size_t bytes = 0;
            void* ole = mdb_ole_read_full(m_mdb, col, &bytes);
            if (!ole) return {};
            QByteArray out(static_cast<const char*>(ole), qsizetype(bytes));
            g_free(ole);
            return out;
        }
        default: return QString::fromUtf8(text);
        }
    }

    QString m_path;
    MdbHandle* m_mdb = nullptr;
    std::vector<std::unique_ptr<MdbCatalogEntry>> m_tables;
    struct Link {
        QString source; // the linked file, or the ODBC connect string
        bool odbc = false;
    };
    QMap<QString, Link> m_linked; // by the linked table's name

    // The key of one "KEY=value" part of a connect string (";DATABASE=C:\Data\People.mdb").
    static QString connectKey(const QString& part) { return part.section(u'=', 0, 0).trimmed(); }

    static QString connectOption(const QString& connect, const QString& key)
    {
        for (const QString& part : connect.split(u';'))
            if (part.contains(u'=') && connectKey(part).compare(key, Qt::CaseInsensitive) == 0)
                return part.section(u'=', 1).trimmed();
        return {};
    }

    // An ODBC connect string may hold the data source's password; a message never shows it.
    static QString withoutPassword(const QString& connect)
    {
        QStringList kept;
        for (const QString& part : connect.split(u';', Qt::SkipEmptyParts)) {
            const QString key = connectKey(part);
            if (key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
                key.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
                continue;
            kept << part;
        }
        return kept.join(u';');
    }
};

} // namespace

namespace jetheader {

// Jet hides bytes 0x18 to 0x97 of its header page (the password and the creation date among them)
// under a fixed mask: the RC4 key stream of the key C7 DA 39 6B.
constexpr qsizetype kMaskedStart = 0x18;
constexpr qsizetype kMaskedLength = 128;

const std::array<uint8_t, kMaskedLength>& headerMask()
{
    static const std::array<uint8_t, kMaskedLength> mask = [] {
        const uint8_t key[] = {0xC7, 0xDA, 0x39, 0x6B};
        std::array<uint8_t, 256> s{};
        for (int i = 0; i < 256; ++i) s[size_t(i)] = uint8_t(i);
        for (int i = 0, j = 0; i < 256; ++i) {
            j = (j + s[size_t(i)] + key[i % 4]) & 0xFF;
            std::swap(s[size_t(i)], s[size_t(j)]);
        }
        std::array<uint8_t, kMaskedLength> out{};
        for (int n = 0, i = 0, j = 0; n < kMaskedLength; ++n) {
            i = (i + 1) & 0xFF;
            j = (j + s[size_t(i)]) & 0xFF;
            std::swap(s[size_t(i)], s[size_t(j)]);
            out[size_t(n)] = s[size_t((s[size_t(i)] + s[size_t(j)]) & 0xFF)];
        }
        return out;
    }();
    return mask;
}

constexpr qsizetype kPasswordOffset = 0x42;
constexpr qsizetype kCodePageOffset = 0x3C; // Jet 3: the code page of its texts
constexpr qsizetype kCreatedOffset = 0x72;  // Jet 4: the creation date, a day number as a double

// Jet 4 masks its password a second time, with the whole days of the creation date (4 bytes,
// little-endian) over and over.
std::array<uint8_t, 4> dateMask(const QByteArray& plain)
{
    double days = 0;
    std::memcpy(&days, plain.constData() + kCreatedOffset, sizeof days); // little-endian, as Jet writes it
    // A damaged date must not make the conversion undefined; any mask then reads as some password.
    const double whole = std::isfinite(days) ? std::trunc(days) : 0.0;
    const int32_t n = whole >= double(INT32_MIN) && whole <= double(INT32_MAX) ? int32_t(whole) : 0;
    const auto u = uint32_t(n);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

} // namespace jetheader

QByteArray checkAccessHeader(const QString& path)
{
    if (!QFileInfo(path).isFile()) throw DbError(ErrCannotOpen, QStringLiteral("Could not find file '%1'.").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(ErrCannotOpen, QStringLiteral("Could not open file '%1': %2.").arg(path, f.errorString()));
    // As far as the masked part of the header page reaches, which keeps the password.
    const QByteArray head = f.read(jetheader::kMaskedStart + jetheader::kMaskedLength);
    const bool jet = head.size() >= 0x20 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
                     (head.mid(4, 16) == QByteArray("Standard Jet DB\0", 16) ||
                      head.mid(4, 16) == QByteArray("Standard ACE DB\0", 16));
    if (!jet) throw DbError(ErrUnrecognizedFormat, QStringLiteral("'%1' is not an Access database.").arg(path));
    const int version = static_cast<uchar>(head[0x14]);
    const qint64 page = version == 0 ? 2048 : 4096;
    // The header page, the first data page and the catalogue page at least.
    if (f.size() < 3 * page)
        throw DbError(ErrUnrecognizedFormat, QStringLiteral("'%1' cannot be read as an Access database: the file is truncated.").arg(path));
    return head;
}

std::optional<QString> jetHeaderPassword(QByteArrayView header)
{
    using namespace jetheader;
    if (header.size() < kMaskedStart + kMaskedLength) return std::nullopt;
    if (!header.startsWith(QByteArrayView("\x00\x01\x00\x00Standard Jet DB\0", 20))) return std::nullopt;
    const int version = static_cast<uchar>(header[0x14]);
    if (version > 1) return std::nullopt; // only the Jet 3 and Jet 4 layouts are known here

    QByteArray plain = header.first(kMaskedStart + kMaskedLength).toByteArray();
    const auto& mask = headerMask();
    for (qsizetype k = 0; k < kMaskedLength; ++k) plain[kMaskedStart + k] = char(uint8_t(plain[kMaskedStart + k]) ^ mask[size_t(k)]);

    QString password;
    if (version == 0) {
        QByteArray bytes = plain.mid(kPasswordOffset, 20);
        bytes.truncate(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        const int codePage = uint8_t(plain[kCodePageOffset]) | (uint8_t(plain[kCodePageOffset + 1]) << 8);
        password = decodeCodePage(bytes, codePage);
    } else {
        const auto date = dateMask(plain);
        for (qsizetype k = 0; k + 1 < 40; k += 2) {
            const auto lo = uint8_t(uint8_t(plain[kPasswordOffset + k]) ^ date[size_t(k % 4)]);
            const auto hi = uint8_t(uint8_t(plain[kPasswordOffset + k + 1]) ^ date[size_t((k + 1) % 4)]);
            const char16_t c = char16_t(lo | (hi << 8));
            if (c == 0) break;
            password += QChar(c);
        }
    }
    if (password.isEmpty()) return std::nullopt;
    return password;
}

std::optional<QString> accessFilePassword(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return jetHeaderPassword(f.read(jetheader::kMaskedStart + jetheader::kMaskedLength));
}

std::unique_ptr<Driver> makeAccessDriver(const QString& path, const QString& password)
{
    return std::make_unique<AccessDriver>(path, password);
}

} // namespace engine
