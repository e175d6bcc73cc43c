#include "data/cache/file_cache_blob_store.h"
#include "data/league/league_store.h"

#include "league/league_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#endif

namespace league_crash_test {

namespace {

using testsupport::await;

// Waits until the writer has printed at least `count` lines beginning with `word`.
bool waitFor(QProcess &writer, QByteArray &output, const char *word, int count)
{
    QElapsedTimer clock;
    clock.start();
    while (output.count(word) < count) {
        if (clock.elapsed() > 60000 || writer.state() != QProcess::Running)
            return false;
        writer.waitForReadyRead(200);
        output += writer.readAllStandardOutput();
    }
    return true;
}

TEST(LeagueCrashTest, AWriterKilledMidWriteLeavesTheLastWholeSeasonReadable)
{
#ifdef _WIN32
    GTEST_SKIP() << "the kill needs a POSIX signal";
#else
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/league_cache");
    // Two whole seasons of 8 clans for the writer to alternate between.
    QStringList replies;
    for (const int ended : {5, 7}) {
        const league_fixture::Season season = league_fixture::fullSeason("2024-05", ended, quint64(ended));
        const QString path = dir.filePath(QStringLiteral("reply-%1.json").arg(ended));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(json::dump({{"group", season.group}, {"wars", season.wars}})));
        replies.append(path);
    }
    int killedMidWrite = 0;
    int kills = 0;
    // Each run lets one refresh finish, then kills the writer as its next write of the file begins,
    // a little later each run; a good part of the kills land inside the write (its temporary file is
    // left behind), the others just before or after it.
    for (int run = 0; run < 40 && killedMidWrite < 1; ++run) {
        QProcess writer;
        writer.start(QStringLiteral(VELLORAN_LEAGUE_WRITER), QStringList{folder} + replies);
        ASSERT_TRUE(writer.waitForStarted(20000));
        QByteArray output;
        ASSERT_TRUE(waitFor(writer, output, "written", 1)) << writer.readAllStandardError().constData();
        ASSERT_TRUE(waitFor(writer, output, "writing", 2)) << writer.readAllStandardError().constData();
        if (run % 3)
            QThread::usleep(unsigned(run % 3) * 500);
        ASSERT_EQ(::kill(pid_t(writer.processId()), SIGKILL), 0);
        ASSERT_TRUE(writer.waitForFinished(20000));
        ++kills;

        const QStringList leftovers = QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files);
        if (!leftovers.isEmpty())
            ++killedMidWrite;
        for (const QString &name : leftovers)
            QFile::remove(QDir(folder).filePath(name));

        LeagueStore store(std::make_unique<FileCacheBlobStore>(folder));
        const auto snapshot = await(store.load(QStringLiteral("#2ABC")));
        ASSERT_TRUE(snapshot.has_value()) << "after kill " << kills;
        const CwlData data = snapshot->data();
        EXPECT_EQ(data.group().clans.size(), 8);
        EXPECT_EQ(data.wars().size(), 28);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("cwl.2ABC.2024-05.json")});
    }
    EXPECT_GE(killedMidWrite, 1) << "no kill out of " << kills << " met a write";
#endif
}

} // namespace

} // namespace league_crash_test
