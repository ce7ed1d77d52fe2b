// The program Pagora as a process: a copy of it sits in a temporary folder with a test
// module as data/app.so.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The exit code has meaning only when finished is true, so tests assert that first.
struct Result {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

// Builds a fresh program folder, runs the copy in it as a child process and collects its output. A
// null module leaves out data/app.so, and mode reaches the test module through the environment.
Result runProgram(const char *module, const char *mode, const QStringList &arguments, bool trace = false)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("Pagora"));
    // QFile::copy carries the permissions over, so the copy stays executable.
    EXPECT_TRUE(QFile::copy(QStringLiteral(PAGORA_PROGRAM), program));
    QDir(dir.path()).mkpath(QStringLiteral("data/assets"));
    if (module) {
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(module), dir.filePath(QStringLiteral("data/app.so"))));
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen plug-in lets the program open windows without a display server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PAGORA_TEST_MODULE"), QString::fromUtf8(mode));
    // The variable is removed when not wanted, so one inherited from the surrounding environment
    // can't turn the trace on.
    if (trace)
        env.insert(QStringLiteral("PAGORA_STARTUP_TRACE"), QStringLiteral("1"));
    else
        env.remove(QStringLiteral("PAGORA_STARTUP_TRACE"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Result result;
    // Waits at most 60 s; a process still running then is killed and finished stays false.
    result.finished = process.waitForFinished(60000);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(Program, RunsTheModuleAndExitsWithZeroWhenTheWindowCloses)
{
    const Result r = runProgram(
        PAGORA_TEST_MODULE_OK, "close",
        {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("-style"), QStringLiteral("Fusion")},
        true);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("name=Pagora\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("version=1.5.2+8\n")));
    // The whole command line reaches the module, the toolkit's own options too.
    EXPECT_TRUE(r.out.contains(QStringLiteral("arg=a\narg=b c\narg=-style\narg=Fusion\n")))
        << r.out.toStdString();
    // Multiline mode lets ^ and $ match at line ends, so the trace line is found among other error
    // output.
    EXPECT_TRUE(r.err.contains(QRegularExpression(QStringLiteral("^pagora-first-frame-ms \\d+$"),
                                                  QRegularExpression::MultilineOption)))
        << r.err.toStdString();
}

TEST(Program, FailuresExitWithOne)
{
    struct Case {
        const char *name;
        const char *module;
        const char *mode;
        const char *message;
    };
    // In the first two cases no view controller comes about; in the third the module loads and its
    // entry point returns 3, yet the program itself exits with 1.
    const Case cases[] = {
        {"no module", nullptr, "ok", "Failed to create view controller."},
        {"no entry point", PAGORA_TEST_MODULE_NOENTRY, "ok", "Failed to create view controller."},
        {"entry point fails", PAGORA_TEST_MODULE_OK, "fail", "failed with code 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The trace is switched on here because without it the missing first-frame line would
        // prove nothing.
        const Result r = runProgram(c.module, c.mode, {}, true);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("pagora-first-frame-ms"))); // never shown
    }
}

} // namespace
