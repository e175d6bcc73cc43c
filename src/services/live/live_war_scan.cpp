/*
 * Polls the saved clans' wars and turns the answers into a list of entries for the board, plus a
 * few flags and a war strip for the shell. Triggers such as the timer, lifecycle, floating window
 * and store changes end in runScan, which reads, removes duplicates, keeps or replaces unanswered
 * clans, and then swaps in the new list. Signatures decide whether listeners hear of a change.
 * Work that resumes after a wait or a deferred call holds a QPointer and rechecks it, because the
 * scan may be gone by then. start() must come first: until then mounted() is false and scans
 * return at once.
 */
#include "services/live/live_war_scan.h"

#include "core/app_lifecycle.h"
#include "core/bool_notifier.h"
#include "core/json/json_document.h"
#include "core/json/json_write.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "services/live/live_shell.h"
#include "services/live/live_war_source.h"
#include "services/live/pip_service.h"
#include "state/saved_tags_state.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace live_scan {

namespace {

// Case and underscores are ignored, so "HARD_MODE" and "hardMode" both become "hardmode" and give
// ESPORT. An empty or unlisted modifier counts as NORMAL.
QString scanModalityOf(const QString &battleModifier)
{
    const QString m = battleModifier.toLower().remove(QLatin1Char('_'));
    if (m == QLatin1String("hardmode"))
        return QStringLiteral("ESPORT");
    if (m == QLatin1String("minusone"))
        return QStringLiteral("LEGEND_1");
    if (m == QLatin1String("minustwo"))
        return QStringLiteral("LEGEND_2");
    if (m == QLatin1String("minusthree"))
        return QStringLiteral("LEGEND_3");
    return QStringLiteral("NORMAL");
}

// Sorting the two tags makes the key the same from either side: A against B and B against A both
// give "A|B". runScan relies on this to list a war between two saved clans once.
QString scanPairKeyOf(const QString &a, const QString &b)
{
    QString x = tag_form::request(a);
    QString y = tag_form::request(b);
    if (y < x)
        std::swap(x, y);
    return x + QLatin1Char('|') + y;
}

QString scanUpperTrimmed(const QString &s)
{
    return s.trimmed().toUpper();
}

// Needs a non-null pointer, so it is called with std::current_exception() inside a catch block.
// Rethrowing is the way to reach the message of an exception whose type is unknown.
QString scanErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

} // namespace

// Unlike the pair key, this one has a direction: the same war seen from its two clans has two live
// keys. End times, league marks and board wars are all stored under it.
QString liveKeyOf(const LiveEntry &entry)
{
    return tag_form::request(entry.tag) + QLatin1Char('|') + tag_form::request(entry.war.opponentTag);
}

// Builds a JSON row and parses it back, so the result comes from RecentClanWar::fromJson like any
// other parsed row. An ended war is written as IN_WAR too; callers tell it apart by its date or by
// m_endedSeenAt.
RecentClanWar recentFromLive(const LiveWar &war, const QString &savedTag, const QString &name)
{
    const QString state = war.state.toLower();
    const bool inWar = state == QLatin1String("inwar") || war.isEnded();
    // The date means the end for a war in battle or ended, and the start for one in preparation.
    // Preparation falls back to the end time when no start is known, and a war without a usable
    // time gets the current time.
    std::optional<QDateTime> date = inWar ? war.endTime : (war.startTime ? war.startTime : war.endTime);
    const QDateTime when = date ? *date : Clock::current().now();
    json::Ordered o = json::Ordered::object();
    o["warKey"] = json::toStd(savedTag + QStringLiteral("_live"));
    o["date"] = json::toStd(iso8601::write(when.toUTC()));
    o["state"] = inWar ? "IN_WAR" : "PREPARATION";
    o["modality"] = json::toStd(scanModalityOf(war.battleModifier));
    o["stars"] = war.clan.stars;
    o["opponentStars"] = war.opponent.stars;
    o["avgDestruction"] = war.clan.attackersAvgDestruction().value_or(0.0);
    o["clanName"] = json::toStd(war.clan.name.isEmpty() ? name : war.clan.name);
    o["opponentName"] = json::toStd(war.opponent.name);
    o["opponentTag"] = json::toStd(war.opponent.tag);
    o["teamSize"] = war.teamSize;
    const json::Document doc = json::Document::parseOrNull(o.dump());
    return RecentClanWar::fromJson(doc.root());
}

// The order of the entries is part of the signature, so a list with the same wars in another order
// also counts as changed.
QString scanSig(const QList<LiveEntry> &entries)
{
    QStringList parts;
    for (const LiveEntry &e : entries) {
        const RecentClanWar &w = e.war;
        parts.append(QStringList{liveKeyOf(e), e.name, w.state, QString::number(w.stars),
                                 QString::number(w.opponentStars), QString::number(w.avgDestruction),
                                 QString::number(w.opponentDestruction), QString::number(w.date.toMSecsSinceEpoch()),
                                 w.result}
                         .join(QLatin1Char('|')));
    }
    return parts.join(QLatin1Char(';'));
}

QList<LiveEntry> byLiveName(QList<LiveEntry> entries)
{
    // The NUL between the names sorts below other characters, so "ab" with any opponent comes
    // before "abc"; the opponent's name decides only between equal clan names.
    const auto keyOf = [](const LiveEntry &e) {
        const QString clan = e.war.clanName.trimmed().isEmpty() ? e.name : e.war.clanName;
        return clan.trimmed().toLower() + QChar(u'\0') + e.war.opponentName.trimmed().toLower();
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const LiveEntry &a, const LiveEntry &b) { return keyOf(a) < keyOf(b); });
    return entries;
}

LiveStripWar stripWarOf(const LiveEntry &entry, const std::optional<LiveWar> &boardWar)
{
    LiveStripWar s;
    s.clanTag = tag_form::request(entry.tag);
    s.opponentTag = tag_form::request(entry.war.opponentTag);
    s.clanName = entry.war.clanName.trimmed().isEmpty() ? entry.name : entry.war.clanName.trimmed();
    s.opponentName = entry.war.opponentName.trimmed();
    // Both star counts come from the same source, the board's war if there is one and the scanned
    // row otherwise, so the score never mixes two readings.
    s.stars = boardWar ? boardWar->clan.stars : entry.war.stars;
    s.opponentStars = boardWar ? boardWar->opponent.stars : entry.war.opponentStars;
    s.inWar = entry.war.isInWar();
    s.date = entry.war.date;
    return s;
}

} // namespace live_scan

LiveWarScan::LiveWarScan(SavedTagsState &clans, LiveWarSource &source, LiveShell *shell, QObject *parent)
    : QObject(parent), m_clans(clans), m_source(source), m_shell(shell)
{}

LiveWarScan::~LiveWarScan()
{
    dispose();
}

void LiveWarScan::start()
{
    if (m_started)
        return;
    // Set before the first scan, because mounted() reads it and runScan would otherwise return
    // without reading.
    m_started = true;
    m_appResumed = AppLifecycle::instance().isResumed();
    m_connections << connect(&m_clans, &SavedTagsState::changed, this, &LiveWarScan::onSavedClansChanged);
    m_connections << connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &LiveWarScan::onLifecycle);
    m_connections << connect(&PipService::active(), &BoolNotifier::changed, this, &LiveWarScan::onPipChanged);
    scanLiveWars();
    syncScanTimer();
}

// May be called more than once; the destructor calls it as well. A scan waiting for an answer sees
// mounted() turn false when it resumes and stops there.
void LiveWarScan::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_scanTimer != 0)
        Scheduler::current().cancel(m_scanTimer);
    m_scanTimer = 0;
}

void LiveWarScan::setVisible(bool visible)
{
    // Only the change from hidden to shown scans. m_visible starts as true, so a first call with
    // true does nothing more.
    const bool appeared = visible && !m_visible;
    m_visible = visible;
    if (appeared)
        scanLiveWars();
}

void LiveWarScan::onWarEnded()
{
    scanLiveWars();
}

// The floating window counts as being on screen, so scanning goes on while the app itself is in
// the background.
bool LiveWarScan::onScreen() const
{
    return m_appResumed || PipService::active().value();
}

std::optional<QList<LiveEntry>> LiveWarScan::entries() const
{
    if (!m_lastScan)
        return std::nullopt;
    // Sorts a copy. m_lastScan keeps the scan's own order, which is the one the shell's strip
    // receives.
    return live_scan::byLiveName(*m_lastScan);
}

std::optional<LiveWar> LiveWarScan::boardWar(const QString &liveKey) const
{
    const auto it = m_boardWars.constFind(liveKey);
    if (it == m_boardWars.cend())
        return std::nullopt;
    return *it;
}

void LiveWarScan::setBoardWar(const QString &liveKey, const LiveWar &war)
{
    m_boardWars.insert(liveKey, war);
}

bool LiveWarScan::keepWithoutReading(const LiveEntry &entry, const QDateTime &time) const
{
    // The ended time is looked up before the state, because the row of an ended war still says
    // IN_WAR and would otherwise fall under the longer limit below.
    const auto seen = m_endedSeenAt.constFind(live_scan::liveKeyOf(entry));
    if (seen != m_endedSeenAt.cend())
        return seen->msecsTo(time) < kEndedListedMs;
    // For a war in battle the date is its end: one due to end at 20:00 is kept without an answer
    // until 20:15. For preparation the date is the start, and the limit is 5 minutes after it.
    if (entry.war.isInWar())
        return time < entry.war.date.addMSecs(kKeepInWarMs);
    if (entry.war.isPreparation())
        return time < entry.war.date.addMSecs(kKeepPreparationMs);
    return false;
}

QString LiveWarScan::savedClansSig() const
{
    QStringList tags;
    for (const TagItem &item : m_clans.items())
        tags.append(item.tag);
    // Sorted so that reordering the saved clans does not look like a change of the set.
    std::sort(tags.begin(), tags.end());
    return tags.join(QLatin1Char(','));
}

QCoro::Task<void> LiveWarScan::scanLiveWars(bool full)
{
    // The work sits in a static coroutine holding a QPointer, since a member coroutine would go on
    // using a dangling this if the scan were destroyed during a wait.
    return runScan(QPointer<LiveWarScan>(this), full);
}

QCoro::Task<void> LiveWarScan::runScan(QPointer<LiveWarScan> self, bool full)
{
    // A request made while a scan runs is dropped, not queued. Off screen, only the very first
    // scan is let through, so that there is a list to show.
    if (!self || self->m_scanning || !self->mounted() || (!self->onScreen() && self->m_lastScan))
        co_return;
    const QList<TagItem> items = self->m_clans.items();
    QStringList sigTags;
    for (const TagItem &item : items)
        sigTags.append(item.tag);
    // Must be built exactly as savedClansSig() builds it. If the two differed for the same clans,
    // the check at the end of each scan would start another one without end. It is stored before
    // the read, so a clan saved during the wait shows up as a difference afterwards.
    std::sort(sigTags.begin(), sigTags.end());
    self->m_scannedClansSig = sigTags.join(QLatin1Char(','));

    const QDateTime now = Clock::current().now();
    const bool isFull = full || !self->m_lastScan || !self->m_lastFullScanAt ||
                        self->m_lastFullScanAt->msecsTo(now) >= kFullScanAfterMs;
    // Stamped before the read, so a failed full scan also delays the next periodic one. With a
    // full scan at 0 s, ticks at 30, 60 and 90 s are quick and one at 120 s is full.
    if (isFull)
        self->m_lastFullScanAt = now;

    QList<TagItem> toRead;
    if (isFull) {
        toRead = items;
    } else {
        // A quick scan reads only clans that have an entry in the last list. With an empty list it
        // reads nothing, and a new war is found by the next full scan.
        QSet<QString> live;
        for (const LiveEntry &e : *self->m_lastScan)
            live.insert(tag_form::request(e.tag));
        for (const TagItem &item : items)
            if (live.contains(tag_form::request(item.tag)))
                toRead.append(item);
        if (toRead.isEmpty())
            co_return;
    }

    // From here on, each exit with the object still alive has to clear the flag, or later scans
    // would all be refused.
    self->m_scanning = true;
    QStringList tags;
    for (const TagItem &item : toRead)
        tags.append(item.tag);
    LiveWarSource &source = self->m_source;
    LiveWarsResult result;
    bool readFailed = false;
    try {
        result = co_await source.liveWarsWithFailures(tags, std::chrono::milliseconds(kEndedWithinMs));
    } catch (...) {
        // A failed read leaves the last list untouched; the code below skips straight to clearing
        // the flag.
        readFailed = true;
        if (self)
            qWarning().noquote() << "Falha na varredura de guerras ao vivo: " + live_scan::scanErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!self->mounted()) {
        self->m_scanning = false;
        co_return;
    }
    if (!readFailed) {
        // Active clan first, the others in saved order.
        const std::optional<QString> active = self->m_clans.activeTag();
        // The first clan of a pair wins below, so when the active clan fights another saved clan,
        // the war is listed from the active clan's side.
        std::stable_sort(toRead.begin(), toRead.end(), [&](const TagItem &a, const TagItem &b) {
            const bool aActive = active && tag_form::request(a.tag) == tag_form::request(*active);
            const bool bActive = active && tag_form::request(b.tag) == tag_form::request(*active);
            return aActive && !bActive;
        });
        QList<LiveEntry> found;
        QSet<QString> pairs;
        QSet<QString> skippedEnded;
        bool competitive = false;
        // A copy, because the fallback read below can wait, and onSavedClansChanged may trim
        // m_lastScan in the meantime.
        const std::optional<QList<LiveEntry>> previous = self->m_lastScan;

        for (const TagItem &item : toRead) {
            const auto war = result.wars.constFind(tag_form::request(item.tag));
            if (war == result.wars.cend())
                continue;
            // Caught per clan, so one unreadable war costs its own entry and not the whole scan.
            try {
                const QString pair = live_scan::scanPairKeyOf(item.tag, war->opponent.tag);
                if (pairs.contains(pair))
                    continue;
                const QString name = !item.name.isEmpty()      ? item.name
                                     : !war->clan.name.isEmpty() ? war->clan.name
                                                                 : item.tag;
                LiveEntry entry{name, item.tag, live_scan::recentFromLive(*war, item.tag, name)};
                const QString key = live_scan::liveKeyOf(entry);
                if (war->state.toLower() == QLatin1String("warended")) {
                    // The age counts from the scan that first saw the war ended, not from its end
                    // time. First seen at 20:02:00, it is still listed at 20:06:30 (270 s) and
                    // left out at 20:07:00 (300 s).
                    if (!self->m_endedSeenAt.contains(key))
                        self->m_endedSeenAt.insert(key, now);
                    if (self->m_endedSeenAt.value(key).msecsTo(now) >= kEndedListedMs) {
                        skippedEnded.insert(key);
                        continue;
                    }
                    self->m_boardWars.insert(key, *war);
                }
                pairs.insert(pair);
                found.append(entry);
                if (war->warType.toUpper() == QLatin1String("LEAGUE"))
                    self->m_leagueKeys.insert(key);
                if (war->state.toLower() == QLatin1String("inwar") && war->isCompetitive())
                    competitive = true;
            } catch (...) {
                qDebug().noquote() << "Guerra ao vivo ignorada (" + item.tag + "): " +
                                          live_scan::scanErrorText(std::current_exception());
            }
        }

        // Second pass, for clans without a war in the answer. An earlier entry still within its
        // time limit is kept, whether the read failed or simply returned nothing; this avoids
        // dropping a war over one missing answer.
        for (const TagItem &item : toRead) {
            const QString norm = tag_form::request(item.tag);
            if (result.wars.contains(norm))
                continue;
            std::optional<LiveEntry> kept;
            if (previous)
                for (const LiveEntry &e : *previous)
                    if (tag_form::request(e.tag) == norm && self->keepWithoutReading(e, now)) {
                        kept = e;
                        break;
                    }
            if (kept) {
                const QString pair = live_scan::scanPairKeyOf(kept->tag, kept->war.opponentTag);
                if (pairs.contains(pair))
                    continue;
                pairs.insert(pair);
                found.append(*kept);
                // Only the row is at hand here, so its modality stands in for isCompetitive().
                // League wars are left out through the keys remembered when they were read.
                if (!self->m_leagueKeys.contains(live_scan::liveKeyOf(*kept)) &&
                    live_scan::scanUpperTrimmed(kept->war.modality) != QLatin1String("NORMAL"))
                    competitive = true;
                continue;
            }
            // The clan was read and has no war, so it gets no entry; only a failed read goes on to
            // the recorded wars.
            if (!result.failed.contains(norm))
                continue;
            // The live read failed and nothing is kept: the clan's recorded wars of this month.
            std::optional<RecentClanWar> row = co_await fallbackRow(self, item.tag);
            // Destruction is checked after each wait, before self is touched again; disposal is
            // checked once, after the loop.
            if (!self)
                co_return;
            if (!row)
                continue;
            // Without an opponent tag there is nothing to compare, so the row is listed without
            // the duplicate check.
            if (!row->opponentTag.trimmed().isEmpty()) {
                const QString pair = live_scan::scanPairKeyOf(item.tag, row->opponentTag);
                if (pairs.contains(pair))
                    continue;
                pairs.insert(pair);
            }
            found.append(LiveEntry{item.name.isEmpty() ? item.tag : item.name, item.tag, *row});
            if (row->isInWar() && live_scan::scanUpperTrimmed(row->modality) != QLatin1String("NORMAL"))
                competitive = true;
        }

        if (!self->mounted()) {
            self->m_scanning = false;
            co_return;
        }
        // Being stable, the sort keeps the active clan first within the wars in battle and within
        // the rest.
        std::stable_sort(found.begin(), found.end(), [](const LiveEntry &a, const LiveEntry &b) {
            return a.war.isInWar() && !b.war.isInWar();
        });
        self->m_competitiveLive = competitive;

        // Prune: the first-seen times of wars skipped as too old stay, so that the repository's
        // 1200 s of ended wars cannot bring them back.
        QSet<QString> keys;
        for (const LiveEntry &e : found)
            keys.insert(live_scan::liveKeyOf(e));
        for (auto it = self->m_endedSeenAt.begin(); it != self->m_endedSeenAt.end();)
            it = keys.contains(it.key()) || skippedEnded.contains(it.key()) ? std::next(it)
                                                                             : self->m_endedSeenAt.erase(it);
        for (auto it = self->m_leagueKeys.begin(); it != self->m_leagueKeys.end();)
            it = keys.contains(*it) ? std::next(it) : self->m_leagueKeys.erase(it);

        const QString sig = live_scan::scanSig(found);
        // The first scan always counts as a change. An empty result has an empty signature, equal
        // to the initial m_lastScanSig, and listeners would otherwise never learn that the scan
        // had finished.
        const bool same = previous.has_value() && sig == self->m_lastScanSig;
        // Replaced before the signal, so that slots calling entries() see the new list.
        self->m_lastScan = found;
        if (!same) {
            self->m_lastScanSig = sig;
            emit self->entriesChanged();
        }
        self->publishLiveAvailable();
    }
    // Cleared before the call below, which starts a new scan if the saved clans changed during
    // this one; with the flag still set, that scan would be refused.
    self->m_scanning = false;
    if (self->mounted())
        self->onSavedClansChanged();
}

// Returns the first row in battle or preparation from this month's summary. Preparation may be
// marked in either the state or the result, so both are tested. A failure gives none, which the
// caller treats like no war.
QCoro::Task<std::optional<RecentClanWar>> LiveWarScan::fallbackRow(QPointer<LiveWarScan> self, QString savedTag)
{
    try {
        ClanSummaryOptions options;
        options.clanTags = {savedTag};
        const ClanSummary summary =
            co_await self->m_source.clanSummary(savedTag, DatePeriod::currentMonth(), options);
        for (const RecentClanWar &w : summary.recentWars)
            if (w.isInWar() || live_scan::scanUpperTrimmed(w.state) == QLatin1String("PREPARATION") ||
                live_scan::scanUpperTrimmed(w.result) == QLatin1String("PREPARATION"))
                co_return w;
    } catch (...) {
        qDebug().noquote() << "Sem guerra ao vivo para " + savedTag + ": " + live_scan::scanErrorText(std::current_exception());
    }
    co_return std::nullopt;
}

void LiveWarScan::onSavedClansChanged()
{
    if (!mounted())
        return;
    // The same set may still have a new active clan, which affects the priority flag, so the flags
    // are worked out again without a read.
    if (savedClansSig() == m_scannedClansSig) {
        publishLiveAvailable();
        return;
    }
    if (m_lastScan) {
        QSet<QString> saved;
        for (const TagItem &item : m_clans.items())
            saved.insert(item.tag);
        // Entries of removed clans leave the board at once instead of waiting for the next answer.
        QList<LiveEntry> kept;
        for (const LiveEntry &e : *m_lastScan)
            if (saved.contains(e.tag))
                kept.append(e);
        if (kept.size() != m_lastScan->size()) {
            m_lastScan = kept;
            // The old signature no longer describes the trimmed list; once cleared, the next scan
            // that finds a war counts as a change.
            m_lastScanSig.clear();
            emit entriesChanged();
            publishLiveAvailable();
        }
    }
    scanLiveWars();
}

void LiveWarScan::onLifecycle()
{
    const bool resumed = AppLifecycle::instance().isResumed();
    if (resumed == m_appResumed)
        return;
    // Updated before scanning, because onScreen() reads it and would otherwise refuse the scan on
    // return to the foreground.
    m_appResumed = resumed;
    if (resumed)
        scanLiveWars();
    syncScanTimer();
}

void LiveWarScan::onPipChanged()
{
    if (!mounted())
        return;
    // Sent although the entries are the same, so that listeners rebuild for the window's new
    // state.
    emit entriesChanged();
    syncScanTimer();
    if (PipService::active().value())
        scanLiveWars();
}

// Safe to repeat: a nonzero m_scanTimer means a timer is running, so a second one is not started.
// The callback holds a bare this, which is why dispose() has to cancel the timer before the object
// goes away.
void LiveWarScan::syncScanTimer()
{
    if (!mounted() || !onScreen()) {
        if (m_scanTimer != 0)
            Scheduler::current().cancel(m_scanTimer);
        m_scanTimer = 0;
        return;
    }
    if (m_scanTimer == 0)
        m_scanTimer = Scheduler::current().schedulePeriodic(kQuickScanMs, [this] { scanLiveWars(false); });
}

void LiveWarScan::publishLiveAvailable()
{
    if (!m_shell)
        return;
    const QDateTime now = Clock::current().now();
    bool available = false;
    bool liveNow = false;
    bool activeLive = false;
    const std::optional<QString> active = m_clans.activeTag();
    if (m_lastScan)
        for (const LiveEntry &e : *m_lastScan) {
            available = available || e.war.isInWar() || e.war.isPreparation();
            // The date is the end time here. A war that ended at 20:00 and is still listed at
            // 20:01 counts as available but not as live now.
            const bool running = e.war.isInWar() && e.war.date > now;
            liveNow = liveNow || running;
            activeLive = activeLive || (running && active && e.tag == *active);
        }
    // Priority needs a war still running, and either the active clan's own war among those or a
    // competitive one from the last scan.
    const bool priority = liveNow && (activeLive || m_competitiveLive);
    // Called before the early return, since the war list can change while the three flags stay the
    // same.
    publishLiveWars(now);
    if (available == m_shell->liveAvailable() && liveNow == m_shell->liveNow() && priority == m_shell->livePriority())
        return;
    const QPointer<LiveWarScan> self(this);
    // Runs after the current turn, when the scan may have been disposed of or the shell destroyed,
    // so all three are checked again. The flags are captured by value, as computed now.
    Scheduler::current().schedule(0, [self, available, liveNow, priority] {
        if (!self || !self->mounted() || !self->m_shell)
            return;
        self->m_shell->setLiveAvailable(available);
        self->m_shell->setLiveNow(liveNow);
        self->m_shell->setLivePriority(priority);
    });
}

void LiveWarScan::publishLiveWars(const QDateTime &now)
{
    // Before the first scan the shell keeps its list; an empty one is published only once a scan
    // has found nothing to show.
    if (!m_shell || !m_lastScan)
        return;
    QList<LiveStripWar> wars;
    for (const LiveEntry &e : *m_lastScan) {
        const bool prep = live_scan::scanUpperTrimmed(e.war.state) == QLatin1String("PREPARATION") ||
                          live_scan::scanUpperTrimmed(e.war.result) == QLatin1String("PREPARATION");
        // Ended wars stay in the entries for a while but leave the strip as soon as their end time
        // has passed.
        if (prep || (e.war.isInWar() && now < e.war.date))
            wars.append(live_scan::stripWarOf(e, boardWar(live_scan::liveKeyOf(e))));
    }
    const auto joined = [](const QList<LiveStripWar> &list) {
        QStringList sigs;
        for (const LiveStripWar &w : list)
            sigs.append(w.signature());
        return sigs.join(QLatin1Char(';'));
    };
    // Compared with what the shell holds now, by joined signatures, so an unchanged list schedules
    // nothing.
    if (joined(wars) == joined(m_shell->followedWars()))
        return;
    const QPointer<LiveWarScan> self(this);
    Scheduler::current().schedule(0, [self, wars] {
        if (self && self->mounted() && self->m_shell)
            self->m_shell->setFollowedWars(wars);
    });
}
