#pragma once

// The process-wide recorder of anonymous usage statistics. Events named by the allow-lists of
// usage_catalog are stamped with a session, appended to a queue kept in the preferences and sent in
// batches to POST /usage/events. A random install identifier is the only identity. Everything runs
// on the event loop; time comes from Clock::current(), timers from the Scheduler current at
// construction.

#include "core/async/shared_task.h"
#include "core/json/json_write.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ApiClient;
class PreferencesStore;

class Usage : public QObject {
    Q_OBJECT

public:
    static inline const QString kStateKey = QStringLiteral("usage_state_v1");
    static inline const QString kQueueKey = QStringLiteral("usage_queue_v1");
    static constexpr int kBatchEvents = 100;
    static constexpr int kBatchSessions = 20;
    static constexpr int kBatchesPerSend = 10;
    static constexpr int kQueueCap = 1000;
    static constexpr int kFlushAtEntries = 50;

    enum class Lifecycle { Resumed, Inactive, Hidden, Paused, Detached };

    // How the app was opened, and when that was noted.
    struct Origin {
        QString origin;
        QDateTime at;
    };

    // Created on first use over PreferencesStore::instance().
    static Usage &instance();

    // A recorder over the process-wide store, looked up at each use.
    Usage();
    // A recorder over the given store, which must outlive it.
    explicit Usage(PreferencesStore &store);
    ~Usage() override;

    // Once per process: loads the state, shows the notice when due and opens the foreground. The
    // start-up passes true when both saved-tag stores are empty.
    QCoro::Task<void> start(bool newInstall);
    void action(const QString &name, const QString &option = QString());
    void flow(const QString &name, const QString &step, bool oncePerSession = false);
    // Each step once per install, and only after "open".
    void onboarding(const QString &step);
    // Notes one of the external-open origins for the next app-open event and the next screen visit.
    void externalOpen(const QString &origin);
    // Starts a send, or joins the one running; never fails.
    QCoro::Task<void> flush();
    QCoro::Task<void> setEnabled(bool on);
    // Asks the service to forget the current identifier and starts over with a new one; true when
    // that request went through (success or status 400).
    QCoro::Task<bool> deleteSent();
    // The app reset: a new install as far as usage goes; the forget list and the on/off choice stay.
    QCoro::Task<void> wipe();
    void noticeAcknowledged();
    // Marks the notice seen once it has been visible for 10 seconds.
    void noticeShown(qint64 visibleForMs);
    // Foreground and background handling; ignored before start.
    void onLifecycle(Lifecycle state);
    // The recorder's own API client, made on first use.
    ApiClient &client();

    bool isStarted() const { return m_started; }
    bool enabled() const { return m_enabled; }
    bool noticeVisible() const { return m_noticeVisible; }
    bool isForeground() const { return m_foreground; }
    // "narrow", "wide" or "three"; written by the home shell.
    QString layout() const { return m_layout; }
    void setLayout(const QString &layout) { m_layout = layout; }

    // For the screen-visit machinery: started, enabled and not paused.
    bool collecting() const;
    // Appends an event whose fields begin with "type" (nothing happens unless collecting).
    void record(json::Ordered fields);
    // Probe names seen in this session; kept with the saved state and emptied by a new session.
    bool hasSeen(const QString &name) const { return m_seen.contains(name); }
    void markSeen(const QString &name);
    // Takes (and clears) the origin noted for the next screen visit.
    std::optional<Origin> takeScreenOrigin();
    QString lastScreen() const { return m_lastScreen; }
    void setLastScreen(const QString &name) { m_lastScreen = name; }

    // Read-only views of the state, for diagnostics and tests.
    QString installId() const { return m_installId; }
    QString sessionId() const { return m_sessionId; }
    QStringList forgetList() const { return m_forget; }
    std::optional<QDateTime> pausedUntil() const { return m_pausedUntil; }
    QString batchId() const { return m_batchId; }
    int batchCount() const { return m_batchCount; }
    const std::vector<json::Ordered> &queue() const { return m_queue; }

    // Writes the state and the queue now (a pending deferred save is cancelled).
    QCoro::Task<void> persist();

signals:
    void noticeVisibleChanged(bool visible);
    // Every open screen visit ends: recorded when true, dropped unrecorded when false.
    void visitsEnding(bool recorded);
    // Screen handles that have a screen name should open their visits again; probes poll again.
    void screensResync();
    // The app went to the background: the probe poll stops and visible-since moments are forgotten.
    void probesStopped();
    // A new session began: the probe poll starts if needed.
    void sessionOpened();

private:
    PreferencesStore &store() const;
    void load();
    void save();
    void prune();
    void newSession();
    void enterForeground(bool launch);
    void emitOpen();
    void cancelTimers();
    void clearQueue();
    void setNoticeVisible(bool visible);
    void startFlush();
    void cancel(Scheduler::Handle &handle);
    QCoro::Task<int> send();
    QCoro::Task<void> sendForgets();
    QCoro::Task<bool> sendBatch();
    json::Ordered stateJson() const;

    PreferencesStore *m_store = nullptr;
    Scheduler &m_scheduler;
    std::unique_ptr<ApiClient> m_client;

    // Persisted.
    bool m_enabled = true;
    bool m_noticeDone = false;
    bool m_noticeSeen = false;
    QString m_installId;
    QStringList m_forget;
    std::optional<QDateTime> m_pausedUntil;
    QString m_sessionId;
    std::optional<QDateTime> m_sessionStart;
    std::optional<QDateTime> m_lastActive;
    qint64 m_nextN = 0;
    bool m_hadSession = false;
    bool m_newInstall = false;
    QStringList m_flows;
    QStringList m_seen;
    QString m_batchId;
    int m_batchCount = 0;
    std::vector<json::Ordered> m_queue;

    // In memory only.
    bool m_started = false;
    bool m_foreground = true;
    bool m_noticeVisible = false;
    QString m_layout = QStringLiteral("narrow");
    QSet<QString> m_onceKeys;
    std::optional<QDateTime> m_backgroundAt;
    QString m_pendingOpen;
    std::optional<Origin> m_openOrigin;
    std::optional<Origin> m_screenOrigin;
    QString m_lastScreen;
    SharedTask<int> m_sending;

    Scheduler::Handle m_periodicTimer = 0;
    Scheduler::Handle m_delayedTimer = 0;
    Scheduler::Handle m_openTimer = 0;
    Scheduler::Handle m_saveTimer = 0;
};
