#pragma once
// Routines every part of the program calls: the two error reporters, unit factors by scale mode, a key
// filter for numeric text boxes, date and file-name helpers, folder tests and free-name searches,
// quoting for SQL literals, and the launcher that starts another program of the suite.
#include "foundation/Errors.h"
#include "foundation/WindowInterfaces.h"
#include "platform/Launcher.h"
#include "platform/UserDialogs.h"

#include <QDate>
#include <QString>
#include <QValidator>

#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QWidget;
struct AppContext;

// Scale modes of the windows' coordinate systems; the "Units" setting selects inch, centimetre or
// millimetre.
namespace ScaleMode {
enum : qint16 { Twips = 1, Points = 2, Inches = 5, Millimeters = 6, Centimeters = 7 };
}

// True when the environment variable "DEBUG" holds any text: some error traps (the design window's
// load, the grid drawing, the envelope re-layout) are then off and errors go on to the caller.
bool debugSwitch();

// Reporters. The site tag ("MRV:2050") names the place that reports; it is shown unchanged.
// "Error :" number, description and tag on three lines; OK only, no icon, no title of its own.
void StandardError(const VbError& error, const QString& siteTag, platform::UserDialogs& dialogs);
// Tag, "Error number: ", "Error description: " on three lines; critical icon, title "Error".
void ShowError(const QString& siteTag, const VbError& error, platform::UserDialogs& dialogs);
// The error being handled (call it inside a catch block) through StandardError; any other exception is
// shown with number 0 and its text. Nothing is shown without dialogs.
void StandardErrorOfCurrent(const QString& siteTag, platform::UserDialogs* dialogs);

// Factors by scale mode. A scale mode the function does not know shows unsupportedText (OK only, no
// title of its own) and gives 0, which the caller then uses as its factor.
float ConvertToTwips(qint16 scaleMode, platform::UserDialogs& dialogs, const QString& unsupportedText);
float ConvertTwipsTo(qint16 scaleMode, platform::UserDialogs& dialogs, const QString& unsupportedText);
float ConvertToTenthMM(qint16 scaleMode, platform::UserDialogs& dialogs, const QString& unsupportedText);
// The same, with the message of the string table in the program's language.
float ConvertToTwips(AppContext& ctx, qint16 scaleMode);
float ConvertTwipsTo(AppContext& ctx, qint16 scaleMode);
float ConvertToTenthMM(AppContext& ctx, qint16 scaleMode);

// A window's icon: the program's icon file, when it exists.
void applyProgramIcon(QWidget* window);

// Puts a window above the windows that are not top-most (or back among them) without moving it.
void SetTopMost(QWidget* window, bool topMost);

// The key to keep in a numeric text box: digits, "." and Backspace pass, anything else gives 0.
int NumericKeyFilter(int keyAscii);

// The text a key press types into a text box; empty for the keys that edit or move instead (Backspace,
// Delete, the arrows, Home/End, Enter, Esc, Tab) and for shortcuts. Key filters judge this text only,
// so those keys keep their usual meaning.
QString TypedText(const QKeyEvent& key);

// True when every character of `text` may be typed into a numeric box: NumericKeyFilter keeps it.
bool NumericKeysKeep(const QString& text);

// Holds a text box to what can be typed into it, whatever brings the text in: a paste (keys, menu,
// middle button) or a drop is refused whole when it would bring in a character that `typable` refuses,
// or make the text longer than `maxLength` (0: no limit). Text the program put there is taken as it
// stands, and its characters may stay while the user edits around them. The guard belongs to the box.
class TypedTextGuard : public QValidator {
public:
    TypedTextGuard(QLineEdit* box, std::function<bool(QChar)> typable, int maxLength = 0);
    State validate(QString& input, int& pos) const override;

protected:
    QLineEdit* m_box;
    QString m_last; // the box's text as it last stood
    int m_maxLength;

private:
    QString foreign(const QString& text) const;

    std::function<bool(QChar)> m_typable;
};

// The guard of a box whose keys pass NumericKeyFilter: a whole number, or a code of digits.
TypedTextGuard* GuardNumericBox(QLineEdit* box, int maxLength = 0);

// Numbers with decimals, as the user types them: the decimal mark of the user's locale and "." are
// both read as the decimal mark, so a French or German user types "0,5" and anyone may type "0.5".
bool IsDecimalMark(QChar c);
// The number at the start of a box's text: blanks, an optional sign, digits with one decimal mark, up
// to the first other character; 0 when no digit is there.
double TypedNumber(const QString& text);
// The number a box's text holds when it holds nothing else (blanks around it aside); none otherwise.
std::optional<double> WholeTypedNumber(const QString& text);

// The guard of a box for a number: digits and, where the number may have decimals, one decimal mark,
// typed or pasted. A key the box refuses is not simply dropped, which would join the digits on either
// side of it into another number ("0,5" typed where the comma is refused gave "05", "1,5" seconds gave
// 15): a digit typed next at that place, right after a digit, is refused too, until the caret moves or
// the text changes.
class NumberBoxGuard : public TypedTextGuard {
public:
    NumberBoxGuard(QLineEdit* box, bool decimals, int maxLength = 0);
    State validate(QString& input, int& pos) const override;
    // The key to keep for the box as it stands (its text, caret and selection); 0 drops it.
    int keyFilter(int keyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_decimals;
    bool m_refused = false; // a key was refused at the caret, and nothing has changed in the box since
};

// A box for a number with decimals, and one for a whole number of at most `maxLength` digits (0: any).
NumberBoxGuard* GuardDecimalBox(QLineEdit* box);
NumberBoxGuard* GuardWholeNumberBox(QLineEdit* box, int maxLength = 0);
// The key to keep in a guarded number box: digits, Backspace and, for decimals, one decimal mark pass,
// as the box's guard judges them where the caret stands; anything else gives 0.
int NumberKeyFilter(QLineEdit* box, int keyAscii);
// True when the guarded number box keeps every character the key types.
bool NumberBoxTakes(QLineEdit* box, const QKeyEvent& key);

// "year-month-day" with roll-over (month 13 is January of the next year); each part is its leading
// number, rounded. Error 5 when the text has fewer than two "-" or the date is outside the calendar.
QDate ParseDate(const QString& text);

// The text after the last "\" or "/"; the whole text when it has neither.
QString FileNameFromPath(const QString& path);
// True when a file or folder of that name exists; never raises.
bool FolderExists(const QString& path);
// The number rounded to two decimals, halves away from zero, as the measure fields show it.
double FormatMeasure(double value);
// True when a new file can be created (and removed again) in the folder; never raises.
bool IsFolderWritable(const QString& folder);
// folder & n & ".tmp" for the smallest n from 1 that names no file. An empty folder becomes the
// program folder, and the folder gets a trailing "/"; both changes are made to the caller's variable.
QString GetUniqueTmpName(QString& folder);
// base & n & extension (without the folder) for the smallest n from 1 that names no file in the
// folder; empty text when the folder does not exist. The folder gets a trailing "/" in the caller's
// variable.
QString NextFreeFileName(QString& folder, QString& baseName, QString& extension);

// The text with every quoteChar doubled, for a literal delimited by quoteChar. Other quote characters
// are part of the value and stay as they are.
QString EscapeQuotes(const QString& text, QChar quoteChar);
QString BoolToText(bool value);
// There is no system folder of that kind on this platform: always empty text.
QString GetWindowsDir();
// The text before its first NUL character, or the whole text.
QString TrimAtNull(const QString& text);

// Starts fileName from folder without waiting for it: with the user's rights when the folder may be
// written, else with raised rights where the system offers a way to ask for them. A program that does
// not start is reported to the user. Returns whether it started.
bool LaunchProgram(const QString& folder, const QString& fileName, const QString& parameters,
                   platform::Launcher& launcher, platform::UserDialogs& dialogs);

// The font dialog's choice as the font attributes the windows keep, and back: what the dialog opens on.
FontAttributes toFontAttributes(const platform::FontChoice& font);
platform::FontChoice toFontChoice(const FontAttributes& font);
