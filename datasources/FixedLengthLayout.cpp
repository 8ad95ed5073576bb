#include "datasources/FixedLengthLayout.h"

#include "foundation/VbCompat.h"
#include "foundation/clsResources.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace {

// Reads one line from the device's position as the sampling does: a line ends at CR LF, CR or LF.
// At most maxChars characters of the decoded line are kept; tooLong tells whether it held more. False
// when there is nothing left to read.
bool readLine(QIODevice& in, const engine::TextDecoding& decoding, QString* line, int maxChars,
              bool* tooLong = nullptr)
{
    if (in.atEnd()) return false;
    QByteArray kept;
    bool over = false;
    // A character takes at most four bytes, so this many bytes always hold maxChars characters and one more.
    const qsizetype maxBytes = (qsizetype(maxChars) + 1) * 4;
    for (;;) {
        const QByteArray chunk = in.peek(64 * 1024);
        if (chunk.isEmpty()) break;
        qsizetype end = 0;
        while (end < chunk.size() && chunk[end] != '\r' && chunk[end] != '\n') ++end;
        const qsizetype room = maxBytes - kept.size();
        if (line) kept += chunk.left(std::min(end, std::max<qsizetype>(room, 0)));
        if (end > room) over = true;
        if (end < chunk.size()) {
            const bool cr = chunk[end] == '\r';
            in.skip(end + 1);
            if (cr) {
                char next = 0;
                if (in.peek(&next, 1) == 1 && next == '\n') in.skip(1);
            }
            break;
        }
        in.skip(chunk.size());
    }
    if (line) {
        *line = decoding.decode(kept);
        if (line->size() > maxChars) over = true, line->truncate(maxChars);
    }
    if (tooLong) *tooLong = over;
    return true;
}

} // namespace

std::vector<int> FixedLengthLayout::Candidates(const QString& line)
{
    std::vector<int> out;
    int from = 0; // 0-based search start
    for (;;) {
        const int p = line.indexOf(QLatin1String("  "), from);
        if (p < 0) break;
        int s = 0;
        while (p + s < line.size() && line[p + s] == u' ') ++s;
        out.push_back(p + s + 1); // 1-based column after the run
        from = p + s;
    }
    return out;
}

void FixedLengthLayout::Process(QIODevice& file)
{
    for (auto& row : samples) row.fill(0);
    const qint64 F = file.size();
    file.seek(0);
    for (int i = SampleRows; i >= 1; --i) {
        if (file.atEnd()) break;
        const double d = i == 1 ? 1.5 : double(i);
        const qint64 P = static_cast<qint64>(vb::RoundHalfEven(double(F) / d));
        // A file too small for this position, or with no line after it, ends the sampling; the
        // rows sampled so far still count.
        if (P < 1 || P > F || !file.seek(P - 1)) break;
        QString line;
        if (!readLine(file, m_decoding, nullptr, 0) || !readLine(file, m_decoding, &line, MaxRecordLength + 1)) break;
        samples[i][0] = 1;
        // Candidates past the 200th, and columns that no record can reach, do not fit the row.
        int k = 1;
        for (int c : Candidates(line)) {
            if (k > MaxCandidates || c > MaxRecordLength + 1) break;
            samples[i][k++] = static_cast<qint16>(c);
        }
    }
}

std::vector<int> FixedLengthLayout::Compare()
{
    std::array<int, SampleRows + 1> cursor{};
    std::vector<int> kept;
    auto current = [&](int row) { return cursor[row] <= MaxCandidates ? int(samples[row][cursor[row]]) : 0; };
    for (int round = 0; round <= MaxCandidates; ++round) {
        int max = 0;
        for (int row = 1; row <= SampleRows; ++row) max = std::max(max, current(row));
        if (max == 0) break;
        int cur = 0;
        for (int row = 1; row <= SampleRows; ++row) {
            const int v = current(row);
            if (v > 0 && (cur == 0 || v < cur)) cur = v;
        }
        int count = 0;
        for (int row = 1; row <= SampleRows; ++row)
            if (current(row) == cur) ++count;
        if (count > 5) kept.push_back(cur);
        for (int row = 1; row <= SampleRows; ++row)
            if (current(row) == cur) ++cursor[row];
    }
    samples[1].fill(0);
    for (size_t k = 0; k < kept.size() && k <= MaxCandidates; ++k) samples[1][k] = static_cast<qint16>(kept[k]);
    m_proposal = kept;
    return kept;
}

void FixedLengthLayout::LoadSampleLines(QIODevice& file)
{
    for (QString& l : previewLines) l.clear();
    file.seek(m_decoding.bomLength);
    recordLength = 0;
    bool tooLong = false;
    for (int i = 0; i < SampleRows && !tooLong; ++i) {
        QString line;
        if (!readLine(file, m_decoding, &line, MaxRecordLength + 1, &tooLong)) break;
        previewLines[i] = line;
        recordLength = std::max(recordLength, int(line.size()));
    }
    if (tooLong || recordLength > MaxRecordLength)
        throw VbError(VbErr::Overflow,
                      QStringLiteral("Lines longer than %1 characters cannot be laid out as fixed-length fields.")
                          .arg(MaxRecordLength));
    if (recordLength < 1) throw VbError(VbErr::InvalidProcedureCall, QStringLiteral("The file holds no data."));
    FillFromProposal();
}

void FixedLengthLayout::FillFromProposal()
{
    separators.clear();
    selected = -1;
    if (m_proposal.empty()) {
        // Too few sampled lines to agree on columns: one field over the whole record.
        separators << Entry(1) << Entry(recordLength + 1);
        return;
    }
    for (int c : m_proposal) separators << Entry(c);
    // A proposal of column 1 alone still needs its end, also for a record of one column.
    if (m_proposal.size() == 1 || m_proposal.back() <= recordLength) separators << Entry(recordLength + 1);
}

void FixedLengthLayout::Detect(QIODevice& file, const QString& characterSet)
{
    // Columns count the characters of the decoded text, as the text driver slices the records.
    m_decoding = engine::decodingOf(file, characterSet);
    currentField = 1;
    m_proposal.clear();
    Process(file);
    Compare();
    LoadSampleLines(file);
}

void FixedLengthLayout::Detect(const QByteArray& file, const QString& characterSet)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    Detect(buffer, characterSet);
}

QString FixedLengthLayout::Entry(int column) { return QStringLiteral("%1").arg(column, 10); }

int FixedLengthLayout::Val(int index) const
{
    if (index < 0 || index >= separators.size()) return 0;
    return static_cast<int>(vb::Val(separators[index]));
}

void FixedLengthLayout::AddEntry(int column)
{
    const QString e = Entry(column);
    // Kept sorted as text, which for right-aligned numbers is numeric order.
    const auto at = std::upper_bound(separators.begin(), separators.end(), e,
                                     [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    separators.insert(at, e);
}

void FixedLengthLayout::RemoveEntry(int index)
{
    if (index < 0 || index >= separators.size()) return;
    separators.removeAt(index);
    if (selected >= separators.size()) selected = -1;
}

bool FixedLengthLayout::FindSeparator(const QString& text, bool remove)
{
    const QString wanted = text.trimmed();
    for (int i = 1; i < separators.size(); ++i) {
        if (separators[i].trimmed() == wanted) {
            if (remove) RemoveEntry(i);
            return true;
        }
    }
    return false;
}

FixedLengthLayout::Row FixedLengthLayout::RulerRow() const
{
    Row row;
    int c = 1, e = 0;
    const int n = separators.size();
    QString marks;
    auto flush = [&] {
        if (!marks.isEmpty()) row.push_back({marks, false});
        marks.clear();
    };
    for (int k = 0; k < recordLength + n; ++k) {
        if (e < n && Val(e) == c) {
            flush();
            row.push_back({QStringLiteral("|"), true});
            ++e;
        } else {
            marks += (c % 5 == 0) ? u'x' : u'.';
            ++c;
        }
    }
    flush();
    return row;
}

std::vector<FixedLengthLayout::Row> FixedLengthLayout::PreviewRows() const
{
    std::vector<Row> rows;
    rows.push_back(RulerRow());
    const int n = separators.size();
    for (int i = 0; i < ShownLines; ++i) {
        const QString& line = previewLines[i];
        auto cols = [&](int from, int to) { // 1-based columns from..to-1
            if (from < 1) from = 1;
            return to <= from ? QString() : line.mid(from - 1, to - from);
        };
        Row row;
        row.push_back({cols(1, Val(0)), false});
        row.push_back({QStringLiteral("|"), true});
        for (int k = 1; k < n; ++k) {
            row.push_back({cols(Val(k - 1), Val(k)), false});
            row.push_back({QStringLiteral("|"), true});
        }
        row.push_back({line.mid(std::max(0, Val(n - 1) - 1)), false});
        rows.push_back(row);
    }
    return rows;
}

QString FixedLengthLayout::RulerText() const
{
    QString s;
    for (const Run& r : RulerRow()) s += r.text;
    return s;
}

QString FixedLengthLayout::RtfEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') out += u'\\';
        out += c;
    }
    return out;
}

QString FixedLengthLayout::BuildRtf() const
{
    if (separators.isEmpty()) {
        QString plain;
        for (int i = 0; i < ShownLines; ++i) plain += previewLines[i] + QStringLiteral("\r\n");
        return plain;
    }
    QString s = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Fixedsys;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}");
    // The ruler: one piece per mark.
    {
        int c = 1, e = 0;
        const int n = separators.size();
        for (int k = 0; k < recordLength + n; ++k) {
            if (e < n && Val(e) == c) {
                s += QStringLiteral("\\cf1 |");
                ++e;
            } else {
                s += (c % 5 == 0) ? QStringLiteral("\\cf0 x") : QStringLiteral("\\cf0 .");
                ++c;
            }
        }
        s += QStringLiteral("\\par");
    }
    const std::vector<Row> rows = PreviewRows();
    for (size_t i = 1; i < rows.size(); ++i) {
        for (const Run& r : rows[i]) s += r.bar ? QStringLiteral("\\cf1 |") : QStringLiteral("\\cf0 ") + RtfEscape(r.text);
        s += QStringLiteral("\\par");
    }
    s += u'}';
    return s;
}

std::vector<FixedLengthLayout::FieldRow> FixedLengthLayout::FieldGrid() const
{
    std::vector<FieldRow> rows;
    for (int r = 1; r < separators.size(); ++r) {
        const int a = Val(r - 1), b = Val(r);
        rows.push_back({QStringLiteral("Field %1").arg(r), a, b - 1, b - a});
    }
    return rows;
}

void FixedLengthLayout::SelectField(int row)
{
    if (row < 1 || row >= separators.size()) return;
    selected = row - 1;
    currentField = row;
}

bool FixedLengthLayout::ToggleAt(int p)
{
    const int n = separators.size();
    if (p < 0 || p >= recordLength + n) return false;
    int i = 0;
    for (; i < n; ++i)
        if (Val(i) > p - i + 1) break;
    if (i >= n) return false;
    const int c = p - i + 1;
    if (c <= 0) return false;
    if (FindSeparator(QString::number(c), true)) return true;
    // A second entry at the first field's start would only make an empty field.
    if (n > 0 && c == Val(0)) return false;
    AddEntry(c);
    return true;
}

FixedLengthLayout::Outcome FixedLengthLayout::checkValidEntry(const clsResources& res, const QString& text,
                                                             bool allowOne) const
{
    Outcome o;
    const auto v = vb::ToNumber(text);
    if (!v) {
        o.message = res.FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX2();
    } else if ((allowOne ? *v < 1 : *v <= 1) || *v > recordLength) {
        o.message = res.FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX1() + QString::number(recordLength);
    }
    if (o.refused()) o.title = res.FixedLength();
    return o;
}

void FixedLengthLayout::replaceEntry(int index, int value)
{
    RemoveEntry(index);
    AddEntry(value);
    selected = std::min(currentField - 1, int(separators.size()) - 1);
}

FixedLengthLayout::Outcome FixedLengthLayout::modifyStart(const clsResources& res, const QString& text)
{
    Outcome o = checkValidEntry(res, text, false);
    if (o.refused()) return o;
    const int value = vb::CInt(*vb::ToNumber(text));
    if (selected < 0) return o;
    const int s = selected;
    if (s == 0 && value != Val(0))
        o.message = res.frmFixedLength_modifyStart_msgbox1();
    else if (value > Val(s + 1) - 1)
        o.message = res.frmFixedLength_modifyStart_msgbox2();
    else if (s >= 1 && Val(s - 1) > value)
        o.message = res.frmFixedLength_modifyStart_msgbox3();
    if (o.refused()) {
        o.title = res.frmFixedLength_modifyStart_msgbox123_header();
        o.restore = QString::number(Val(s));
        return o;
    }
    replaceEntry(s, value);
    o.changed = true;
    return o;
}

FixedLengthLayout::Outcome FixedLengthLayout::modifyEnd(const clsResources& res, const QString& text)
{
    Outcome o = checkValidEntry(res, text, true);
    if (o.refused()) return o;
    if (selected < 0) return o; // no field chosen yet: nothing to change
    const int value = vb::CInt(*vb::ToNumber(text) + 1);
    const int s = selected + 1;
    if (Val(s + 1) < value) // the last field has no entry after its end: always refused
        o.message = QStringLiteral("New end can not be greater than the start of the end of the next field");
    else if (s < 1 || Val(s - 1) <= value) {
        replaceEntry(s, value);
        o.changed = true;
        return o;
    } else
        o.message = QStringLiteral("New end can not be less than the the start of the field");
    o.title = QStringLiteral("Fixed Length");
    selected = s - 1;
    o.restore = QString::number(Val(s) - 1);
    return o;
}

FixedLengthLayout::Outcome FixedLengthLayout::modifyLength(const clsResources& res, const QString& text)
{
    Outcome o = checkValidEntry(res, text, true);
    if (o.refused()) return o;
    if (selected < 0) return o;
    // Rounded as a whole column; a sum past any 16-bit column is refused below as too long.
    const double sum = vb::RoundHalfEven(Val(selected) + *vb::ToNumber(text));
    const int value = sum > MaxRecordLength + 1 ? MaxRecordLength + 2 : static_cast<int>(sum);
    const int s = selected + 1;
    if (s == separators.size() - 1)
        o.message = QStringLiteral("Can not change the length of the last field");
    else if (Val(s + 1) < value)
        o.message = QStringLiteral("New length can not extend beyond the end of the next field");
    else {
        replaceEntry(s, value);
        o.changed = true;
        return o;
    }
    o.title = QStringLiteral("Fixed Length");
    o.restore = QString::number(Val(s) - Val(s - 1));
    selected = s - 1;
    return o;
}

FixedLengthLayout::Outcome FixedLengthLayout::Create(const clsResources& res, const QString& text)
{
    auto already = [&] {
        Outcome o;
        o.message = res.FRMFIXEDLENGTH_CMDCREATE_CLICK_MSGBOX();
        o.title = QStringLiteral("Fixed Length");
        return o;
    };
    if (FindSeparator(text, false)) return already();
    Outcome o = checkValidEntry(res, text, false);
    if (o.refused()) return o;
    const double v = *vb::ToNumber(text);
    if (v != std::floor(v)) { // a fraction never meets a ruler column
        o.message = res.FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX2();
        o.title = res.FixedLength();
        return o;
    }
    // "011" or "1e1" name a column that may already be there under its plain digits.
    if (FindSeparator(QString::number(int(v)), false)) return already();
    AddEntry(static_cast<int>(v));
    o.changed = true;
    return o;
}

QByteArray FixedLengthLayout::TemplateText() const
{
    QByteArray out;
    for (const QString& e : separators) out += e.trimmed().toLatin1() + "\r\n";
    return out;
}

FixedLengthLayout::Outcome FixedLengthLayout::LoadTemplate(const clsResources& res, const QByteArray& bytes)
{
    Outcome o;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    std::vector<int> loaded;
    QString line;
    while (readLine(in, engine::TextDecoding{}, &line, 1024)) {
        bool whole = false;
        const qlonglong column = line.trimmed().toLongLong(&whole);
        if (!whole || column < 1) continue; // blank or not a column number
        if (column > recordLength + 1) {
            o.message = res.FRMFIXEDLENGTH_CMDLOADTEMPLATE_CLICK_MSGBOX();
            o.icon = 48; // exclamation
            break;
        }
        loaded.push_back(static_cast<int>(column));
    }
    if (!o.refused() && loaded.empty()) o.message = res.FRMFIXEDLENGTH_CHECKVALIDENTRY_MSGBOX2();
    o.changed = true;
    if (o.refused()) {
        o.title = QStringLiteral("Error");
        FillFromProposal();
        return o;
    }
    separators.clear();
    selected = -1;
    for (int column : loaded) AddEntry(column);
    return o;
}
