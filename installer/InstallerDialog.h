#pragma once
// Installer: asks for the installation language, records it for the other programs and starts the
// setup program of that language.
#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace platform {
class Launcher;
class Registry;
class UserDialogs;
} // namespace platform

namespace installer {

// The user's language name in English, as the desktop reports it. Tests set their own.
class LanguageSource {
public:
    virtual ~LanguageSource() = default;
    virtual QString englishLanguageName() const = 0;
};

class SystemLanguageSource : public LanguageSource {
public:
    QString englishLanguageName() const override;
};

class FixedLanguageSource : public LanguageSource {
public:
    explicit FixedLanguageSource(QString name) : m_name(std::move(name)) {}
    QString englishLanguageName() const override { return m_name; }

private:
    QString m_name;
};

// The name as the dialog sees it: the name was read into a 10-character buffer, so a name of ten or more
// characters did not fit and arrives empty (and the dialog speaks English).
QString FitLanguageBuffer(const QString& name);

// "Software\Quorvane\Morvelant\" and "Registration" joined without a doubled separator.
QString RegistrationKey();

struct InstallerServices {
    platform::Registry& registry;
    platform::Launcher& launcher;
    platform::UserDialogs& dialogs;
    const LanguageSource& language;
};

class InstallerDialog : public QDialog {
    Q_OBJECT
public:
    explicit InstallerDialog(const InstallerServices& services, QWidget* parent = nullptr);

    QLabel* label = nullptr;             // 1001
    QListWidget* list = nullptr;         // 1000
    QPushButton* okButton = nullptr;     // 1
    QPushButton* cancelButton = nullptr; // 2
    QPushButton* aboutButton = nullptr;  // the system menu's About entry

    bool french() const { return m_french; }

    void OnOK();
    void OnListDoubleClick();
    void OnAbout();

private:
    void OnInitDialog();
    void LaunchFrench();
    void LaunchEnglish();
    bool SaveLanguage(const QString& value);
    void launch(const QString& value, const QString& setupProgram);
    void launchSelected();

    InstallerServices m_services;
    bool m_french = false;
};

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    QLabel* text = nullptr;
    QPushButton* okButton = nullptr;
};

// The icon every window of the program shows: "Morvelant.ico" of the program folder, when present.
QIcon ProgramIcon();

} // namespace installer
