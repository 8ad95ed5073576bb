#pragma once
// Message boxes, input boxes and the common dialogs. Windows and logic talk to this interface only, so
// tests can script the user's answers and read back every text that was shown.
#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

// Button sets, icons and answers keep the classic message-box codes, which the callers compare against.
namespace Msg {
enum Buttons { OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum Icon { NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum Result { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// A button set or-ed with an icon is the plain code the message box takes.
constexpr int operator|(Buttons buttons, Icon icon) { return int(buttons) | int(icon); }
constexpr int operator|(Icon icon, Buttons buttons) { return int(buttons) | int(icon); }
} // namespace Msg

struct FileChoice {
    QString path;
    int filterIndex = 1; // 1-based, as the original dialog counted
};

struct FontChoice {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool strikethru = false;
    bool underline = false;
};

struct FileDialogRequest {
    QString title;
    QString initialFolder;
    QString filter;       // "Description|*.a;*.b|Description|*.c" as the original wrote it
    int filterIndex = 1;  // 1-based
    QString defaultName;
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // buttons + icon may be or-ed as in the original; the title empty means the program's name.
    virtual int messageBox(const QString& text, int buttonsAndIcon = Msg::OKOnly, const QString& title = {}) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    virtual std::optional<FileChoice> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FileChoice> saveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;

    // "desc|pattern|desc|pattern|" to Qt's "desc (pattern pattern)" name filters, in the same order.
    static QStringList toQtFilters(const QString& windowsFilter);
};

// The window that a dialog asked for on behalf of `owner` is to belong to, so that it comes up in sight
// and answerable: while a modal window (a dialog of the program) is up, the question is that window's
// own and stands above it, and the window stays above the main window. Else a shown window of the
// program that is kept on top of `owner` (the text box window, the print monitor) would cover any dialog
// that belongs to `owner` itself, so the dialog goes to that window (the active one when there are
// several) and is stacked above it. Else `owner`.
QWidget* dialogOwner(QWidget* owner);

// From now on every modal window of the program (a message box, an input box or a dialog, whoever
// opens it and with whatever owner) comes up above the shown window that is kept on top of the others
// (the text box window, the print monitor), whole and answerable: for as long as it is shown the window
// system stacks it as that window's own dialog. Called once the program has a main window; a second
// call does nothing.
void keepModalWindowsAboveStayOnTop();

class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    int messageBox(const QString& text, int buttonsAndIcon, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<FileChoice> openFile(const FileDialogRequest& request) override;
    std::optional<FileChoice> saveFile(const FileDialogRequest& request) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;

private:
    QWidget* m_parent;
};

// Scripted user for tests: answers come from queues; every request is recorded.
class FakeUserDialogs : public UserDialogs {
public:
    struct Shown {
        QString text;
        int buttonsAndIcon;
        QString title;
    };
    std::vector<Shown> messages;
    std::vector<std::pair<QString, QString>> inputs; // prompt, title
    std::vector<FileDialogRequest> fileRequests;

    std::deque<int> messageAnswers;                 // empty: OK for OK-only boxes, else the first button
    std::deque<std::optional<QString>> inputAnswers; // empty: cancel
    std::deque<std::optional<FileChoice>> fileAnswers;
    std::deque<std::optional<FontChoice>> fontAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    // Runs while each message or question is up, with its text: what the user sees behind it.
    std::function<void(const QString& text)> whileAsked;

    int messageBox(const QString& text, int buttonsAndIcon, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<FileChoice> openFile(const FileDialogRequest& request) override;
    std::optional<FileChoice> saveFile(const FileDialogRequest& request) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;

    QString lastMessage() const { return messages.empty() ? QString() : messages.back().text; }
};

} // namespace platform
