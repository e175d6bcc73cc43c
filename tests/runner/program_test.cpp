// The Velloran program on Linux, run as a user would run it (offscreen), with the application
// library built beside it or replaced.

#include "runner/common/plugin_names.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace program_test {

namespace {

struct ProgramRun {
    // The value -1 stands for a program that gave no exit code of its own, so it can't be mistaken
    // for the 0 or 1 that the tests expect.
    int exitCode = -1;
    bool finished = false;
    QByteArray out;
    QByteArray err;
};

// A temporary data home, so that nothing of the user's is touched.
QString dataHome()
{
    // One folder serves the whole test process and is removed at its end. Programs started by
    // different calls share it, which is how a second start finds the first one's socket.
    static QTemporaryDir home;
    return home.path();
}

void startProgram(QProcess &process, const QString &program, const QStringList &arguments,
                  const QMap<QString, QString> &env)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    // The test's own variables go in last, so they can replace the defaults above.
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    // The environment has to be set before the start; a running process doesn't pick it up.
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
}

ProgramRun finish(QProcess &process)
{
    ProgramRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished)
        process.kill();
    // An exit code means something after a normal exit; a crash is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

ProgramRun runProgram(const QString &program, const QStringList &arguments, const QMap<QString, QString> &env = {})
{
    QProcess process;
    startProgram(process, program, arguments, env);
    return finish(process);
}

// A copy of the program in a folder of its own, with `library` (when given) as data/app.so.
QString programIn(const QTemporaryDir &dir, const QString &library)
{
    const QString program = dir.filePath(QStringLiteral("Velloran"));
    // The copy keeps the file's permissions, so it can be run. Helpers that return a value can't
    // use ASSERT, hence EXPECT here.
    EXPECT_TRUE(QFile::copy(QStringLiteral(VELLORAN_PROGRAM), program));
    if (!library.isEmpty()) {
        EXPECT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
        EXPECT_TRUE(QFile::copy(library, dir.filePath(QStringLiteral("data/app.so"))));
    }
    return program;
}

// Takes the first output line that begins with a brace and passes over other output. Without such
// a line it records a failure and returns an empty object, so the caller's comparisons fail too
// instead of crashing.
QJsonObject reportOf(const ProgramRun &run)
{
    for (const QByteArray &line : run.out.split('\n'))
        if (line.startsWith('{'))
            return QJsonDocument::fromJson(line).object();
    ADD_FAILURE() << "no report; stderr: " << run.err.constData();
    return {};
}

TEST(Program, HandsTheArgumentsWithoutTheProgramPathAndRegistersThePluginsInOrder)
{
    const ProgramRun run = runProgram(QStringLiteral(VELLORAN_PROGRAM), {QStringLiteral("a"), QStringLiteral("b")},
                               {{QStringLiteral("VELLORAN_STARTUP_REPORT"), QStringLiteral("1")}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject report = reportOf(run);
    EXPECT_EQ(report.value(QStringLiteral("arguments")).toArray(), (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));

    QJsonArray plugins;
    // A string_view need not end in a zero byte, so its length is passed along.
    for (const std::string_view name : runner::kPluginNames)
        plugins.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    // Arrays compare element by element, so a changed order fails as well as a missing name.
    EXPECT_EQ(report.value(QStringLiteral("plugins")).toArray(), plugins);
    // The offscreen screen has 96 DPI: the logical size as it is.
    EXPECT_EQ(report.value(QStringLiteral("window")).toArray(), (QJsonArray{10, 10, 1280, 720}));
}

TEST(Program, TheStartLinkAndTheLinkOfASecondStartReachTheRunningApplication)
{
    const QString socket = dataHome() + QStringLiteral("/Velloran/Velloran/links");
    // A socket file left in the shared folder would end the wait below at once, before the first
    // program can receive anything.
    QFile::remove(socket);
    // Started without runProgram(), which would block until the program ends; it has to be running
    // while the second one starts.
    QProcess first;
    startProgram(first, QStringLiteral(VELLORAN_PROGRAM), {QStringLiteral("velloran://clan/2PQ0")},
                 {{QStringLiteral("VELLORAN_STARTUP_REPORT"), QStringLiteral("1")}});
    // The first program receives links once its socket is there.
    QDeadlineTimer deadline(20000);
    // Looks every 20 ms for up to 20 seconds, so a program that fails to start can't hang the
    // test.
    while (!QFileInfo::exists(socket) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(socket));

    // The same data folder leads this start to the first program's socket: it passes its link on
    // and ends with 0, without a report of its own.
    const ProgramRun second = runProgram(QStringLiteral(VELLORAN_PROGRAM), {QStringLiteral("velloran://player/ABCD")});
    EXPECT_EQ(second.exitCode, 0) << second.err.constData();
    EXPECT_TRUE(second.out.isEmpty()) << "the second start showed no application: " << second.out.constData();

    const ProgramRun run = finish(first);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // The link from the first program's own command line comes before the one received later.
    EXPECT_EQ(reportOf(run).value(QStringLiteral("links")).toArray(),
              (QJsonArray{QStringLiteral("velloran://clan/2PQ0"), QStringLiteral("velloran://player/ABCD")}));
}

TEST(Program, ExitsZeroWhenItsWindowIsClosed)
{
    // The variable closes the window at its first frame, so the normal way out is tested without a
    // user.
    const ProgramRun run = runProgram(QStringLiteral(VELLORAN_PROGRAM), {},
                               {{QStringLiteral("VELLORAN_CLOSE_ON_FIRST_FRAME"), QStringLiteral("1")}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
}

TEST(Program, ExitsOneWithAMessageWithoutTheApplicationLibraryOrItsEntry)
{
    struct Case {
        const char *name;
        QString library;
        const char *message;
    };
    // The empty path makes programIn() create no data folder at all; the other case puts a real
    // library there that lacks the entry.
    const Case cases[] = {
        {"no data/app.so", QString(), "data/app.so is missing"},
        {"no entry", QStringLiteral(VELLORAN_ENTRYLESS_LIBRARY), "has no entry velloran_embedding"},
    };
    for (const Case &c : cases) {
        // A new folder for each case keeps one case's library from being found by the next.
        QTemporaryDir dir;
        const ProgramRun run = runProgram(programIn(dir, c.library), {});
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.err.contains("Velloran: ")) << c.name << ": " << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.constData();
    }
}

// Reads the library's dynamic symbol table with nm, which must be installed. A symbol that becomes
// visible by accident fails the comparison, and so does the loss of the entry.
TEST(Program, TheApplicationLibraryExportsOnlyTheEmbeddingEntry)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(VELLORAN_APP_LIBRARY)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();
    QSet<QString> names;
    // Matches lines made of a hexadecimal address, one type letter and a name, as in
    // "0000000000001139 T velloran_embedding"; other lines are passed over.
    static const QRegularExpression line(QStringLiteral("^[0-9a-f]+ \\S (\\S+)$"));
    for (const QString &l : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const auto m = line.match(l.trimmed());
        // Anything from the @ on is a symbol version and is cut off, so "name@@V1" counts as
        // "name".
        if (m.hasMatch())
            names.insert(m.captured(1).section(QLatin1Char('@'), 0, 0));
    }
    EXPECT_EQ(names, QSet<QString>{QStringLiteral("velloran_embedding")});
}

} // namespace

} // namespace program_test
