#pragma once

// Erases everything the application stored on this machine and brings it back as on its first
// start. The erasing is a fixed sequence of steps over the stores and process-wide services; each
// step runs only after the previous one completed, and a failing step is written to the debug
// console ("Falha ao apagar dados (<step>): <error>") and does not stop the next one. Everything
// runs on the event loop.

#include <QCoroTask>
#include <QString>

#include <functional>

class AppReset {
public:
    using AsyncStep = std::function<QCoro::Task<void>()>;

    AppReset() = delete;

    // With the root view's restart hook set (rootRestart()): calls it and waits for it; the hook
    // runs wipe() between closing the old session and starting the new one, and returns at once
    // while a restart is already running. Without a hook: only wipe(). Never fails.
    static QCoro::Task<void> clearAndRestart();

    // Runs every step; true when none failed. Never fails. A failure is also kept for
    // takeFailure(), so that the view rebuilt after the restart can tell the user.
    static QCoro::Task<bool> wipe();

    // Whether a step of a wipe failed since the last call; clears the record.
    static bool takeFailure();
    // The notice for the user when a step failed, in the current language.
    static QString failureNotice();

    // Clears the league store (its snapshots and not-in-league markers). While unset the step is
    // skipped.
    static void setLeagueStoreClear(AsyncStep clear);
    static bool hasLeagueStoreClear();
    // Forgets the live war card's remembered tabs. The cached war-pair statistics are forgotten by
    // every wipe, whether this is set or not; setting it never replaces that.
    static void setLiveWarMemoryReset(std::function<void()> reset);
    static bool hasLiveWarMemoryReset();
};
