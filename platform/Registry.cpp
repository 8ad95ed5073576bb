/*
 * Keeps registry keys and values in one text file per root, with no copy held in memory between
 * calls. A read parses the whole file into a map and looks the name up there; a write goes through
 * modify, which locks, loads, changes the map and saves all of it. Lookups use cleaned,
 * upper-cased paths and names as map keys, while the stored spelling travels beside them for
 * writing back. Readers take no lock, so they rely on the file being replaced as a whole.
 */
#include "platform/Registry.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QTextStream>
#include <map>

namespace platform {
namespace {

// Windows compares key paths and value names without regard to case; the first spelling written is kept.
QString norm(const QString& s) { return s.toUpper(); }

// Brings a path to the one form used for lookups: "/A//B/" becomes "A\B". Slashes are turned first
// so that the later steps see only backslashes.
QString cleanKey(QString key)
{
    key.replace('/', '\\');
    while (key.startsWith('\\')) key.remove(0, 1);
    while (key.endsWith('\\')) key.chop(1);
    while (key.contains("\\\\")) key.replace("\\\\", "\\");
    return key;
}

struct Entry { QString name; RegValue value; };
struct Key { QString path; std::map<QString, Entry> values; };
using Hive = std::map<QString, Key>;

// Line breaks must be escaped because load splits the file at them before it looks at quotes;
// quotes and backslashes, because readQuoted gives them a meaning.
QString escape(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case 0: out += "\\0"; break;
        default: out += c;
        }
    }
    return out;
}

// Reads a quoted string starting at pos (which points at the opening quote); returns false when malformed.
bool readQuoted(const QString& line, int& pos, QString& out)
{
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        QChar c = line[pos++];
        // pos now stands just past the closing quote, where load expects the equals sign after a
        // name.
        if (c == '"') return true;
        if (c == '\\' && pos < line.size()) {
            QChar e = line[pos++];
            switch (e.unicode()) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '0': out += QChar(0); break;
            default: out += e;
            }
        } else {
            out += c;
        }
    }
    return false;
}

// A file that cannot be opened gives an empty hive, and a malformed line is skipped without
// stopping the rest.
Hive load(const QString& file)
{
    Hive hive;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return hive;
    const QString all = QString::fromUtf8(f.readAll());
    Key* current = nullptr;
    for (const QString& raw : all.split('\n')) {
        QString line = raw;
        if (line.endsWith('\r')) line.chop(1);
        if (line.startsWith('[') && line.endsWith(']')) {
            QString path = cleanKey(line.mid(1, line.size() - 2));
            // A repeated header adds to the same key, and the first spelling stays. The pointer
            // taken below remains good because std::map does not move its elements on insertion.
            Key& k = hive[norm(path)];
            if (k.path.isEmpty()) k.path = path;
            current = &k;
            continue;
        }
        if (!current || !line.startsWith('"')) continue;
        int pos = 0;
        QString name;
        if (!readQuoted(line, pos, name) || pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        Entry e;
        e.name = name;
        if (line.mid(pos).startsWith("dword:")) {
            bool ok = false;
            e.value.type = RegType::Dword;
            // Past the six characters of "dword:" the number is hexadecimal: dword:0000001f gives
            // 31.
            e.value.dword = line.mid(pos + 6).toUInt(&ok, 16);
            if (!ok) continue;
        } else if (line.mid(pos).startsWith("sz:")) {
            pos += 3;
            e.value.type = RegType::Sz;
            if (!readQuoted(line, pos, e.value.text)) continue;
        } else {
            continue;
        }
        current->values[norm(name)] = e;
    }
    return hive;
}

bool save(const QString& file, const Hive& hive)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString text;
    // Map order puts a parent before its sub-keys, since "A" sorts before "A\B".
    for (const auto& [_, key] : hive) {
        text += '[' + key.path + "]\n";
        for (const auto& [__, e] : key.values) {
            text += '"' + escape(e.name) + "\"=";
            if (e.value.type == RegType::Dword)
                text += QString("dword:%1\n").arg(e.value.dword, 8, 16, QChar('0'));
            else
                text += "sz:\"" + escape(e.value.text) + "\"\n";
        }
        text += '\n';
    }
    // Private from the first byte, not only once the file has taken its place; a write that fails (a
    // full disk) keeps every setting of the old file.
    return bool(WriteFileAtomically(file, text.toUtf8(), 0600));
}

QString rootName(RegRoot root)
{
    switch (root) {
    case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "HKEY_LOCAL_MACHINE";
}

// The lock covers load, change and save together, so that two writers cannot both start from the
// same old file and lose one change. When the lock is not had within three seconds, the result is
// false and change never runs.
template <typename F>
bool modify(const QString& file, F&& change)
{
    // The lock file lies in the same folder, so the folder must exist before locking.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QLockFile lock(file + ".lock");
    lock.setStaleLockTime(5000);
    if (!lock.tryLock(3000)) return false;
    Hive hive = load(file);
    change(hive);
    return save(file, hive);
}

// "A\B\C" makes A, A\B and A\B\C; those already there keep their spelling and values.
Key& ensureKey(Hive& hive, const QString& key)
{
    const QString path = cleanKey(key);
    // Parents exist as keys of their own, as they do in the registry.
    const QStringList parts = path.split('\\', Qt::SkipEmptyParts);
    QString prefix;
    for (const QString& p : parts) {
        prefix = prefix.isEmpty() ? p : prefix + '\\' + p;
        Key& k = hive[norm(prefix)];
        if (k.path.isEmpty()) k.path = prefix;
    }
    Key& k = hive[norm(path)];
    if (k.path.isEmpty()) k.path = path;
    return k;
}

} // namespace

Registry::Registry() : m_folder(defaultFolder()) {}
Registry::Registry(const QString& folder) : m_folder(folder) {}

QString Registry::defaultFolder()
{
    const QByteArray env = qgetenv("MORVELANT_REGISTRY_DIR");
    // A variable set to nothing counts as unset; without XDG_CONFIG_HOME the base is .config in
    // the home folder.
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/Quorvane";
}

QString Registry::fileFor(RegRoot root) const { return m_folder + '/' + rootName(root) + ".reg"; }

// Empty for a missing key as well as for a missing value; keyExists tells the two apart.
std::optional<RegValue> Registry::value(RegRoot root, const QString& key, const QString& name) const
{
    const Hive hive = load(fileFor(root));
    auto k = hive.find(norm(cleanKey(key)));
    if (k == hive.end()) return std::nullopt;
    auto v = k->second.values.find(norm(name));
    if (v == k->second.values.end()) return std::nullopt;
    return v->second.value;
}

bool Registry::keyExists(RegRoot root, const QString& key) const
{
    const Hive hive = load(fileFor(root));
    return hive.count(norm(cleanKey(key))) > 0;
}

QStringList Registry::valueNames(RegRoot root, const QString& key) const
{
    QStringList out;
    const Hive hive = load(fileFor(root));
    auto k = hive.find(norm(cleanKey(key)));
    if (k != hive.end())
        for (const auto& [_, e] : k->second.values) out << e.name;
    return out;
}

bool Registry::createKey(RegRoot root, const QString& key)
{
    return modify(fileFor(root), [&](Hive& h) { ensureKey(h, key); });
}

bool Registry::setString(RegRoot root, const QString& key, const QString& name, const QString& text)
{
    return modify(fileFor(root), [&](Hive& h) {
        Key& k = ensureKey(h, key);
        Entry& e = k.values[norm(name)];
        if (e.name.isEmpty()) e.name = name;
        e.value = RegValue{RegType::Sz, text, 0};
    });
}

bool Registry::setDword(RegRoot root, const QString& key, const QString& name, quint32 value)
{
    return modify(fileFor(root), [&](Hive& h) {
        Key& k = ensureKey(h, key);
        Entry& e = k.values[norm(name)];
        if (e.name.isEmpty()) e.name = name;
        e.value = RegValue{RegType::Dword, QString(), value};
    });
}

// Uses find, so a missing key is not created, and a key that loses its last value remains. True
// means the file was written, even if there was nothing to delete.
bool Registry::deleteValue(RegRoot root, const QString& key, const QString& name)
{
    return modify(fileFor(root), [&](Hive& h) {
        auto k = h.find(norm(cleanKey(key)));
        if (k != h.end()) k->second.values.erase(norm(name));
    });
}

} // namespace platform
