// Opening the job named on the command line.
#include "JobTestSupport.h"
#include "document/JobFile.h"
#include "document/modAutomate.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modStartUp.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace jobtest;

TEST(JobCommandLine, TableOfCommandLines)
{
    ScopedLocale loc('.');
    Harness h;
    const QString job = h.path("my job.mvl");
    testsupport::writeAll(job, (jobfile::HeaderRow(",") + "\r\n").toLatin1());

    struct Case {
        QStringList arguments; // as the shell hands them over, after the program name
        QString pathGiven;     // what OpenFromCommandLine is left holding
        bool opens;
    } cases[] = {
        {{job}, job, true},                                   // the shell already took the quotes off
        {{"\"" + job + "\""}, job, true},                     // one path in quotes
        {{"\"ab\""}, QDir::current().absoluteFilePath("\"ab\""), false}, // 4 characters or fewer keep their quotes
        {{"\"" + job + "\"", "\"" + job + "\""}, job + "\" \"" + job, false}, // two quoted paths
        {job.split(' '), job, true},                          // an unquoted path with a blank
    };
    for (const Case& c : cases) {
        testsupport::ScopedRegistry registry;
        Harness run;
        QString line = CommandLine(c.arguments);
        ASSERT_FALSE(line.isEmpty());
        const bool opened = OpenFromCommandLine(run.state, line);
        EXPECT_EQ(line, c.pathGiven) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(opened, c.opens) << line.toStdString();
        // Only a job that opened goes to the recent list; the browser opens either way.
        EXPECT_EQ(Settings(run.state.registry).GetRecentFile("File0"), c.opens ? c.pathGiven : QString());
        EXPECT_TRUE(run.state.DocumentState.TemplateMode);
        EXPECT_TRUE(run.design.visible);
        EXPECT_EQ(run.main.viewDatabaseCount, 1);
    }
}

// A job named relative to the folder the program was started in is opened, named and listed by its full
// path, so the recent entry still works after a start from another folder.
TEST(JobCommandLine, ARelativePathIsMadeAbsolute)
{
    ScopedLocale loc('.');
    Harness h;
    QDir(h.dir.path()).mkpath("jobs");
    const QString job = h.path("jobs/my job.mvl");
    testsupport::writeAll(job, (jobfile::HeaderRow(",") + "\r\n").toLatin1());
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(h.dir.path()));
    const QStringList given[] = {{"jobs/my job.mvl"}, {"\"jobs/my job.mvl\""}, {"./jobs/../jobs/my job.mvl"}, {job}};
    for (const QStringList& arguments : given) {
        testsupport::ScopedRegistry registry;
        Harness run;
        QString line = CommandLine(arguments);
        EXPECT_TRUE(OpenFromCommandLine(run.state, line)) << arguments.join(' ').toStdString();
        EXPECT_EQ(QFileInfo(line).canonicalFilePath(), QFileInfo(job).canonicalFilePath());
        EXPECT_TRUE(QFileInfo(line).isAbsolute()) << line.toStdString();
        EXPECT_EQ(run.state.DocumentState.JobFileName, line);
        EXPECT_EQ(Settings(run.state.registry).GetRecentFile("File0"), line);
    }
    QDir::setCurrent(started);
}

TEST(JobCommandLine, NoCommandLineOpensNothing)
{
    EXPECT_TRUE(CommandLine({}).isEmpty());
}
