// The help reader runs in a process of its own: the program takes only a complete, well-formed answer
// from it, and stops it at its limits.
#include "platform/HelpReader.h"
#include "platform/HelpReaderProtocol.h"
#include "platform/HelpViewer.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray record(const QByteArray& path, const QByteArray& data) { return u32(quint32(path.size())) + path + u32(quint32(data.size())) + data; }

QByteArray magic() { return QByteArray(helpreader::Magic, sizeof helpreader::Magic); }

// #SYSTEM naming the default topic (entry 2) and the title (entry 3).
QByteArray system()
{
    QByteArray s = u32(3);
    auto entry = [&s](quint16 code, const QByteArray& text) {
        const QByteArray value = text + '\0';
        s += char(code & 0xFF);
        s += char(code >> 8);
        s += char(value.size() & 0xFF);
        s += char(value.size() >> 8);
        s += value;
    };
    entry(2, "/Start.html");
    entry(3, "Stand-in help");
    return s;
}

QByteArray goodBody()
{
    return record("/#SYSTEM", system()) + record("/Start.html", "<html><title>Start</title>Welcome</html>") +
           record("/start.html", "shadowed by the first spelling") + record("/$FIftiMain", "internal");
}

struct ScopedReader {
    QByteArray old = qgetenv("MORVELANT_HELP_READER");
    platform::HelpReaderLimits limits = platform::helpReaderLimits();
    explicit ScopedReader(const QString& program) { qputenv("MORVELANT_HELP_READER", QFile::encodeName(program)); }
    ~ScopedReader()
    {
        qputenv("MORVELANT_HELP_READER", old);
        platform::helpReaderLimits() = limits;
    }
};

} // namespace

TEST(HelpReaderAnswer, OnlyAWholeWellFormedAnswerIsTaken)
{
    platform::ChmFile good;
    ASSERT_TRUE(good.load("x.chm", magic() + goodBody() + u32(helpreader::EndMark)));
    EXPECT_TRUE(good.isOpen());
    EXPECT_EQ(good.title(), "Stand-in help");
    EXPECT_EQ(good.defaultTopic(), "/Start.html");
    // Names are found whatever their letter case; the first of two spellings wins; internal objects
    // are readable but not listed.
    EXPECT_EQ(good.read("START.HTML"), "<html><title>Start</title>Welcome</html>");
    EXPECT_EQ(good.objects(), QStringList{"/Start.html"});
    EXPECT_EQ(good.read("/$FIftiMain"), "internal");

    const QByteArray end = u32(helpreader::EndMark);
    struct Case {
        const char* name;
        QByteArray answer;
    };
    const Case cases[] = {
        {"empty", {}},
        {"another format", "ITSF" + goodBody() + end},
        {"cut short before the end mark", magic() + goodBody()},
        {"cut inside a record", magic() + goodBody().left(30)},
        {"bytes after the end mark", magic() + goodBody() + end + "x"},
        {"no #SYSTEM", magic() + record("/a.html", "a") + end},
        {"empty name", magic() + record("/#SYSTEM", system()) + record("", "a") + end},
        {"name too long", magic() + record("/#SYSTEM", system()) + record("/" + QByteArray(2000, 'a'), "a") + end},
        {"length past the end", magic() + record("/#SYSTEM", system()) + u32(6) + "/a.htm" + u32(1000) + "abc" + end},
        {"object over the size limit", magic() + record("/#SYSTEM", system()) + u32(6) + "/a.htm" + u32(quint32(helpreader::MaxObjectSize + 1)) + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ChmFile f;
        EXPECT_FALSE(f.load("x.chm", c.answer));
        EXPECT_FALSE(f.isOpen());
        EXPECT_TRUE(f.objects().isEmpty());
        EXPECT_FALSE(f.exists("/#SYSTEM"));
    }
}

// Stand-in readers: each shows one way a reader can go wrong, and the program always gets its answer
// or a refusal within the limits.
TEST(HelpReaderProcess, StoppedAtItsLimitsAndRefusedWhenItFails)
{
    QTemporaryDir dir;
    const QString chm = dir.filePath("any.chm");
    ASSERT_TRUE(testsupport::writeAll(chm, "ITSF and nothing else"));
    // The reader's limits, reported in a well-formed answer as the text of #SYSTEM.
    const QByteArray reportLimits = "limits=\"$(ulimit -v) $(ulimit -t) $(ulimit -c) $(ulimit -f)\"\n"
                                    "printf 'MVCHM1\\r\\n\\x08\\x00\\x00\\x00/#SYSTEM'\n"
                                    "printf \"\\\\x$(printf %02x ${#limits})\\\\x00\\\\x00\\\\x00%s\" \"$limits\"\n"
                                    "printf '\\xff\\xff\\xff\\xff'\n";
    struct Case {
        const char* name;
        QByteArray script; // empty: no reader at all
        bool answers;
        qint64 withinMs;
    };
    const Case cases[] = {
        {"reports its limits", reportLimits, true, 3000},
        {"missing", {}, false, 1000},
        {"hangs", "exec sleep 30\n", false, 3500},
        {"hangs with its output closed", "exec >&-\nexec sleep 30\n", false, 3500},
        {"floods its output", "exec cat /dev/zero\n", false, 10000},
        {"crashes", "printf 'MVCHM1\\r\\n'\nkill -SEGV $$\n", false, 3000},
        {"fails after a whole answer", reportLimits + "exit 2\n", false, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        if (!c.script.isEmpty()) {
            ASSERT_TRUE(testsupport::writeAll(program, "#!/bin/bash\n" + c.script));
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ScopedReader reader(program);
        platform::helpReaderLimits().timeoutMs = 2000;
        QElapsedTimer t;
        t.start();
        platform::ChmFile f;
        QString why;
        EXPECT_EQ(f.open(chm, &why), c.answers) << why.toStdString();
        EXPECT_LT(t.elapsed(), c.withinMs);
        if (c.answers) {
            const qint64 kib = platform::HelpReaderLimits().addressSpaceBytes / 1024;
            // Address space in KiB, two seconds of processor time, no core file and no file written.
            EXPECT_EQ(f.read("/#SYSTEM"), QByteArray::number(kib) + " 2 0 0");
        } else {
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

// The real reader on a file the build makes, then on files that are not help files.
TEST(HelpReaderProcess, RealReaderAnswersForAHelpFileAndRefusesOthers)
{
    const QString sample = QStringLiteral(MORVELANT_TEST_HELP_DIR "/sample.chm");
    if (!QFile::exists(sample)) GTEST_SKIP() << "SKIPPED: the sample help file was not built (chmcmd missing?)";
    QString why;
    const std::optional<QByteArray> answer = platform::runHelpReader(sample, &why);
    ASSERT_TRUE(answer) << why.toStdString();
    platform::ChmFile f;
    ASSERT_TRUE(f.load(sample, *answer));
    EXPECT_TRUE(f.objects().contains("/intro.html"));

    QTemporaryDir dir;
    const QString text = dir.filePath("notes.chm");
    ASSERT_TRUE(testsupport::writeAll(text, "ITSF but then plain text"));
    EXPECT_FALSE(platform::runHelpReader(text, &why));
    EXPECT_FALSE(platform::runHelpReader(dir.filePath("gone.chm"), &why));
}
