// The printer list and the program's one current printer, over given system lists.
#include "platform/PrinterCatalog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::PrinterCatalog;
using platform::PrinterDescription;
using platform::PrinterSystemList;

PrinterDescription printer(const QString& name, bool userSizes = true, QList<QPageSize> papers = {})
{
    PrinterDescription d;
    d.name = name;
    d.driver = QStringLiteral("fake driver");
    d.port = QStringLiteral("fake port");
    d.userSizes = userSizes;
    d.papers = std::move(papers);
    d.pdf = true; // a stand-in prints to files
    return d;
}

TEST(PrinterCatalog, WithoutSystemPrintersThePdfPrinterIsAloneAndCurrent)
{
    QTemporaryDir dir;
    PrinterCatalog catalog(PrinterSystemList{}, dir.path());
    EXPECT_EQ(catalog.names(), QStringList{QStringLiteral("Morvelant PDF")});
    EXPECT_TRUE(catalog.systemDefault().isEmpty());
    ASSERT_NE(catalog.current(), nullptr);
    EXPECT_EQ(catalog.current()->DeviceName(), QStringLiteral("Morvelant PDF"));
    EXPECT_EQ(catalog.current()->Port(), dir.path());
    EXPECT_TRUE(catalog.takesUserSizes(QStringLiteral("Morvelant PDF")));
}

TEST(PrinterCatalog, SystemOrderPdfLastDefaultCurrentAndLookups)
{
    QTemporaryDir dir;
    PrinterCatalog catalog(PrinterSystemList{{printer("Office"), printer("Mailroom", false)}, "Mailroom"}, dir.path());
    EXPECT_EQ(catalog.names(), (QStringList{"Office", "Mailroom", "Morvelant PDF"}));
    EXPECT_EQ(catalog.systemDefault(), QStringLiteral("Mailroom"));
    EXPECT_EQ(catalog.currentName(), QStringLiteral("Mailroom"));
    EXPECT_FALSE(catalog.takesUserSizes(QStringLiteral("Mailroom")));

    const quint64 before = catalog.generation();
    EXPECT_FALSE(catalog.select(QStringLiteral("office"))); // selection is by exact name
    EXPECT_EQ(catalog.currentName(), QStringLiteral("Mailroom"));
    EXPECT_EQ(catalog.generation(), before);
    EXPECT_EQ(catalog.findIgnoringCase(QStringLiteral("OFFICE")), std::optional<QString>(QStringLiteral("Office")));
    EXPECT_FALSE(catalog.findIgnoringCase(QStringLiteral("Offic")).has_value());
    EXPECT_TRUE(catalog.select(QStringLiteral("Office")));
    EXPECT_EQ(catalog.current()->DeviceName(), QStringLiteral("Office"));
    EXPECT_GT(catalog.generation(), before);
}

TEST(PrinterCatalog, AnEmptyCatalogHasNoCurrentPrinter)
{
    QTemporaryDir dir;
    PrinterCatalog catalog(PrinterSystemList{}, dir.path(), false);
    EXPECT_TRUE(catalog.isEmpty());
    EXPECT_EQ(catalog.current(), nullptr);
    EXPECT_FALSE(catalog.select(QStringLiteral("Morvelant PDF")));
}

TEST(PrinterCatalog, PaperListsInThePrintersOrderWithTheirCodes)
{
    QTemporaryDir dir;
    // A paper without a Windows code is left out.
    const QPageSize odd(QSizeF(100, 100), QPageSize::Millimeter, QStringLiteral("odd"), QPageSize::ExactMatch);
    PrinterCatalog catalog(
        PrinterSystemList{{printer("Envelopes", false,
                                   {QPageSize(QPageSize::Envelope10), odd, QPageSize(QPageSize::Letter),
                                    QPageSize(QPageSize::A4)})},
                          {}},
        dir.path());
    const auto papers = catalog.papers(QStringLiteral("Envelopes"));
    ASSERT_EQ(papers.size(), 3);
    EXPECT_EQ(papers[0].code, 20);
    EXPECT_EQ(papers[0].width, 1048);
    EXPECT_EQ(papers[0].height, 2413);
    EXPECT_EQ(papers[1].code, 1);
    EXPECT_EQ(papers[1].width, 2159);
    EXPECT_EQ(papers[1].height, 2794);
    EXPECT_EQ(papers[2].code, 9);
    EXPECT_EQ(papers[2].width, 2100);
    EXPECT_EQ(papers[2].height, 2970);
    // The PDF printer offers every paper Qt has a code for.
    EXPECT_GT(catalog.papers(QStringLiteral("Morvelant PDF")).size(), 50);
}

} // namespace
