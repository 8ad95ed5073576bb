#pragma once
// One unpacking job: the options of the original unzip library's interface as properties, its callbacks
// as signals. Members are always extracted flat into UnzipFolder (the base name over "/" and "\"), each
// under a temporary name first and renamed when complete, keeping its stored modification time; links,
// folders and devices are never created, and a member named "", "." or ".." is skipped.
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace updater {

class cUnzip : public QObject {
    Q_OBJECT
public:
    explicit cUnzip(QObject* parent = nullptr) : QObject(parent) {}

    bool ExtractOnlyNewer = false;
    bool SpaceToUnderScore = false;
    bool PromptToOverwrite = false;
    qint32 MessageLevel = 0;
    bool TestZip = false;          // read and check every member, write nothing
    bool UseFolderNames = false;   // kept for callers; folders are never recreated
    bool OverwriteExisting = false;
    bool ConvertCRToCRLF = false;
    bool CaseSensitiveFileNames = false;
    QString ZipFile;
    QString UnzipFolder;
    // Files a member must never replace: one of these names that already lies in UnzipFolder. A member
    // named "update.lst" (any case), or named like a member this call already wrote, is refused as well.
    QStringList ProtectedNames;

    struct Refusal {
        QString member;   // as stored in the archive
        QString replaces; // the file in UnzipFolder it would have replaced
    };
    std::vector<Refusal> Refusals; // filled by Unzip

    // True when the archive was read to its end without a read or write error and nothing was refused.
    // A skipped encrypted member or an unusable name is no error. Nothing happens (and true) when ZipFile is "".
    bool Unzip();

signals:
    void Cancel(const QString& sMsg, bool& bCancel);
    // eResponse: 100 keeps the existing file, 102 replaces it.
    void OverwritePrompt(const QString& sFile, int& eResponse);
    void PasswordRequest(QString& sPassword, bool& bCancel);
    void Progress(qint32 lCount, const QString& sMsg);

};

} // namespace updater

namespace mUnzip {

struct Options {
    bool extractOnlyNewer = false;
    bool spaceToUnderscore = false;
    bool promptToOverwrite = false;
    bool testOnly = false;
    bool overwrite = false;
    QString zipFile;
    QString extractDir;
    QStringList protectedNames;
    std::vector<updater::cUnzip::Refusal>* refusals = nullptr;
};

// Refused: a member would have replaced a file it must not (cUnzip::ProtectedNames).
enum Result : qint32 { Ok = 0, Warning = 1, BadArchive = 3, WriteError = 50, Aborted = 80, Refused = 90, CallFailed = -1 };

// Extracts the members named in include (all when empty) except those in exclude (base names).
qint32 VBUnzip(updater::cUnzip* owner, const Options& options, int includeCount, const QStringList& includeNames,
               int excludeCount, const QStringList& excludeNames);

// For tests: fails the write of a member after this many bytes (negative: never).
void SetWriteFaultAfter(qint64 bytes);

} // namespace mUnzip
