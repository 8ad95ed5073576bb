/*
 * Reads and writes the program's settings as registry texts under the product key and its subkeys,
 * supplying a default where nothing usable is stored. Typed getters go through GetRegValue, which
 * gives an empty text for a missing value, and then convert that text; the setters turn values
 * back into text. Some getters also store their default on first read, so reading can change the
 * registry. Missing printer values come from a PrinterDefaults object, either the one passed in or
 * one that asks the current printer.
 */
#include "foundation/modMorvelantSettings.h"

#include "foundation/Errors.h"
#include "foundation/VbCompat.h"
#include "foundation/modCustom.h"
#include "platform/AppInfo.h"
#include "platform/PrinterCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <cfloat>
#include <cmath>

using platform::RegRoot;

namespace {

// The leading backslash matters: these are appended directly to the product key, here and in the
// Boolean settings' subKey argument.
const QString kPreferences = QStringLiteral("\\Preferences");
const QString kRecent = QStringLiteral("\\Recent");
const QString kRegistration = QStringLiteral("\\Registration");

// A missing value becomes an empty text, which stays distinct from a real 0, shown as "0".
QString optionalText(const std::optional<int>& v) { return v ? QString::number(*v) : QString(); }

// A stored text as a 16-bit whole number (rounded half to even); nullopt when it is no number or too big.
std::optional<qint16> toInt16(const QString& text)
{
    try {
        // The conversion reports failure by throwing VbError; it is turned into nullopt here so
        // that each getter can choose its own default.
        return vb::CIntText(text);
    } catch (const VbError&) {
        return std::nullopt;
    }
}

QString joinPath(const QString& folder, const QString& name)
{
    // Either kind of trailing separator is accepted, so "/opt/app/" and "/opt/app" both join with
    // "Data" to "/opt/app/Data".
    if (folder.endsWith('/') || folder.endsWith('\\')) return folder + name;
    return folder + '/' + name;
}

} // namespace

// ---- the current printer -------------------------------------------------------------------------

namespace {

// The current printer; null when there is none or its information cannot be read.
platform::PrinterDevice* currentPrinter()
{
    try {
        return platform::PrinterCatalog::program().current();
    } catch (const VbError&) {
        return nullptr;
    }
}

// Takes the getter as a member-function pointer, so that the integer properties share one check
// for a missing printer. The printer is looked up at each call, and a change of the current
// printer therefore shows at once.
std::optional<int> fromPrinter(int (platform::PrinterDevice::*get)() const)
{
    const platform::PrinterDevice* p = currentPrinter();
    if (!p) return std::nullopt;
    return (p->*get)();
}

} // namespace

std::optional<QString> CurrentPrinterDefaults::deviceName() const
{
    const platform::PrinterDevice* p = currentPrinter();
    if (!p) return std::nullopt;
    return p->DeviceName();
}

std::optional<int> CurrentPrinterDefaults::paperSize() const { return fromPrinter(&platform::PrinterDevice::PaperSize); }
std::optional<int> CurrentPrinterDefaults::paperBin() const { return fromPrinter(&platform::PrinterDevice::PaperBin); }
std::optional<int> CurrentPrinterDefaults::printQuality() const
{
    return fromPrinter(&platform::PrinterDevice::PrintQuality);
}
std::optional<int> CurrentPrinterDefaults::orientation() const
{
    return fromPrinter(&platform::PrinterDevice::Orientation);
}

std::optional<int> CurrentPrinterDefaults::pageWidthTwips() const
{
    const platform::PrinterDevice* p = currentPrinter();
    if (!p) return std::nullopt;
    // The page size is rounded to whole twips, so 12239.6 becomes 12240.
    return qRound(p->Width());
}

std::optional<int> CurrentPrinterDefaults::pageHeightTwips() const
{
    const platform::PrinterDevice* p = currentPrinter();
    if (!p) return std::nullopt;
    return qRound(p->Height());
}

// ---- the store -----------------------------------------------------------------------------------

QString Settings::ProductKey() { return QStringLiteral("SOFTWARE\\Quorvane\\") + AppName(); }
QString Settings::PreferencesKey() { return ProductKey() + kPreferences; }
QString Settings::RecentKey() { return ProductKey() + kRecent; }
QString Settings::RegistrationKey() { return ProductKey() + kRegistration; }

// A printer object passed in is not owned and must outlive the settings; null means that the
// current printer is asked instead.
Settings::Settings(platform::Registry& registry, const PrinterDefaults* printer)
    : m_registry(registry), m_printer(printer)
{
}

Settings::~Settings() = default;

QString Settings::GetRegValue(RegRoot root, const QString& key, const QString& name) const
{
    const auto v = m_registry.value(root, key, name);
    // A value of another registry type reads like a missing one, so callers need only test for an
    // empty text.
    if (!v || v->type != platform::RegType::Sz) return {};
    // Other writers store the terminating NUL with the text.
    const int nul = v->text.indexOf(QChar(0));
    // Cuts at the first NUL, so a text written by PutRegValue comes back without its terminator.
    return nul >= 0 ? v->text.left(nul) : v->text;
}

void Settings::SetRegValue(RegRoot root, const QString& key, const QString& name, const QString& text)
{
    m_registry.setString(root, key, name, text);
}

void Settings::SetRegDword(RegRoot root, const QString& key, const QString& name, quint32 value)
{
    m_registry.setDword(root, key, name, value);
}

QString Settings::product(const QString& name) const { return GetRegValue(RegRoot::LocalMachine, ProductKey(), name); }
QString Settings::preference(const QString& name) const
{
    return GetRegValue(RegRoot::LocalMachine, PreferencesKey(), name);
}
void Settings::setProduct(const QString& name, const QString& text)
{
    SetRegValue(RegRoot::LocalMachine, ProductKey(), name, text);
}
void Settings::setPreference(const QString& name, const QString& text)
{
    SetRegValue(RegRoot::LocalMachine, PreferencesKey(), name, text);
}

QString Settings::storedOrDefault(const QString& key, const QString& name, const QString& fallback)
{
    const QString text = GetRegValue(RegRoot::LocalMachine, key, name);
    if (!text.isEmpty()) return text;
    // Writing the fallback back pins it: later reads return this text even if the computed default
    // has changed since, for example because the program folder moved.
    SetRegValue(RegRoot::LocalMachine, key, name, fallback);
    return fallback;
}

const PrinterDefaults& Settings::printer()
{
    // The object passed in takes precedence; otherwise one is created on first need and kept for
    // later calls.
    if (m_printer) return *m_printer;
    if (!m_ownPrinter) m_ownPrinter = std::make_unique<CurrentPrinterDefaults>();
    return *m_ownPrinter;
}

// ---- folders and files ---------------------------------------------------------------------------

QString Settings::GetDataPath()
{
    return storedOrDefault(ProductKey(), "datapath", joinPath(platform::AppInfo::programFolder(), "Data"));
}

QString Settings::GetInstallPath() { return storedOrDefault(ProductKey(), "Path", platform::AppInfo::programFolder()); }

QString Settings::GetPathSetting(const QString& valueName)
{
    QString text = product(valueName);
    if (text.isEmpty()) {
        // GetInstallPath may store its own default too, so one call on an empty registry can write
        // both "Path" and the named value. The text is stored as it is and trimmed only for the
        // caller.
        text = GetInstallPath();
        setProduct(valueName, text);
    }
    return text.trimmed();
}

void Settings::SavePathSetting(const QString& valueName, const QString& path) { setProduct(valueName, path); }

void Settings::SaveVersion(const QString& version) { setProduct("Version", version); }

QString Settings::GetFormsDBPath() { return joinPath(GetDataPath(), "Calvorim.mdb"); }

QString Settings::GetPrinterDef()
{
    const QString text = preference("PrinterDef");
    // Unlike the data path, this default is not stored, so it keeps following the program folder
    // until SavePrinterDef is called.
    return text.isEmpty() ? joinPath(platform::AppInfo::programFolder(), "printers/generic.def") : text;
}

void Settings::SavePrinterDef(const QString& path) { setPreference("PrinterDef", path); }

QString Settings::GetWorkPath()
{
    // Scratch files go where the program may write: the program folder, or the per-user data folder
    // when the program folder is read-only.
    const QString base = platform::AppInfo::dataFolder();
    const QString work = joinPath(base, "work");
    // The result of mkdir is ignored because the check below decides. Only one level is created,
    // so the base folder must already exist.
    if (!QFileInfo(work).isDir()) QDir().mkdir(work);
    // A file of that name, or a folder the user may not write to, leaves the work in the base folder.
    return QFileInfo(work).isDir() ? work : base;
}

// ---- record navigation ---------------------------------------------------------------------------

qint16 Settings::GetRecordAdvanceType()
{
    const QString text = product("RecordAdvanceType");
    if (text.isEmpty()) {
        setProduct("RecordAdvanceType", "0");
        return 0;
    }
    // A text such as "40000" does not fit 16 bits and reads as 0, though the stored text is left
    // alone; only an empty value is replaced above.
    return toInt16(text).value_or(0);
}

void Settings::SaveRecordAdvanceType(qint16 value) { setProduct("RecordAdvanceType", QString::number(value)); }

double Settings::GetRecordAdvanceValue()
{
    const QString text = product("RecordAdvanceValue");
    if (text.isEmpty()) {
        setProduct("RecordAdvanceValue", vb::CStr(5.0));
        return 5;
    }
    // Text that is no number gives the same 5 as a missing value, but is not overwritten.
    return vb::ToNumber(text).value_or(5.0);
}

void Settings::SaveRecordAdvanceValue(double value) { setProduct("RecordAdvanceValue", vb::CStr(value)); }

// ---- first start ---------------------------------------------------------------------------------

bool Settings::GetFirstTime()
{
    const QString text = product("FirstTime");
    if (text.isEmpty()) {
        // Reading uses up the first start: this call returns true and stores "False", so the next
        // one returns false. A caller that needs the answer twice must keep it.
        setProduct("FirstTime", "False");
        return true;
    }
    // Text that cannot be read as a Boolean counts as a first start.
    return vb::CBool(text).value_or(true);
}

void Settings::SetFirstTime(const QString& value) { setProduct("FirstTime", value); }

// ---- Booleans ------------------------------------------------------------------------------------

bool Settings::GetBoolSetting(const QString& valueName, const QString& subKey, bool defaultValue)
{
    const QString text = GetRegValue(RegRoot::LocalMachine, ProductKey() + subKey, valueName);
    if (text.isEmpty()) return defaultValue;
    const auto n = toInt16(text);
    if (!n) return defaultValue;
    // Only 1 means true. Any other number, such as 0, 2 or -1, is false, whereas a missing or
    // unreadable value gives the caller's default.
    return *n == 1;
}

void Settings::SaveBoolSetting(const QString& valueName, const QString& subKey, bool value)
{
    // Written as "1" or "0" because GetBoolSetting reads the text as a number and compares it with
    // 1.
    SetRegValue(RegRoot::LocalMachine, ProductKey() + subKey, valueName, value ? "1" : "0");
}

bool Settings::GetShowGrid() { return GetBoolSetting("ShowGrid", kPreferences); }
void Settings::SaveShowGrid(bool value) { SaveBoolSetting("ShowGrid", kPreferences, value); }
bool Settings::GetSnapToGrid() { return GetBoolSetting("SnapToGrid", kPreferences); }
void Settings::SaveSnapToGrid(bool value) { SaveBoolSetting("SnapToGrid", kPreferences, value); }
bool Settings::GetShowRulers() { return GetBoolSetting("ShowRulers", kPreferences); }
void Settings::SaveShowRulers(bool value) { SaveBoolSetting("ShowRulers", kPreferences, value); }
bool Settings::GetShowToolbar() { return GetBoolSetting("ShowToolbar", kPreferences); }
void Settings::SaveShowToolbar(bool value) { SaveBoolSetting("ShowToolbar", kPreferences, value); }
bool Settings::GetPauseAfter() { return GetBoolSetting("PauseAfter", kPreferences); }
void Settings::SavePauseAfter(bool value) { SaveBoolSetting("PauseAfter", kPreferences, value); }
// States its default here, as GetDocPerPage does: off until a value is saved.
bool Settings::GetPurgeAfterPause() { return GetBoolSetting("PurgeAfterPause", kPreferences, false); }
void Settings::SavePurgeAfterPause(bool value) { SaveBoolSetting("PurgeAfterPause", kPreferences, value); }
bool Settings::GetDocPerPage() { return GetBoolSetting("DocPerPage", kPreferences, false); }
void Settings::SaveDocPerPage(bool value) { SaveBoolSetting("DocPerPage", kPreferences, value); }

// ---- numbers -------------------------------------------------------------------------------------

float Settings::GetGridSize()
{
    const auto v = vb::ToNumber(preference("GridSize"));
    // The range is checked before the cast, since converting a double beyond the float range is
    // undefined. Missing, non-numeric, infinite and oversized values all give 1.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return 1.0f;
    const float size = static_cast<float>(*v);
    // Zero is tested after the cast because a tiny double such as 1e-60 becomes 0 only as a float.
    // The caller therefore never gets a grid step of zero.
    return size == 0.0f ? 1.0f : size;
}

void Settings::SaveGridSize(float value) { setPreference("GridSize", vb::CStrSingle(value)); }

qint16 Settings::GetPauseTime()
{
    const QString text = preference("PauseTime");
    if (text.isEmpty()) return 60;
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
    const double seconds = vb::RoundHalfEven(vb::Val(text));
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // gives 60. The cast below then always fits.
    if (!(seconds >= -32768.0 && seconds <= 32767.0)) return 60;
    return static_cast<qint16>(seconds);
}

void Settings::SavePauseTime(qint16 seconds) { setPreference("PauseTime", QString::number(seconds)); }

// ---- printer values ------------------------------------------------------------------------------

QString Settings::GetPrinterName()
{
    const QString text = preference("PrinterName");
    // A stored name wins. The printer's own value is returned without being stored, so until
    // something is saved the result follows the current printer; without a printer it is empty.
    // The paper, quality and orientation getters below work the same way.
    return text.isEmpty() ? printer().deviceName().value_or(QString()) : text;
}
void Settings::SavePrinterName(const QString& value) { setPreference("PrinterName", value); }

QString Settings::GetPaperSize()
{
    const QString text = preference("PaperSize");
    return text.isEmpty() ? optionalText(printer().paperSize()) : text;
}
void Settings::SavePaperSize(const QString& value) { setPreference("PaperSize", value); }

QString Settings::GetPaperBin()
{
    const QString text = preference("PaperBin");
    return text.isEmpty() ? optionalText(printer().paperBin()) : text;
}
void Settings::SavePaperBin(const QString& value) { setPreference("PaperBin", value); }

QString Settings::GetPaperWidth()
{
    const QString text = preference("PaperWidth");
    // The fallback is in twips, 1440 to the inch, so a page 8.5 inches wide gives "12240".
    return text.isEmpty() ? optionalText(printer().pageWidthTwips()) : text;
}
void Settings::SavePaperWidth(const QString& value) { setPreference("PaperWidth", value); }

QString Settings::GetPaperHeight()
{
    const QString text = preference("PaperHeight");
    return text.isEmpty() ? optionalText(printer().pageHeightTwips()) : text;
}
void Settings::SavePaperHeight(const QString& value) { setPreference("PaperHeight", value); }

QString Settings::GetPrintQuality()
{
    const QString text = preference("PrintQuality");
    return text.isEmpty() ? optionalText(printer().printQuality()) : text;
}
void Settings::SavePrintQuality(const QString& value) { setPreference("PrintQuality", value); }

QString Settings::GetOrientation()
{
    const QString text = preference("Orientation");
    return text.isEmpty() ? optionalText(printer().orientation()) : text;
}
void Settings::SaveOrientation(const QString& value) { setPreference("Orientation", value); }

// ---- units, country, languages -------------------------------------------------------------------

QString Settings::GetUnits()
{
    const QString text = preference("Units");
    // The default is only returned, not stored, unlike the country's below, which is written on
    // first read.
    return text.isEmpty() ? QStringLiteral("INCHES") : text;
}
void Settings::SaveUnits(const QString& units) { setPreference("Units", units); }

QString Settings::GetCountry() { return storedOrDefault(PreferencesKey(), "Current Country", "Canada"); }
void Settings::SetCountry(const QString& country) { setPreference("Current Country", country); }

QString Settings::GetIndiciaLanguage()
{
    QString code = preference("Current Indicia Language");
    // Without a stored choice the indicia follow the program language. That can give "DE" or an
    // empty code, and both end as "EN" below.
    if (code.isEmpty()) code = GetLanguageCode();
    // The indicia forms exist in English and French only.
    return (code == "EN" || code == "FR") ? code : QStringLiteral("EN");
}
void Settings::SetIndiciaLanguage(const QString& code) { setPreference("Current Indicia Language", code); }

qint16 Settings::GetPurgePrinters()
{
    // Only 0 and 1 are accepted. Anything else, including a missing value or a stored "2", is
    // replaced in the registry by "0", so later reads find a valid number.
    if (const auto v = vb::ToNumber(preference("Purge Printers")); v && (*v == 1.0 || *v == 0.0))
        return static_cast<qint16>(*v);
    setPreference("Purge Printers", "0");
    return 0;
}
void Settings::SetPurgePrinters(qint16 value) { setPreference("Purge Printers", QString::number(value)); }

// The result's type tells the two cases apart: a string holds the stored text unchecked, while a
// 16-bit 0 means nothing was stored and the default has just been written. GetLanguageNumber and
// GetLanguageCode both test for this.
QVariant Settings::GetLanguage()
{
    const QString text = GetRegValue(RegRoot::LocalMachine, RegistrationKey(), "Current Language");
    if (!text.isEmpty()) return text;
    SetLanguage(0);
    return QVariant::fromValue<qint16>(0);
}

qint16 Settings::GetLanguageNumber()
{
    const QVariant v = GetLanguage();
    if (v.typeId() != QMetaType::QString) return v.value<qint16>();
    // Unreadable or oversized text falls back to 0, the number GetLanguageCode maps to "EN".
    return toInt16(v.toString()).value_or(0);
}

void Settings::SetLanguage(qint16 language)
{
    SetRegValue(RegRoot::LocalMachine, RegistrationKey(), "Current Language", QString::number(language));
}

QString Settings::GetLanguageCode()
{
    const QVariant v = GetLanguage();
    // The stored text is compared as a number; text that is none reads as English.
    const double n = v.typeId() == QMetaType::QString ? vb::ToNumber(v.toString()).value_or(0.0) : v.toDouble();
    if (n == 0) return QStringLiteral("EN");
    if (n == 1) return QStringLiteral("FR");
    if (n == 2) return QStringLiteral("DE");
    // A number other than 0, 1 and 2 has no code, so callers must expect an empty text.
    return {};
}

// ---- recent files --------------------------------------------------------------------------------

QString Settings::GetRecentFile(const QString& valueName)
{
    return GetRegValue(RegRoot::LocalMachine, RecentKey(), valueName);
}

void Settings::AddRecentFile(const QString& path)
{
    const QString wanted = path.trimmed();
    // Starting from the last slot covers a path not yet listed: every entry then moves down and
    // the oldest is lost.
    int last = RecentFileCount - 1;
    for (int k = 0; k < RecentFileCount; ++k) {
        // Blanks around either path are ignored, but upper and lower case count as different.
        if (GetRecentFile("File" + QString::number(k)).trimmed() == wanted) {
            last = k;
            break;
        }
    }
    // Shift entries 0..last down by one; the one at last (the path's old place, or the oldest) drops out.
    QString carry = path;
    // Each slot's old text is read before it is overwritten and carried to the next. With A, B, C
    // listed, adding B finds last = 1: File0 becomes B, File1 becomes A, and C stays where it is.
    // The old B is left in carry and dropped, so no duplicate arises.
    for (int i = 0; i <= last; ++i) {
        const QString name = "File" + QString::number(i);
        const QString old = GetRecentFile(name);
        SetRegValue(RegRoot::LocalMachine, RecentKey(), name, carry);
        carry = old;
    }
}

// ---- update check --------------------------------------------------------------------------------

QString Settings::GetLastUpdated() { return product("LastUpdated"); }
void Settings::SetLastUpdated(const QString& value) { setProduct("LastUpdated", value); }
QString Settings::GetLastUpdateCheck() { return product("LastUpdateCheck"); }
void Settings::SetLastUpdateCheck(const QString& value) { setProduct("LastUpdateCheck", value); }
// This switch is kept under the preferences subkey, while the update dates above lie directly
// under the product key.
bool Settings::GetAutoCheckUpdates() { return GetBoolSetting("AutoCheckUpdates", kPreferences); }
void Settings::SaveAutoCheckUpdates(bool value) { SaveBoolSetting("AutoCheckUpdates", kPreferences, value); }
