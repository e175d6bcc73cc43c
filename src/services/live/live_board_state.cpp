/*
 * Holds the live board: which wars are live, which squares they sit in, which one is maximised,
 * and the focus mode that shows them in turn. The free functions in live_board compute layouts,
 * pools and swipe targets from their arguments alone; LiveBoardState keeps the state, emits
 * changed() and writes the layout to the preferences. Scans enter through applyScan(), which also
 * drops the squares of wars that are gone and may end the focus mode. That mode runs on one timer,
 * which autoNext() and autoShow() set again in turn. After dispose() the timers are cancelled and
 * the changing methods do nothing or emit nothing.
 */
#include "services/live/live_board_state.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/engines/tolerance.h"
#include "platform/preferences_store.h"
#include "state/app_settings_state.h"

#include <QRectF>
#include <QSet>

#include <cmath>
#include <limits>

namespace live_board {

// Tries every column count from 1 to the number of squares and keeps the one that shows the cards
// largest, with the cell shape closest to a card's as the tie-break. Fewer than one square is laid
// out as one.
GridFit gridFit(int squares, qreal width, qreal height)
{
    GridFit out;
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(width > 0) || !(height > 0))
        return out;
    const int n = std::max(1, squares);
    int bestColumns = 1;
    qreal bestScale = 0;
    qreal bestDeviation = std::numeric_limits<qreal>::infinity();
    const qreal aspect = kCardWidth / kCardHeight;
    bool any = false;
    for (int c = 1; c <= n; ++c) {
        // Rounds up: 5 squares in 2 columns need (5 + 2 - 1) / 2 = 3 rows.
        const int r = (n + c - 1) / c;
        const qreal w = (width - (c - 1) * kGridGap) / c;
        const qreal h = (height - (r - 1) * kGridGap) / r;
        if (!(w > 0) || !(h > 0))
            continue; // no room for a cell with this many columns or rows
        const qreal s = std::min({w / kCardWidth, h / kCardHeight, kMaxScale});
        const qreal d = std::abs(w / h - aspect);
        // A column count wins when its scale is more than 0.02 better, or when it is at most about
        // 0.02 worse and its cells are closer to the card's shape.
        if (!any || s > bestScale + 0.02 || (tolerance::geq(s, bestScale - 0.02) && d < bestDeviation)) {
            bestColumns = c;
            bestDeviation = d;
            // Keeps the largest scale seen, not the winner's. If 0.79 wins by shape over 0.80, the
            // bar stays at 0.80 - 0.02 = 0.78; otherwise a row of near ties could lower the scale
            // step by step.
            bestScale = std::max(bestScale, s);
            any = true;
        }
    }
    if (!any)
        return out;
    out.columns = bestColumns;
    out.rows = (n + bestColumns - 1) / bestColumns;
    out.cellWidth = (width - (out.columns - 1) * kGridGap) / out.columns;
    out.cellHeight = (height - (out.rows - 1) * kGridGap) / out.rows;
    // bestScale stays as measured, while scale is raised to kMinScale when the cells are smaller
    // than that, so a card at this scale can be larger than its cell.
    out.bestScale = bestScale;
    out.scale = std::clamp(bestScale, kMinScale, kMaxScale);
    return out;
}

// Places the squares row by row, with the whole block centred in the height and each row centred
// in the width.
QList<QRectF> gridCells(const GridFit &fit, int squares, qreal width, qreal height)
{
    QList<QRectF> cells;
    if (fit.empty() || squares <= 0)
        return cells;
    const qreal blockHeight = fit.rows * fit.cellHeight + (fit.rows - 1) * kGridGap;
    const qreal top = (height - blockHeight) / 2;
    for (int i = 0; i < squares; ++i) {
        const int row = i / fit.columns;
        // The last row may be short: 5 squares in 3 columns leave min(3, 5 - 3) = 2 for the second
        // row, and the row width below centres those two.
        const int inRow = std::min(fit.columns, squares - row * fit.columns);
        const qreal rowWidth = inRow * fit.cellWidth + (inRow - 1) * kGridGap;
        const qreal left = (width - rowWidth) / 2;
        const int col = i % fit.columns;
        cells.append(QRectF(left + col * (fit.cellWidth + kGridGap), top + row * (fit.cellHeight + kGridGap),
                            fit.cellWidth, fit.cellHeight));
    }
    return cells;
}

// Reads a stored layout. A missing list or one of a length outside the limits gives two empty
// squares. An empty or repeated key becomes an empty square, so the others keep their places and
// no war appears twice: "A", "", "A" gives A and two empty squares.
QList<LiveSlot> slotsFromStored(const std::optional<QStringList> &stored)
{
    if (!stored || stored->size() < kMinSlots || stored->size() > kMaxSlots)
        return {std::nullopt, std::nullopt};
    QList<LiveSlot> out;
    QSet<QString> seen;
    for (const QString &key : *stored) {
        if (key.isEmpty() || seen.contains(key)) {
            out.append(std::nullopt);
            continue;
        }
        seen.insert(key);
        out.append(key);
    }
    return out;
}

// An empty square is written as an empty string, which slotsFromStored() turns back into an empty
// square, so positions survive the round trip.
QStringList storedFromSlots(const QList<LiveSlot> &squares)
{
    QStringList out;
    for (const LiveSlot &s : squares)
        out.append(s.value_or(QString()));
    return out;
}

// Keeps a key in one square only. If it already sits elsewhere, the two squares swap: placing C at
// index 0 of [A, B, C] gives [C, B, A]. An index outside the list changes nothing.
QList<LiveSlot> placeInSlot(QList<LiveSlot> squares, int index, const QString &key)
{
    if (index < 0 || index >= squares.size())
        return squares;
    const qsizetype at = squares.indexOf(LiveSlot(key));
    if (at >= 0 && at != index)
        squares[at] = squares[index];
    squares[index] = key;
    return squares;
}

QList<LiveSlot> clearSlot(QList<LiveSlot> squares, int index)
{
    if (index >= 0 && index < squares.size())
        squares[index] = std::nullopt;
    return squares;
}

QList<LiveSlot> removeSlot(QList<LiveSlot> squares, int index)
{
    if (index >= 0 && index < squares.size())
        squares.removeAt(index);
    return squares;
}

// Sets no upper limit itself; LiveBoardState::addSlot() checks kMaxSlots before the call.
QList<LiveSlot> addSlot(QList<LiveSlot> squares)
{
    squares.append(std::nullopt);
    return squares;
}

namespace {

QSet<QString> entryKeys(const QList<LiveEntry> &entries)
{
    QSet<QString> keys;
    for (const LiveEntry &e : entries)
        keys.insert(live_scan::liveKeyOf(e));
    return keys;
}

} // namespace

// A further square is offered only when each present one holds a live war, another live war is
// left over, and the limit is not reached. Two filled squares and three live wars allow it; one
// empty square among them does not.
bool mosaicCanAdd(const QList<LiveSlot> &squares, const QList<LiveEntry> &entries)
{
    const QSet<QString> live = entryKeys(entries);
    int placed = 0;
    for (const LiveSlot &s : squares)
        if (s && live.contains(*s))
            ++placed;
    return placed == squares.size() && placed < entries.size() && squares.size() < kMaxSlots;
}

// A square without a live war is listed only while some live war has no square, as a place to put
// it. Each item keeps its index in the full layout: with [A, empty, B] and only A and B live, the
// result has the indices 0 and 2, so an edit still reaches the right square.
QList<ShownSquare> shownSquares(const QList<LiveSlot> &squares, const QList<LiveEntry> &entries)
{
    QHash<QString, LiveEntry> byKey;
    for (const LiveEntry &e : entries)
        byKey.insert(live_scan::liveKeyOf(e), e);
    const bool anyUnplaced = !unplacedEntries(squares, entries).isEmpty();
    QList<ShownSquare> out;
    for (int i = 0; i < squares.size(); ++i) {
        const LiveSlot &s = squares[i];
        if (s && byKey.contains(*s))
            out.append({i, byKey.value(*s)});
        else if (anyUnplaced)
            out.append({i, std::nullopt});
    }
    return out;
}

QList<LiveEntry> unplacedEntries(const QList<LiveSlot> &squares, const QList<LiveEntry> &entries)
{
    QSet<QString> shown;
    for (const LiveSlot &s : squares)
        if (s)
            shown.insert(*s);
    QList<LiveEntry> out;
    for (const LiveEntry &e : entries)
        if (!shown.contains(live_scan::liveKeyOf(e)))
            out.append(e);
    return out;
}

// Gives a result only for an ended war. Stars decide and destruction counts only when they are
// equal: 30 to 30 stars with 95.5 to 94 percent is a victory for the clan, and equal on both is a
// draw.
std::optional<ResultBadge> liveResult(const std::optional<LiveWar> &war)
{
    if (!war || !war->isEnded())
        return std::nullopt;
    int order = 0;
    if (war->clan.stars != war->opponent.stars)
        order = war->clan.stars > war->opponent.stars ? 1 : -1;
    else if (war->clan.destructionPercentage != war->opponent.destructionPercentage)
        order = war->clan.destructionPercentage > war->opponent.destructionPercentage ? 1 : -1;
    if (order > 0)
        return ResultBadge{L10n::tr("Vitória", "Victory", "Victoria"), ResultTone::good};
    if (order < 0)
        return ResultBadge{L10n::tr("Derrota", "Defeat", "Derrota"), ResultTone::bad};
    return ResultBadge{L10n::tr("Empate", "Draw", "Empate"), ResultTone::neutral};
}

// The entry's own name stands in for a blank clan name; without an opponent name the title is the
// clan alone.
QString warTitle(const LiveEntry &entry)
{
    const QString clan = entry.war.clanName.trimmed().isEmpty() ? entry.name : entry.war.clanName;
    if (entry.war.opponentName.trimmed().isEmpty())
        return clan;
    return clan + QStringLiteral(" x ") + entry.war.opponentName;
}

// The wars the focus mode may show. With no key in any square that is every entry; otherwise it is
// the placed wars that are live, in the order of the squares. Keys of which none is live therefore
// give an empty pool, not every entry.
QList<LiveEntry> focusPool(const QList<LiveEntry> &entries, const QList<LiveSlot> &squares)
{
    bool anyKey = false;
    for (const LiveSlot &s : squares)
        anyKey = anyKey || s.has_value();
    if (!anyKey)
        return entries;
    QHash<QString, LiveEntry> byKey;
    for (const LiveEntry &e : entries)
        byKey.insert(live_scan::liveKeyOf(e), e);
    QList<LiveEntry> out;
    for (const LiveSlot &s : squares)
        if (s && byKey.contains(*s))
            out.append(byKey.value(*s));
    return out;
}

// True when no war of the pool is in battle or preparation, which includes an empty pool.
bool focusFinished(const QList<LiveEntry> &entries, const QList<LiveSlot> &squares)
{
    for (const LiveEntry &e : focusPool(entries, squares))
        if (e.war.isInWar() || e.war.isPreparation())
            return false;
    return true;
}

// Wars in battle push out the rest; the whole pool is used only when none is in battle.
QList<LiveEntry> rotationOf(const QList<LiveEntry> &pool)
{
    QList<LiveEntry> inBattle;
    for (const LiveEntry &e : pool)
        if (e.war.isInWar())
            inBattle.append(e);
    return inBattle.isEmpty() ? pool : inBattle;
}

// The neighbour a swipe leads to, going round at both ends. There is none for a single key, an
// unknown current key or a swipe that is too slow.
std::optional<SwipeTarget> swipeTarget(const QStringList &keys, const QString &current, qreal velocity)
{
    const qsizetype at = keys.indexOf(current);
    if (keys.size() <= 1 || at < 0 || std::isnan(velocity))
        return std::nullopt;
    if (!tolerance::geq(std::abs(velocity), kSwipeVelocity))
        return std::nullopt;
    const qsizetype n = keys.size();
    // Adding n keeps the index from going negative: a positive velocity at the first of three keys
    // gives (0 - 1 + 3) % 3 = 2, the last one, with direction -1.
    if (velocity > 0)
        return SwipeTarget{keys[(at - 1 + n) % n], -1};
    return SwipeTarget{keys[(at + 1) % n], 1};
}

} // namespace live_board

LiveBoardState::LiveBoardState(PreferencesStore *prefs, QObject *parent) : QObject(parent), m_prefs(prefs)
{
    m_insightsConnection = connect(&AppSettingsState::liveInsights(), &LiveInsightsSwitch::changed, this,
                                   [this] { onLiveInsightsPref(); });
}

LiveBoardState::~LiveBoardState()
{
    dispose();
}

PreferencesStore &LiveBoardState::prefs() const
{
    return m_prefs ? *m_prefs : PreferencesStore::instance();
}

// The scheduled jobs and the settings connection capture this, so they must end before the object
// does. The destructor calls it again, hence the early return.
void LiveBoardState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    Scheduler::current().cancel(m_focusTimer);
    Scheduler::current().cancel(m_scrollJob);
    m_focusTimer = 0;
    m_scrollJob = 0;
    disconnect(m_insightsConnection);
}

// Replaces the entries only; squares, maximised war and focus mode stay as they are, unlike in
// applyScan().
void LiveBoardState::setEntries(const QList<LiveEntry> &entries)
{
    if (m_entries == entries)
        return;
    m_entries = entries;
    if (!m_disposed)
        emit changed();
}

std::optional<LiveWar> LiveBoardState::boardWar(const QString &key) const
{
    return m_boardWar ? m_boardWar(key) : std::nullopt;
}

// Takes a scan's result. A square is dropped only when its war was in the previous entries and is
// missing now, so a stored key that has not been live yet keeps its square. On the first scan
// nothing counts as removed.
void LiveBoardState::applyScan(const QList<LiveEntry> &entries, bool firstScan)
{
    if (m_disposed)
        return;
    QSet<QString> now;
    for (const LiveEntry &e : entries)
        now.insert(live_scan::liveKeyOf(e));
    QSet<QString> removed;
    if (!firstScan) {
        for (const LiveEntry &e : m_entries) {
            const QString key = live_scan::liveKeyOf(e);
            if (!now.contains(key))
                removed.insert(key);
        }
    }
    const QList<LiveSlot> before = m_slots;
    QList<LiveSlot> pruned;
    bool dropped = false;
    for (const LiveSlot &s : m_slots) {
        if (s && removed.contains(*s)) {
            dropped = true;
            continue;
        }
        pruned.append(s);
    }
    // The board never holds fewer squares than a stored layout may have.
    while (pruned.size() < live_board::kMinSlots)
        pruned.append(std::nullopt);
    // Asks with the layout from before the pruning. Once the last keys are pruned, focusPool()
    // would fall back to every entry, and the focus would run on with wars that were never placed.
    const bool endFocus = m_liveAuto && live_board::focusFinished(entries, before);
    // Compared before m_entries is replaced, otherwise the two would always be equal.
    const bool entriesChanged = m_entries != entries;
    m_entries = entries;
    if (dropped)
        m_slots = pruned;
    if (entriesChanged || dropped)
        emit changed();
    // setLiveAuto() writes the layout itself, including the pruned squares, so a separate write is
    // needed only when the focus goes on.
    if (endFocus)
        setLiveAuto(false);
    else if (dropped)
        persistLiveView();
}

// None also when a key is set but its war is not live. The key is kept, so the war is maximised
// again if it returns.
std::optional<LiveEntry> LiveBoardState::maximizedEntry() const
{
    if (!m_maximizedKey)
        return std::nullopt;
    for (const LiveEntry &e : m_entries)
        if (live_scan::liveKeyOf(e) == *m_maximizedKey)
            return e;
    return std::nullopt;
}

// The order matters: a maximised war wins over the focus mode but needs a second entry beside it,
// and a single entry is shown as such whatever the mode.
LiveView LiveBoardState::liveView() const
{
    if (m_entries.isEmpty())
        return LiveView::none;
    if (maximizedEntry() && m_entries.size() >= 2)
        return LiveView::maximized;
    if (m_entries.size() == 1)
        return LiveView::single;
    return m_liveAuto ? LiveView::focus : LiveView::mosaic;
}

// Changes when the view or its fixed war changes. The focus view carries no key, so moving from
// war to war keeps the same identity.
QString LiveBoardState::viewIdentity() const
{
    switch (liveView()) {
    case LiveView::none:
        return {};
    case LiveView::maximized:
        // The dereference relies on liveView() answering maximized only when the entry was found.
        return QStringLiteral("max|") + live_scan::liveKeyOf(*maximizedEntry());
    case LiveView::single:
        return QStringLiteral("one|") + live_scan::liveKeyOf(m_entries.first());
    case LiveView::focus:
        return QStringLiteral("focus");
    case LiveView::mosaic:
        return QStringLiteral("mosaic");
    }
    return {};
}

// The common way for edits of the squares: it emits and saves on each call, even when the new
// layout equals the old one.
void LiveBoardState::setSlots(QList<LiveSlot> squares)
{
    if (m_disposed)
        return;
    m_slots = std::move(squares);
    emit changed();
    persistLiveView();
}

void LiveBoardState::placeInSlot(int index, const QString &key)
{
    setSlots(live_board::placeInSlot(m_slots, index, key));
}

void LiveBoardState::clearSlot(int index)
{
    setSlots(live_board::clearSlot(m_slots, index));
}

void LiveBoardState::removeSlot(int index)
{
    setSlots(live_board::removeSlot(m_slots, index));
}

void LiveBoardState::addSlot()
{
    if (m_slots.size() < live_board::kMaxSlots)
        setSlots(live_board::addSlot(m_slots));
}

bool LiveBoardState::mosaicCanAdd() const
{
    return live_board::mosaicCanAdd(m_slots, m_entries);
}

// Holds exactly when liveView() would answer mosaic.
bool LiveBoardState::liveMosaicFits() const
{
    return !m_liveAuto && m_entries.size() >= 2 && !maximizedEntry();
}

// A key maximises that war, none returns to the board. The scroll position is noted on the way in
// and restored on the way out.
void LiveBoardState::toggleLiveMaximize(const std::optional<QString> &key)
{
    if (m_disposed)
        return;
    // Must be read before changed() goes out, as the maximised content can have another height.
    if (key && m_liveScroll && m_liveScroll->offset)
        m_liveScrollOffset = m_liveScroll->offset();
    m_maximizedKey = key;
    emit changed();
    persistLiveView();
    // Drops the jump of an earlier toggle, so only the latest one moves the page.
    Scheduler::current().cancel(m_scrollJob);
    const bool maximising = key.has_value();
    // After the frame the new content has its height.
    m_scrollJob = Scheduler::current().schedule(0, [this, maximising] {
        m_scrollJob = 0;
        if (m_disposed || !m_liveScroll || !m_liveScroll->jumpTo)
            return;
        const qreal extent = m_liveScroll->maxExtent ? std::max<qreal>(0, m_liveScroll->maxExtent()) : 0;
        // The content may have become shorter meanwhile: a noted offset of 900 with an extent of
        // 600 jumps to 600.
        m_liveScroll->jumpTo(maximising ? 0 : std::clamp<qreal>(m_liveScrollOffset, 0, extent));
    });
}

// Each value has its own type check, so a stored value of the wrong type falls back to its default
// and the others are still read. Any other failure leaves the board untouched.
QCoro::Task<void> LiveBoardState::loadLiveViewMode()
{
    QPointer<LiveBoardState> self(this);
    PreferencesStore &store = prefs();
    QList<LiveSlot> squares{std::nullopt, std::nullopt};
    std::optional<QString> max;
    bool autoOn = false;
    try {
        std::optional<QStringList> stored;
        try {
            stored = store.getStringList(kSlotsKey);
        } catch (const PreferencesTypeError &) {
        }
        squares = live_board::slotsFromStored(stored);
        try {
            const std::optional<QString> m = store.getString(kMaxKey);
            if (m && !m->isEmpty())
                max = *m;
        } catch (const PreferencesTypeError &) {
        }
        try {
            autoOn = store.getBool(kAutoKey).value_or(false);
        } catch (const PreferencesTypeError &) {
        }
    } catch (...) {
        co_return; // the board keeps its in-memory layout
    }
    if (!self || self->m_disposed)
        co_return;
    // Set directly and not through setLiveAuto(), which would clear the maximised war, write the
    // values back and start the rotation.
    self->m_liveAuto = autoOn;
    self->m_slots = squares;
    self->m_maximizedKey = max;
    emit self->changed();
}

namespace {

// Failures of the board's writes are swallowed: the board keeps its layout in memory.
QCoro::Task<void> awaitBoardWrites(QCoro::Task<void> autoWrite, QCoro::Task<void> slotsWrite,
                                   QCoro::Task<void> maxWrite)
{
    // Each write is awaited in its own try, so the failure of one does not keep the next from
    // being awaited.
    try {
        co_await std::move(autoWrite);
    } catch (...) {
    }
    try {
        co_await std::move(slotsWrite);
    } catch (...) {
    }
    try {
        co_await std::move(maxWrite);
    } catch (...) {
    }
}

} // namespace

void LiveBoardState::persistLiveView()
{
    if (m_disposed)
        return;
    PreferencesStore &store = prefs();
    // Each write changes the store's memory when called, so a later persist always wins.
    QCoro::Task<void> autoWrite = store.setBool(kAutoKey, m_liveAuto);
    QCoro::Task<void> slotsWrite = store.setStringList(kSlotsKey, live_board::storedFromSlots(m_slots));
    QCoro::Task<void> maxWrite = m_maximizedKey ? store.setString(kMaxKey, *m_maximizedKey) : store.remove(kMaxKey);
    // Nobody awaits this task; a QCoro coroutine runs on when its task object is dropped. It holds
    // only the three writes and no pointer to the board.
    awaitBoardWrites(std::move(autoWrite), std::move(slotsWrite), std::move(maxWrite));
}

// Clears the maximised war in both directions, since it would otherwise hide the focus view. When
// nothing in the pool is still running, autoNext() switches the mode off again at once.
void LiveBoardState::setLiveAuto(bool on)
{
    if (m_disposed || on == m_liveAuto)
        return;
    m_liveAuto = on;
    m_maximizedKey.reset();
    emit changed();
    persistLiveView();
    if (on) {
        autoNext();
    } else {
        Scheduler::current().cancel(m_focusTimer);
        m_focusTimer = 0;
    }
}

void LiveBoardState::autoShow(const QString &key, qint64 durationMs)
{
    if (m_disposed)
        return;
    // Restarts the time even when the key stays the same, so there is one timer at most and the
    // war gets its full duration from now.
    Scheduler::current().cancel(m_focusTimer);
    m_focusTimer = Scheduler::current().schedule(durationMs, [this] {
        m_focusTimer = 0;
        autoNext();
    });
    if (m_focusKey != key) {
        m_focusKey = key;
        emit changed();
    }
}

void LiveBoardState::autoNext()
{
    if (m_disposed || !m_liveAuto)
        return;
    closeFocusIfFinished();
    // closeFocusIfFinished() may just have ended the mode; going on would set a timer that nothing
    // needs.
    if (!m_liveAuto)
        return;
    m_focusDirection = 1;
    QStringList keys;
    for (const LiveEntry &e : autoEntries())
        keys.append(live_scan::liveKeyOf(e));
    // With nothing to show, the timer still runs, so the rotation picks up by itself once a war
    // appears.
    if (keys.isEmpty()) {
        Scheduler::current().cancel(m_focusTimer);
        m_focusTimer = Scheduler::current().schedule(live_board::kRotationMs, [this] {
            m_focusTimer = 0;
            autoNext();
        });
        return;
    }
    const qsizetype at = m_focusKey ? keys.indexOf(*m_focusKey) : -1;
    QString next;
    // Moves on when liveModeOpen() holds or the present war has left the rotation; otherwise the
    // same war stays and only the timer is renewed. An unknown war has index -1, so (-1 + 1)
    // starts at the first key, and the last of three gives (2 + 1) % 3 = 0.
    if (liveModeOpen() || at < 0)
        next = keys[(at + 1) % keys.size()];
    else
        next = *m_focusKey;
    autoShow(next, live_board::kRotationMs);
}

void LiveBoardState::closeFocusIfFinished()
{
    if (!m_disposed && m_liveAuto && live_board::focusFinished(m_entries, m_slots))
        setLiveAuto(false);
}

// The focused war while it is in the rotation, else the first one. The fallback is only returned,
// not stored in m_focusKey.
std::optional<QString> LiveBoardState::focusShown() const
{
    const QList<LiveEntry> rotation = autoEntries();
    if (rotation.isEmpty())
        return std::nullopt;
    if (m_focusKey)
        for (const LiveEntry &e : rotation)
            if (live_scan::liveKeyOf(e) == *m_focusKey)
                return m_focusKey;
    return live_scan::liveKeyOf(rotation.first());
}

bool LiveBoardState::swipe(const QStringList &keys, const QString &current, qreal velocity,
                           const std::function<void(const QString &)> &select)
{
    const std::optional<live_board::SwipeTarget> target = live_board::swipeTarget(keys, current, velocity);
    if (!target)
        return false;
    // Set before select runs, so whatever reacts to the selection already finds the new direction.
    m_focusDirection = target->direction;
    if (select)
        select(target->key);
    return true;
}

void LiveBoardState::addLiveFeed(const QString &key, const QString &title,
                                 const QList<win_predictor::WarInsight> &insights)
{
    if (m_disposed || insights.isEmpty() || !AppSettingsState::liveInsights().value())
        return;
    const QDateTime now = Clock::current().now();
    // Prepending puts the last insight of the list on top, so the newest items lead and the cap
    // below cuts the oldest from the end.
    for (const win_predictor::WarInsight &insight : insights)
        m_feed.prepend(LiveFeedItem{now, insight, key, title});
    if (m_feed.size() > live_board::kFeedCap)
        m_feed.erase(m_feed.begin() + live_board::kFeedCap, m_feed.end());
    emit changed();
    if (m_liveAuto) {
        for (const LiveEntry &e : autoEntries())
            if (live_scan::liveKeyOf(e) == key) {
                // News brings its war into focus for kNewsMs, but only if it belongs to the
                // rotation. When that time is over, autoNext() continues from this war.
                autoShow(key, live_board::kNewsMs);
                break;
            }
    }
}

// Filters on reading and removes nothing from m_feed. An item shows while its war is among the
// entries with a date still ahead and the item is younger than kFeedVisibleMs.
QList<LiveFeedItem> LiveBoardState::feedFor() const
{
    const QDateTime now = Clock::current().now();
    QSet<QString> current;
    for (const LiveEntry &e : m_entries)
        if (e.war.date.isValid() && e.war.date > now)
            current.insert(live_scan::liveKeyOf(e));
    QList<LiveFeedItem> out;
    for (const LiveFeedItem &item : m_feed)
        if (current.contains(item.key) && item.at.msecsTo(now) < live_board::kFeedVisibleMs)
            out.append(item);
    return out;
}

// Raises the tick when either side's stars differ from the previous state, or when there is none.
// A change of destruction alone does not count.
void LiveBoardState::noteLiveWar(const std::optional<LiveWar> &previous, const LiveWar &war)
{
    if (m_disposed)
        return;
    if (previous && previous->clan.stars == war.clan.stars && previous->opponent.stars == war.opponent.stars)
        return;
    ++m_liveTick;
    emit liveTickChanged(m_liveTick);
}

void LiveBoardState::onLiveInsightsPref()
{
    if (m_disposed)
        return;
    // Switching the insights off empties the feed for good; switching them on again starts with an
    // empty one.
    if (!AppSettingsState::liveInsights().value())
        m_feed.clear();
    emit changed();
}
