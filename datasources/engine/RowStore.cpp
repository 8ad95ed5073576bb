/*
 * Packs the rows of a table into a few flat arrays and rebuilds values on request. Appending
 * passes each value through store, which turns it into a cell: a Null, a position in m_others, or
 * a length and a position in m_text; a span then records which cells make up the row. Reading goes
 * the other way, from span to cells to valueOf. trim belongs after the last row, because it
 * forgets the texts by which repeats are found.
 */
#include "datasources/engine/RowStore.h"

#include "datasources/engine/Engine.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int ErrOutOfMemory = 7;
constexpr size_t kMaxIndex = 0xFFFFFFF0u; // positions are held in 32 bits

[[noreturn]] void tooManyValues()
{
    throw DbError(ErrOutOfMemory, QStringLiteral("The table holds too many values to keep in memory."));
}

// Throws unless more further items fit after size items. Subtracting from the limit avoids a sum
// that could overflow. The limit lies below kBlank, so no real start can be mistaken for the blank
// mark.
void checkFits(size_t size, qsizetype more)
{
    if (more < 0 || size_t(more) > kMaxIndex || size > kMaxIndex - size_t(more)) tooManyValues();
}
} // namespace

QVector<QVariant> RowStore::Row::toVector() const
{
    QVector<QVariant> values;
    values.reserve(m_size);
    for (qsizetype i = 0; i < m_size; ++i) values.append(m_store->valueOf(m_cells[i]));
    return values;
}

RowStore& RowStore::operator=(std::initializer_list<std::initializer_list<QVariant>> rows)
{
    clear();
    for (const auto& row : rows) push_back(row);
    return *this;
}

void RowStore::clear()
{
    *this = RowStore();
}

void RowStore::reserve(size_t rows, qsizetype width)
{
    m_spans.reserve(rows);
    if (width > 0) m_cells.reserve(rows * size_t(width));
}

RowStore::Cell RowStore::store(qsizetype column, const QVariant& value)
{
    if (!value.isValid()) return {};
    // A null string goes among the other kinds because a text cell holds only a length and could
    // not tell null from empty.
    if (value.typeId() != QMetaType::QString || value.toString().isNull()) {
        checkFits(m_others.size(), 1);
        m_others.push_back(value);
        return {1, quint32(m_others.size() - 1)};
    }
    const QString text = value.toString();
    checkFits(size_t(text.size()), 2);
    // The first Paris in an empty store becomes tag 7, position 0, and adds five characters; a
    // second one in the same column gets the same cell and adds none. Another column stores it
    // again, as pools are per column.
    const Cell cell{quint32(text.size()) + 2, 0};
    ColumnPool* pool = nullptr;
    if (!text.isEmpty() && text.size() <= kMaxPooledLength) {
        if (column >= qsizetype(m_pools.size())) m_pools.resize(size_t(column) + 1);
        pool = &m_pools[size_t(column)];
        if (pool->closed) {
            pool = nullptr;
        } else if (const auto it = pool->texts.constFind(text); it != pool->texts.cend()) {
            return {cell.tag, *it};
        } else if (pool->texts.size() >= kMaxPooled) {
            // Mostly different values (names, streets): looking them up would only cost.
            pool->closed = true;
            pool->texts = {};
            pool = nullptr;
        }
    }
    checkFits(m_text.size(), text.size());
    const quint32 pos = quint32(m_text.size());
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
    m_text.insert(m_text.end(), chars, chars + text.size());
    if (pool) pool->texts.insert(text, pos);
    return {cell.tag, pos};
}

QVariant RowStore::valueOf(const Cell& c) const
{
    switch (c.tag) {
    case 0: return QVariant();
    case 1: return m_others[c.pos];
    default: {
        const qsizetype n = qsizetype(c.tag - 2);
        // Tag 2 is a text without characters: there is nothing to read in m_text and the position
        // is not used.
        if (n == 0) return QVariant(QString(QLatin1String("")));
        return QVariant(QString(reinterpret_cast<const QChar*>(m_text.data() + c.pos), n));
    }
    }
}

void RowStore::append(const QVariant* values, qsizetype count)
{
    checkFits(m_cells.size(), count);
    const size_t start = m_cells.size();
    for (qsizetype k = 0; k < count; ++k) m_cells.push_back(store(k, values[k]));
    m_spans.push_back({quint32(start), quint32(count)});
}

void RowStore::appendBlankRows(size_t count, qsizetype width)
{
    checkFits(0, width);
    if (m_blank.size() < size_t(width)) m_blank.resize(size_t(width));
    m_spans.insert(m_spans.end(), count, Span{kBlank, quint32(width)});
}

RowStore::Row RowStore::operator[](size_t row) const
{
    Q_ASSERT(row < m_spans.size());
    const Span s = m_spans[row];
    if (s.start == kBlank) return {this, m_blank.data(), qsizetype(s.size)};
    return {this, m_cells.data() + s.start, qsizetype(s.size)};
}

qsizetype RowStore::widestRow() const
{
    quint32 widest = 0;
    for (const Span& s : m_spans) widest = std::max(widest, s.size);
    return qsizetype(widest);
}

void RowStore::setWidth(qsizetype width)
{
    checkFits(0, width);
    const quint32 w = quint32(width);
    bool uniform = true;
    size_t stored = 0;
    for (const Span& s : m_spans) {
        uniform = uniform && s.size == w;
        if (s.start != kBlank) ++stored;
    }
    if (uniform) return;
    // Dividing tests the product without computing it; w is checked first because it may be 0.
    if (w > 0 && stored > kMaxIndex / w) tooManyValues();
    // With w 3, a stored row of two cells gains one Null and a row of five loses two. Blank rows
    // only change their size.
    std::vector<Cell> cells;
    cells.reserve(stored * size_t(w));
    for (Span& s : m_spans) {
        if (s.start != kBlank) {
            const quint32 start = quint32(cells.size());
            const quint32 kept = std::min(s.size, w);
            cells.insert(cells.end(), m_cells.begin() + s.start, m_cells.begin() + s.start + kept);
            cells.resize(cells.size() + (w - kept));
            s.start = start;
        }
        s.size = w;
    }
    m_cells = std::move(cells);
    if (m_blank.size() < size_t(w)) m_blank.resize(size_t(w));
}

void RowStore::setValue(size_t row, qsizetype column, const QVariant& value)
{
    Q_ASSERT(row < m_spans.size());
    Span& s = m_spans[row];
    Q_ASSERT(column >= 0 && column < qsizetype(s.size));
    // The cells of a blank row are shared, so writing to them would change other blank rows too.
    // The row first gets Nulls of its own at the end of m_cells.
    if (s.start == kBlank) {
        checkFits(m_cells.size(), s.size);
        const size_t start = m_cells.size();
        m_cells.resize(start + s.size);
        s.start = quint32(start);
    }
    // The cell's former text stays in m_text, where other cells may share it.
    m_cells[s.start + size_t(column)] = store(column, value);
}

void RowStore::trim()
{
    m_pools = {};
    auto shrink = [](auto& v) {
        // Shrinking may copy the array, so it is asked for only when the spare room exceeds a
        // quarter of what is used: 1000 items with room for 1200 stay as they are, with room for
        // 1300 they are shrunk.
        if (v.capacity() - v.size() > v.size() / 4) v.shrink_to_fit();
    };
    shrink(m_cells);
    shrink(m_spans);
    shrink(m_text);
    shrink(m_others);
}

} // namespace engine
