#pragma once
// The preferences dialog: grid, rulers, toolbar, update check, language, country, printer purge, printer
// definition, default folders, one document per page and the record-advance step. Modal, made anew for
// each showing. Most settings are written on OK; the country and a selected printer definition take
// effect (and are stored) the moment they are chosen, and Cancel does not undo them.
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;
struct DataContext;

// The printer definition the program works with.
struct PrinterDefinitionInfo {
    QString PrinterDefName;
    QString PrinterHeadType;
    int PrinterNumHeads = 0;
};

// What the dialog changes in the open windows. Entries left empty are skipped.
struct PreferencesHost {
    // Main window.
    std::function<void()> mainSetLanguage;
    std::function<void(bool visible)> setToolbarVisible;
    // The permit, indicia and barcode menu items and the "permit" and "barcode" toolbar buttons.
    std::function<void(bool visible)> setPostalCommandsVisible;
    std::function<void(const QString& country)> setCountry; // the program's current country
    // Design window.
    std::function<void()> designSetLanguage;
    std::function<void()> DrawGrid;
    std::function<void()> clearGrid; // clears the drawing of Picture1 and of every picCluster block
    std::function<void(bool visible)> setRulersVisible;
    std::function<void()> clusterTopsToZero;
    // Printing side.
    std::function<void()> monitorSetLanguage; // the print monitor, when the program has one
    std::function<void(const QString& path)> ReadDefFile;
    std::function<void(bool restack)> ApplyEnvelopeSize;
    std::function<PrinterDefinitionInfo()> currentDefinition;
};

class frmPreferences : public QDialog {
    Q_OBJECT
public:
    frmPreferences(DataContext& ctx, PreferencesHost host, QWidget* parent = nullptr);

    QTabBar* TabStrip1 = nullptr;
    QGroupBox *frameDisplay = nullptr, *FrameLang = nullptr, *FrameCountry = nullptr, *framePrinting = nullptr,
              *FramePath = nullptr, *frameMisc = nullptr;
    QCheckBox *chkShowGrid = nullptr, *chkSnapToGrid = nullptr, *chkShowRulers = nullptr, *chkToolbar = nullptr,
              *chkUpdates = nullptr, *checkPurgePrinter = nullptr, *chkOneDocPerPage = nullptr;
    QSlider* sliderGridSize = nullptr;
    QLabel *Label1 = nullptr, *lblGridSize = nullptr, *lblUnits = nullptr;
    QRadioButton *optEnglish = nullptr, *optFrench = nullptr, *optGerman = nullptr;
    QComboBox* cmbCountry = nullptr;
    QListWidget* filePrinterDefs = nullptr;
    QPushButton* cmdSelect = nullptr;
    QLabel *lblLocated = nullptr, *lblDirectory = nullptr, *lblCurrentPrinter = nullptr;
    QLineEdit *txtSavePath = nullptr, *txtDatabasePath = nullptr, *txtImagePath = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *lblPercent = nullptr;
    QComboBox* cmbRecordAdvance = nullptr;
    QLineEdit* txtRecordAdvance = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    // The folder the definition list shows.
    QString filePrinterDefsPath;

    void Form_Load();
    void TabStrip1_Click(int tab); // 1-based
    void GetPrinterDefDir();
    void cmdSelect_Click();
    void cmbCountry_Click();
    void cmbRecordAdvance_Click();
    void txtRecordAdvance_Change();
    void chkOneDocPerPage_MouseUp();
    void chkShowGrid_Click();
    void sliderGridSize_Scroll();
    void ShowUnits();
    void languagePreview();
    void set_language();
    void cmdOK_Click();
    void cmdCancel_Click();
    void setDfltPaths();
    void getDfltPaths();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // A number in the user's notation; false for text that is none.
    bool readNumber(const QString& text, double& value) const;
    QString numberText(double value) const;

    DataContext& m_ctx;
    PreferencesHost m_host;
    bool m_inChange = false;
    bool m_mouseReleased = false;
    bool m_listedFolder = false;
    bool m_pathsLoaded = false;
};
