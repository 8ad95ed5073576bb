#include "datasources/engine/RowStore.h"

#include "datasources/engine/Engine.h"

namespace engine {

namespace {
constexpr int ErrOutOfMemory = 7;

[[noreturn]] void tooManyValues()
{
    throw DbError(ErrOutOfMemory, QStringLiteral("The table holds too many values to keep in memory."));
}
} // namespace

RowStore& RowStore::operator=(std::initializer_list<std::initializer_list<QVariant>> rows)
{
    clear();
    for (const auto& row : rows) push_back(row);
    return *this;
}

void RowStore::clear()
{
    m_values.clear();
    m_spans.clear();
    m_blank.clear();
}

void RowStore::reserve(size_t rows, qsizetype width)
{
    m_spans.reserve(rows);
    if (width > 0) m_values.reserve(rows * size_t(width));
}

quint32 RowStore::grow(qsizetype count)
{
    const size_t start = m_values.size();
    if (count < 0 || start + size_t(count) >= kBlank) tooManyValues();
    m_values.resize(start + size_t(count));
    return quint32(start);
}

void RowStore::append(const QVariant* values, qsizetype count)
{
    const size_t start = m_values.size();
    if (count < 0 || start + size_t(count) >= kBlank) tooManyValues();
    m_values.insert(m_values.end(), values, values + count);
    m_spans.push_back({quint32(start), quint32(count)});
}

void RowStore::appendBlankRows(size_t count, qsizetype width)
{
    if (width < 0 || size_t(width) >= kBlank) tooManyValues();
    if (m_blank.size() < size_t(width)) m_blank.resize(size_t(width));
    m_spans.insert(m_spans.end(), count, Span{kBlank, quint32(width)});
}

RowStore::Row RowStore::operator[](size_t row) const
{
    Q_ASSERT(row < m_spans.size());
    const Span s = m_spans[row];
    if (s.start == kBlank) return {m_blank.data(), qsizetype(s.size)};
    return {m_values.data() + s.start, qsizetype(s.size)};
}

qsizetype RowStore::widestRow() const
{
    quint32 widest = 0;
    for (const Span& s : m_spans) widest = std::max(widest, s.size);
    return qsizetype(widest);
}

void RowStore::setWidth(qsizetype width)
{
    if (width < 0 || size_t(width) >= kBlank) tooManyValues();
    const quint32 w = quint32(width);
    bool uniform = true;
    size_t stored = 0;
    for (const Span& s : m_spans) {
        uniform = uniform && s.size == w;
        if (s.start != kBlank) ++stored;
    }
    if (uniform) return;
    if (stored * size_t(w) >= kBlank) tooManyValues();
    std::vector<QVariant> values;
    values.reserve(stored * size_t(w));
    for (Span& s : m_spans) {
        if (s.start != kBlank) {
            const quint32 start = quint32(values.size());
            const quint32 kept = std::min(s.size, w);
            for (quint32 k = 0; k < kept; ++k) values.push_back(std::move(m_values[s.start + k]));
            values.resize(values.size() + (w - kept));
            s.start = start;
        }
        s.size = w;
    }
    m_values = std::move(values);
    if (m_blank.size() < size_t(w)) m_blank.resize(size_t(w));
}

QVariant& RowStore::cell(size_t row, qsizetype column)
{
    Q_ASSERT(row < m_spans.size());
    Span& s = m_spans[row];
    Q_ASSERT(column >= 0 && column < qsizetype(s.size));
    if (s.start == kBlank) s.start = grow(qsizetype(s.size));
    return m_values[s.start + size_t(column)];
}

void RowStore::trim()
{
    if (m_values.capacity() - m_values.size() > m_values.size() / 4) m_values.shrink_to_fit();
    if (m_spans.capacity() - m_spans.size() > m_spans.size() / 4) m_spans.shrink_to_fit();
}

} // namespace engine
