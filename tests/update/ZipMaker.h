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

// Empty on success, else why the package could not be made (python3 missing or failing).
inline QString makePythonZip(const QString& path, const std::vector<PyMember>& members)
{
    // The system interpreter starts fastest; a version manager's shim on PATH may take a second a call.
    const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                              : QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) return "python3 is not installed";
    QStringList args = {"-c", R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for spec in sys.argv[2:]:
        name, system, attr, data = spec.split("\t", 3)
        if int(system) < 0:
            z.writestr(name, data)
        else:
            info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
            info.create_system = int(system)
            info.external_attr = int(attr)
            z.writestr(info, data)
)", path};
    for (const PyMember& m : members)
        args << m.name + '\t' + QString::number(m.createSystem) + '\t' + QString::number(m.externalAttr) + '\t' +
                    QString::fromUtf8(m.data);
    QProcess p;
    p.start(python, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return "python3 could not write the package: " + QString::fromUtf8(p.readAllStandardError());
    return {};
}

} // namespace ziptest
