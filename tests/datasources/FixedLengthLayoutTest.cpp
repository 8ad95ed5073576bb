#include "datasources/FixedLengthLayout.h"
#include "foundation/clsResources.h"

#include <gtest/gtest.h>

namespace {

FixedLengthLayout layoutWith(std::initializer_list<int> entries, int recordLength)
{
    FixedLengthLayout l;
    l.recordLength = recordLength;
    for (int e : entries) l.AddEntry(e);
    return l;
}

QList<int> values(const FixedLengthLayout& l)
{
    QList<int> v;
    for (int i = 0; i < l.count(); ++i) v << l.Val(i);
    return v;
}

// A 60-line file of three fixed columns (10, 10 and 10 wide).
QByteArray regularFile(int lines = 60)
{
    QByteArray f;
    for (int i = 0; i < lines; ++i)
        f += QByteArray("NAME") + QByteArray::number(i % 10) + "     CITY" + QByteArray::number(i % 10) + "     " +
             QByteArray("ZIP") + QByteArray::number(10000 + i).right(5) + "  \r\n";
    return f;
}

} // namespace

TEST(FixedLengthLayout, Candidates)
{
    EXPECT_EQ(FixedLengthLayout::Candidates("ABCDEFGHIJ  KLM"), (std::vector<int>{13}));
    EXPECT_EQ(FixedLengthLayout::Candidates("a b c d"), (std::vector<int>{}));
    EXPECT_EQ(FixedLengthLayout::Candidates("ab   cd  "), (std::vector<int>{6, 10}));
}

TEST(FixedLengthLayout, RulerGoldenAndGrid)
{
    const FixedLengthLayout l = layoutWith({1, 11, 21, 31}, 30);
    EXPECT_EQ(l.RulerText(), "|....x....x|....x....x|....x....x|");
    const auto grid = l.FieldGrid();
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[0].name, "Field 1");
    EXPECT_EQ((std::vector<int>{grid[0].start, grid[0].end, grid[0].length}), (std::vector<int>{1, 10, 10}));
    EXPECT_EQ((std::vector<int>{grid[1].start, grid[1].end, grid[1].length}), (std::vector<int>{11, 20, 10}));
    EXPECT_EQ((std::vector<int>{grid[2].start, grid[2].end, grid[2].length}), (std::vector<int>{21, 30, 10}));
    const QString rtf = l.BuildRtf();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Fixedsys;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}\\cf1 |\\cf0 .\\cf0 .\\cf0 .\\cf0 .\\cf0 x"));
    EXPECT_TRUE(rtf.endsWith("}"));
}

TEST(FixedLengthLayout, DataLineWithBackslashAndBrace)
{
    FixedLengthLayout l = layoutWith({1, 4, 7}, 6);
    l.previewLines[0] = "a\\b{c}";
    const auto rows = l.PreviewRows();
    QString shown;
    for (const auto& r : rows[1]) shown += r.text;
    EXPECT_EQ(shown, "|a\\b|{c}|");
    EXPECT_TRUE(l.BuildRtf().contains("\\cf1 |\\cf0 a\\\\b\\cf1 |\\cf0 \\{c\\}\\cf1 |\\cf0 \\par"));
}

TEST(FixedLengthLayout, ClickOffsets)
{
    struct Case {
        int offset;
        QList<int> after;
    } cases[] = {
        {12, {1, 21, 31}},         {11, {1, 10, 11, 21, 31}}, {13, {1, 11, 12, 21, 31}},
        {0, {1, 11, 21, 31}},      {1, {1, 11, 21, 31}}, // no second entry 1 (an empty first field)
        {34, {1, 11, 21, 31}},     {40, {1, 11, 21, 31}},
    };
    for (const Case& c : cases) {
        FixedLengthLayout l = layoutWith({1, 11, 21, 31}, 30);
        l.ToggleAt(c.offset);
        EXPECT_EQ(values(l), c.after) << "offset " << c.offset;
    }
}

TEST(FixedLengthLayout, SamplingARegularFile)
{
    FixedLengthLayout l;
    l.Detect(regularFile());
    EXPECT_EQ(l.recordLength, 30);
    EXPECT_EQ(values(l), (QList<int>{1, 11, 21, 31}));
    EXPECT_EQ(l.previewLines[0], "NAME0     CITY0     ZIP10000  ");
    EXPECT_EQ(l.previewLines[50], "");
}

TEST(FixedLengthLayout, FiveAgreeingRowsAreNotEnoughSixAre)
{
    for (int agreeing : {5, 6}) {
        FixedLengthLayout l;
        for (int i = 1; i <= 50; ++i) l.samples[i][0] = i <= 10 ? 1 : 0;
        for (int i = 1; i <= agreeing; ++i) l.samples[i][1] = 7;
        const std::vector<int> kept = l.Compare();
        if (agreeing == 5)
            EXPECT_EQ(kept, (std::vector<int>{1}));
        else
            EXPECT_EQ(kept, (std::vector<int>{1, 7}));
        EXPECT_EQ(l.samples[1][0], 1);
    }
}

TEST(FixedLengthLayout, TinyFilesGetOneFieldOverTheRecord)
{
    for (const QByteArray& f : {QByteArray("AB  CD\r\n"), QByteArray("x"), QByteArray("AB  CD\r\nEF  GH\r\n")}) {
        FixedLengthLayout l;
        l.Detect(f);
        EXPECT_EQ(l.Val(0), 1);
        EXPECT_EQ(l.Val(l.count() - 1), l.recordLength + 1) << f.constData();
    }
    FixedLengthLayout empty;
    EXPECT_THROW(empty.Detect(QByteArray()), VbError);
}

TEST(FixedLengthLayout, TrailingBlankRunGetsNoExtraEndEntry)
{
    QByteArray f;
    for (int i = 0; i < 40; ++i) f += "ABCDEFGHIJ  KLM  \r\n";
    FixedLengthLayout l;
    l.Detect(f);
    EXPECT_EQ(l.recordLength, 17);
    EXPECT_EQ(values(l), (QList<int>{1, 13, 18}));
}

TEST(FixedLengthLayout, TypedValues)
{
    const qint16 english = 0;
    clsResources res(english);
    FixedLengthLayout l = layoutWith({1, 11, 21, 31}, 30);
    struct Case {
        const char* what;
        std::function<FixedLengthLayout::Outcome(FixedLengthLayout&)> edit;
        QString message;
        QList<int> after;
    } cases[] = {
        {"start 1 refused", [&](auto& x) { return x.modifyStart(res, "1"); }, "Value entered must be between 1 and30", {1, 11, 21, 31}},
        {"not numeric", [&](auto& x) { return x.modifyEnd(res, "abc"); }, "Value entered must be a numeric value", {1, 11, 21, 31}},
        {"end of field 1 may be 1", [&](auto& x) { return x.modifyEnd(res, "1"); }, "", {1, 2, 21, 31}},
        {"end 30 accepted", [&](auto& x) { x.SelectField(2); return x.modifyEnd(res, "30"); }, "", {1, 11, 31, 31}},
        {"last end refused", [&](auto& x) { x.SelectField(3); return x.modifyEnd(res, "25"); },
         "New end can not be greater than the start of the end of the next field", {1, 11, 21, 31}},
        {"start onto previous start", [&](auto& x) { x.SelectField(2); return x.modifyStart(res, "1"); },
         "Value entered must be between 1 and30", {1, 11, 21, 31}},
        {"start of field 3 to 11", [&](auto& x) { x.SelectField(3); return x.modifyStart(res, "11"); }, "", {1, 11, 11, 31}},
        {"first start fixed", [&](auto& x) { x.SelectField(1); return x.modifyStart(res, "2"); },
         "Can not change the start value for the first field", {1, 11, 21, 31}},
        {"length of last field", [&](auto& x) { x.SelectField(3); return x.modifyLength(res, "5"); },
         "Can not change the length of the last field", {1, 11, 21, 31}},
        {"length too long", [&](auto& x) { x.SelectField(1); return x.modifyLength(res, "25"); },
         "New length can not extend beyond the end of the next field", {1, 11, 21, 31}},
        {"length 1", [&](auto& x) { x.SelectField(1); return x.modifyLength(res, "1"); }, "", {1, 2, 21, 31}},
        {"create existing", [&](auto& x) { return x.Create(res, "11"); }, "Value is already in the list", {1, 11, 21, 31}},
        {"create 1", [&](auto& x) { return x.Create(res, "1"); }, "Value entered must be between 1 and30", {1, 11, 21, 31}},
        {"create fraction", [&](auto& x) { return x.Create(res, "5.5"); }, "Value entered must be a numeric value", {1, 11, 21, 31}},
        {"create 5", [&](auto& x) { return x.Create(res, "5"); }, "", {1, 5, 11, 21, 31}},
    };
    for (const Case& c : cases) {
        FixedLengthLayout x = l;
        x.SelectField(1);
        const auto o = c.edit(x);
        EXPECT_EQ(o.message, c.message) << c.what;
        EXPECT_EQ(values(x), c.after) << c.what;
    }
}
