// The Canadian indicia: its forms lookups on small databases written here, the geometry of the picture
// and the customer number on the recording printer, and what missing files do on screen and on paper.
#include "common/IndiciaFormsFixture.h"
#include "document/IndiciaForms.h"
#include "foundation/Errors.h"
#include "render/IndiciaRenderer.h"
#include "render/RecordingTarget.h"
#include "render/RenderUnits.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using Kind = RecordingTarget::Item::Kind;

using formstest::FormsFolder;
using formstest::Row;

const std::vector<Row> kRows = {
    {1, "Lettermail", "en1.png", "EN", 0.42, 0.36},
    {2, "Addressed Admail", "en2.png", "EN", 0.5, 0.25},
    {3, "Publisher's Mail", "en3.png", "EN", 0.3, 0.3},
    {4, "No Picture Here", "missing4.png", "EN", 0.3, 0.3},
    {6, "Poste-lettres", "fr6.png", "FR", 0.4, 0.4},
    {9, "Twice", "fr9.png", "FR", 0.1, 0.2}, // before the English row of a lower ID
    {5, "Twice", "en5.png", "EN", 0.6, 0.7},
    {7, "Seul", "de7.png", "DE", 0.5, 0.5},
};

TEST(IndiciaForms, LookupsCompareValuesAndNeverSelectWhatTheyDoNotName)
{
    FormsFolder folder(kRows);
    indicia::IndiciaForms forms = folder.forms();
    // The type whose picture file is missing is listed too: names() goes by the rows and does not
    // look for the pictures.
    EXPECT_EQ(forms.names("EN"), QStringList({"Lettermail", "Addressed Admail", "Publisher's Mail", "No Picture Here", "Twice"}));
    EXPECT_EQ(forms.names(" fr "), QStringList({"Poste-lettres", "Twice"})) << "ID order, case and blanks ignored";
    EXPECT_EQ(forms.names("DE"), QStringList({"Seul"}));
    // Pasted into a quoted condition, this text would be true for each row and return the whole
    // table. An empty list shows that it is compared as a plain value.
    EXPECT_TRUE(forms.names("EN' OR '1'='1").isEmpty());
    EXPECT_TRUE(forms.names("").isEmpty());

    ASSERT_TRUE(forms.row("Publisher's Mail").has_value());
    // The name matches despite its lower case, its trailing blank and its apostrophe.
    EXPECT_EQ(forms.getIndiciaImage("publisher's mail ", "EN"), "en3.png");
    // The row of a name has no language: the first in the file wins, whatever its ID.
    ASSERT_TRUE(forms.row("Twice"));
    EXPECT_DOUBLE_EQ(forms.row("Twice")->CPCpositionX, 0.1);
    // With a language given, the English row is found although the French one stands before it in
    // the file.
    EXPECT_EQ(forms.getIndiciaImage("Twice", "EN"), "en5.png");
    EXPECT_FALSE(forms.row("Lettermail' OR '1'='1"));
    // Lettermail has a row in EN only. The result is an empty string and not the English picture,
    // since falling back is the work of picture().
    EXPECT_EQ(forms.getIndiciaImage("Lettermail", "FR"), "");
    // This has to stay the last check, so that the single read covers all the lookups above,
    // including those that found nothing.
    EXPECT_EQ(forms.databaseReads(), 1) << "the file is read once while it stays the same";
}

TEST(IndiciaForms, PicturesFallBackAndAreDecodedOnce)
{
    FormsFolder folder(kRows);
    indicia::IndiciaForms forms = folder.forms();
    // No row for the language: the fallback's picture in that language.
    const indicia::FormPicture fallback = forms.picture("Poste-lettres", "EN", "Addressed Admail");
    EXPECT_EQ(QFileInfo(fallback.file).fileName(), "en2.png");
    EXPECT_FALSE(fallback.image.isNull());
    for (int i = 0; i < 50; ++i) forms.picture("Lettermail", "EN", "Addressed Admail");
    // One decode is en2.png, reached through the fallback, and the other is en1.png, shared by the
    // fifty calls. The failing lookups come after this check, so they cannot disturb the count.
    EXPECT_EQ(forms.pictureDecodes(), 2);

    // The fallback stands in for a missing row, not for a missing file: this row exists, so the
    // error names its own picture although Addressed Admail has a good one.
    const indicia::FormPicture missing = forms.picture("No Picture Here", "EN", "Addressed Admail");
    EXPECT_TRUE(missing.image.isNull());
    EXPECT_TRUE(missing.error.contains("missing4.png")) << missing.error.toStdString();

    // Neither name has a row in EN, so there is no picture file to name and the error points to
    // the database.
    const indicia::FormPicture none = forms.picture("Poste-lettres", "EN", "Nothing Like It");
    EXPECT_TRUE(none.image.isNull());
    EXPECT_TRUE(none.error.contains("Calvorim.mdb")) << none.error.toStdString();
}

// The messages naming a missing or unreadable file come in the user-interface language.
TEST(IndiciaForms, MissingFileMessagesNameTheFileInEachLanguage)
{
    enum What { NoDatabase, UnreadableDatabase, MissingPicture, NoPictureAtAll };
    struct Case {
        What what;
        qint16 language;
        const char* words; // a part of the message only that language has
        const char* file;
    };
    const Case cases[] = {
        {NoDatabase, 0, "was not found", "Calvorim.mdb"},
        {NoDatabase, 1, "est introuvable", "Calvorim.mdb"},
        {NoDatabase, 2, "wurde nicht gefunden", "Calvorim.mdb"},
        {UnreadableDatabase, 0, "cannot be read", "Calvorim.mdb"},
        {UnreadableDatabase, 1, "ne peut pas \u00eatre lue", "Calvorim.mdb"},
        {UnreadableDatabase, 2, "kann nicht gelesen werden", "Calvorim.mdb"},
        {MissingPicture, 0, "is missing or cannot be read", "missing4.png"},
        {MissingPicture, 1, "est manquante ou illisible", "missing4.png"},
        {MissingPicture, 2, "fehlt oder kann nicht gelesen werden", "missing4.png"},
        {NoPictureAtAll, 0, "holds no picture for \"Poste-lettres\" nor for \"Nothing\" in EN", "Calvorim.mdb"},
        {NoPictureAtAll, 1, "ne contient aucune image pour \"Poste-lettres\" ni pour \"Nothing\" en EN", "Calvorim.mdb"},
        {NoPictureAtAll, 2, "enth\u00e4lt kein Bild f\u00fcr \"Poste-lettres\" oder \"Nothing\" in EN", "Calvorim.mdb"},
    };
    // Each case gets its own folder, because some of them delete or overwrite the database.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << int(c.what) << ", language " << c.language);
        FormsFolder folder(kRows);
        if (c.what == NoDatabase) QFile::remove(folder.dbPath());
        if (c.what == UnreadableDatabase) {
            QFile file(folder.dbPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file exists and can be opened but holds no database, which must give another
            // message than a file that is absent.
            file.write(QByteArray(4096, '\x5a'));
        }
        indicia::IndiciaForms forms = folder.forms();
        forms.setLanguage(c.language);
        QString message;
        // The message may arrive in the returned picture or in a thrown VbError, and both ways are
        // accepted. If neither brings one, the message stays empty and the checks below fail.
        try {
            const indicia::FormPicture picture =
                c.what == MissingPicture ? forms.picture("No Picture Here", "EN", "Addressed Admail")
                                         : forms.picture("Poste-lettres", "EN", "Nothing");
            EXPECT_TRUE(picture.image.isNull());
            message = picture.error;
        } catch (const VbError& e) {
            message = e.Description;
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.words))) << message.toStdString();
        // The whole path with the platform's separators is expected, not just the file name, so
        // the user can see which folder was searched.
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(QDir(folder.dir.path()).filePath(c.file))))
            << message.toStdString();
    }
}

// A recording box of a given size in twips. The size is set before the scale mode, so the same
// numbers can be passed whatever unit the test then draws in.
class IndiciaBox : public RecordingTarget {
public:
    IndiciaBox(int scaleMode, double widthTwips, double heightTwips)
    {
        setUserSizes(true);
        setWidth(widthTwips);
        setHeight(heightTwips);
        setScaleMode(scaleMode);
    }
};

// The fontSize is the whole point size expected for that height: 1000 and 1133 twips both give 8,
// 1440 gives 10 and 2266 gives 16.
struct GeometryCase {
    int scaleMode;
    double heightTwips;
    int fontSize;
};

TEST(IndiciaRenderer, PictureAndNumberWhereTheFormulasPutThem)
{
    FormsFolder folder(kRows);
    indicia::IndiciaForms forms = folder.forms();
    const GeometryCase cases[] = {
        {render::Inches, 2266, 16}, {render::Millimeters, 1000, 8}, {render::Centimeters, 1440, 10},
        {render::Inches, 1133, 8},  {render::Millimeters, 1700, 12},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.scaleMode << ", " << c.heightTwips << " twips");
        const double unit = render::twipsPerUnit(c.scaleMode);
        IndiciaBox box(c.scaleMode, 4000, c.heightTwips);
        RecordingTarget page;
        page.setScaleMode(c.scaleMode);
        // Positions go in as design units and are recorded in twips. In inches the unit is 1440,
        // so the top is 2 and the left edge 1; every mode must land on the same 2880 and 1440
        // twips.
        page.setCurrentY(2880 / unit);
        render::IndiciaDrawing d;
        d.forms = &forms;
        d.record.MAILTYPE = "Addressed Admail";
        d.record.CPCNUMBER = "1234567";
        d.language = "EN";
        d.indiciaBox = &box;
        d.onPaper = true;
        const float left = float(1440 / unit);
        render::RenderIndicia(page, left, d);

        EXPECT_EQ(render::IndiciaFontSize(c.heightTwips), c.fontSize);
        const auto pictures = page.itemsOf(Kind::Picture);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_NEAR(pictures[0].x1, 1440, 0.01);
        EXPECT_NEAR(pictures[0].y1, 2880, 0.01);
        EXPECT_NEAR(pictures[0].x2 - pictures[0].x1, 4000, 0.01);
        EXPECT_NEAR(pictures[0].y2 - pictures[0].y1, c.heightTwips, 0.01);

        // For the first case, 2266 twips high in inches, the top of the text is 2880 + 2266 -
        // 566.5 - 43.2 = 4536.3 twips.
        const auto texts = page.itemsOf(Kind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "1234567");
        EXPECT_TRUE(texts[0].font.FontBold);
        EXPECT_EQ(texts[0].font.FontSize, c.fontSize);
        // 0.03 of the unit above the fraction 0.25 of the height over the bottom edge
        EXPECT_NEAR(texts[0].y1, 2880 + (c.heightTwips - c.heightTwips * 0.25) - 0.03 * unit, 0.01);
        // centred between half the width and the right edge, "X" being 10 twips a point on the box
        const double xWidth = 10.0 * c.fontSize;
        // The fraction 0.5 puts the centre at 0.25 + 0.5 of the width, 3000 twips into the box. At
        // 16 points seven characters of 160 twips take 1120, so the text starts at 1440 + 3000 -
        // 560 = 3880.
        EXPECT_NEAR(texts[0].x1, 1440 + 4000 * 0.25 + 4000 * 0.5 - 7 * xWidth / 2, 0.01);
    }
}

TEST(IndiciaRenderer, AnEmptyNumberAndAnUnknownTypeDrawNoText)
{
    FormsFolder folder(kRows);
    indicia::IndiciaForms forms = folder.forms();
    IndiciaBox box(render::Inches, 4000, 2000);
    render::IndiciaDrawing d;
    d.forms = &forms;
    d.indiciaBox = &box;
    d.language = "EN";
    d.record.MAILTYPE = "Lettermail";
    render::DrawIndicia(d);
    EXPECT_EQ(box.itemsOf(Kind::Picture).size(), 1u);
    // A text item may be recorded as long as it is empty; the test does not demand that the
    // drawing call is left out.
    for (const auto& t : box.itemsOf(Kind::Text)) EXPECT_TRUE(t.text.isEmpty());

    // 4 is the ID of a row but the name of none, so this also shows that the type is looked up by
    // name and never by ID.
    d.record.MAILTYPE = "4";
    // The picture of the first drawing is still recorded and would hide whether the second one
    // drew anything.
    box.clearRecording();
    render::DrawIndicia(d);
    EXPECT_TRUE(box.items().empty()) << "a mailing type with no row draws nothing";
}

struct MissingCase {
    const char* name;
    bool removeDatabase;
    QString mailType;
    QString fallback;
    QString namedFile;
};

TEST(IndiciaRenderer, MissingFilesAreReportedOnceOnScreenAndRaiseOnPaper)
{
    const MissingCase cases[] = {
        {"no database", true, "Lettermail", "Addressed Admail", "Calvorim.mdb"},
        {"a missing picture", false, "No Picture Here", "Addressed Admail", "missing4.png"},
        {"no fallback picture", false, "Poste-lettres", "Nothing", "Calvorim.mdb"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // What was already reported is remembered outside the drawing and the forms. Without
        // clearing it, a case could stay silent because of an earlier one.
        render::ForgetIndiciaReports();
        FormsFolder folder(kRows);
        // The database goes before the forms are created, so no earlier read can supply its rows.
        if (c.removeDatabase) QFile::remove(folder.dbPath());
        indicia::IndiciaForms forms = folder.forms();
        IndiciaBox box(render::Millimeters, 4000, 2000);
        QStringList messages;
        render::IndiciaDrawing d;
        d.forms = &forms;
        d.indiciaBox = &box;
        d.language = "EN";
        d.fallbackName = c.fallback;
        d.record.MAILTYPE = c.mailType;
        d.record.CPCNUMBER = "42";
        d.report = [&messages](const QString& m) { messages << m; };
        for (int i = 0; i < 3; ++i) render::DrawIndicia(d);
        ASSERT_EQ(messages.size(), 1) << "one message over several redraws";
        EXPECT_TRUE(messages[0].contains(c.namedFile)) << messages[0].toStdString();
        // The number of frames is left open, because the box keeps the recordings of all three
        // redraws.
        const auto frames = box.itemsOf(Kind::Box);
        ASSERT_FALSE(frames.empty()) << "a placeholder frame in place of the picture";
        EXPECT_TRUE(box.itemsOf(Kind::Picture).empty());

        RecordingTarget page;
        page.setScaleMode(render::Millimeters);
        // The same drawing now goes to paper. A placeholder will do on screen, but a mail piece
        // must not be printed without its indicia, so the call has to throw even though a report
        // function is set.
        d.onPaper = true;
        try {
            render::RenderIndicia(page, 0, d);
            ADD_FAILURE() << "printing without the indicia went on";
        } catch (const VbError& e) {
            EXPECT_TRUE(e.Description.contains(c.namedFile)) << e.Description.toStdString();
        }
        EXPECT_TRUE(page.itemsOf(Kind::Picture).empty());
    }
}

} // namespace
