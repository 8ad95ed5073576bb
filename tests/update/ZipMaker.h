#pragma once
// Writes zip packages for the tests with libzip's own writer.
#include <QByteArray>
#include <QFile>
#include <QString>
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

} // namespace ziptest
