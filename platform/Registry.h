#pragma once
// A file-backed stand-in for the parts of the Windows registry the programs use: three roots, keys as
// backslash paths, REG_SZ and REG_DWORD values. One file per root in the registry folder
// ($MORVELANT_REGISTRY_DIR, else $XDG_CONFIG_HOME/Quorvane). Every read goes to the file, so the four
// programs see each other's writes at once, as they did through the real registry.
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };
enum class RegType { Sz = 1, Dword = 4 };

struct RegValue {
    RegType type = RegType::Sz;
    QString text;       // REG_SZ payload as stored; a writer may have left a terminating NUL in it
    quint32 dword = 0;  // REG_DWORD payload
};

class Registry {
public:
    // Uses the default folder (environment variable or XDG config folder).
    Registry();
    explicit Registry(const QString& folder);

    static QString defaultFolder();
    QString folder() const { return m_folder; }
    QString fileFor(RegRoot root) const;

    std::optional<RegValue> value(RegRoot root, const QString& key, const QString& name) const;
    bool keyExists(RegRoot root, const QString& key) const;
    QStringList valueNames(RegRoot root, const QString& key) const;

    // Writers create the key and its parents when missing; they report whether the file was written.
    bool createKey(RegRoot root, const QString& key);
    bool setString(RegRoot root, const QString& key, const QString& name, const QString& text);
    bool setDword(RegRoot root, const QString& key, const QString& name, quint32 value);
    bool deleteValue(RegRoot root, const QString& key, const QString& name);

private:
    QString m_folder;
};

} // namespace platform
