#pragma once
// What the setup toolkit did for an installer on the original platform: making a copied font known to
// the system, and self-registering components. Fonts go through fontconfig's cache of the user's fonts
// folder; there is no component registry on Linux, so a registration is recorded in the settings store.
#include <QString>
#include <vector>

namespace platform {

class Registry;

class FontInstaller {
public:
    virtual ~FontInstaller() = default;
    // Makes the font file, already copied into its folder, known to the system: 0 when done, else the
    // status of the failed step (the cache tool's exit status, or -1 when it could not run).
    virtual int addFont(const QString& fontFile) = 0;
};

class FontconfigInstaller : public FontInstaller {
public:
    int addFont(const QString& fontFile) override; // fc-cache -f on the font's folder
};

class ComponentRegistrar {
public:
    virtual ~ComponentRegistrar() = default;
    virtual void NewAction(const QString& kind, const QString& data) = 0;
    virtual int DLLSelfRegister(const QString& path) = 0; // 0 = success
    virtual void CommitAction() = 0;
};

// Records a committed action under the product key's "\Components" sub-key: the value name is the
// action's data (the quoted path), its text the kind.
class RecordingRegistrar : public ComponentRegistrar {
public:
    RecordingRegistrar(Registry& registry, QString productKey) : m_registry(registry), m_key(std::move(productKey)) {}
    void NewAction(const QString& kind, const QString& data) override;
    int DLLSelfRegister(const QString& path) override;
    void CommitAction() override;

private:
    Registry& m_registry;
    QString m_key;
    QString m_kind, m_data;
};

} // namespace platform
