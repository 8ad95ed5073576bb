// Arbitrary bytes as a help file and as the help reader's answer. A help file goes the whole way the
// help window takes: the reader program (whose faults end only itself) and then the program's own
// reading of its answer. The same bytes taken as an answer exercise that reading directly. Either
// ends in a refusal or in a file whose contents, index, context numbers and words can be looked up,
// never in a crash or a hang.
#include "platform/HelpReader.h"
#include "platform/HelpViewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir; // goes with the process at its normal end
    return dir;
}

void lookUpEverything(const platform::ChmFile& f)
{
    (void)f.title();
    (void)f.defaultTopic();
    for (const platform::SitemapEntry& e : f.contents()) (void)f.exists(e.local);
    for (const platform::SitemapEntry& e : f.index()) (void)f.read(e.local);
    for (quint32 id : {0u, 1u, 1001u, 0xFFFFFFFFu}) (void)f.topicForContext(id);
    (void)f.keywordTopics(QStringLiteral("a"));
    (void)f.alinkTopics(QStringLiteral("a"));
    (void)f.search(QStringLiteral("the envelope"));
    const QStringList topics = f.topics();
    for (int i = 0; i < topics.size() && i < 8; ++i) {
        (void)f.topicText(topics[i]);
        (void)platform::ChmFile::resolve(topics[i], QStringLiteral("../x.png#top"));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qputenv("MORVELANT_HELP_READER", MORVELANT_HELP_READER_PATH);
    // A damaged file that keeps the reader busy is stopped well inside libFuzzer's own time-out.
    platform::helpReaderLimits().timeoutMs = 2000;
    (void)scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        platform::ChmFile f;
        if (f.load(QStringLiteral("answer.chm"), bytes)) lookUpEverything(f);
    }
    if (bytes.startsWith("ITSF")) {
        const QString path = scratch().filePath(QStringLiteral("input.chm"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return 0;
        file.close();
        platform::ChmFile f;
        if (f.open(path)) lookUpEverything(f);
    }
    return 0;
}
