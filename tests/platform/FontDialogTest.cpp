// The font dialog of text box units, graphic text, rotated text and the permit, answered as a user answers
// it: the real dialog, opened through the dialogs the program uses, its lists clicked from a timer.
#include "platform/UserDialogs.h"

#include "FontDialogAnswer.h"

#include <gtest/gtest.h>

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
};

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
        testsupport::pressFontDialogOk(d);
    });
    platform::QtUserDialogs dialogs;
    return dialogs.chooseFont(stored);
}

} // namespace

// The dialog opens on the family and style that draw the text; OK alone gives the stored font back whole,
// a new size alone keeps the stored family name, and another family is stored with the text's style.
TEST(FontDialog, GivesBackWhatTheUserChoseAndKeepsWhatTheUserLeft)
{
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
                EXPECT_EQ(opened.font.bold(), stored.bold);
                EXPECT_EQ(opened.font.italic(), stored.italic);
                ASSERT_TRUE(got.has_value());

                platform::FontChoice expected = stored;
                if (touch == Touch::Size) expected.size = 14;
                if (touch == Touch::Family) expected.name = QString::fromLatin1(row.otherFamily);
                EXPECT_EQ(describe(*got), describe(expected));
            }
        }
    }
}
