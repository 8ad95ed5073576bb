#pragma once
// The help class: properties for the help file and the topic, keyword, link or popup to show, and
// methods that show them in the program's help window (platform::HelpViewer), enter What's-This mode,
// close the window and keep help-file folders in the settings store. Every message is titled
// "HTML Help Class".
#include "platform/HelpViewer.h"

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace platform {
class Registry;
class UserDialogs;
} // namespace platform

class HTMLHelp {
public:
    // `language` is the program-wide interface language (read at every display; null: English).
    HTMLHelp(platform::Registry& registry, platform::UserDialogs* dialogs, const qint16* language = nullptr);
    ~HTMLHelp();
    HTMLHelp(const HTMLHelp&) = delete;
    HTMLHelp& operator=(const HTMLHelp&) = delete;

    // Properties: setting stores the value unchanged.
    QString HHWindow;
    QString HHTopicURL;
    qint32 HHTopicID = 0;
    QString HHMsgTitle;
    QString HHMsgText;
    QString HHKeyword;
    QString HHDefaultURL;
    QString HHALink;
    QString CHMFile;
    bool HHShowOnTop = false;
    QString HHPopupFile;
    qint32 HHPopupID = 0;
    QString HHPopupText;
    qint32 HHPopupType = 0;
    qint32 HHPopupTextColor = 0, HHPopupBackColor = 0;
    qint32 HHPopupCustomTextColor = 0, HHPopupCustomBackColor = 0;
    bool HHPopupCustomColors = false;
    QString HHPopupTextFont;
    QString HHPopupTextSize;
    bool HHPopupTextBold = false, HHPopupTextItalic = false, HHPopupTextUnderline = false;
    // Read-only results of HHCheckRegistry.
    QString HHRegFileName() const { return m_regFileName; }
    QString HHRegFilePath() const { return m_regFilePath; }
    bool HHRegFileExists() const { return m_regFileExists; }
    // The window of the last display call (0 when none); tells when it has been closed.
    quintptr HHWndHandle();

    // Our help window has no jump-to-address item to remove.
    void HHDeleteJumpURLSysMenu(QWidget* window) {}
    void HHDisplayTopicURL(QWidget* window);
    void HHDisplayTopicID(QWidget* window);
    void HHDisplaySearch(QWidget* window);
    void HHDisplayKeyword(QWidget* window);
    void HHDisplayIndex(QWidget* window);
    void HHDisplayContents(QWidget* window);
    void HHDisplayALink(QWidget* window);
    void HHRegister(const QString& filePath);
    void HHUnRegister(const QString& filePath);
    void HHCheckRegistry(const QString& fileName);
    void HHClose();
    void HHDisplayPopup(QWidget* window);
    void HHInvokeWhatsThisHelp(QWidget* window);
    bool EnsureFileExists(QString& filePath);
    QString HHSetHelpFile(int kind);

    // What the last display call handed to the window: the file argument ("file>window type" when a
    // window type is set) and the owner; for the popup, its text and font text.
    QString lastFileArgument() const { return m_lastFileArgument; }
    QWidget* lastOwner() const { return m_lastOwner; }
    QString lastPopupText() const { return m_lastPopupText; }
    QString lastPopupFont() const { return m_lastPopupFont; }
    platform::HelpViewer* viewer() const { return m_viewer; }

    static QString registryKey(); // "Software\Microsoft\Windows\HTML Help"

private:
    // The shared start of every display method; the viewer with the file open, or null after a message.
    platform::HelpViewer* prepare(QWidget* window);
    // The help file's name ends in "chm" and the file is there (looked up as EnsureFileExists does);
    // otherwise after its message.
    bool helpFileFound();
    void invalidHelpFile();
    void message(const QString& text, int icon);
    void lookup(QWidget* window, const QString& names, bool alink);
    platform::HelpViewerTexts viewerTexts() const;

    platform::Registry& m_registry;
    platform::UserDialogs* m_dialogs;
    const qint16* m_language;
    QPointer<platform::HelpViewer> m_viewer;
    QPointer<QLabel> m_popup;
    bool m_hadWindow = false;
    QString m_regFileName, m_regFilePath;
    bool m_regFileExists = false;
    QString m_lastFileArgument;
    QWidget* m_lastOwner = nullptr;
    QString m_lastPopupText, m_lastPopupFont;
};
