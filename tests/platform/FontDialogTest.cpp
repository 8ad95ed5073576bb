// The font dialog of text box units, graphic text, rotated text and the permit, answered as a user answers
// it: the real dialog, opened through the dialogs the program uses, its lists clicked from a timer.
#include "platform/UserDialogs.h"

#include "FontDialogAnswer.h"

#include <QDir>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// What the user does in the dialog before pressing OK.
enum class Touch { Nothing, Size, Family };

struct FamilyRow {
    const char* stored;      // as the job names it
    const char* drawnBy;     // the installed family that draws it here
    const char* otherFamily; // a family the user may pick instead
};

// Debian draws the three classic families by their metric-compatible substitutes.
const FamilyRow Families[] = {
    {"Arial", "Liberation Sans", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif", "Liberation Sans"},
    {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
    {"DejaVu Sans", "DejaVu Sans", "Liberation Serif"},
    {"Liberation Sans", "Liberation Sans", "DejaVu Serif"},
    // A job from another machine may name a family that is not here at all: the default family draws it.
    {"Wingdings", "DejaVu Sans", "Liberation Serif"},
    // Families lacking a face, from them, between them and to them (made for the tests, see below).
    {"Test No Italic", "Test No Italic", "Liberation Serif"},
    {"Test No Bold", "Test No Bold", "Test No Italic"},
    {"Liberation Serif", "Liberation Serif", "Test No Bold"},
};

// A family may lack faces: DejaVu Sans has no oblique ones without fonts-dejavu-extra. Two families made
// for the tests lack one whatever the machine has: "Test No Italic" (Regular, Bold) and "Test No Bold"
// (Regular, Italic).
void loadTestFonts()
{
    static const bool loaded = [] {
        const QDir dir(QStringLiteral(MORVELANT_TEST_FONTS_DIR));
        bool ok = true;
        for (const QString& file : dir.entryList({QStringLiteral("*.ttf")}))
            ok = QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0 && ok;
        return ok;
    }();
    ASSERT_TRUE(loaded);
    const auto faces = [](const char* family) {
        QStringList styles = QFontDatabase::styles(QString::fromLatin1(family));
        styles.sort();
        return styles.join(QLatin1Char(','));
    };
    ASSERT_EQ(faces("Test No Italic"), QStringLiteral("Bold,Regular"));
    ASSERT_EQ(faces("Test No Bold"), QStringLiteral("Italic,Regular"));
}

struct Face {
    bool bold = false;
    bool italic = false;
};

// The face of `family` a text of that weight and slant is shown on: the same weight if the family has it
// (a regular italic text on the regular face, not on the bold one), then the same slant if it has that.
Face nearestFace(const QString& family, bool bold, bool italic)
{
    std::vector<Face> faces;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont font = QFontDatabase::font(family, style, 12);
        faces.push_back({font.bold(), font.italic()}); // italic() counts an oblique face too
    }
    const auto has = [&](auto pred) { return std::any_of(faces.begin(), faces.end(), pred); };
    Face face;
    face.bold = has([&](const Face& f) { return f.bold == bold; }) ? bold : !bold;
    face.italic = has([&](const Face& f) { return f.bold == face.bold && f.italic == italic; }) ? italic : !italic;
    return face;
}

// Regular, bold and italic, each with its own size and effects so that a lost one shows.
platform::FontChoice storedFont(const char* family, int style)
{
    platform::FontChoice f;
    f.name = QString::fromLatin1(family);
    f.size = style == 0 ? 10 : style == 1 ? 12 : 10.5;
    f.bold = style == 1;
    f.italic = style == 2;
    f.underline = style == 1;
    f.strikethru = style == 2;
    return f;
}

std::string describe(const platform::FontChoice& f)
{
    return f.name.toStdString() + " " + QString::number(f.size).toStdString() + (f.bold ? " bold" : "")
           + (f.italic ? " italic" : "") + (f.underline ? " underline" : "") + (f.strikethru ? " strikeout" : "");
}

struct Opened {
    bool seen = false;
    QFont font; // the dialog's font when it came up
    bool touched = false;
    QFont touchedFont; // the dialog's font once the user's click has been handled
};

// Opens the font dialog on `stored` as the program does, does `touch` in it and presses OK.
std::optional<platform::FontChoice> answerFontDialog(const platform::FontChoice& stored, Touch touch,
                                                     const QString& otherFamily, Opened& opened)
{
    testsupport::answerModal<QFontDialog>([&](QFontDialog* d) {
        opened.seen = true;
        opened.font = d->currentFont();
        const testsupport::FontDialogLists lists = testsupport::fontDialogLists(d);
        if (touch == Touch::Size) opened.touched = testsupport::clickListRow(lists.size, QStringLiteral("14"));
        else if (touch == Touch::Family) opened.touched = testsupport::clickListRow(lists.family, otherFamily);
        else opened.touched = true;
        QTest::qWait(50);
        opened.touchedFont = d->currentFont();
        testsupport::pressFontDialogOk(d);
    });
    platform::QtUserDialogs dialogs;
    return dialogs.chooseFont(stored);
}

} // namespace

// The dialog opens on the family and style that draw the text, or the nearest face the family has; OK
// alone gives the stored font back whole, a new size alone keeps the stored family name, and another family
// is shown on its nearest face of the text's style and stored with the text's style.
TEST(FontDialog, GivesBackWhatTheUserChoseAndKeepsWhatTheUserLeft)
{
    loadTestFonts();
    for (const FamilyRow& row : Families) {
        for (int style = 0; style < 3; ++style) {
            const platform::FontChoice stored = storedFont(row.stored, style);
            for (const Touch touch : {Touch::Nothing, Touch::Size, Touch::Family}) {
                SCOPED_TRACE(describe(stored) + (touch == Touch::Nothing ? ", OK"
                                                 : touch == Touch::Size ? ", size 14"
                                                                        : ", family " + std::string(row.otherFamily)));
                Opened opened;
                const std::optional<platform::FontChoice> got =
                    answerFontDialog(stored, touch, QString::fromLatin1(row.otherFamily), opened);
                ASSERT_TRUE(opened.seen);
                ASSERT_TRUE(opened.touched) << "the dialog's lists were not as expected";
                EXPECT_EQ(opened.font.family(), QString::fromLatin1(row.drawnBy));
                const Face face = nearestFace(QString::fromLatin1(row.drawnBy), stored.bold, stored.italic);
                EXPECT_EQ(opened.font.bold(), face.bold);
                EXPECT_EQ(opened.font.italic(), face.italic);
                if (touch == Touch::Family) {
                    const Face other = nearestFace(QString::fromLatin1(row.otherFamily), stored.bold, stored.italic);
                    EXPECT_EQ(opened.touchedFont.family(), QString::fromLatin1(row.otherFamily));
                    EXPECT_EQ(opened.touchedFont.bold(), other.bold);
                    EXPECT_EQ(opened.touchedFont.italic(), other.italic);
                }
                ASSERT_TRUE(got.has_value());

                platform::FontChoice expected = stored;
                if (touch == Touch::Size) expected.size = 14;
                if (touch == Touch::Family) expected.name = QString::fromLatin1(row.otherFamily);
                EXPECT_EQ(describe(*got), describe(expected));
            }
        }
    }
}
