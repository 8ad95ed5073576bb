/*
 * Shows pages of a help file in one reused viewer window, or a short text in a popup, from
 * properties the caller sets beforehand. The display methods for the viewer share one start,
 * prepare, which checks and resolves CHMFile, creates or re-parents the viewer and opens the file;
 * on null they just return. A help file named without a folder is looked up by name in the
 * registry, else in the program folder, and CHMFile is rewritten with the resulting path. The
 * popup goes its own way: it takes its text from the help file or a property and then resets its
 * look.
 */
#include "services/HTMLHelp.h"

#include "foundation/modUtils.h"
#include "platform/AppInfo.h"
#include "platform/Registry.h"
#include "platform/UserDialogs.h"

#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QWhatsThis>

namespace {

const QString Title = QStringLiteral("HTML Help Class");

// Index of the last separator of either kind, or -1 for a bare name: in C:\help/a.chm the slash at
// 7 wins over the backslash at 2.
int separatorAt(const QString& path) { return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))); }

QString joinFolder(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Replaces %NAME% with the variable's value and leaves unknown names as they stand. The search
// goes on behind the inserted value, so a value that itself holds percent signs is not expanded
// again and cannot make the loop endless.
QString expandEnvironment(QString text)
{
    static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QRegularExpressionMatch m;
    int from = 0;
    while ((m = var.match(text, from)).hasMatch()) {
        if (!env.contains(m.captured(1))) {
            from = m.capturedEnd();
            continue;
        }
        const QString value = env.value(m.captured(1));
        text.replace(m.capturedStart(), m.capturedLength(), value);
        from = m.capturedStart() + value.size();
    }
    return text;
}

// A colour as the original stored it (0x00BBGGRR).
QColor fromRgbLong(qint32 value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The texts of a popup file: ".topic N" lines, each followed by its text.
QString popupText(const QByteArray& file, qint32 id)
{
    const QStringList lines = QString::fromLatin1(file).split(QRegularExpression(QStringLiteral("\r?\n")));
    QStringList text;
    bool inTopic = false;
    for (const QString& line : lines) {
        // Headings match in any case, and the number is what follows the six characters of
        // ".topic". With id 12, the lines ".topic 12", "Hello", ".topic 13" give "Hello"; the next
        // heading ends the loop, so a later topic with the same number is not reached.
        if (line.startsWith(QLatin1String(".topic"), Qt::CaseInsensitive)) {
            if (inTopic) break;
            inTopic = line.mid(6).trimmed().toLongLong() == id;
            continue;
        }
        if (inTopic) text << line;
    }
    // Blank lines inside the text stay, those around it go. An id without a topic gives an empty
    // string, for which HHDisplayPopup opens nothing.
    return text.join(QLatin1Char('\n')).trimmed();
}

} // namespace

// The registry, the dialogs and the language are kept by reference or pointer, so they must
// outlive this object.
HTMLHelp::HTMLHelp(platform::Registry& registry, platform::UserDialogs* dialogs, const qint16* language)
    : m_registry(registry), m_dialogs(dialogs), m_language(language)
{
}

platform::HelpViewerTexts HTMLHelp::viewerTexts() const
{
    // The help window's own captions, by interface language (1 French, 2 German, else English).
    static const platform::HelpViewerTexts french{
        QStringLiteral("&Précédent"), QStringLiteral("&Suivant"),   QStringLiteral("&Accueil"),
        QStringLiteral("S&ommaire"),  QStringLiteral("In&dex"),     QStringLiteral("&Rechercher"),
        QStringLiteral("A&fficher les rubriques")};
    static const platform::HelpViewerTexts german{
        QStringLiteral("&Zurück"), QStringLiteral("&Vorwärts"), QStringLiteral("Start&seite"),
        QStringLiteral("&Inhalt"), QStringLiteral("In&dex"),    QStringLiteral("S&uchen"),
        QStringLiteral("&Themen anzeigen")};
    // Read through the pointer at each call; as prepare sets the captions anew each time, a
    // changed language shows at the next display.
    switch (m_language ? *m_language : 0) {
    case 1: return french;
    case 2: return german;
    default: return {};
    }
}

HTMLHelp::~HTMLHelp()
{
    // Both are guarded pointers, which Qt nulls when an owner window has already destroyed the
    // widget, so nothing is deleted twice.
    delete m_viewer.data();
    delete m_popup.data();
}

QString HTMLHelp::registryKey() { return QStringLiteral("Software\\Microsoft\\Windows\\HTML Help"); }

void HTMLHelp::message(const QString& text, int icon)
{
    // Without a dialogs object the text is dropped; callers still take their failure path.
    if (m_dialogs) m_dialogs->messageBox(text, platform::Msg::OKOnly | icon, Title);
}

void HTMLHelp::invalidHelpFile()
{
    message(CHMFile + QStringLiteral(" is not a valid HTML Help file."), platform::Msg::Exclamation);
}

bool HTMLHelp::helpFileFound()
{
    // The ending is tested before the disk is touched, so a wrong one gets the invalid-file
    // message rather than the missing-file one.
    if (CHMFile.right(3).compare(QLatin1String("chm"), Qt::CaseInsensitive) != 0) {
        invalidHelpFile();
        return false;
    }
    // The property is passed by reference: afterwards CHMFile may hold a full path instead of the
    // bare name the caller set.
    return EnsureFileExists(CHMFile);
}

platform::HelpViewer* HTMLHelp::prepare(QWidget* window)
{
    if (!helpFileFound()) return nullptr;
    // Built after helpFileFound so that it carries the resolved path: C:/h/a.chm with window type
    // main gives C:/h/a.chm>main.
    m_lastFileArgument = HHWindow.trimmed().isEmpty() ? CHMFile : CHMFile + QLatin1Char('>') + HHWindow;
    m_lastOwner = HHShowOnTop ? window : nullptr;
    // The viewer is made on first use, and again if its owner destroyed it. When the owner differs
    // the existing viewer is moved; Qt::Window must be passed then, as a widget given a parent
    // without it would be embedded in that parent.
    if (!m_viewer) {
        m_viewer = new platform::HelpViewer(m_lastOwner);
        applyProgramIcon(m_viewer);
    } else if (m_viewer->parentWidget() != m_lastOwner) m_viewer->setParent(m_lastOwner, Qt::Window);
    // Closing must hide the window, not destroy it: the next display call reuses it, and viewer()
    // goes on returning it.
    m_viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    m_viewer->setTexts(viewerTexts());
    m_viewer->setAnchor(window);
    // A file the reader cannot take (another format renamed, cut short, damaged so that the reader
    // fails or is stopped at its limits) gets the same box as a wrong file name; the window is not shown.
    QString why;
    if (!m_viewer->open(CHMFile, &why)) {
        qWarning("help file %s not opened: %s", qPrintable(CHMFile), qPrintable(why));
        invalidHelpFile();
        return nullptr;
    }
    // Set after the file has opened; a failed call leaves the flag as it was for HHWndHandle.
    m_hadWindow = true;
    return m_viewer;
}

void HTMLHelp::HHDisplayTopicURL(QWidget* window)
{
    platform::HelpViewer* v = prepare(window);
    if (!v) return;
    if (HHTopicURL.trimmed().isEmpty()) v->showDefaultTopic();
    else if (!v->showTopic(HHTopicURL)) {
        v->showDefaultTopic();
    }
}

void HTMLHelp::HHDisplayTopicID(QWidget* window)
{
    platform::HelpViewer* v = prepare(window);
    if (!v) return;
    // The signed id is passed on as unsigned, so -1 asks for 4294967295. An id without a topic, or
    // a topic that cannot be shown, falls back to the default topic.
    const QString topic = v->file().topicForContext(quint32(HHTopicID));
    if (topic.isEmpty() || !v->showTopic(topic)) v->showDefaultTopic();
}

void HTMLHelp::HHDisplaySearch(QWidget* window)
{
    if (platform::HelpViewer* v = prepare(window)) v->showSearch();
}

void HTMLHelp::HHDisplayIndex(QWidget* window)
{
    if (platform::HelpViewer* v = prepare(window)) v->showIndex();
}

void HTMLHelp::HHDisplayContents(QWidget* window)
{
    if (platform::HelpViewer* v = prepare(window)) v->showContents();
}

void HTMLHelp::lookup(QWidget* window, const QString& names, bool alink)
{
    platform::HelpViewer* v = prepare(window);
    if (!v) return;
    // The keyword lookup opens the file's default topic first, so the window is up even when nothing
    // is found.
    if (!alink) v->showDefaultTopic();
    // Names are tried in order and the first that leads to a page ends the lookup. For
    // "print;paper", paper is tried when print has no topics or its first one cannot be shown;
    // further topics of a name are not tried.
    for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList topics = alink ? v->file().alinkTopics(name) : v->file().keywordTopics(name);
        if (!topics.isEmpty() && v->showTopic(topics.first())) return;
    }
    if (!HHDefaultURL.isEmpty() && v->showTopic(HHDefaultURL)) return;
    // Last resort, after the names and HHDefaultURL. It calls the dialogs directly because this
    // box carries the caller's own title instead of the class title.
    if (!HHMsgText.isEmpty() && m_dialogs) m_dialogs->messageBox(HHMsgText, platform::Msg::OKOnly | platform::Msg::Information, HHMsgTitle);
}

void HTMLHelp::HHDisplayKeyword(QWidget* window) { lookup(window, HHKeyword, false); }

void HTMLHelp::HHDisplayALink(QWidget* window) { lookup(window, HHALink, true); }

void HTMLHelp::HHClose()
{
    // The viewer is merely hidden and stays for reuse, while the popup deletes itself on closing,
    // which nulls its pointer.
    if (m_viewer) m_viewer->close();
    if (m_popup) m_popup->close();
}

void HTMLHelp::HHDisplayPopup(QWidget* window)
{
    QString text;
    switch (HHPopupType) {
    case 1: {
        // The early returns in this switch skip the reset at the end, so after a failure the
        // caller's colours and font settings are still in place.
        if (!helpFileFound()) return;
        if (HHPopupFile.right(3).compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0) {
            message(QStringLiteral("The file specified as the text popup source, '") + HHPopupFile +
                        QStringLiteral("', is not a valid popup file."),
                    platform::Msg::Exclamation);
            return;
        }
        // A separate reader is used, so the page open in the viewer is not disturbed.
        platform::ChmFile file;
        QString why;
        if (!file.open(CHMFile, &why)) {
            qWarning("help file %s not opened: %s", qPrintable(CHMFile), qPrintable(why));
            invalidHelpFile();
            return;
        }
        text = popupText(file.read(HHPopupFile), HHPopupID);
        break;
    }
    case 4: text = HHPopupText; break;
    default: return; // 0 shows nothing; the program has no numbered texts for 2; 3 was never shown
    }
    if (HHPopupTextFont.isEmpty()) HHPopupTextFont = QStringLiteral("Arial");
    if (HHPopupTextSize.isEmpty()) HHPopupTextSize = QStringLiteral("10");
    // This description is kept for lastPopupFont; the label's font is built from the same
    // properties further down. Bold and italic at the defaults give "Arial, 10, ascii, Bold Italic
    // ", with the trailing blank.
    QString font = HHPopupTextFont + QStringLiteral(", ") + HHPopupTextSize + QStringLiteral(", ascii, ");
    if (HHPopupTextBold) font += QStringLiteral("Bold ");
    if (HHPopupTextItalic) font += QStringLiteral("Italic ");
    if (HHPopupTextUnderline) font += QStringLiteral("Underline");
    // With an empty text the last popup and its recorded texts stay as they are, but the reset
    // below still runs.
    if (!text.isEmpty()) {
        m_lastPopupText = text;
        m_lastPopupFont = font;
        // One popup at a time: the former is removed before its pointer is overwritten, or it
        // would no longer be reachable for HHClose.
        delete m_popup.data();
        m_popup = new QLabel(text, window, Qt::Popup);
        m_popup->setAttribute(Qt::WA_DeleteOnClose);
        // Keeps Qt from reading a text that holds tags as rich text.
        m_popup->setTextFormat(Qt::PlainText);
        m_popup->setWordWrap(true);
        m_popup->setMargin(6);
        QFont f(HHPopupTextFont);
        // A size that is no number converts to 0, which Qt does not accept as a point size; the
        // lower bound turns it into 1.
        f.setPointSizeF(std::max(1.0, HHPopupTextSize.toDouble()));
        f.setBold(HHPopupTextBold);
        f.setItalic(HHPopupTextItalic);
        f.setUnderline(HHPopupTextUnderline);
        m_popup->setFont(f);
        const qint32 fore = HHPopupCustomColors ? HHPopupCustomTextColor : HHPopupTextColor;
        const qint32 back = HHPopupCustomColors ? HHPopupCustomBackColor : HHPopupBackColor;
        // Text in its background's colour could not be read: such a pair takes the tool-tip colours.
        if (fore != back) {
            QPalette p = m_popup->palette();
            p.setColor(QPalette::WindowText, fromRgbLong(fore));
            p.setColor(QPalette::Window, fromRgbLong(back));
            m_popup->setPalette(p);
            m_popup->setAutoFillBackground(true);
        } else {
            m_popup->setPalette(QPalette(QPalette::ToolTipBase));
        }
        m_popup->adjustSize();
        m_popup->move(QCursor::pos());
        m_popup->show();
    }
    // The look applies to one popup. Four zero colours make text and background equal, so the next
    // popup takes the other palette branch unless the caller sets colours again;
    // HHPopupCustomColors itself keeps its value.
    HHPopupTextColor = HHPopupBackColor = HHPopupCustomTextColor = HHPopupCustomBackColor = 0;
    HHPopupTextFont = QStringLiteral("Arial");
    HHPopupTextSize = QStringLiteral("10");
    HHPopupTextBold = HHPopupTextItalic = HHPopupTextUnderline = false;
}

void HTMLHelp::HHInvokeWhatsThisHelp(QWidget* window)
{
    // Without a window there is nothing to ask about.
    if (window) QWhatsThis::enterWhatsThisMode();
}

bool HTMLHelp::EnsureFileExists(QString& filePath)
{
    // A path with any separator is checked as given. A bare Library.chm registered under D:\Help
    // becomes D:\Help/Library.chm, and without an entry it goes to the program folder; the result
    // is written back, so a second call finds a separator and skips the lookup.
    if (separatorAt(filePath) < 0) {
        HHCheckRegistry(filePath);
        if (m_regFileName.isEmpty()) filePath = joinFolder(platform::AppInfo::programFolder(), filePath);
        else filePath = joinFolder(m_regFilePath, m_regFileName);
    }
    if (QFileInfo(filePath).isFile()) return true;
    message(QStringLiteral("The file ") + filePath + QStringLiteral(" does not exist.") + QLatin1Char('\n') +
                QStringLiteral("Please make sure the correct path and file name have been specified."),
            platform::Msg::Exclamation);
    return false;
}

void HTMLHelp::HHCheckRegistry(const QString& fileName)
{
    const QString name = FileNameFromPath(fileName);
    const auto value = m_registry.value(platform::RegRoot::LocalMachine, registryKey(), name);
    // An entry of another type or with no text counts as missing. The three results are cleared
    // together so that none survives from an earlier lookup; EnsureFileExists takes the empty name
    // as "not registered".
    if (!value || value->type != platform::RegType::Sz || value->text.isEmpty()) {
        m_regFileName.clear();
        m_regFilePath.clear();
        m_regFileExists = false;
        return;
    }
    m_regFileName = name;
    m_regFilePath = expandEnvironment(value->text);
    // The name can be set while this is false: the entry exists but its folder does not hold the
    // file.
    m_regFileExists = QFileInfo(joinFolder(m_regFilePath, name)).isFile();
}

void HTMLHelp::HHRegister(const QString& filePath)
{
    const QString name = FileNameFromPath(filePath);
    // Any existing value under this name blocks the call, whatever folder it holds, so a moved
    // help file must go through HHUnRegister first.
    if (m_registry.value(platform::RegRoot::LocalMachine, registryKey(), name)) {
        message(QStringLiteral("The file ") + name + QStringLiteral(" is already registered.  ") +
                    QStringLiteral("HHRegister will not be run as no action need be taken."),
                platform::Msg::Information);
        return;
    }
    const int cut = separatorAt(filePath);
    if (cut < 0) {
        message(QStringLiteral("Cannot register ") + filePath + QStringLiteral(" without having a supplied path.") + QLatin1Char('"'),
                platform::Msg::Exclamation);
        return;
    }
    // The value is named after the file and holds its folder without the last separator:
    // C:\Help\a.chm stores C:\Help under a.chm.
    if (!m_registry.setString(platform::RegRoot::LocalMachine, registryKey(), name, filePath.left(cut)))
        message(QStringLiteral("HTML Help Class: HHRegister Error"), platform::Msg::Exclamation);
}

void HTMLHelp::HHUnRegister(const QString& filePath)
{
    // The folder part is ignored, so a bare name removes the entry too.
    const QString name = FileNameFromPath(filePath);
    if (!m_registry.value(platform::RegRoot::LocalMachine, registryKey(), name)) {
        message(QStringLiteral("The file ") + name + QStringLiteral(" is not registered.  ") +
                    QStringLiteral("HHUnRegister will not be run as no action need be taken."),
                platform::Msg::Information);
        return;
    }
    m_registry.deleteValue(platform::RegRoot::LocalMachine, registryKey(), name);
}

QString HTMLHelp::HHSetHelpFile(int kind)
{
    if (kind == 1) return platform::AppInfo::programFolder() + QStringLiteral("/Library.chm");
    if (kind == 2) return QStringLiteral("Library.txt");
    return {};
}

quintptr HTMLHelp::HHWndHandle()
{
    if (!m_hadWindow) {
        message(QStringLiteral("No HTML Help window handle to retrieve."), platform::Msg::Information);
        return 0;
    }
    // The closed window is reported once; clearing the flag makes the next call say that there is
    // no handle to retrieve.
    if (!m_viewer || !m_viewer->isVisible()) {
        message(QStringLiteral("The last HTML Help window opened has been closed."), platform::Msg::Information);
        m_hadWindow = false;
        return 0;
    }
    // The number is the address of the viewer object, not a window id of the system.
    return reinterpret_cast<quintptr>(m_viewer.data());
}
