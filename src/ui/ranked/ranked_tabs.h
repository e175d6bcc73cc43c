#pragma once

// The pages of the ranked league screen. In an ordinary window: the sheet grip, the refresh note and
// a tab bar under the folding band, then one separately scrolling page per tab (kept alive while
// another one is in view). In a short landscape window: every page one below the other in a single
// list beside a section rail whose entry follows the scroll position. The last chosen tab is
// remembered under "ranked.tab"; a player with a group always opens on Group.
//
//   ordinary                               short landscape
//   ┌ grip ─────────────────────────┐       ┌ rail ┐┌ band (no card) ──────────────┐
//   │ refresh note                  │       │ Week ││ list: inline header card     │
//   │ Group  Week  Attack  …  (bar) │       │ Group││       grip · refresh note    │
//   ├ page (scrolls) ───────────────┤       │ …    ││       Week: views …          │
//   │ views …                       │       │      ││       Group: views …         │
//   └───────────────────────────────┘       └──────┘└──────────────────────────────┘

#include "ui/widgets/scroll_note.h"

#include <QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class BandFold;
class BandScrollArea;
class KeyboardFocus;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SectionRail;
class SectionSpy;

namespace ranked_league_screen {

class TabActive;

enum class RankedTab { week, group, attack, defense, history };

namespace ranked_tabs {
QString name(RankedTab tab);
std::optional<RankedTab> fromName(const QString &name);
// "Week" ("Tournament" in a Legend I tournament), "Group", …
QString label(RankedTab tab, bool tournament);
// The rail's icon name; empty for the attack tab, whose sword is painted.
QString icon(RankedTab tab, bool tournament);
// 0 when the first tab is Group; else the stored tab's index, or 0 when it is not shown.
int initialIndex(const QList<RankedTab> &tabs, const std::optional<QString> &stored);
// The bar's height for a label height: max(label + 20, 44).
int barHeight(qreal labelHeight);
// Whether a pull may refresh: it began with the band fully open and the band stayed open. armed
// is the predicate's memory between notes.
bool pullable(const ScrollNote &note, qreal foldValue, bool &armed);
} // namespace ranked_tabs

// The tab bar: labels in the hub title style at 14, the selected one in the text colour under the
// gold underline. When the labels and 14 px per tab are wider than the bar, every tab takes its
// label and 12 px on either side and the bar scrolls; otherwise the tabs share the width. A Tab stop:
// Left and Right choose the neighbour.
class RankedTabBar : public QWidget {
    Q_OBJECT

public:
    RankedTabBar(QList<RankedTab> tabs, bool tournament, int selected, QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int index);
    bool scrolls() const;
    // The tab's rectangle in the bar.
    QRectF tabRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<qreal> labelWidths() const;
    qreal contentWidth() const;

    QList<RankedTab> m_tabs;
    bool m_tournament;
    int m_selected;
    int m_pressed = -1;
    KeyboardFocus *m_focus;
};

class RankedTabs : public QWidget {
    Q_OBJECT

public:
    // One view of a page, made when the tabs ask for it: the page in view at once, the others one
    // view an event-loop turn. It may refer to what the page builder holds (it runs while the tabs
    // live).
    using ViewBuilder = std::function<QWidget *()>;
    using PageBuilder = std::function<QList<ViewBuilder>(RankedTab tab)>;
    using Centre = std::function<QWidget *(QWidget *view, bool hug)>;
    using RefreshFn = std::function<QCoro::Task<void>()>;

    struct Inputs {
        QList<RankedTab> tabs;
        bool tournament = false;
        BandFold *fold = nullptr;
        // The refresh note above the pages; none without one. Owned.
        QWidget *note = nullptr;
        RefreshFn refresh;
        std::function<void(const QString &name)> onTab;
        PageBuilder page;
        // Short landscape only: the band without its card and the inline header card (owned), and
        // the centring of the sections. The short-landscape layout is chosen exactly with a band.
        QWidget *band = nullptr;
        QWidget *inlineCard = nullptr;
        Centre centre;
        // The same set of tabs built again for a newer overview: the tab in view and the scroll
        // offsets of the pages stay.
        std::optional<int> keepIndex;
        QList<int> keepOffsets;
    };

    explicit RankedTabs(Inputs inputs, QWidget *parent = nullptr);
    ~RankedTabs() override;

    const QList<RankedTab> &tabs() const { return m_in.tabs; }
    int selected() const { return m_selected; }
    RankedTab selectedTab() const { return m_in.tabs.value(m_selected); }
    bool shortLandscape() const { return m_in.band != nullptr; }
    // The go-to-tab action: selects it (ordinary) or scrolls its section into view (short landscape).
    void go(RankedTab tab);
    void select(int index);

    RankedTabBar *bar() const { return m_bar; }
    SectionRail *rail() const { return m_rail; }
    SectionSpy *spy() const { return m_spy; }
    // The scrolling list of a page (ordinary) or the one list (short landscape).
    BandScrollArea *list(int index) const;
    // The page's active marker (ordinary only).
    TabActive *marker(int index) const;
    // The views of a tab, as the builder gave them; empty until the whole page is built (the page in
    // view at once, the others a view an event-loop turn).
    QList<QWidget *> views(int index) const;
    // Replaces the refresh note (owned; null removes it).
    void setNote(QWidget *note);
    QWidget *note() const { return m_note; }
    // The scroll offsets of the lists, in list order.
    QList<int> offsets() const;

private:
    void buildOrdinary();
    // Fills a page of the ordinary layout with its views (once).
    void buildPage(int index);
    // Makes the next view of the page; true when the page is then complete.
    bool buildNextView(int index);
    // Starts making the views still to make, one an event-loop turn.
    void buildLater();
    // Makes the next of them and asks for the next turn.
    void buildNextLater();
    void buildShortLandscape();
    // Stores and reports the selected tab.
    void remember();

    Inputs m_in;
    int m_selected = 0;
    bool m_armed = false;
    RankedTabBar *m_bar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QList<BandScrollArea *> m_lists;
    QList<TabActive *> m_markers;
    QList<QList<QWidget *>> m_views;
    QList<QVBoxLayout *> m_columns;
    QList<bool> m_pageBuilt;
    // Per page: whether the builder was asked, the views still to make and those made.
    QList<bool> m_pageAsked;
    QList<QList<ViewBuilder>> m_pending;
    QList<QList<QWidget *>> m_made;
    QList<QWidget *> m_sections;
    QPointer<QWidget> m_note;
    QVBoxLayout *m_noteBox = nullptr;
    SectionRail *m_rail = nullptr;
    SectionSpy *m_spy = nullptr;
    // A zero timer, not a queued call: a chain of queued calls runs back to back and keeps the
    // loop's timers waiting, a timer lets them run between two views.
    QTimer m_later;
};

} // namespace ranked_league_screen
