#pragma once

// The esports matches from an hour ago to a day ahead as a grid of match cards grouped by day, with
// a search by team name, four filters on a page laid over the list, calendar links, unfolding stream
// links, adding a team's clan and comparing the two teams' clans. The state lives in
// EsportsScheduleState; this view binds it. It paints no background.
//
//   ┌ header (≤ 1400, 20 left and right, 12 above, 8 below) ───────────────────────┐
//   │ [🔍 Search clan ......................] 8 [tune·badge] 8 [refresh]           │
//   └───────────────────────────────────────────────────────────────────────────────┘
//   ┌ list (side margins (W − C) / 2, C = min(W, 1400) − 32) ───────────────────────┐
//   │ Today · dd/MM                                                                 │
//   │ [card] 12 [card] 12 [card]          3 columns from 1100, 2 from 640, else 1   │
//   └───────────────────────────────────────────────────────────────────────────────┘

#include "data/models/profiles.h"
#include "services/schedule/esports_schedule_rules.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AnimationController;
class EsportsScheduleState;
class ScheduleSource;
class LazyRowList;
class QGraphicsOpacityEffect;
class OverlayLayer;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class StatsRepository;
struct UpcomingMatch;
class UsageScreen;

class EsportsScheduleScreen : public QWidget {
    Q_OBJECT

public:
    using CompareFn = std::function<void(SearchHit, SearchHit)>;
    using AddClanFn = std::function<void(QString)>;
    using CloseFn = std::function<void()>;

    static constexpr int kHeaderPadH = 20;
    static constexpr int kRowGap = 12;
    static constexpr int kHeaderGapAbove = 8;
    // The centre of the list sits this far below its top.
    static constexpr int kCentreOffset = 16;
    static constexpr int kFiltersMs = 260;
    static constexpr int kClearFadeMs = 200;
    static constexpr int kStreamTurnMs = 220;
    static constexpr int kUnfoldMs = 240;

    // Reads the repository, which must outlive the screen.
    EsportsScheduleScreen(StatsRepository &repository, CompareFn onCompare, AddClanFn onAddClan, CloseFn onClose,
                          qreal bottomInset, QWidget *parent = nullptr);
    EsportsScheduleScreen(std::shared_ptr<ScheduleSource> source, CompareFn onCompare, AddClanFn onAddClan,
                          CloseFn onClose, qreal bottomInset, QWidget *parent = nullptr);
    ~EsportsScheduleScreen() override;

    EsportsScheduleState &state() const { return *m_state; }
    QLineEdit *searchField() const { return m_search; }
    QScrollArea *list() const { return m_scroll; }
    // The grid's column count at the list's present width.
    int columns() const;
    // The rows of the grid; only those near the viewport are built.
    LazyRowList *rows() const { return m_list; }
    // Scrolls the match's card into view (building it); the card, or null when the match is not
    // listed.
    QWidget *showMatch(const QString &matchId);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildList();
    void rebuildFilters();
    // Opacity, offset and input of the main view and the filters page at the controllers' values.
    void placeFiltersPage();
    void placeClear();
    QWidget *card(const UpcomingMatch &match);
    // What a card shows: the data, the language and the state of its links.
    QString cardKey(const UpcomingMatch &match) const;
    QWidget *team(const QString &name, std::optional<qint64> elo);

    EsportsScheduleState *m_state;
    CompareFn m_onCompare;
    AddClanFn m_onAddClan;
    CloseFn m_onClose;
    qreal m_bottomInset;
    UsageScreen *m_usage = nullptr;
    QWidget *m_loader = nullptr;
    QWidget *m_main = nullptr;
    QWidget *m_header = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_badge = nullptr;
    QWidget *m_message = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_filters = nullptr;
    QVBoxLayout *m_filtersColumn = nullptr;
    QWidget *m_clear = nullptr;
    QWidget *m_filtersHost = nullptr;
    QGraphicsOpacityEffect *m_mainFade = nullptr;
    QGraphicsOpacityEffect *m_filtersFade = nullptr;
    QGraphicsOpacityEffect *m_clearFade = nullptr;
    // The main view's opacity; the filters page's entrance (0 gone, 1 in place); Clear's opacity.
    AnimationController *m_mainMotion;
    AnimationController *m_filtersMotion;
    AnimationController *m_clearMotion;
    bool m_filtersShown = false;
    bool m_clearShown = false;
    // Per match: the Stream icon's turn and the links' unfold, kept across rebuilds.
    struct CardMotion {
        AnimationController *turn;
        AnimationController *unfold;
        bool expanded;
    };
    QHash<QString, CardMotion> m_cardMotion;
    // The page layer whose Esc closes the filters page first (kept as an object: it may be
    // half destroyed when the screen goes).
    QPointer<QObject> m_layer;
    int m_builtColumns = 0;
    LazyRowList *m_list = nullptr;
    // The rows the list shows, shared with its row builder.
    std::shared_ptr<const QList<esports_schedule::ScheduleRow>> m_rows;
    // The heights assumed for rows not built yet: the last ones measured.
    int m_headerEstimate = 24;
    int m_cardEstimate = 230;
    // The list's scroll position relative to its centre, kept across rebuilds.
    int m_fromCentre = 0;
    bool m_rebuildQueued = false;
    // What the filters page was built for.
    struct FiltersBuilt {
        quint64 generation = 0;
        esports_schedule::ScheduleFilters filters;
        QString lang;
        bool operator==(const FiltersBuilt &) const = default;
    };
    std::optional<FiltersBuilt> m_filtersBuilt;
    // The id of the card being built, for its controls' focus keys.
    QString m_cardKey;
};
