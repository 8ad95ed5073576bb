/*
 * Runs fontconfig's cache tool for a new font, and holds one announced component action until
 * CommitAction writes it to the registry file.
 */
#include "platform/SetupToolkit.h"

#include "platform/Registry.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

int FontconfigInstaller::addFont(const QString& fontFile)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("fc-cache"));
    if (tool.isEmpty()) return -1;
    QProcess p;
    p.start(tool, {QStringLiteral("-f"), QFileInfo(fontFile).absolutePath()});
    // Also false when the tool never started. The second wait gives the killed process time to end
    // before p is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A second call before CommitAction replaces the pending action.
void RecordingRegistrar::NewAction(const QString& kind, const QString& data)
{
    m_kind = kind;
    m_data = data;
}

int RecordingRegistrar::DLLSelfRegister(const QString& path) { return QFileInfo::exists(path) ? 0 : 1; }

void RecordingRegistrar::CommitAction()
{
    if (m_data.isEmpty()) return;
    m_registry.setString(RegRoot::LocalMachine, m_key + QStringLiteral("\\Components"), m_data, m_kind);
    m_kind.clear();
    m_data.clear();
}

} // namespace platform
