// The printer list and the program's one current printer, over given system lists.
#include "foundation/Errors.h"
#include "platform/PrinterCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Queues added and removed while the program runs: a refresh lists what the system has now, and a
// current printer that went away gives way to the default, else the PDF printer, and is named.
TEST(PrinterCatalog, RefreshListsTheSystemOfNowAndNamesAGoneCurrentPrinter)
{
    struct Case {
        const char* what;
        PrinterSystemList after;
        QStringList names;
        const char* current;
        const char* gone;
    };
    const Case cases[] = {
        {"a queue added", {{printer("Office"), printer("Mailroom"), printer("Annex")}, "Mailroom"},
         {"Office", "Mailroom", "Annex", "Morvelant PDF"}, "Office", ""},
        {"the current queue removed", {{printer("Mailroom")}, "Mailroom"}, {"Mailroom", "Morvelant PDF"}, "Mailroom",
         "Office"},
        {"every queue removed", {}, {"Morvelant PDF"}, "Morvelant PDF", "Office"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PrinterCatalog catalog(PrinterSystemList{{printer("Office"), printer("Mailroom")}, "Mailroom"}, dir.path());
        ASSERT_TRUE(catalog.select(QStringLiteral("Office")));
        const quint64 before = catalog.generation();
        catalog.replaceSystemList(c.after);
        EXPECT_EQ(catalog.refresh(), QString::fromLatin1(c.gone));
        EXPECT_EQ(catalog.names(), c.names);
        EXPECT_EQ(catalog.currentName(), QString::fromLatin1(c.current));
        // Whoever drew on the printer before must notice the change.
        EXPECT_EQ(catalog.generation() != before, *c.gone != 0);
    }
}

// A printer removed after it was made current never takes a document in silence: a document is refused
// before it begins, and one begun is abandoned rather than handed to a queue that is not there.
TEST(PrinterCatalog, APrinterGoneRefusesItsDocumentNamingIt)
{
    for (const bool begunBefore : {false, true}) {
        SCOPED_TRACE(begunBefore ? "gone while drawing" : "gone before drawing");
        QTemporaryDir dir;
        PrinterCatalog catalog(PrinterSystemList{{printer("Office")}, "Office"}, dir.path());
        platform::PrinterDevice* office = catalog.current();
        ASSERT_NE(office, nullptr);
        if (begunBefore) office->painter()->drawText(100, 100, QStringLiteral("envelope"));
        catalog.replaceSystemList({});
        try {
            if (begunBefore) office->EndDoc();
            else office->painter();
            ADD_FAILURE() << "the document was taken";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number, 482);
            EXPECT_TRUE(e.Description.contains(QStringLiteral("Office"))) << e.Description.toStdString();
        }
        EXPECT_FALSE(office->documentOpen());
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(office->writtenFiles().isEmpty());
    }
}

// The PDF printer's files get the permissions the user's umask gives any new file, as job files do.
TEST(PrinterCatalog, PdfFilesFollowTheUsersUmask)
{
    const struct {
        mode_t mask;
        QFileDevice::Permissions others; // beyond the owner's read and write
    } cases[] = {
        {022, QFileDevice::ReadGroup | QFileDevice::ReadOther},
        {027, QFileDevice::ReadGroup},
        {002, QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther},
    };
    const mode_t saved = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        ::umask(c.mask);
        QTemporaryDir dir;
        PrinterCatalog catalog(PrinterSystemList{}, dir.path());
        platform::PrinterDevice* pdf = catalog.current();
        pdf->painter()->drawText(100, 100, QStringLiteral("envelope"));
        pdf->EndDoc();
        ASSERT_EQ(pdf->writtenFiles().size(), 1);
        const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                             | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                             | QFileDevice::WriteOther | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                             | QFileDevice::ExeOther;
        EXPECT_EQ(QFileInfo(pdf->writtenFiles().front()).permissions() & all,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | c.others);
    }
    ::umask(saved);
}

} // namespace
