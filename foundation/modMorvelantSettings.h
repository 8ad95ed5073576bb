#pragma once
// Every setting of the program, kept in the registry store under one product key that the update,
// download and install programs read and write as well. Nothing is cached: each getter reads the store
// afresh, and a value is written only by its setter or when a getter stores its default.
//
// Stored texts that do not convert (a Boolean "yes", a grid size "abc") read as the setting's default
// instead of stopping the caller: the other programs of the suite and hand edits can leave such values.
#include "platform/Registry.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// What the settings ask of the program's current printer when no printer value is stored. Every
// answer is optional: a machine without a printer (or a printer that refuses a question) gives none,
// which the getters turn into empty text.
class PrinterDefaults {
public:
    virtual ~PrinterDefaults() = default;
    virtual std::optional<QString> deviceName() const = 0;
    virtual std::optional<int> paperSize() const = 0;       // Windows paper size code (DMPAPER_*)
    virtual std::optional<int> paperBin() const = 0;        // Windows paper source code (DMBIN_*)
    virtual std::optional<int> pageWidthTwips() const = 0;
    virtual std::optional<int> pageHeightTwips() const = 0;
    virtual std::optional<int> printQuality() const = 0;    // dots per inch
    virtual std::optional<int> orientation() const = 0;     // 1 portrait, 2 landscape
};

// The program's current printer (the program's printer catalog).
class CurrentPrinterDefaults : public PrinterDefaults {
public:
    std::optional<QString> deviceName() const override;
    std::optional<int> paperSize() const override;
    std::optional<int> paperBin() const override;
    std::optional<int> pageWidthTwips() const override;
    std::optional<int> pageHeightTwips() const override;
    std::optional<int> printQuality() const override;
    std::optional<int> orientation() const override;
};

class Settings {
public:
    // The product key and its sub-keys, below HKEY_LOCAL_MACHINE.
    static QString ProductKey();          // "SOFTWARE\Quorvane\Morvelant"
    static QString PreferencesKey();      // ProductKey & "\Preferences"
    static QString RecentKey();           // ProductKey & "\Recent"
    static QString RegistrationKey();     // ProductKey & "\Registration"
    // Entries of the recent-file list, as many as the main window's recent-file menu has items.
    static constexpr int RecentFileCount = 5;

    // printer may be null: the program's current printer is then asked.
    explicit Settings(platform::Registry& registry, const PrinterDefaults* printer = nullptr);
    ~Settings();

    // Primitives. GetRegValue gives the text of a REG_SZ value up to its first NUL character, or empty
    // text when the key or value is missing or the value is of another type. The writers create missing
    // keys and report nothing.
    QString GetRegValue(platform::RegRoot root, const QString& key, const QString& name) const;
    void SetRegValue(platform::RegRoot root, const QString& key, const QString& name, const QString& text);
    void SetRegDword(platform::RegRoot root, const QString& key, const QString& name, quint32 value);

    // Folders and files.
    QString GetDataPath();                                   // stores program folder & "/Data"
    QString GetInstallPath();                                // stores the program folder as "Path"
    QString GetPathSetting(const QString& valueName);        // "SavePath", "DBPath", "ImagePath"
    void SavePathSetting(const QString& valueName, const QString& path);
    void SaveVersion(const QString& version);
    QString GetFormsDBPath();
    QString GetPrinterDef();
    void SavePrinterDef(const QString& path);
    // The "work" folder, created on first use; the folder it would live in when it cannot be made.
    QString GetWorkPath();

    // Record navigation.
    qint16 GetRecordAdvanceType();
    void SaveRecordAdvanceType(qint16 value);
    double GetRecordAdvanceValue();
    void SaveRecordAdvanceValue(double value);

    // True on the first start (and stores "False"); written "True"/"False" unlike the other Booleans.
    bool GetFirstTime();
    void SetFirstTime(const QString& value);

    // Booleans of "\Preferences" (and any other sub-key): "1" is True, any other number False; empty
    // text (or text that is no number) gives the default.
    bool GetBoolSetting(const QString& valueName, const QString& subKey, bool defaultValue = true);
    void SaveBoolSetting(const QString& valueName, const QString& subKey, bool value);
    bool GetShowGrid();
    void SaveShowGrid(bool value);
    bool GetSnapToGrid();
    void SaveSnapToGrid(bool value);
    bool GetShowRulers();
    void SaveShowRulers(bool value);
    bool GetShowToolbar();
    void SaveShowToolbar(bool value);
    bool GetPauseAfter();
    void SavePauseAfter(bool value);
    bool GetPurgeAfterPause();
    void SavePurgeAfterPause(bool value);
    bool GetDocPerPage();
    void SaveDocPerPage(bool value);

    float GetGridSize();
    void SaveGridSize(float value);
    qint16 GetPauseTime();
    void SavePauseTime(qint16 seconds);

    // Printer values: the stored text, else the current printer's property as text (nothing stored).
    QString GetPrinterName();
    void SavePrinterName(const QString& value);
    QString GetPaperSize();
    void SavePaperSize(const QString& value);
    QString GetPaperBin();
    void SavePaperBin(const QString& value);
    QString GetPaperWidth();
    void SavePaperWidth(const QString& value);
    QString GetPaperHeight();
    void SavePaperHeight(const QString& value);
    QString GetPrintQuality();
    void SavePrintQuality(const QString& value);
    QString GetOrientation();
    void SaveOrientation(const QString& value);

    QString GetUnits();
    void SaveUnits(const QString& units);
    QString GetCountry();
    void SetCountry(const QString& country);
    QString GetIndiciaLanguage();
    void SetIndiciaLanguage(const QString& code);
    qint16 GetPurgePrinters();
    void SetPurgePrinters(qint16 value);

    // Recent job files, entry 0 the most recent; empty text for an unused entry.
    QString GetRecentFile(const QString& valueName);
    void AddRecentFile(const QString& path);

    // The stored language text as it stands, or 0 (stored as "0") when there is none.
    QVariant GetLanguage();
    // The same as the 16-bit number the program keeps: 0 English, 1 French, 2 German; a stored text that
    // is no number reads as English.
    qint16 GetLanguageNumber();
    void SetLanguage(qint16 language);
    QString GetLanguageCode();  // "EN", "FR", "DE", or empty text for another number

    // Kept for the update check.
    QString GetLastUpdated();
    void SetLastUpdated(const QString& value);
    QString GetLastUpdateCheck();
    void SetLastUpdateCheck(const QString& value);
    bool GetAutoCheckUpdates();
    void SaveAutoCheckUpdates(bool value);

private:
    QString product(const QString& name) const;
    QString preference(const QString& name) const;
    void setProduct(const QString& name, const QString& text);
    void setPreference(const QString& name, const QString& text);
    QString storedOrDefault(const QString& key, const QString& name, const QString& fallback);
    const PrinterDefaults& printer();

    platform::Registry& m_registry;
    const PrinterDefaults* m_printer;
    std::unique_ptr<PrinterDefaults> m_ownPrinter;
};
