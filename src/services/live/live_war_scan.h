#pragma once

// The scan of the saved clans for live wars: a quick scan every 30 s re-reads the clans already
// live, a full scan (at start, when the saved clans change, on return to the foreground, when the
// floating window opens, when the board becomes visible, when a card sees its war end, and at
// least every 120 s) reads them all. The answers become one LiveEntry per followed war; the shell
// learns whether a war is live and which ones, after the current turn and only on a change.
// Event-loop thread only.

#include "data/models/live_war.h"
#include "data/models/recent_clan_war.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class LiveShell;
class LiveWarSource;
class SavedTagsState;

// One followed live war: the clan's display name, its tag as saved and the war as a war row.
struct LiveEntry {
    QString name;
    QString tag;
    RecentClanWar war;

    bool operator==(const LiveEntry &) const = default;
};

namespace live_scan {

// Normalised clan tag, "|", normalised opponent tag.
QString liveKeyOf(const LiveEntry &entry);
// The war row of a live war, read as the war lists read theirs.
RecentClanWar recentFromLive(const LiveWar &war, const QString &savedTag, const QString &name);
// The change signature of a scan result.
QString scanSig(const QList<LiveEntry> &entries);
// Sorted by clan name, then opponent name (lower case, trimmed, UTF-16 order); ties keep their order.
QList<LiveEntry> byLiveName(QList<LiveEntry> entries);
// The followed war the shell shows for an entry.
LiveStripWar stripWarOf(const LiveEntry &entry, const std::optional<LiveWar> &boardWar);

} // namespace live_scan

class LiveWarScan : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kQuickScanMs = 30 * 1000;
    static constexpr qint64 kFullScanAfterMs = 120 * 1000;
    static constexpr qint64 kEndedWithinMs = 1200 * 1000;
    static constexpr qint64 kEndedListedMs = 300 * 1000;
    static constexpr qint64 kKeepInWarMs = 900 * 1000;
    static constexpr qint64 kKeepPreparationMs = 300 * 1000;

    // shell may be null: nothing is published then. Everything must outlive the scan.
    LiveWarScan(SavedTagsState &clans, LiveWarSource &source, LiveShell *shell, QObject *parent = nullptr);
    ~LiveWarScan() override;

    // Listens to the clans store, the lifecycle and the floating window, runs the first full scan
    // and starts the quick-scan timer.
    void start();
    // Stops listening and cancels the timer; answers still under way are dropped.
    void dispose();

    // Whether the board's tab is shown; turning true runs a full scan.
    void setVisible(bool visible);
    // A card saw its war end.
    void onWarEnded();

    QCoro::Task<void> scanLiveWars(bool full = true);

    // The entries of the last scan in board order; none before the first scan.
    std::optional<QList<LiveEntry>> entries() const;
    const std::optional<QList<LiveEntry>> &lastScan() const { return m_lastScan; }
    bool competitiveLive() const { return m_competitiveLive; }
    bool scanning() const { return m_scanning; }
    bool hasScanTimer() const { return m_scanTimer != 0; }
    bool isLeague(const QString &liveKey) const { return m_leagueKeys.contains(liveKey); }

    // The last live war known per live key: written by the cards and by the scan for ended wars.
    std::optional<LiveWar> boardWar(const QString &liveKey) const;
    void setBoardWar(const QString &liveKey, const LiveWar &war);
    const QHash<QString, LiveWar> &boardWars() const { return m_boardWars; }
    // Insight keys delivered per live key; they outlive the cards.
    QSet<QString> &seenInsightKeys(const QString &liveKey) { return m_seenInsightKeys[liveKey]; }

    bool onScreen() const;
    bool keepWithoutReading(const LiveEntry &entry, const QDateTime &time) const;

signals:
    // The board is to be rebuilt: the entries changed.
    void entriesChanged();

private:
    static QCoro::Task<void> runScan(QPointer<LiveWarScan> self, bool full);
    static QCoro::Task<std::optional<RecentClanWar>> fallbackRow(QPointer<LiveWarScan> self, QString savedTag);
    void onSavedClansChanged();
    void onLifecycle();
    void onPipChanged();
    void syncScanTimer();
    void publishLiveAvailable();
    void publishLiveWars(const QDateTime &now);
    QString savedClansSig() const;
    bool mounted() const { return m_started && !m_disposed; }

    SavedTagsState &m_clans;
    LiveWarSource &m_source;
    QPointer<LiveShell> m_shell;
    bool m_started = false;
    bool m_disposed = false;
    bool m_visible = true;
    bool m_appResumed = true;
    quint64 m_scanTimer = 0;
    std::optional<QDateTime> m_lastFullScanAt;
    bool m_scanning = false;
    QString m_scannedClansSig;
    std::optional<QList<LiveEntry>> m_lastScan;
    QString m_lastScanSig;
    QHash<QString, QDateTime> m_endedSeenAt;
    QSet<QString> m_leagueKeys;
    bool m_competitiveLive = false;
    QHash<QString, LiveWar> m_boardWars;
    QHash<QString, QSet<QString>> m_seenInsightKeys;
    QList<QMetaObject::Connection> m_connections;
};
