// Opening the job named on the command line.
#include "JobTestSupport.h"
#include "document/JobFile.h"
#include "document/modAutomate.h"
#include "foundation/modMorvelantSettings.h"
#include "foundation/modStartUp.h"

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
        {{"\"ab\""}, "\"ab\"", false},                        // 4 characters or fewer keep their quotes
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

TEST(JobCommandLine, NoCommandLineOpensNothing)
{
    EXPECT_TRUE(CommandLine({}).isEmpty());
}
