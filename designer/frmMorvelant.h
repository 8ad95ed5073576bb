#pragma once
// The main window: menus, toolbar, status bar and every command, hosting the design window as its one
// MDI child.
#include "designer/frmDocument.h"
#include "foundation/WindowInterfaces.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
struct AppState;

// What the main window calls in the neighbouring subsystems. An entry left empty means that subsystem
// is not part of the program: its commands stay disabled (or the step is skipped).
struct MainServices {
    // Document model and job files.
    std::function<void()> InitDesignDefaults;
    std::function<void()> NewDocument;
    std::function<void()> ClearDocument;
    std::function<bool()> DocumentHasObjects;
    std::function<bool(const QString& path)> SaveJob; // True when written; the old file survives a failure
    // Opens a job in place of the design; True when open. False (already reported) leaves the design,
    // its data and its name as they were.
    std::function<bool(const QString& path)> loadJob;
    // The design's field names that no column of the merge source just opened matches.
    std::function<QStringList()> CheckFieldMarkers;
    // Data sources.
    std::function<bool(const QString& location, const QString& table, const QString& connect)> openfile;
    // The text-format dialog: True when the user cancelled; header receives the first-line choice.
    std::function<bool(const QString& fileName, const QString& folder, bool& header)> DoSelect;
    // A protected database: asks the password and, when it is right, opens the database and its table
    // itself; True when a merge recordset is open afterwards.
    std::function<bool()> PassHandler;
    std::function<void()> showViewDatabase; // modal
    std::function<void()> unloadViewDatabase;
    std::function<void()> showSearch; // modeless
    // Preferences, help, update check, About.
    std::function<void()> showPreferences;
    std::function<void(const QString& helpFile)> showHelp;
    std::function<void()> showCheckUpdates; // modal
    std::function<void()> showAbout;        // modal
    std::function<void()> unloadOtherWindows;
    // Today's date (the update check compares its short-date text once a day).
    std::function<QDate()> today;
    // Commands of other Parts by menu name ("mnuAddRichTextBox", "mnuGraphic", ...).
    QHash<QString, std::function<void()>> commands;
};

class frmMorvelant : public QMainWindow, public IMainWindow {
    Q_OBJECT
public:
    explicit frmMorvelant(AppState& ctx, QWidget* parent = nullptr);
    ~frmMorvelant() override;

    MainServices services;
    QString Country; // the current country, set by the load from the settings

    // The design window, created (and loaded) on first use.
    frmDocument* document();
    bool documentLoaded() const { return m_document != nullptr; }

    QAction* action(const QString& name) const { return m_actions.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    // The six menus a print run turns off while it prints.
    void setRunMenusEnabled(bool enabled);
    QAction* toolButton(const QString& key) const { return m_toolKeys.value(key); }
    QToolBar* Toolbar1 = nullptr;
    QMdiArea* mdiArea = nullptr;
    QMdiSubWindow* documentSubWindow = nullptr;

    // Start-up and captions.
    void MDIForm_Load();
    void set_language() override;
    // The two-step close; False when the user kept the program open.
    bool requestClose();

    // Commands.
    void Toolbar1_ButtonClick(const QString& key);
    void mnuFileClose_Click();
    void mnuOpenJob_Click();
    bool mnuSaveJob_Click();
    bool mnuFileSaveAs_Click();
    bool doSaveAs(const QString& title);
    void mnuFile_Click(); // the File menu opens: refresh the recent list
    void mnuFileRecentFile_Click(int index);
    // Opens a job in place of the current design (the question about the current design asked
    // before); True when the job was read.
    bool openJobFile(const QString& path);
    // Where the file dialogs start: the folder the settings or the current job name (for jobs the
    // current job's folder, else "SavePath"; for data "DBPath"), else the folder last used for that kind
    // of file in this run, else the user's documents; never the program's folder.
    enum class DialogKind { Job, Data };
    QString dialogFolder(DialogKind kind);
    void mnuFileExit_Click();
    void mnuHelpAbout_Click();
    bool openDB(QString& path, bool& headerRow) override;
    void mnuFileOpen_Click();
    void mnuViewDatabase_Click() override;
    void mnuViewDocument_Click();
    void mnuSearch2() override;
    void mnuSearch2_Click() { mnuSearch2(); }
    void mnuGoto_Click();
    void mnuInch_Click() override;
    // Printer setup, carried by the print side: the setup dialog alone, and the command that also
    // takes the printer's page as the envelope.
    void ShowPrinterSetup(bool& accepted);
    void mnuPrintersetup_Click();
    void mnuCentimeter_Click() override;
    void mnuMillimeter_Click() override;
    void mnuHelpHelp_Click();
    void mnuDownload_Click();
    void mnuFilePrint_Click();
    void mnuPreferences_Click();
    void mnuLayoutProperties_Click();
    bool AnyDesignObjectVisible();

    QString StripFileName(const QString& path) override;
    QString StripPath(const QString& path);

    // IMainWindow.
    // The caption as the program set it; the window's title may carry the maximised design's name too.
    QString Caption() const override { return m_caption; }
    void setCaption(const QString& caption) override
    {
        m_caption = caption;
        setWindowTitle(caption);
    }
    void setMousePointer(int pointer) override;
    void setStatusPanel(const QString& key, const QString& text) override;
    QString statusPanel(const QString& key) const override;
    FontAttributes currentFont() const override { return m_font; }
    void setCurrentFont(const FontAttributes& font) { m_font = font; }

    // Re-applies the envelope size in the current unit (through the printing side when present).
    // Enables the commands whose subsystem is present.
    void updateCommandStates();
    // The text box pop-up: in the template view every item but Design View may be used, in the record
    // view only Design View. prepareTextPopup sets the items; showTextPopup also opens the menu.
    void prepareTextPopup(bool templateView);
    // Shows the design window again when the user closed it.
    void showDesignWindow();
    void resetToNewJob();
    void showTextPopup(bool templateView);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_programClosing = false; // the design window closes as part of the program's close
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut = {},
                     std::function<void()> handler = {});
    QMenu* addMenu(QMenu* parent, const QString& name, const QString& caption);
    void runCommand(const QString& name);
    void unitCommand(int scaleMode, const QString& labelText, const QString& panelText, const QString& settingsText,
                     const QString& actionName);
    void hideForEurope();
    bool confirmOpenJob();
    // Closes the merge recordset and database; the names that point at them stay.
    void closeMergeSource();
    void openDBFailed();
    bool openDBSucceeded();

    AppState& m_ctx;
    frmDocument* m_document = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QAction*> m_toolKeys;
    QHash<QString, QLabel*> m_panels;
    QActionGroup* m_unitGroup = nullptr;
    FontAttributes m_font;
    int m_cursorDepth = 0;
    QString m_caption;
    QString m_lastJobFolder;
    QString m_lastDataFolder;
};

// The caption of the About item: "About Morvelant", in French without the blank after the apostrophe.
QString aboutCaption(const QString& mnuAbout, int language);
