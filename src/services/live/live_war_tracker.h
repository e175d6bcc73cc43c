#pragma once

// The data half of one live war card: its current LiveWar, kept fresh by loads timed on the
// service's announced data time (5 to 660 s, 30 s without an announcement, 15 s later while the
// push connection is up) and by pushes; the lineup refresh during preparation; and, for a
// competitive five-against-five war, the win chance, the commentary, the headline and the swing.
// Widget-free; the card reads it and follows its signals. Event-loop thread only.

#include "core/time/clock.h"
#include "data/engines/war_insight.h"
#include "data/engines/win_predictor.h"
#include "data/models/live_war.h"
#include "data/models/recent_clan_war.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LiveWarSource;

using LiveWarPtr = std::shared_ptr<const LiveWar>;

// The engines the tracker asks; the real ones unless a test puts counted ones in.
struct LiveEngines {
    std::function<std::optional<win_predictor::WinChance>(const LiveWar &, const AttackHistory &)> predict;
    std::function<QList<win_predictor::WarInsight>(const LiveWar *previous,
                                                   const std::optional<win_predictor::WinChance> &chance,
                                                   const std::optional<win_predictor::WinChance> &previousChance,
                                                   const win_predictor::WarContext &context,
                                                   const AttackHistory &history, const LiveWar &war)>
        diff;
    // Predictions run on a worker (on copies) and land on the event loop; the commentary of that
    // war waits for its chance.
    bool offload = false;

    static LiveEngines real();
};

struct LiveCardParams {
    RecentClanWar war; // the entry's row: state, date (end of battle in war, start in preparation)
    QString clanName;
    QString clanTag; // as saved
    std::optional<LiveWar> initialLive;
    bool visible = true;
    // Owned by the board for this live key; must outlive the tracker.
    QSet<QString> *seenInsightKeys = nullptr;
    std::function<void(const LiveWar &)> onLive;
    std::function<void()> onEnded;
    std::function<void(const QList<win_predictor::WarInsight> &)> onInsights;
};

class LiveWarTracker : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultRefreshMs = 30 * 1000;
    static constexpr qint64 kMinRefreshMs = 5 * 1000;
    static constexpr qint64 kMaxRefreshMs = 660 * 1000;
    static constexpr qint64 kHubDelayMs = 15 * 1000;
    static constexpr qint64 kGiveUpMs = 900 * 1000;
    static constexpr qint64 kLoadTimeoutMs = 20 * 1000;
    static constexpr qint64 kLineupMs = 300 * 1000;
    static constexpr qint64 kSwingMs = 90 * 1000;
    static constexpr qint64 kMomentaryMs = 120 * 1000;

    LiveWarTracker(LiveCardParams params, LiveWarSource &source, LiveEngines engines = LiveEngines::real(),
                   QObject *parent = nullptr);
    // Leaves the ticker, ends the subscription and cancels every timer.
    ~LiveWarTracker() override;

    // Listens to the lifecycle, the floating window and the alerts switch, asks for the history
    // and starts the cycle.
    void start();
    // A new description of the card (the board's scan changed the row, the tab was hidden...).
    void setParams(LiveCardParams params);
    // Whether animations run where the card stands.
    void setTickerEnabled(bool enabled);

    QCoro::Task<void> load(bool force = false);

    // Pure rules of the cycle.
    static QDateTime nextRefreshFor(const LiveWar *war, const QDateTime &time);
    static int secondsUntil(const QDateTime &t, const QDateTime &now);

    bool shouldPoll() const;
    bool shouldLoadLineup() const;
    bool onScreen() const;
    bool ended() const;
    bool timeUp() const;
    bool gaveUpWaiting() const;

    const LiveWarPtr &live() const { return m_live; }
    int countdown() const { return m_countdown; }
    bool loading() const { return m_loading; }
    // The latest read failed or timed out: the card shows its last known figures as offline.
    bool offline() const { return m_offline; }
    bool polling() const { return m_polling; }
    bool watching() const { return bool(m_unwatch); }
    bool hasLineupTimer() const { return m_lineupTimer != 0; }
    QDateTime nextRefreshAt() const { return m_nextRefreshAt; }
    const LiveCardParams &params() const { return m_params; }

    // The memoised prediction: predicted once per live war object and history.
    std::optional<win_predictor::WinChance> winChance();
    const std::optional<win_predictor::WarInsight> &headline() const { return m_headline; }
    const QList<win_predictor::WarInsight> &standing() const { return m_standing; }
    std::optional<double> swing() const { return m_swing; }
    const win_predictor::WarContext &context() const { return m_context; }
    bool hasHistory() const { return m_history.has_value(); }
    // The attack samples of both rosters, null until loaded; the count grows with every load.
    const AttackHistory *history() const { return m_history ? &*m_history : nullptr; }
    int historyLoads() const { return m_historyLoads; }
    // Whether heavy engine work goes to a worker (the real engines) or runs in place (tests).
    bool offloads() const { return m_engines.offload; }
    // A worker is computing the chance of the current war.
    bool predicting() const { return m_predictingFor && m_predictingFor == m_live; }

signals:
    void countdownChanged(int seconds);
    void loadingChanged(bool loading);
    // Anything the card's body shows changed.
    void changed();
    // Fresh insights arrived: the card's glow pulses.
    void pulse();

private:
    struct Momentary {
        QDateTime at;
        win_predictor::WarInsight insight;
    };

    static QCoro::Task<void> runLoad(QPointer<LiveWarTracker> self, bool force);
    static QCoro::Task<void> runLineup(QPointer<LiveWarTracker> self);
    static QCoro::Task<void> runHistory(QPointer<LiveWarTracker> self, QStringList tags, QString key);
    static QCoro::Task<void> runContext(QPointer<LiveWarTracker> self);
    static QCoro::Task<void> runPrediction(QPointer<LiveWarTracker> self, LiveWarPtr war, AttackHistory history);
    // Races a live read against the 20 s limit; none on failure or time-out.
    static QCoro::Task<std::optional<LiveWar>> readLive(QPointer<LiveWarTracker> self, bool force);

    void syncPolling();
    void syncLineup();
    void onSecond();
    void onPush(const LiveWar &war);
    // After a load, answered or timed out: polling stops once the war's end is 900 s past.
    void stopIfGaveUp();
    // Takes a received war unless it is older than the current one or would undo its end; tells
    // whether it was taken.
    bool accept(const LiveWar &war);
    void afterNewWar(bool wasEnded);
    void startWatch();
    void stopWatch();
    void setCountdown(int seconds);
    void setLoading(bool loading);
    void setOffline(bool offline);
    void leaveTicker();

    void ensureHistory();
    void ensureContext();
    void updateInsights(bool refresh = false);
    std::optional<win_predictor::WarInsight> pickHeadline() const;
    void clearInsights();
    void onInsightsPref();
    void cancel(quint64 &handle);

    LiveCardParams m_params;
    LiveWarSource &m_source;
    LiveEngines m_engines;
    bool m_started = false;

    LiveWarPtr m_live;
    bool m_polling = false;
    std::optional<QDateTime> m_lastLoadAt;
    bool m_resumed = true;
    bool m_tickerEnabled = true;
    int m_countdown = 30;
    QDateTime m_nextRefreshAt;
    bool m_loading = false;
    bool m_offline = false;
    bool m_endedReported = false;
    std::function<void()> m_unwatch;
    QString m_watchedTag;
    quint64 m_lineupTimer = 0;
    std::optional<QDateTime> m_lineupAt;

    std::optional<AttackHistory> m_history;
    int m_historyLoads = 0;
    std::optional<QString> m_historyKey;
    win_predictor::WarContext m_context;
    bool m_contextRequested = false;
    std::optional<win_predictor::WinChance> m_chance;
    LiveWarPtr m_chanceWar;
    LiveWarPtr m_predictingFor; // the war whose chance a worker is computing
    LiveWarPtr m_diffWar;
    std::optional<win_predictor::WinChance> m_diffChance;
    std::optional<win_predictor::WarInsight> m_headline;
    QList<win_predictor::WarInsight> m_standing;
    std::optional<Momentary> m_momentary;
    quint64 m_headlineTimer = 0;
    quint64 m_swingTimer = 0;
    std::optional<double> m_swing;
    QList<QMetaObject::Connection> m_connections;
};
