#pragma once
// Writes zip packages for the tests with libzip's own writer.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <ctime>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <zip.h>

namespace ziptest {

struct Member {
    QString name;
    QByteArray data;
    time_t mtime = 0;        // 0: now
    bool encrypted = false;  // AES-256 with the password "secret"
    bool symlink = false;    // a Unix symbolic link whose target is data
    unsigned mode = 0;       // Unix permission bits recorded for the member (0: none)
};

inline bool makeZip(const QString& path, const std::vector<Member>& members)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) return false;
    for (const Member& m : members) {
        zip_source_t* src = zip_source_buffer(za, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        const zip_int64_t index = zip_file_add(za, m.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        if (m.mtime) zip_file_set_mtime(za, zip_uint64_t(index), m.mtime, 0);
        if (m.encrypted && zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, "secret") != 0) {
            zip_discard(za);
            return false;
        }
        if (m.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
        else if (m.mode)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFREG | m.mode) << 16);
    }
    return zip_close(za) == 0;
}

// Packages as Python's zipfile writes them, the archiver of many a release script. A member without
// attributes goes through ZipFile.writestr(name, data), which stores a bare mode 0600 and no file type;
// otherwise the member records the given system (0 MS-DOS, 3 Unix) and external attributes.
struct PyMember {
    QString name;
    QByteArray data;
    int createSystem = -1; // -1: writestr() with the name alone
    quint32 externalAttr = 0;
};

// Writes each package with its members in one run of python3 (it starts slowly). Empty on success, else
// why the packages could not be made (python3 missing or failing).
inline QString makePythonZips(const std::vector<std::pair<QString, std::vector<PyMember>>>& packages)
{
    // The system interpreter starts fastest; a version manager's shim on PATH may take a second a call.
    const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                              : QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) return "python3 is not installed";
    QStringList args = {"-c", R"(import sys, zipfile
packages = {}
for spec in sys.argv[1:]:
    path, name, system, attr, data = spec.split("\t", 4)
    packages.setdefault(path, []).append((name, int(system), int(attr), data))
for path, members in packages.items():
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, system, attr, data in members:
            if system < 0:
                z.writestr(name, data)
            else:
                info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
                info.create_system = system
                info.external_attr = attr
                z.writestr(info, data)
)"};
    for (const auto& [path, members] : packages)
        for (const PyMember& m : members)
            args << path + '\t' + m.name + '\t' + QString::number(m.createSystem) + '\t' +
                        QString::number(m.externalAttr) + '\t' + QString::fromUtf8(m.data);
    QProcess p;
    p.start(python, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return "python3 could not write the packages: " + QString::fromUtf8(p.readAllStandardError());
    return {};
}

} // namespace ziptest
