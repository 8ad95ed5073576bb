/*
 * Asks for one of two languages, records the choice in the registry and opens that language's
 * setup program. The constructor builds and connects the widgets, then has OnInitDialog() fill
 * them in the language of the desktop. OK and a double click both end in launchSelected(), which
 * goes by row number: row 0 is French and row 1 English in either display language, so the order
 * of the entries must not change. The flag set at the start decides the wording and the
 * preselected row, not what is launched.
 */
#include "installer/InstallerDialog.h"

#include "platform/AppInfo.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/UserDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace installer {
namespace {

constexpr int kLanguageBufferSize = 10; // characters, the terminating NUL included

// Ends with its separator; RegistrationKey() accepts it with or without one.
const QString kProductKey = QStringLiteral("Software\\Quorvane\\Morvelant\\");
const QString kRegistration = QStringLiteral("Registration");
const QString kValueName = QStringLiteral("Current Language");

} // namespace

QString SystemLanguageSource::englishLanguageName() const
{
    // languageToString() gives the English name whatever the desktop's language is, so a French
    // desktop yields "French", which OnInitDialog() compares with.
    return QLocale::languageToString(QLocale::system().language());
}

QString FitLanguageBuffer(const QString& name)
{
    // The terminating NUL takes one place, so nine characters are the longest name that passes:
    // "Ukrainian" (9) comes back whole, "Portuguese" (10) comes back empty.
    return name.size() < kLanguageBufferSize ? name : QString();
}

QString RegistrationKey()
{
    // With the present constants neither guard changes anything; they keep the joined key the same
    // if a separator is dropped from the end of the first or added to the start of the second.
    QString key = kProductKey;
    if (!key.endsWith('\\')) key += '\\';
    QString sub = kRegistration;
    while (sub.startsWith('\\')) sub.remove(0, 1);
    return key + sub;
}

// Without the file the result is a null icon, which a caller must test before taking a pixmap from
// it.
QIcon ProgramIcon()
{
    const QString file = platform::AppInfo::programFolder() + QStringLiteral("/Morvelant.ico");
    return QFileInfo::exists(file) ? QIcon(file) : QIcon();
}

InstallerDialog::InstallerDialog(const InstallerServices& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setWindowTitle(QStringLiteral("Installer"));
    setWindowIcon(ProgramIcon());

    label = new QLabel(this);
    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows must stay in the order they were added, because launchSelected() tells the
    // languages apart by row.
    list->setSortingEnabled(false);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    aboutButton = new QPushButton(QStringLiteral("&About Installer..."), this);
    // Without this the About button would become the default button whenever it has the focus, and
    // Enter would no longer mean OK there.
    aboutButton->setAutoDefault(false);
    okButton->setDefault(true);

    // Dialog units of the original (181 x 113, list 138 x 57, buttons 50 x 14) taken at about 1.75 pixels.
    list->setMinimumSize(240, 100);
    okButton->setMinimumWidth(88);
    cancelButton->setMinimumWidth(88);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* about = new QHBoxLayout;
    about->addStretch();
    about->addWidget(aboutButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    layout->addLayout(about);
    setTabOrder(list, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, aboutButton);

    connect(okButton, &QPushButton::clicked, this, &InstallerDialog::OnOK);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(aboutButton, &QPushButton::clicked, this, &InstallerDialog::OnAbout);
    connect(list, &QListWidget::itemDoubleClicked, this, &InstallerDialog::OnListDoubleClick);
    // A click with Ctrl may take the selection away; the list always keeps one chosen language.
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        // setSelected() raises the signal again; by then the selection is no longer empty, so the
        // nested call does nothing.
        if (list->selectedItems().isEmpty() && list->currentItem()) list->currentItem()->setSelected(true);
    });

    // Must come last, as it fills and captions the widgets created above.
    OnInitDialog();
}

void InstallerDialog::OnInitDialog()
{
    const QString name = FitLanguageBuffer(m_services.language.englishLanguageName());

    // The face does not exist; the toolkit falls back to a default face as the original platform did.
    QFont font(QStringLiteral("Ariel"));
    font.setPointSize(36);
    label->setFont(font);

    // A case-sensitive match on the first six characters. "French" gives the French texts with row
    // 0 chosen; "German", or a name emptied by FitLanguageBuffer(), gives the English texts with
    // row 1 chosen.
    m_french = name.left(6) == QLatin1String("French");
    if (m_french) {
        list->addItems({QStringLiteral("Français"), QStringLiteral("Anglais")});
        list->setCurrentRow(0);
        label->setText(QStringLiteral("Langue"));
        cancelButton->setText(QStringLiteral("Annuler"));
    } else {
        list->addItems({QStringLiteral("French"), QStringLiteral("English")});
        list->setCurrentRow(1);
        label->setText(QStringLiteral("Language"));
        cancelButton->setText(QStringLiteral("Cancel"));
    }
    okButton->setText(QStringLiteral("Ok"));
    list->setFocus();
}

void InstallerDialog::launchSelected()
{
    const QListWidgetItem* selected = list->selectedItems().isEmpty() ? nullptr : list->selectedItems().front();
    // A row of -1 stands for no selection and launches nothing. The dialog closes as accepted in
    // each case, also after launch() has reported a failure.
    const int row = selected ? list->row(selected) : -1;
    if (row == 0)
        LaunchFrench();
    else if (row == 1)
        LaunchEnglish();
    accept();
}

void InstallerDialog::OnOK() { launchSelected(); }

void InstallerDialog::OnListDoubleClick() { launchSelected(); }

void InstallerDialog::OnAbout()
{
    AboutDialog about(this);
    about.exec();
}

// The choice is stored as text, "1" for French and "0" for English.
void InstallerDialog::LaunchFrench() { launch(QStringLiteral("1"), QStringLiteral("fr/setup")); }

void InstallerDialog::LaunchEnglish() { launch(QStringLiteral("0"), QStringLiteral("en/setup")); }

bool InstallerDialog::SaveLanguage(const QString& value)
{
    return m_services.registry.setString(platform::RegRoot::LocalMachine, RegistrationKey(), kValueName, value);
}

// The language is written before the setup program is opened, so the setup can already read it
// when it starts. Messages follow the language the dialog is shown in, not the one just chosen.
void InstallerDialog::launch(const QString& value, const QString& setupProgram)
{
    const QString title = windowTitle();
    // A lost choice would leave every program speaking English without a word; the user is told, and the
    // setup still starts, since the language can be chosen again later.
    if (!SaveLanguage(value))
        m_services.dialogs.messageBox(m_french ? QStringLiteral("Impossible d'enregistrer le choix de langue.")
                                               : QStringLiteral("Could not record the language choice."),
                                      platform::Msg::OKOnly | platform::Msg::Exclamation, title);
    if (!m_services.launcher.open(setupProgram, QString(), QString())) {
        // The setup path is relative, so the message resolves it against the current folder: from
        // /media/disc, "fr/setup" is reported as /media/disc/fr/setup.
        const QString path = QDir::current().absoluteFilePath(setupProgram);
        m_services.dialogs.messageBox((m_french ? QStringLiteral("Impossible de démarrer ")
                                                : QStringLiteral("Unable to start ")) + path,
                                      platform::Msg::OKOnly | platform::Msg::Critical, title);
    }
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Installer"));
    const QIcon icon = ProgramIcon();
    setWindowIcon(icon);
    auto* iconLabel = new QLabel(this);
    // With no icon the label stays blank, and its fixed size still keeps the text in the same
    // place.
    if (!icon.isNull()) iconLabel->setPixmap(icon.pixmap(32, 32));
    iconLabel->setFixedSize(32, 32);
    text = new QLabel(QStringLiteral("Installer Version 1.0"), this);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(iconLabel, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    layout->addWidget(okButton, 0, Qt::AlignTop);
    setMinimumWidth(380);
}

} // namespace installer
