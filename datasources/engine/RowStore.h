#pragma once
// The records of a table held in memory while its merge source is open.
//
// A mailing of tens of thousands of records stays open for the whole print run, so how a record is
// held is most of what a run costs per record. Here a row is a span of one array of eight-byte cells;
// a text value is its characters in one shared block of text, and a column's repeated texts (towns,
// states, countries) are held once. Values of other kinds (numbers, dates, binary) are kept as they
// came. A value is handed out as a QVariant made when asked for: equal to what was stored, of the
// same type.
// Rows added blank share one run of Nulls until a value is stored in them: a sheet with two cells
// far apart costs eight bytes per row between them.
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

class RowStore {
    struct Cell {
        quint32 tag = 0; // 0 Null, 1 a value of another kind (pos indexes m_others), 2 + n a text of n characters
        quint32 pos = 0;
    };

public:
    // A read-only view of one row; it stays valid until the store is changed.
    class Row {
    public:
        class const_iterator {
        public:
            const_iterator(const RowStore* store, const Cell* cell) : m_store(store), m_cell(cell) {}
            QVariant operator*() const { return m_store->valueOf(*m_cell); }
            const_iterator& operator++()
            {
                ++m_cell;
                return *this;
            }
            bool operator==(const const_iterator& o) const { return m_cell == o.m_cell; }
            bool operator!=(const const_iterator& o) const { return m_cell != o.m_cell; }

        private:
            const RowStore* m_store;
            const Cell* m_cell;
        };

        Row() = default;

        qsizetype size() const { return m_size; }
        bool isEmpty() const { return m_size == 0; }
        QVariant operator[](qsizetype i) const
        {
            Q_ASSERT(i >= 0 && i < m_size);
            return m_store->valueOf(m_cells[i]);
        }
        QVariant value(qsizetype i) const { return i >= 0 && i < m_size ? m_store->valueOf(m_cells[i]) : QVariant(); }
        const_iterator begin() const { return {m_store, m_cells}; }
        const_iterator end() const { return {m_store, m_cells + m_size}; }

        // True when both views show the same stored values, as blank rows do until one is written.
        bool isSharedWith(const Row& other) const { return m_cells == other.m_cells && m_size == other.m_size; }

        QVector<QVariant> toVector() const;
        operator QVector<QVariant>() const { return toVector(); }

        friend bool operator==(const Row& a, const QVector<QVariant>& b) { return a.toVector() == b; }
        friend bool operator!=(const Row& a, const QVector<QVariant>& b) { return !(a == b); }

    private:
        friend class RowStore;
        Row(const RowStore* store, const Cell* cells, qsizetype size) : m_store(store), m_cells(cells), m_size(size) {}
        const RowStore* m_store = nullptr;
        const Cell* m_cells = nullptr;
        qsizetype m_size = 0;
    };

    class const_iterator {
    public:
        const_iterator(const RowStore* store, size_t row) : m_store(store), m_row(row) {}
        Row operator*() const { return (*m_store)[m_row]; }
        const_iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_row == o.m_row; }
        bool operator!=(const const_iterator& o) const { return m_row != o.m_row; }

    private:
        const RowStore* m_store;
        size_t m_row;
    };

    RowStore() = default;
    RowStore& operator=(std::initializer_list<std::initializer_list<QVariant>> rows);

    size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }
    void clear();
    // Room for rows of about width values each, so that reading a file of known length grows nothing.
    void reserve(size_t rows, qsizetype width = 0);
    void reserveValues(size_t count) { m_cells.reserve(count); }
    void reserveText(size_t characters) { m_text.reserve(characters); }

    void push_back(std::initializer_list<QVariant> row) { append(row.begin(), qsizetype(row.size())); }
    void push_back(const QVector<QVariant>& row) { append(row.constData(), row.size()); }
    // count rows of width Nulls, all sharing one run of values.
    void appendBlankRows(size_t count, qsizetype width);

    Row operator[](size_t row) const;
    Row front() const { return (*this)[0]; }
    Row back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    qsizetype widestRow() const;
    // Every row gets exactly width values: Nulls added at the end, or values past width dropped.
    void setWidth(qsizetype width);
    // Stores value at (row, column); a blank row gets values of its own first.
    void setValue(size_t row, qsizetype column, const QVariant& value);
    // The table is complete: gives back room reserved for values that never came, when that room is
    // worth a copy, and forgets which texts each column has seen.
    void trim();

private:
    struct Span {
        quint32 start;
        quint32 size;
    };
    static constexpr quint32 kBlank = 0xFFFFFFFFu;
    static constexpr qsizetype kMaxPooled = 1024; // distinct texts a column may have and still be pooled
    static constexpr qsizetype kMaxPooledLength = 64; // repeated values are short: towns, states, codes

    struct ColumnPool {
        QHash<QString, quint32> texts; // text -> where its characters start
        bool closed = false;
    };

    void append(const QVariant* values, qsizetype count);
    Cell store(qsizetype column, const QVariant& value);
    QVariant valueOf(const Cell& c) const;

    std::vector<Cell> m_cells;
    std::vector<Span> m_spans;
    std::vector<Cell> m_blank; // what blank rows show
    std::vector<char16_t> m_text;
    std::vector<QVariant> m_others;
    std::vector<ColumnPool> m_pools;
};

} // namespace engine
