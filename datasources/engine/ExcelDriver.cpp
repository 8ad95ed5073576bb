#include "datasources/engine/ExcelDriver.h"

#include "datasources/engine/Drivers.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace engine {

QDateTime excelSerialToDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0) return {}; // up to 9999-12-31
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // The engine counts 1900-system serials from 1899-12-30, as its own dates do; Excel's phantom
    // 29 February 1900 only shifts serials before March 1900 by a day, and keeps a time of day alone
    // on the engine's zero date.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return QDateTime(base.addDays(days), QTime(0, 0).addSecs(int(seconds)));
}

namespace {

QString numberText(double v) { return QString::number(v, 'g', 15); }

QString dateText(const QDateTime& dt)
{
    if (!dt.isValid()) return {};
    if (dt.date() == QDate(1899, 12, 30)) return dt.time().toString(QStringLiteral("hh:mm:ss"));
    return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate) : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

enum class Kind { None, Number, Date, Bool, Text };

Kind kindOf(const biff::Cell& c)
{
    switch (c.kind) {
    case biff::Cell::Number: return c.isDate ? Kind::Date : Kind::Number;
    case biff::Cell::Bool: return Kind::Bool;
    case biff::Cell::Text: return Kind::Text;
    default: return Kind::None;
    }
}

QString cellText(const biff::Cell& c, bool date1904)
{
    switch (c.kind) {
    case biff::Cell::Number: return c.isDate ? dateText(excelSerialToDateTime(c.number, date1904)) : numberText(c.number);
    case biff::Cell::Bool: return c.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case biff::Cell::Text: return c.text;
    case biff::Cell::EmptyText: return QString(QLatin1String(""));
    default: return {};
    }
}

class ExcelDriver : public Driver {
public:
    ExcelDriver(const QString& path) : m_path(path), m_book(path)
    {
        for (const QString& w : m_book.warnings()) warn(w);
    }

    QStringList tableNames() override
    {
        if (m_book.singleSheet()) return {baseName()};
        QStringList names;
        for (const QString& s : m_book.sheetNames()) names << s + QLatin1Char('$');
        return names;
    }

    std::shared_ptr<TableData> readTable(const QString& name) override
    {
        const QStringList names = tableNames();
        QString wanted = name;
        int index = -1;
        for (int pass = 0; pass < 2 && index < 0; ++pass) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) index = i;
            // A sheet may be asked for with or without its "$".
            wanted = name.endsWith(QLatin1Char('$')) ? name.chopped(1) : name + QLatin1Char('$');
        }
        if (index < 0)
            throw DbError(ErrTableNotFound, QStringLiteral("'%1' is not a sheet of '%2'.").arg(name, m_path));
        return tableFromCells(names[index], m_book.readSheet(index), m_book.dateMode1904());
    }

private:
    QString baseName() const
    {
        const QString file = QFileInfo(m_path).fileName();
        const int dot = file.indexOf(QLatin1Char('.'));
        return dot < 0 ? file : file.left(dot);
    }

    QString m_path;
    biff::Workbook m_book;
};

} // namespace

std::shared_ptr<TableData> tableFromCells(const QString& name, const std::vector<biff::Cell>& cellsIn, bool date1904)
{
    auto table = std::make_shared<TableData>();
    table->name = name;

    // The worksheet grid has 256 columns; anything claimed beyond is damage and is left out.
    std::vector<const biff::Cell*> cells;
    cells.reserve(cellsIn.size());
    for (const auto& c : cellsIn)
        if (c.col < 256) cells.push_back(&c);
    // Sort by position; for two records of the same cell the later one wins. Sheets are written row by
    // row, so the sort is mostly skipped.
    const auto byPosition = [](const biff::Cell* a, const biff::Cell* b) {
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), byPosition)) std::stable_sort(cells.begin(), cells.end(), byPosition);
    std::vector<const biff::Cell*> unique;
    unique.reserve(cells.size());
    for (const auto* c : cells) {
        if (!unique.empty() && unique.back()->row == c->row && unique.back()->col == c->col) unique.back() = c;
        else unique.push_back(c);
    }

    if (unique.empty()) {
        Field f;
        f.Name = QStringLiteral("F1");
        f.Size = 255;
        table->fields.push_back(f);
        return table;
    }
    quint32 minRow = unique.front()->row, maxRow = unique.back()->row;
    int minCol = 255, maxCol = 0;
    for (const auto* c : unique) {
        minCol = qMin<int>(minCol, c->col);
        maxCol = qMax<int>(maxCol, c->col);
    }
    const int width = maxCol - minCol + 1;

    // Column names from the first used row.
    size_t i = 0;
    QStringList names;
    for (int k = 0; k < width; ++k) names << QString();
    for (; i < unique.size() && unique[i]->row == minRow; ++i) names[unique[i]->col - minCol] = cellText(*unique[i], date1904);
    for (int k = 0; k < width; ++k) {
        QString n = names[k].trimmed();
        // The engine does not allow "." in a field name and reads it as "#".
        n.replace(QLatin1Char('.'), QLatin1Char('#'));
        names[k] = n.isEmpty() ? QStringLiteral("F%1").arg(k + 1) : n;
    }

    // Column types: one kind of value throughout, or text when the kinds mix.
    std::vector<Kind> kinds(size_t(width), Kind::None);
    std::vector<bool> mixed(size_t(width), false), longText(size_t(width), false);
    for (size_t j = i; j < unique.size(); ++j) {
        const int k = unique[j]->col - minCol;
        const Kind kind = kindOf(*unique[j]);
        if (kind == Kind::None) continue;
        if (kinds[size_t(k)] == Kind::None) kinds[size_t(k)] = kind;
        else if (kinds[size_t(k)] != kind) mixed[size_t(k)] = true;
    }
    for (int k = 0; k < width; ++k) {
        Field f;
        f.Name = names[k];
        const Kind kind = mixed[size_t(k)] ? Kind::Text : kinds[size_t(k)];
        switch (kind) {
        case Kind::Number: f.Type = FieldType::Double; break;
        case Kind::Date: f.Type = FieldType::Date; break;
        case Kind::Bool: f.Type = FieldType::Boolean; break;
        default: f.Type = FieldType::Text; f.Size = 255; break;
        }
        table->fields.push_back(f);
    }

    // Records: every row after the header up to the last used one; empty rows inside stay as all-Null.
    // They all share one blank row until a cell is stored in them, so two cells far apart on a sheet
    // cost eight bytes per row between them, not a full row of values.
    const quint32 rows = maxRow - minRow;
    table->rows.appendBlankRows(rows, width);
    size_t filled = 0; // rows that hold a cell: the cells are sorted by row
    for (size_t j = i; j < unique.size(); ++j)
        if (j == i || unique[j]->row != unique[j - 1]->row) ++filled;
    table->rows.reserveValues(filled * size_t(width));
    for (size_t j = i; j < unique.size(); ++j) {
        const biff::Cell& c = *unique[j];
        const int k = c.col - minCol;
        QVariant v;
        switch (table->fields[k].Type) {
        case FieldType::Double:
            if (c.kind == biff::Cell::Number) v = c.number;
            break;
        case FieldType::Date:
            if (c.kind == biff::Cell::Number) {
                const QDateTime dt = excelSerialToDateTime(c.number, date1904);
                if (dt.isValid()) v = dt;
            }
            break;
        case FieldType::Boolean:
            if (c.kind == biff::Cell::Bool) v = c.number != 0;
            break;
        default:
            if (c.kind != biff::Cell::Error) {
                const QString t = cellText(c, date1904);
                if (!t.isNull()) v = t;
                if (t.size() > 255) longText[size_t(k)] = true;
            }
            break;
        }
        if (v.isValid()) table->rows.setValue(c.row - minRow - 1, k, v);
    }
    table->rows.trim();
    for (int k = 0; k < width; ++k)
        if (longText[size_t(k)]) {
            table->fields[k].Type = FieldType::Memo;
            table->fields[k].Size = 0;
        }
    return table;
}

std::unique_ptr<Driver> makeExcelDriver(const QString& path, const QString& connect)
{
    Q_UNUSED(connect); // the header row is always read as column names
    return std::make_unique<ExcelDriver>(path);
}

} // namespace engine
