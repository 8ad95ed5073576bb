#pragma once
// Helpers shared by the tests of every folder.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The shared fixture folder (../shared/fixtures beside the repository); empty when it is absent.
QString fixturesDir();
// Full path of a fixture, or empty (and the caller skips) when the folder is absent.
QString fixture(const QString& relative);

// A fresh registry folder for one test; restores the previous one when it goes away.
class ScopedRegistry {
public:
    ScopedRegistry();
    ~ScopedRegistry();
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

} // namespace testsupport

#define SKIP_WITHOUT_FIXTURES()                                                                        \
    do {                                                                                               \
        if (testsupport::fixturesDir().isEmpty())                                                      \
            GTEST_SKIP() << "shared fixtures folder not found (expected ../shared/fixtures beside the " \
                            "repository)";                                                             \
    } while (0)
