#include "platform/UserDialogs.h"

#include "platform/FontDialogFonts.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace platform {

QStringList UserDialogs::toQtFilters(const QString& windowsFilter)
{
    QStringList parts = windowsFilter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (desc.isEmpty() && patterns.isEmpty()) continue;
        patterns.replace(';', ' ');
        // "Dbase III (*.dbf)" already names its pattern; Qt reads the patterns from the last brackets.
        if (desc.endsWith(QStringLiteral("(%1)").arg(patterns))) out << desc;
        else out << QString("%1 (%2)").arg(desc, patterns);
    }
    return out;
}

namespace {
QString programTitle() { return QStringLiteral("Morvelant"); }

bool belongsTo(const QWidget* window, const QWidget* ownerWindow)
{
    for (const QWidget* p = window->parentWidget(); p; p = p->parentWidget())
        if (p->window() == ownerWindow) return true;
    return false;
}

// A splash, a menu or a tool tip is no window that asks or is asked anything.
bool isPassing(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

// The shown window of the program kept on top of the others that `accept` takes (the active one when
// there are several), else null. A splash, a menu or a tool tip is no such window.
template <class Accept>
QWidget* stayOnTopWindow(Accept accept)
{
    QWidget* onTop = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized()) continue;
        if (!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) continue;
        if (isPassing(w)) continue;
        if (!accept(w)) continue;
        if (w->isActiveWindow()) return w;
        if (!onTop) onTop = w;
    }
    return onTop;
}

// Whether `window` already stacks as a dialog of `owner` (directly or through a dialog of its own).
bool stacksAbove(const QWindow* window, const QWindow* owner)
{
    for (const QWindow* p = window->transientParent(); p; p = p->transientParent())
        if (p == owner) return true;
    return false;
}

// A modal window shown while a window kept on top is up would lie under it: the window manager keeps
// such a window above every ordinary one, the modal window's own owner (the main window) included, and
// the click meant for a button of the modal window lands on it. A dialog is stacked above its owner,
// and takes the layer of its owner, so the modal window is lent to the window on top as its dialog
// from just before it is mapped until it is hidden; then it gets back the owner Qt gives it.
class ModalStacking : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !object->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(object);
        if (!window->isWindow() || !window->windowHandle()) return false;
        if (type == QEvent::Show) lend(window);
        else giveBack(window);
        return false;
    }

private:
    static constexpr const char* Lent = "morvelantLentToWindowOnTop";

    static void lend(QWidget* window)
    {
        if (!window->isModal() || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
        QWindow* handle = window->windowHandle();
        QWidget* onTop = stayOnTopWindow([window](QWidget* w) { return w != window && w->windowHandle(); });
        if (!onTop || stacksAbove(handle, onTop->windowHandle())) return;
        handle->setTransientParent(onTop->windowHandle());
        window->setProperty(Lent, true);
    }

    static void giveBack(QWidget* window)
    {
        if (!window->property(Lent).toBool()) return;
        window->setProperty(Lent, QVariant());
        QWidget* parent = window->parentWidget();
        window->windowHandle()->setTransientParent(parent ? parent->window()->windowHandle() : nullptr);
    }
};
} // namespace

QWidget* dialogOwner(QWidget* owner)
{
    // While a modal window is up nothing else takes input, so what asks now is that window. Given to
    // the main window, the question would be stacked with the main window, and the window manager would
    // lift the main window over the modal window that asked until the question is answered.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && !isPassing(modal)) {
        if (!owner || (owner->window() != modal && !belongsTo(owner->window(), modal))) return modal;
    }
    if (!owner) return owner;
    QWidget* ownerWindow = owner->window();
    QWidget* onTop =
        stayOnTopWindow([ownerWindow](QWidget* w) { return w != ownerWindow && belongsTo(w, ownerWindow); });
    return onTop ? onTop : owner;
}

void keepModalWindowsAboveStayOnTop()
{
    static QPointer<ModalStacking> installed; // gone with the application object that held it
    auto* app = QCoreApplication::instance();
    if (!app || installed) return;
    installed = new ModalStacking(app);
    app->installEventFilter(installed);
}

int QtUserDialogs::messageBox(const QString& text, int buttonsAndIcon, const QString& title)
{
    const int buttons = buttonsAndIcon & 0x0F;
    const int icon = buttonsAndIcon & 0x70;
    QMessageBox box(dialogOwner(m_parent));
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    // Shown as the classic box shows it: plain text (names and paths in messages may hold "<" and "&"),
    // CR LF as one line break.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (icon) {
    case Msg::Critical: box.setIcon(QMessageBox::Critical); break;
    case Msg::Question: box.setIcon(QMessageBox::Question); break;
    case Msg::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Msg::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon);
    }
    struct B { QMessageBox::StandardButton qt; int result; };
    std::vector<B> set;
    switch (buttons) {
    case Msg::OKCancel: set = {{QMessageBox::Ok, Msg::OK}, {QMessageBox::Cancel, Msg::Cancel}}; break;
    case Msg::AbortRetryIgnore:
        set = {{QMessageBox::Abort, Msg::Abort}, {QMessageBox::Retry, Msg::Retry}, {QMessageBox::Ignore, Msg::Ignore}};
        break;
    case Msg::YesNoCancel:
        set = {{QMessageBox::Yes, Msg::Yes}, {QMessageBox::No, Msg::No}, {QMessageBox::Cancel, Msg::Cancel}};
        break;
    case Msg::YesNo: set = {{QMessageBox::Yes, Msg::Yes}, {QMessageBox::No, Msg::No}}; break;
    case Msg::RetryCancel: set = {{QMessageBox::Retry, Msg::Retry}, {QMessageBox::Cancel, Msg::Cancel}}; break;
    default: set = {{QMessageBox::Ok, Msg::OK}};
    }
    QMessageBox::StandardButtons sb;
    for (const B& b : set) sb |= b.qt;
    box.setStandardButtons(sb);
    box.setDefaultButton(set.front().qt);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const B& b : set)
        if (b.qt == clicked) return b.result;
    // Closed with the window's close button or Escape: the cancelling answer where there is one.
    for (const B& b : set)
        if (b.result == Msg::Cancel || b.result == Msg::No) return b.result;
    return set.front().result;
}

std::optional<QString> QtUserDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(dialogOwner(m_parent), title.isEmpty() ? programTitle() : title,
                                               prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

namespace {
std::optional<FileChoice> runFileDialog(QWidget* parent, const FileDialogRequest& r, bool save)
{
    QFileDialog dlg(parent, r.title, r.initialFolder);
    const QStringList filters = UserDialogs::toQtFilters(r.filter);
    dlg.setNameFilters(filters);
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
    if (save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // The callers ask their own overwrite question, as the original did.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.defaultName.isEmpty()) dlg.selectFile(r.defaultName);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    FileChoice c;
    c.path = dlg.selectedFiles().first();
    c.filterIndex = filters.indexOf(dlg.selectedNameFilter()) + 1;
    if (c.filterIndex < 1) c.filterIndex = 1;
    return c;
}
} // namespace

std::optional<FileChoice> QtUserDialogs::openFile(const FileDialogRequest& request)
{
    return runFileDialog(dialogOwner(m_parent), request, false);
}

std::optional<FileChoice> QtUserDialogs::saveFile(const FileDialogRequest& request)
{
    return runFileDialog(dialogOwner(m_parent), request, true);
}

std::optional<FontChoice> QtUserDialogs::chooseFont(const FontChoice& initial)
{
    QFont settled; // the dialog's font once the user's last click has been handled
    bool checkQueued = false;
    // The weight and slant the user asks for: the stored ones until the user picks a style.
    FontChoice asked = initial;
    QFontDialog dlg(dialogOwner(m_parent));
    dlg.setCurrentFont(fontDialogStart(initial));
    const QFont opened = dlg.currentFont();
    settled = opened;
    // A click on another family may leave the dialog on another weight or slant (see fontDialogKeepStyle);
    // once the click has been handled, the new family's face nearest to the asked weight and slant is put
    // back. A family lacking a face shows a stand-in, so the asked style outlives it when the user moves on.
    QObject::connect(&dlg, &QFontDialog::currentFontChanged, &dlg, [&] {
        if (checkQueued) return;
        checkQueued = true;
        QTimer::singleShot(0, &dlg, [&] {
            checkQueued = false;
            const QFont now = dlg.currentFont();
            if (now.family() == settled.family()
                && (now.bold() != settled.bold() || now.italic() != settled.italic())) {
                asked.bold = now.bold();
                asked.italic = now.italic();
            }
            const std::optional<QFont> kept = fontDialogKeepStyle(settled, now, asked.bold, asked.italic);
            settled = kept ? *kept : now;
            if (kept) dlg.setCurrentFont(*kept);
        });
    });
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return fontDialogResult(asked, opened, dlg.selectedFont());
}

std::optional<QColor> QtUserDialogs::chooseColor(const QColor& initial)
{
    const QColor c = QColorDialog::getColor(initial, dialogOwner(m_parent));
    if (!c.isValid()) return std::nullopt;
    return c;
}

int FakeUserDialogs::messageBox(const QString& text, int buttonsAndIcon, const QString& title)
{
    messages.push_back({text, buttonsAndIcon, title});
    if (whileAsked) whileAsked(text);
    if (!messageAnswers.empty()) {
        const int a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    switch (buttonsAndIcon & 0x0F) {
    case Msg::YesNo:
    case Msg::YesNoCancel: return Msg::Yes;
    case Msg::AbortRetryIgnore: return Msg::Abort;
    case Msg::RetryCancel: return Msg::Retry;
    default: return Msg::OK;
    }
}

template <typename T>
static std::optional<T> pop(std::deque<std::optional<T>>& q)
{
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
}

std::optional<QString> FakeUserDialogs::inputBox(const QString& prompt, const QString& title, const QString&)
{
    inputs.emplace_back(prompt, title);
    if (whileAsked) whileAsked(prompt);
    return pop(inputAnswers);
}

std::optional<FileChoice> FakeUserDialogs::openFile(const FileDialogRequest& request)
{
    fileRequests.push_back(request);
    return pop(fileAnswers);
}

std::optional<FileChoice> FakeUserDialogs::saveFile(const FileDialogRequest& request)
{
    fileRequests.push_back(request);
    return pop(fileAnswers);
}

std::optional<FontChoice> FakeUserDialogs::chooseFont(const FontChoice&) { return pop(fontAnswers); }

std::optional<QColor> FakeUserDialogs::chooseColor(const QColor&) { return pop(colorAnswers); }

} // namespace platform
