#pragma once
#include "common/FakeWindows.h"
// The main window on its own registry, program folder and save folder, with the real document model,
// job files and design window, scripted dialogs, and recording stand-ins for the neighbours that are
// not part of the program yet (printer definition, envelope size, update check, print, help) or that
// would need a person (the text-format dialog, the table choice).
#include "common/TestSupport.h"
#include "designer/ProgramServices.h"
#include "designer/frmMorvelant.h"
#include "document/modDocument.h"
#include "foundation/modMorvelantSettings.h"
#include "platform/Launcher.h"
#include "platform/Locale.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

namespace mainwintest {

// One text row of a data file, written as given.
inline bool writeText(const QString& path, const QByteArray& text) { return testsupport::writeAll(path, text); }

class World {
public:
    testsupport::ScopedRegistry registryFolder; // before the state, whose store reads the folder
    QTemporaryDir programDir;
    QTemporaryDir saveDir;
    QByteArray oldProgramDir = qgetenv("MORVELANT_PROGRAM_DIR");
    AppState state;
    platform::FakeUserDialogs dialogs;
    platform::FakeLauncher launcher;
    QStringList calls; // the neighbours, in the order the window called them
    fakes::FakePrinting printing;
    QDate today{2026, 3, 14};
    std::unique_ptr<frmMorvelant> window;

    explicit World(qint16 language = 0)
    {
        qputenv("MORVELANT_PROGRAM_DIR", QFile::encodeName(programDir.path()));
        platform::Locale::setOverride(QLatin1Char('.'), QStringLiteral("M/d/yyyy"));
        state.Language = language;
        state.dialogs = &dialogs;
        state.launcher = &launcher;
        state.printing = &printing;
        printing.journal = &calls;
        setPath(QStringLiteral("SavePath"), saveDir.path());
        setPath(QStringLiteral("DBPath"), saveDir.path());
        setPath(QStringLiteral("Path"), programDir.path());
        preference(QStringLiteral("Current Country"), QStringLiteral("Canada"));
        window = std::make_unique<frmMorvelant>(state);
        connectProgramServices(*window, state);
        MainServices& s = window->services;
        auto wrap = [this](std::function<void()>& f, const QString& name) {
            f = [this, name, inner = f] {
                calls << name;
                if (inner) inner();
            };
        };
        wrap(s.InitDesignDefaults, QStringLiteral("InitDesignDefaults"));
        wrap(s.NewDocument, QStringLiteral("NewDocument"));
        s.showCheckUpdates = [this] { calls << QStringLiteral("showCheckUpdates"); };
        s.today = [this] { return today; };
        s.showAbout = [this] { calls << QStringLiteral("showAbout"); };
    }
    ~World()
    {
        window.reset();
        qputenv("MORVELANT_PROGRAM_DIR", oldProgramDir);
        platform::Locale::clearOverride();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    frmMorvelant& w() { return *window; }
    frmDocument& doc() { return *window->document(); }
    Settings settings() { return Settings(state.registry); }

    void preference(const QString& name, const QString& value)
    {
        state.registry.setString(platform::RegRoot::LocalMachine, Settings::PreferencesKey(), name, value);
    }
    void setPath(const QString& name, const QString& value)
    {
        state.registry.setString(platform::RegRoot::LocalMachine, Settings::ProductKey(), name, value);
    }
    QString product(const QString& name)
    {
        return settings().GetRegValue(platform::RegRoot::LocalMachine, Settings::ProductKey(), name);
    }

    void load() { window->MDIForm_Load(); }

    // A text box on the design, as the insert command leaves it.
    void addTextBox(int index = 0)
    {
        doc().setObjectVisible(ControlKind::rtBox, index, true);
        state.TextBoxes[index].TYPE = 100;
    }

    QString savePath(const QString& name) const { return saveDir.path() + QLatin1Char('/') + name; }

    // Queues the file the next open or save dialog returns.
    void choose(const QString& path, int filterIndex = 1)
    {
        dialogs.fileAnswers.push_back(platform::FileChoice{path, filterIndex});
    }
    void cancelDialog() { dialogs.fileAnswers.push_back(std::nullopt); }

    // Save As with this name typed into the save dialog.
    bool saveAs(const QString& path)
    {
        choose(path);
        return window->mnuFileSaveAs_Click();
    }

    // Import Database's open step with this file picked under this file type.
    bool importFile(const QString& file, int filterIndex)
    {
        choose(file, filterIndex);
        QString path;
        bool header = false;
        return window->openDB(path, header);
    }

    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
};

// A merge recordset of one table with the given columns and no rows.
inline std::unique_ptr<engine::Recordset> recordsetWith(const QStringList& columns)
{
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("t");
    for (const QString& c : columns) {
        engine::Field f;
        f.Name = c;
        data->fields << f;
    }
    return std::make_unique<engine::Recordset>(data);
}

} // namespace mainwintest
