#pragma once
// Starting another program without waiting for it. "runas" (start with raised rights) goes through
// pkexec where it is installed; elsewhere it fails and the caller says so.
#include <QString>
#include <vector>

namespace platform {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Both report whether the program was started.
    virtual bool open(const QString& program, const QString& parameters, const QString& workingFolder) = 0;
    virtual bool runas(const QString& program, const QString& parameters, const QString& workingFolder) = 0;
    virtual bool canRunas() const = 0;
    // Shows a folder in the desktop's file manager; reports whether it could be asked to.
    virtual bool openFolder(const QString& folder) = 0;
};

class ProcessLauncher : public Launcher {
public:
    bool open(const QString& program, const QString& parameters, const QString& workingFolder) override;
    bool runas(const QString& program, const QString& parameters, const QString& workingFolder) override;
    bool canRunas() const override;
    bool openFolder(const QString& folder) override;
};

class FakeLauncher : public Launcher {
public:
    struct Call {
        QString verb, program, parameters, workingFolder;
    };
    std::vector<Call> calls;
    bool succeed = true;
    bool runasAvailable = true;
    bool open(const QString& program, const QString& parameters, const QString& workingFolder) override
    {
        calls.push_back({"open", program, parameters, workingFolder});
        return succeed;
    }
    bool runas(const QString& program, const QString& parameters, const QString& workingFolder) override
    {
        calls.push_back({"runas", program, parameters, workingFolder});
        return succeed && runasAvailable;
    }
    bool canRunas() const override { return runasAvailable; }
    bool openFolder(const QString& folder) override
    {
        calls.push_back({"explore", folder, QString(), QString()});
        return succeed;
    }
};

} // namespace platform
