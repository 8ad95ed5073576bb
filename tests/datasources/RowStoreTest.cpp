// How a table holds its records: every value comes back as it was stored, of the same type, whether
// it was pooled, kept aside or stored in a row that began blank.
#include "datasources/engine/RowStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using engine::RowStore;

namespace {

struct ValueCase {
    const char* what;
    QVariant value;
};

// Exactly equal: same type, same value, same nullness of a text.
void expectSame(const QVariant& got, const QVariant& want, const std::string& what)
{
    EXPECT_EQ(got.isValid(), want.isValid()) << what;
    EXPECT_EQ(got.typeId(), want.typeId()) << what;
    EXPECT_EQ(got, want) << what;
    if (want.typeId() == QMetaType::QString) EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << what;
}

const std::vector<ValueCase>& valueCases()
{
    static const std::vector<ValueCase> cases = {
        {"Null", QVariant()},
        {"empty text", QVariant(QString(QLatin1String("")))},
        {"null text", QVariant(QString())},
        {"text", QVariant(QStringLiteral("Springfield"))},
        {"text with a line break and accents", QVariant(QString::fromUtf8("Stra\u00dfe 1\r\nK\u00f6ln"))},
        {"long text", QVariant(QString(300, QLatin1Char('m')))},
        {"whole number", QVariant(42)},
        {"double", QVariant(1.25)},
        {"boolean", QVariant(true)},
        {"date", QVariant(QDate(2026, 12, 13))},
        {"date and time", QVariant(QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5)))},
        {"bytes", QVariant(QByteArray("\x00\x01z", 3))},
    };
    return cases;
}

TEST(RowStore, EveryKindOfValueComesBackAsStored)
{
    RowStore store;
    // Each value three times in one column, so repeated texts are pooled, and once in a row that
    // began blank.
    for (int copy = 0; copy < 3; ++copy)
        for (const ValueCase& c : valueCases()) store.push_back({QVariant(copy), c.value});
    store.appendBlankRows(valueCases().size(), 2);
    for (size_t i = 0; i < valueCases().size(); ++i) store.setValue(3 * valueCases().size() + i, 1, valueCases()[i].value);
    store.trim();

    ASSERT_EQ(store.size(), 4 * valueCases().size());
    for (size_t r = 0; r < store.size(); ++r) {
        const ValueCase& c = valueCases()[r % valueCases().size()];
        expectSame(store[r][1], c.value, std::string(c.what) + " in row " + std::to_string(r));
        expectSame(store[r].value(1), c.value, c.what);
        EXPECT_FALSE(store[r].value(2).isValid()) << "past the row's end is Null";
    }
    EXPECT_EQ(store[3].toVector(), (QVector<QVariant>{0, QStringLiteral("Springfield")}));
}

TEST(RowStore, AColumnWithManyDifferentTextsStillGivesEachBack)
{
    // Past a column's pooling limit its texts are stored one by one; values seen before and after
    // the limit must both come back right.
    RowStore store;
    const int n = 3000;
    for (int i = 0; i < n; ++i)
        store.push_back({QStringLiteral("Customer %1").arg(i), QStringLiteral("Town %1").arg(i % 7)});
    store.trim();
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(store[size_t(i)][0].toString(), QStringLiteral("Customer %1").arg(i));
        ASSERT_EQ(store[size_t(i)][1].toString(), QStringLiteral("Town %1").arg(i % 7));
    }
}

TEST(RowStore, BlankRowsShareTheirNullsUntilOneIsWritten)
{
    RowStore store;
    store.push_back({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    store.appendBlankRows(4, 3);
    store.setValue(2, 1, QStringLiteral("x"));

    EXPECT_TRUE(store[1].isSharedWith(store[4]));
    EXPECT_FALSE(store[2].isSharedWith(store[1]));
    EXPECT_EQ(store[2], (QVector<QVariant>{QVariant(), QStringLiteral("x"), QVariant()}));
    for (size_t r : {1, 3, 4}) EXPECT_EQ(store[r], (QVector<QVariant>{QVariant(), QVariant(), QVariant()})) << r;
    EXPECT_EQ(store[0], (QVector<QVariant>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(RowStore, SetWidthPadsShortRowsAndKeepsTheirValues)
{
    RowStore store;
    store.push_back({QStringLiteral("one")});
    store.push_back({QStringLiteral("a"), 2, QStringLiteral("c")});
    store.appendBlankRows(1, 1);
    store.push_back({});
    EXPECT_EQ(store.widestRow(), 3);
    store.setWidth(3);

    const QVariant null;
    EXPECT_EQ(store[0], (QVector<QVariant>{QStringLiteral("one"), null, null}));
    EXPECT_EQ(store[1], (QVector<QVariant>{QStringLiteral("a"), 2, QStringLiteral("c")}));
    EXPECT_EQ(store[2], (QVector<QVariant>{null, null, null}));
    EXPECT_EQ(store[3], (QVector<QVariant>{null, null, null}));
    for (const RowStore::Row row : store) EXPECT_EQ(row.size(), 3);
}

} // namespace
