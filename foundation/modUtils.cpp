#include "foundation/modUtils.h"

#include "foundation/AppContext.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "platform/AppInfo.h"
#include "platform/Locale.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

using platform::Msg::Critical;
using platform::Msg::Exclamation;
using platform::Msg::OKOnly;

namespace {
const QString kCrLf = QStringLiteral("\r\n");

float unsupported(platform::UserDialogs& dialogs, const QString& text)
{
    dialogs.messageBox(text, OKOnly, QString());
    return 0.0f;
}

} // namespace

bool debugSwitch()
{
    return !qEnvironmentVariable("DEBUG").isEmpty();
}

void StandardError(const VbError& error, const QString& siteTag, platform::UserDialogs& dialogs)
{
    dialogs.messageBox("Error :" + QString::number(error.Number) + kCrLf + error.Description + kCrLf + siteTag,
                       OKOnly, QString());
}

void ShowError(const QString& siteTag, const VbError& error, platform::UserDialogs& dialogs)
{
    dialogs.messageBox(siteTag + kCrLf + "Error number: " + QString::number(error.Number) + kCrLf +
                           "Error description: " + error.Description,
                       int(OKOnly) | Critical, QStringLiteral("Error"));
}

float ConvertToTwips(qint16 scaleMode, platform::UserDialogs& dialogs, const QString& unsupportedText)
{
    switch (scaleMode) {
    case ScaleMode::Twips: return 1.0f;
    case ScaleMode::Points: return 20.0f;
    case ScaleMode::Inches: return 1440.0f;
    case ScaleMode::Millimeters: return 56.7f;
    case ScaleMode::Centimeters: return 567.0f;
    default: return unsupported(dialogs, unsupportedText);
    }
}

float ConvertTwipsTo(qint16 scaleMode, platform::UserDialogs& dialogs, const QString& unsupportedText)
{
    switch (scaleMode) {
    case ScaleMode::Twips: return 1.0f;
    case ScaleMode::Points: return static_cast<float>(1.0 / 20.0);
    case ScaleMode::Inches: return static_cast<float>(1.0 / 1440.0);
    case ScaleMode::Millimeters: return static_cast<float>(1.0 / 56.7);
    case ScaleMode::Centimeters: return static_cast<float>(1.0 / 567.0);
    default: return unsupported(dialogs, unsupportedText);
    }
}

float ConvertToTenthMM(qint16 scaleMode, platform::UserDialogs& dialogs, const QString& unsupportedText)
{
    switch (scaleMode) {
    case ScaleMode::Inches: return 254.0f;
    case ScaleMode::Millimeters: return 10.0f;
    case ScaleMode::Centimeters: return 100.0f;
    default: return unsupported(dialogs, unsupportedText);
    }
}

float ConvertToTwips(AppContext& ctx, qint16 scaleMode)
{
    platform::FakeUserDialogs none; // no dialog service (a batch caller): the factor is still 0
    return ConvertToTwips(scaleMode, ctx.dialogs ? *ctx.dialogs : none, ctx.res().MODUTILS_CONVERTTOTWIPS_MSGBOX());
}

float ConvertTwipsTo(AppContext& ctx, qint16 scaleMode)
{
    platform::FakeUserDialogs none; // no dialog service (a batch caller): the factor is still 0
    return ConvertTwipsTo(scaleMode, ctx.dialogs ? *ctx.dialogs : none, ctx.res().MODUTILS_CONVERTTOTWIPS_MSGBOX());
}

float ConvertToTenthMM(AppContext& ctx, qint16 scaleMode)
{
    platform::FakeUserDialogs none; // no dialog service (a batch caller): the factor is still 0
    return ConvertToTenthMM(scaleMode, ctx.dialogs ? *ctx.dialogs : none, ctx.res().MODUTILS_CONVERTTOTWIPS_MSGBOX());
}

void applyProgramIcon(QWidget* window)
{
    const QString icon = platform::AppInfo::programFolder() + AppIconFile();
    if (QFileInfo::exists(icon)) window->setWindowIcon(QIcon(icon));
}

void SetTopMost(QWidget* window, bool topMost)
{
    if (!window) return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topMost);
    if (!window->isVisible() || !window->windowHandle()) {
        window->setWindowFlags(flags);
        return;
    }
    // A shown window gets the flag on its native window as it stands. Through setWindowFlags it would be
    // hidden and shown again, and the window system's answer to that re-showing can arrive after the
    // window has been closed for good: it is then activated, hidden, and holds the keyboard.
    window->overrideWindowFlags(flags);
    window->windowHandle()->setFlags(flags);
    window->activateWindow();
    window->raise();
}

int NumericKeyFilter(int keyAscii)
{
    if (keyAscii == 46 || keyAscii == 8) return keyAscii;
    if (keyAscii >= '0' && keyAscii <= '9') return keyAscii;
    return 0;
}

QString TypedText(const QKeyEvent& key)
{
    // The same judgement a line edit makes before it inserts a key's text: Ctrl (with or without Shift)
    // makes a shortcut, and control characters (Delete is "\x7f", Enter "\r", Esc "\x1b") type nothing.
    const QString text = key.text();
    if (text.isEmpty()) return {};
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) return {};
    const QChar c = text.at(0);
    if (!c.isPrint() && c.category() != QChar::Other_Format && c.category() != QChar::Other_PrivateUse) return {};
    return text;
}

bool NumericKeysKeep(const QString& text)
{
    for (const QChar c : text)
        if (NumericKeyFilter(c.unicode()) == 0) return false;
    return true;
}

TypedTextGuard::TypedTextGuard(QLineEdit* box, std::function<bool(QChar)> typable, int maxLength)
    : QValidator(box), m_box(box), m_last(box->text()), m_maxLength(maxLength), m_typable(std::move(typable))
{
    QObject::connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_last = text; });
    box->setValidator(this);
}

QString TypedTextGuard::foreign(const QString& text) const
{
    QString out;
    for (const QChar c : text)
        if (!m_typable(c)) out += c;
    return out;
}

QValidator::State TypedTextGuard::validate(QString& input, int&) const
{
    // A text the program sets (the box is unmodified while it is checked) is never refused: a stored value
    // that could not be typed stays as it is and stays editable.
    if (!m_box->isModified()) return Acceptable;
    if (m_maxLength > 0 && input.size() > m_maxLength && input.size() > m_last.size()) return Invalid;
    // Only what the edit brings in is judged: the characters nobody could type must be ones the text
    // already held, in their order, so deleting around them is allowed and nothing new slips in.
    const QString now = foreign(input);
    if (now.isEmpty()) return Acceptable;
    const QString before = foreign(m_last);
    qsizetype k = 0;
    for (const QChar c : before)
        if (k < now.size() && now.at(k) == c) ++k;
    // Never Intermediate: a line edit holding intermediate input no longer reports Enter.
    return k == now.size() ? Acceptable : Invalid;
}

TypedTextGuard* GuardNumericBox(QLineEdit* box, int maxLength)
{
    return new TypedTextGuard(
        box, [](QChar c) { return NumericKeysKeep(QString(c)); }, maxLength);
}

// ---- numbers with decimals ---------------------------------------------------------------------------

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qsizetype decimalMarks(const QString& text)
{
    return std::count_if(text.begin(), text.end(), IsDecimalMark);
}

// The number at the start of `text` in the "." form, and where it ends. An exponent is read when digits
// follow it: the program writes very small and very large values with one.
struct LeadingNumber {
    QString digits;
    qsizetype end = 0;
    bool any = false; // a digit was read
};

LeadingNumber leadingNumber(const QString& text)
{
    LeadingNumber n;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) n.digits += text[i++];
    bool mark = false;
    for (; i < size; ++i) {
        if (isDigit(text[i])) {
            n.digits += text[i];
            n.any = true;
        } else if (!mark && IsDecimalMark(text[i])) {
            n.digits += QLatin1Char('.');
            mark = true;
        } else {
            break;
        }
    }
    if (n.any && i < size && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < size && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) exponent += text[j++];
        const qsizetype first = j;
        while (j < size && isDigit(text[j])) exponent += text[j++];
        if (j > first) {
            n.digits += exponent;
            i = j;
        }
    }
    n.end = i;
    return n;
}

} // namespace

bool IsDecimalMark(QChar c)
{
    return c == QLatin1Char('.') || c == platform::Locale::decimalSeparator();
}

double TypedNumber(const QString& text)
{
    const LeadingNumber n = leadingNumber(text);
    return n.any ? vb::Val(n.digits) : 0.0;
}

std::optional<double> WholeTypedNumber(const QString& text)
{
    const QString t = text.trimmed();
    const LeadingNumber n = leadingNumber(t);
    if (!n.any || n.end != t.size()) return std::nullopt;
    const double v = vb::Val(n.digits);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

NumberBoxGuard::NumberBoxGuard(QLineEdit* box, bool decimals, int maxLength)
    : TypedTextGuard(
          box, [decimals](QChar c) { return isDigit(c) || (decimals && IsDecimalMark(c)); }, maxLength),
      m_decimals(decimals)
{
    // Whatever the user does in the box after a refused key ends its hold on the digits.
    const auto forget = [this] { m_refused = false; };
    QObject::connect(box, &QLineEdit::textChanged, this, forget);
    QObject::connect(box, &QLineEdit::cursorPositionChanged, this, forget);
    QObject::connect(box, &QLineEdit::selectionChanged, this, forget);
    box->installEventFilter(this);
}

QValidator::State NumberBoxGuard::validate(QString& input, int& pos) const
{
    if (TypedTextGuard::validate(input, pos) == Invalid) return Invalid;
    if (!m_box->isModified()) return Acceptable;
    // A second mark would make the text two numbers, of which only the first is read.
    const qsizetype marks = decimalMarks(input);
    return marks > 1 && marks > decimalMarks(m_last) ? Invalid : Acceptable;
}

int NumberBoxGuard::keyFilter(int keyAscii)
{
    const QChar c(keyAscii);
    const QString text = m_box->text();
    // A typed key takes the place of the selection.
    const qsizetype at = m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
    const qsizetype after = m_box->hasSelectedText() ? at + m_box->selectedText().size() : at;
    bool kept = false;
    if (isDigit(c)) {
        const bool full = m_maxLength > 0 && text.size() - (after - at) >= m_maxLength;
        kept = !full && !(m_refused && at > 0 && isDigit(text[at - 1]));
    } else if (IsDecimalMark(c)) {
        kept = m_decimals && decimalMarks(text.left(at)) + decimalMarks(text.mid(after)) == 0;
    } else {
        kept = NumericKeyFilter(keyAscii) != 0;
    }
    if (kept) return keyAscii;
    // Enter and the other control keys type nothing, so they hold nothing back; neither does a digit
    // that finds the box full, which joins nothing.
    if (c.isPrint() && !isDigit(c)) m_refused = true;
    return 0;
}

bool NumberBoxGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress))
        m_refused = false;
    return TypedTextGuard::eventFilter(watched, event);
}

NumberBoxGuard* GuardDecimalBox(QLineEdit* box)
{
    return new NumberBoxGuard(box, true);
}

NumberBoxGuard* GuardWholeNumberBox(QLineEdit* box, int maxLength)
{
    return new NumberBoxGuard(box, false, maxLength);
}

int NumberKeyFilter(QLineEdit* box, int keyAscii)
{
    if (auto* guard = box->findChild<NumberBoxGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return guard->keyFilter(keyAscii);
    return IsDecimalMark(QChar(keyAscii)) ? keyAscii : NumericKeyFilter(keyAscii);
}

bool NumberBoxTakes(QLineEdit* box, const QKeyEvent& key)
{
    for (const QChar c : TypedText(key))
        if (NumberKeyFilter(box, c.unicode()) == 0) return false;
    return true;
}

QDate ParseDate(const QString& text)
{
    const int first = text.indexOf('-');
    const int second = first >= 0 ? text.indexOf('-', first + 1) : -1;
    if (second < 0) throw VbError(VbErr::InvalidProcedureCall, "Invalid procedure call or argument");
    const qint16 year = vb::CInt(vb::Val(text.left(first)));
    const qint16 month = vb::CInt(vb::Val(text.mid(first + 1, second - first - 1)));
    const qint16 day = vb::CInt(vb::Val(text.mid(second + 1)));
    const QDate date = vb::DateSerial(year, month, day);
    if (!date.isValid()) throw VbError(VbErr::InvalidProcedureCall, "Invalid procedure call or argument");
    return date;
}

QString FileNameFromPath(const QString& path)
{
    const int cut = std::max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
    return cut >= 0 ? path.mid(cut + 1) : path;
}

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

double FormatMeasure(double value)
{
    if (!std::isfinite(value)) return value;
    // Rounded on the decimal digits the user sees, so 2.675 gives 2.68 as it is displayed.
    const double hundredths = QString::number(value * 100.0, 'g', 15).toDouble();
    return std::round(hundredths) / 100.0;
}

QString GetUniqueTmpName(QString& folder)
{
    if (folder.isEmpty()) folder = platform::AppInfo::programFolder();
    if (!folder.endsWith('/')) folder += '/';
    for (qint64 n = 1;; ++n) {
        const QString name = folder + QString::number(n) + ".tmp";
        if (!QFileInfo::exists(name)) return name;
    }
}

bool IsFolderWritable(const QString& folder)
{
    QString where = folder;
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) return false;
    const QString probe = GetUniqueTmpName(where);
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    f.close();
    return f.remove();
}

QString NextFreeFileName(QString& folder, QString& baseName, QString& extension)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    if (!folder.endsWith('/')) folder += '/';
    for (qint64 n = 1;; ++n) {
        const QString name = baseName + QString::number(n) + extension;
        if (!QFileInfo::exists(folder + name)) return name;
    }
}

QString EscapeQuotes(const QString& text, QChar quoteChar)
{
    QString out = text;
    out.replace(quoteChar, QString(2, quoteChar));
    return out;
}

QString BoolToText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString GetWindowsDir() { return {}; }

QString TrimAtNull(const QString& text)
{
    const int nul = text.indexOf(QChar(0));
    return nul >= 0 ? text.left(nul) : text;
}

bool LaunchProgram(const QString& folder, const QString& fileName, const QString& parameters,
                   platform::Launcher& launcher, platform::UserDialogs& dialogs)
{
    QString dir = folder;
    dir.replace('\\', '/');
    if (!dir.endsWith('/')) dir += '/';
    while (dir.contains("//")) dir.replace("//", "/");
    const QString program = dir + fileName;
    const QString workingFolder = platform::AppInfo::programFolder();

    if (IsFolderWritable(dir)) {
        if (launcher.open(program, parameters.trimmed(), workingFolder)) return true;
        dialogs.messageBox("The program " + program + " could not be started.", int(OKOnly) | Exclamation, QString());
        return false;
    }

    // A folder the user may not write to means the program updates files only an administrator may.
    if (!launcher.canRunas()) {
        dialogs.messageBox("The program " + program + " needs the right to write to the folder " + dir +
                               ", which " + AppName() +
                               " does not have, and this system offers no way to ask for it. "
                               "Start the program as a user who may write to that folder.",
                           int(OKOnly) | Exclamation, QString());
        return false;
    }
    if (launcher.runas(program, parameters, workingFolder)) return true;
    dialogs.messageBox("The program " + program + " could not be started with the rights it needs.",
                       int(OKOnly) | Exclamation, QString());
    return false;
}

void StandardErrorOfCurrent(const QString& siteTag, platform::UserDialogs* dialogs)
{
    try {
        throw;
    } catch (const VbError& e) {
        if (dialogs) StandardError(e, siteTag, *dialogs);
    } catch (const std::exception& e) {
        if (dialogs) StandardError(VbError(0, QString::fromLocal8Bit(e.what())), siteTag, *dialogs);
    }
}

FontAttributes toFontAttributes(const platform::FontChoice& font)
{
    FontAttributes f;
    f.FontName = font.name;
    f.FontSize = font.size;
    f.FontBold = font.bold;
    f.FontItalic = font.italic;
    f.FontStrikethru = font.strikethru;
    f.FontUnderline = font.underline;
    return f;
}

platform::FontChoice toFontChoice(const FontAttributes& font)
{
    platform::FontChoice c;
    c.name = font.FontName;
    c.size = font.FontSize;
    c.bold = font.FontBold;
    c.italic = font.FontItalic;
    c.strikethru = font.FontStrikethru;
    c.underline = font.FontUnderline;
    return c;
}
