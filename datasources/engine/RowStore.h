#pragma once
// The records of a table held in memory while its merge source is open.
//
// Every value lives in one array and a row is a span of it: a row costs its values and eight bytes,
// not a container of its own with its header and allocation slack. A mailing of tens of thousands of
// records stays open for the whole print run, so this is most of what a run holds per record.
// Rows added blank share one run of Nulls until a value is stored in them: a sheet with two cells
// far apart costs eight bytes per row between them.
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

class RowStore {
public:
    // A read-only view of one row; it stays valid until the store is changed.
    class Row {
    public:
        Row() = default;
        Row(const QVariant* values, qsizetype size) : m_values(values), m_size(size) {}

        qsizetype size() const { return m_size; }
        bool isEmpty() const { return m_size == 0; }
        const QVariant& operator[](qsizetype i) const
        {
            Q_ASSERT(i >= 0 && i < m_size);
            return m_values[i];
        }
        QVariant value(qsizetype i) const { return i >= 0 && i < m_size ? m_values[i] : QVariant(); }
        const QVariant* begin() const { return m_values; }
        const QVariant* end() const { return m_values + m_size; }

        // True when both views show the same stored values, as blank rows do until one is written.
        bool isSharedWith(const Row& other) const { return m_values == other.m_values && m_size == other.m_size; }

        QVector<QVariant> toVector() const { return QVector<QVariant>(begin(), end()); }
        operator QVector<QVariant>() const { return toVector(); }

        friend bool operator==(const Row& a, const Row& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
        friend bool operator==(const Row& a, const QVector<QVariant>& b)
        {
            return std::equal(a.begin(), a.end(), b.cbegin(), b.cend());
        }
        friend bool operator!=(const Row& a, const QVector<QVariant>& b) { return !(a == b); }

    private:
        const QVariant* m_values = nullptr;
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
    void reserveValues(size_t count) { m_values.reserve(count); }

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
    // The value at (row, column) to store into; a blank row gets values of its own first.
    QVariant& cell(size_t row, qsizetype column);
    // Gives back room reserved for values that never came, when that room is worth a copy.
    void trim();

private:
    struct Span {
        quint32 start;
        quint32 size;
    };
    static constexpr quint32 kBlank = 0xFFFFFFFFu;

    void append(const QVariant* values, qsizetype count);
    quint32 grow(qsizetype count); // the start of count new Nulls at the end of the values

    std::vector<QVariant> m_values;
    std::vector<Span> m_spans;
    std::vector<QVariant> m_blank; // what blank rows show
};

} // namespace engine
