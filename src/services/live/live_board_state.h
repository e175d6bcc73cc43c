#pragma once

// The live board's memory in the clan hub: the mosaic squares, the maximised card, focus mode with
// its rotation, and the feed of commentary items. It chooses the view of the live area, changes the
// squares, runs the rotation on the injected scheduler, and keeps the layout in the preferences.
// Widget-free; the board's views read it and rebuild on changed(). Event-loop thread only.

#include "data/engines/war_insight.h"
#include "data/models/live_war.h"
#include "services/live/live_feed.h"
#include "services/live/live_war_scan.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PreferencesStore;

// The forms in which the board asks the card factory for a card.
enum class LiveCardMode {
    compact,   // a mosaic square
    maximized, // the maximised card of the board
    single,    // the only live war: no maximise control
    focus,     // a card of the focus rotation: maximised, without a feed of its own
    pip,       // the floating window
};

// What the live area shows.
enum class LiveView { none, maximized, single, focus, mosaic };

// One mosaic square: a live key, or an empty square.
using LiveSlot = std::optional<QString>;

namespace live_board {

inline constexpr qreal kCardWidth = 330;
inline constexpr qreal kCardHeight = 215;
inline constexpr qreal kGridGap = 10;
inline constexpr qreal kMaxScale = 1.3;
inline constexpr qreal kMinScale = 0.2;
inline constexpr int kMinSlots = 2;
inline constexpr int kMaxSlots = 12;
inline constexpr int kFeedCap = 30;
inline constexpr qint64 kFeedVisibleMs = 180 * 1000;
inline constexpr qint64 kRotationMs = 15 * 1000;
inline constexpr qint64 kNewsMs = 25 * 1000;
inline constexpr qreal kSwipeVelocity = 300;

// The grid of n squares in W by H. Without usable space (W or H not above 0, or a cell not above 0)
// it is empty: no squares are laid out and the scale is 0.
struct GridFit {
    int columns = 0;
    int rows = 0;
    qreal cellWidth = 0;
    qreal cellHeight = 0;
    qreal bestScale = 0; // the scale the choice settled on
    qreal scale = 0;     // the drawing factor: bestScale clamped to 0.2 .. 1.3

    bool empty() const { return columns == 0; }
};
GridFit gridFit(int squares, qreal width, qreal height);
// The cells of the squares in board order: rows left to right, each row centred, the block centred.
QList<QRectF> gridCells(const GridFit &fit, int squares, qreal width, qreal height);

// The stored square list read back: 2 to 12 strings, the empty string an empty square; a key seen
// before in the list becomes an empty square. Anything else gives two empty squares.
QList<LiveSlot> slotsFromStored(const std::optional<QStringList> &stored);
QStringList storedFromSlots(const QList<LiveSlot> &squares);

// Square changes on a copy. placeInSlot swaps when the key already sits in another square.
QList<LiveSlot> placeInSlot(QList<LiveSlot> squares, int index, const QString &key);
QList<LiveSlot> clearSlot(QList<LiveSlot> squares, int index);
QList<LiveSlot> removeSlot(QList<LiveSlot> squares, int index);
QList<LiveSlot> addSlot(QList<LiveSlot> squares);

// Every war placed, some war unplaced and fewer than 12 squares.
bool mosaicCanAdd(const QList<LiveSlot> &squares, const QList<LiveEntry> &entries);

// The squares the mosaic shows, in board order, with the war each one shows (none when empty or
// when its war is no longer an entry); and the entries no square shows.
struct ShownSquare {
    int index = 0;
    std::optional<LiveEntry> entry;
};
QList<ShownSquare> shownSquares(const QList<LiveSlot> &squares, const QList<LiveEntry> &entries);
QList<LiveEntry> unplacedEntries(const QList<LiveSlot> &squares, const QList<LiveEntry> &entries);

enum class ResultTone { good, bad, neutral };
struct ResultBadge {
    QString label;
    ResultTone tone = ResultTone::neutral;
    bool operator==(const ResultBadge &) const = default;
};
// Only for an ended war: stars, then destruction, decide "Victory", "Defeat" or "Draw".
std::optional<ResultBadge> liveResult(const std::optional<LiveWar> &war);

// Clan name (the row's when not blank, else the entry's), " x ", opponent name (left out when blank).
QString warTitle(const LiveEntry &entry);

// The wars focus mode draws from: every entry when no square holds a key, else the entries of the
// squares' keys in square order.
QList<LiveEntry> focusPool(const QList<LiveEntry> &entries, const QList<LiveSlot> &squares);
// No war of the pool is in battle or in preparation.
bool focusFinished(const QList<LiveEntry> &entries, const QList<LiveSlot> &squares);
// The pool's wars in battle; the whole pool when none is.
QList<LiveEntry> rotationOf(const QList<LiveEntry> &pool);

// The neighbour a horizontal swipe selects: with velocity >= 300 px/s to the right the previous key,
// to the left the next one, wrapping; with its slide direction (-1 previous, 1 next). None with at
// most one key, a current key not among them or a slower swipe.
struct SwipeTarget {
    QString key;
    int direction = 1;
};
std::optional<SwipeTarget> swipeTarget(const QStringList &keys, const QString &current, qreal velocity);

} // namespace live_board

// The scroll position of the overlay's scrolling view, as the board needs it.
struct LiveScrollPosition {
    std::function<qreal()> offset;
    std::function<qreal()> maxExtent;
    std::function<void(qreal)> jumpTo;
};

class LiveBoardState : public QObject {
    Q_OBJECT

public:
    static inline const QString kSlotsKey = QStringLiteral("live_view_slots");
    static inline const QString kMaxKey = QStringLiteral("live_view_max");
    static inline const QString kAutoKey = QStringLiteral("live_view_auto");

    // prefs must outlive the board; the process-wide store when null.
    explicit LiveBoardState(PreferencesStore *prefs = nullptr, QObject *parent = nullptr);
    ~LiveBoardState() override;

    // Cancels the rotation; later steps, answers and calls change nothing.
    void dispose();
    bool inUse() const { return !m_disposed; }

    // The live entries of the last scan, in board order.
    void setEntries(const QList<LiveEntry> &entries);
    const QList<LiveEntry> &entries() const { return m_entries; }
    // Whether the live overlay is open (the shell's live mode); closed when not set.
    void setOverlayOpen(std::function<bool()> open) { m_overlayOpen = std::move(open); }
    // The last LiveWar a card reported per live key (the scan's board wars); none when not set.
    void setBoardWars(std::function<std::optional<LiveWar>(const QString &)> boardWar)
    {
        m_boardWar = std::move(boardWar);
    }
    std::optional<LiveWar> boardWar(const QString &key) const;
    // The overlay's scroll position; none attached when not set.
    void setLiveScroll(std::optional<LiveScrollPosition> scroll) { m_liveScroll = std::move(scroll); }

    // A scan's result: squares of wars that left are dropped (two empty squares when none is left);
    // focus mode ends when the focus wars, by the squares before the pruning, are all over. The
    // first scan has no earlier result, so no war leaves with it.
    void applyScan(const QList<LiveEntry> &entries, bool firstScan = false);

    // The view of the live area and its identity ("max|", "one|" + live key, "focus", "mosaic").
    LiveView liveView() const;
    QString viewIdentity() const;
    std::optional<LiveEntry> maximizedEntry() const;

    // Squares.
    const QList<LiveSlot> &liveSlots() const { return m_slots; }
    void placeInSlot(int index, const QString &key);
    void clearSlot(int index);
    void removeSlot(int index);
    void addSlot();
    bool mosaicCanAdd() const;
    // Focus off, at least 2 entries and none maximised: the overlay fills its height.
    bool liveMosaicFits() const;

    // Maximise.
    const std::optional<QString> &maximizedKey() const { return m_maximizedKey; }
    void toggleLiveMaximize(const std::optional<QString> &key);
    qreal liveScrollOffset() const { return m_liveScrollOffset; }

    // Preferences: read once at start, written after every change (failures are swallowed).
    QCoro::Task<void> loadLiveViewMode();
    void persistLiveView();

    // Focus mode.
    bool liveAuto() const { return m_liveAuto; }
    void setLiveAuto(bool on);
    void autoShow(const QString &key, qint64 durationMs);
    void autoNext();
    void closeFocusIfFinished();
    QList<LiveEntry> focusPool() const { return live_board::focusPool(m_entries, m_slots); }
    QList<LiveEntry> autoEntries() const { return live_board::rotationOf(focusPool()); }
    // The war the focus view shows: focusKey when in the rotation, else the rotation's first.
    std::optional<QString> focusShown() const;
    const std::optional<QString> &focusKey() const { return m_focusKey; }
    void setFocusKey(const std::optional<QString> &key) { m_focusKey = key; }
    bool focusTimerRunning() const { return m_focusTimer != 0; }
    int focusDirection() const { return m_focusDirection; }
    void setFocusDirection(int direction) { m_focusDirection = direction < 0 ? -1 : 1; }
    // A swipe over the keys with the current key: sets the direction and calls select with the
    // neighbour; tells whether it selected.
    bool swipe(const QStringList &keys, const QString &current, qreal velocity,
               const std::function<void(const QString &)> &select);

    // The feed.
    void addLiveFeed(const QString &key, const QString &title, const QList<win_predictor::WarInsight> &insights);
    const QList<LiveFeedItem> &liveFeed() const { return m_feed; }
    // The items of wars whose time is still ahead, younger than 180 s, newest first.
    QList<LiveFeedItem> feedFor() const;
    int liveTick() const { return m_liveTick; }
    // A card reported a war: the tick moves on when either side's stars changed.
    void noteLiveWar(const std::optional<LiveWar> &previous, const LiveWar &war);

signals:
    // The live area is to be rebuilt.
    void changed();
    void liveTickChanged(int tick);

private:
    void setSlots(QList<LiveSlot> squares);
    void onLiveInsightsPref();
    bool liveModeOpen() const { return m_overlayOpen && m_overlayOpen(); }
    PreferencesStore &prefs() const;

    PreferencesStore *m_prefs;
    bool m_disposed = false;
    QList<LiveEntry> m_entries;
    std::function<bool()> m_overlayOpen;
    std::function<std::optional<LiveWar>(const QString &)> m_boardWar;
    std::optional<LiveScrollPosition> m_liveScroll;

    QList<LiveSlot> m_slots{std::nullopt, std::nullopt};
    std::optional<QString> m_maximizedKey;
    bool m_liveAuto = false;
    qreal m_liveScrollOffset = 0;
    quint64 m_scrollJob = 0;

    QList<LiveFeedItem> m_feed;
    int m_liveTick = 0;
    std::optional<QString> m_focusKey;
    quint64 m_focusTimer = 0;
    int m_focusDirection = 1;
    QMetaObject::Connection m_insightsConnection;
};
