/*
 * Lays out and runs the panel for one war: a momentum chart, a tab bar, and below it the plays,
 * the lineup or the compare column, or a load prompt while there is no war. sync() pulls the war
 * and its standing from the tracker, picks the tab and ends in relayout(), where one LayoutPass
 * yields the boxes, the hit regions and the recorded painters. Painting replays those painters and
 * a click searches the same hit regions, so a change that moves a box has to go through relayout()
 * first. The timeline may arrive twice, at once with scores and later from a worker with win
 * chances. The chosen tab lives in a process-wide map keyed by clan tag, so it outlives the
 * widget.
 */
#include "ui/live/match_centre.h"

#include "core/async/worker.h"
#include "core/format.h"
#include "core/l10n.h"
#include "services/live/live_card_rules.h"
#include "services/live/live_war_tracker.h"
#include "ui/components/waiting_loader.h"
#include "ui/design/animation.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/color_mix.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

using live_timeline::KeyPlayKind;
using live_timeline::LivePlay;
using live_timeline::LiveTimeline;
using win_predictor::WarInsight;

namespace {

constexpr qreal kMatchChartGap = 12;
// A 34-pixel cell with 3 pixels above and below, 40 in all. tabs() and paintTabs() write out the
// same 34 and 3, so the numbers have to change together.
constexpr qreal kMatchTabsHeight = 34 + 2 * 3;
constexpr qreal kMatchTabsGap = 10;
constexpr int kMatchFadeMs = 180;
constexpr int kMatchTabMoveMs = 160;
constexpr qreal kMatchOrderColumn = 28;
constexpr qreal kMatchAttackCell = 70;
constexpr qreal kMatchThumbWidth = 4;

// Created on first use and shared by all the widgets of the process. It has no lock, so it belongs
// to the GUI thread, and nothing here writes it to disk.
QHash<QString, int> &matchTabMemory()
{
    static QHash<QString, int> memory;
    return memory;
}

QColor matchAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Chosen by the attack's total: three or more stars, exactly two, then one and zero together.
QColor starColour(qint64 stars)
{
    return stars >= 3 ? Hub::good() : stars == 2 ? Hub::accent() : Hub::bad();
}

} // namespace

namespace match_centre {

// Tests whether a count is there, not its value, so a count of 0 would still be printed. With 12
// it reads "Plays · 12".
QString MatchTab::text() const
{
    return count ? label + QStringLiteral(" · ") + QString::number(*count) : label;
}

// The plays tab is there only once a play exists; the other two are unconditional, so the list
// holds two or three tabs and is never empty.
QList<MatchTab> tabsOf(const LiveTimeline &timeline)
{
    QList<MatchTab> tabs;
    if (!timeline.plays.isEmpty())
        tabs.append({qint64(timeline.plays.size()), kPlaysTab, L10n::tr("Lances", "Plays", "Jugadas")});
    tabs.append({std::nullopt, kLineupTab, L10n::tr("Escalação", "Lineup", "Alineación")});
    tabs.append({std::nullopt, kCompareTab, L10n::tr("Comparar", "Compare", "Comparar")});
    return tabs;
}

// The remembered tab counts only if it is on offer now. With nothing remembered and no plays yet,
// the plays tab is wanted but missing, so the first tab, the lineup, is returned. The memory is
// left untouched, so the plays tab takes over as soon as a play arrives.
int shownTab(const QList<MatchTab> &tabs, const QString &clanTag)
{
    const int wanted = rememberedTab(clanTag).value_or(kPlaysTab);
    for (const MatchTab &t : tabs)
        if (t.id == wanted)
            return wanted;
    return tabs.isEmpty() ? kLineupTab : tabs.first().id;
}

// An empty result means no tab was picked for this clan, which lets shownTab() apply its own
// default.
std::optional<int> rememberedTab(const QString &clanTag)
{
    const auto it = matchTabMemory().constFind(clanTag);
    if (it == matchTabMemory().constEnd())
        return std::nullopt;
    return *it;
}

void rememberTab(const QString &clanTag, int id)
{
    matchTabMemory().insert(clanTag, id);
}

// The change is a fraction of 1. Anything under half a percent would round to 0, so it yields no
// text: 0.004 gives none, 0.006 gives "+1%", and -0.123 gives 12% behind a minus sign. The 1e-9
// keeps a value that rounding error left a hair below 0.005.
std::optional<QString> chanceChangeText(const std::optional<double> &change)
{
    if (!change || std::abs(*change) < 0.005 - 1e-9)
        return std::nullopt;
    // U+2212 is the typographic minus, and the number after it is taken from the absolute value so
    // that no second sign appears.
    const QString sign = *change > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    return sign + QString::number(qint64(std::round(std::abs(*change) * 100))) + QLatin1Char('%');
}

// Positions count from 1. A lower one gives an empty label, on which the plays list leaves out the
// arrow as well. Without a known target the number stands alone, as in "#5".
QString targetLabel(const LivePlay &play)
{
    if (play.targetPosition < 1)
        return {};
    const QString number = QLatin1Char('#') + QString::number(play.targetPosition);
    return play.target ? number + QLatin1Char(' ') + play.target->name : number;
}

// No text once the war has ended or the plays have reached the expected number, so the plays list
// then gives the line's height back to the rows.
std::optional<QString> remainingText(const LiveTimeline &timeline, bool ended)
{
    if (ended || timeline.expected <= timeline.plays.size())
        return std::nullopt;
    const qint64 n = timeline.remaining();
    // One attack needs its own sentence because the verb changes with the number in Portuguese and
    // Spanish ("Falta 1", "Faltam 3") and the noun does in English.
    if (n == 1)
        return L10n::tr("Falta 1 ataque na guerra", "1 attack left in the war",
                        "Falta 1 ataque en la guerra");
    const QString count = QString::number(n);
    return L10n::tr("Faltam " + count + " ataques na guerra", count + " attacks left in the war",
                    "Faltan " + count + " ataques en la guerra");
}

QString keyBadge(KeyPlayKind kind)
{
    return kind == KeyPlayKind::swing ? L10n::tr("Decisivo", "Key play", "Decisiva")
                                      : L10n::tr("Virada", "Takes lead", "Remontada");
}

// Returns the play's order, not its index, because the painter walks the plays in reverse and
// compares by order. An index outside the list counts as no key play.
std::optional<qint64> keyOrder(const LiveTimeline &timeline)
{
    if (!timeline.keyIndex || *timeline.keyIndex < 0 || *timeline.keyIndex >= timeline.plays.size())
        return std::nullopt;
    return timeline.plays[*timeline.keyIndex].order;
}

// The first match in the given order wins. An insight without a player tag is passed over, and
// layoutLineupList() relies on that when it reads the tag of the deciding insight without testing
// it.
std::optional<WarInsight> decisive(const QList<WarInsight> &standing)
{
    for (const WarInsight &i : standing) {
        const QString kind = i.kind();
        if (i.playerTag() && (kind == QLatin1String("clutch") || kind == QLatin1String("out")))
            return i;
    }
    return std::nullopt;
}

// Pairs the two sides by slot. A slot that only one side fills leaves the other side of its row
// empty, and if two members of one side share a slot the later one replaces the earlier.
QList<LineupRow> lineupRows(const LiveWar &war)
{
    std::map<qint64, LineupRow> rows;
    const bool league = war.isLeague();
    const auto place = [&](const LiveWarSide &side, bool ours) {
        for (qsizetype i = 0; i < side.members.size(); ++i) {
            const LiveMember &m = side.members[i];
            // In a league war the place in the member list is the slot, otherwise the map position
            // is. League members at map positions 3, 7 and 12 thus get slots 1, 2 and 3, and meet
            // the opponents listed at the same places.
            const qint64 slot = league ? qint64(i) + 1 : m.mapPosition;
            LineupRow &row = rows[slot];
            row.slot = slot;
            (ours ? row.clan : row.opponent) = m;
        }
    };
    place(war.clan, true);
    place(war.opponent, false);
    QList<LineupRow> out;
    // The map iterates in ascending key order, so the rows come out sorted by slot whatever order
    // the members had.
    for (auto &[slot, row] : rows)
        out.append(std::move(row));
    return out;
}

// Returns the attacks available and the attacks used. A returned total is always positive, so a
// caller can divide by it; a null argument or a total of zero gives no pair.
std::optional<std::pair<qint64, qint64>> attacksOf(const LiveWar *war, const LiveWarSide *side)
{
    if (!war || !side)
        return std::nullopt;
    // A team size below 1 falls back to the number of our listed members. With 15 members and 2
    // attacks each the total is 30.
    const qint64 teamSize = war->teamSize >= 1 ? war->teamSize : qint64(war->clan.members.size());
    const qint64 total = teamSize * war->attacksPerMember;
    if (total <= 0)
        return std::nullopt;
    return std::pair{total, side->attacksUsed()};
}

// An explicit row count wins, then all the rows if asked for outside the scroll form, then the
// default. With 10 rows of 30 pixels and 4 visible, the height is 120 and the thumb is on; with 3
// rows the box shrinks to 90 and needs no thumb. In the scroll form layoutList() goes by the box
// it is given and decides on the thumb itself.
ListBox listBox(qsizetype rows, qreal rowHeight, bool allRows, bool scrollForm, std::optional<int> visibleRows)
{
    ListBox box;
    box.visible = visibleRows ? *visibleRows : allRows && !scrollForm ? int(rows) : kVisibleRows;
    box.height = qreal(std::min<qsizetype>(rows, box.visible)) * rowHeight;
    box.thumb = !scrollForm && rows > box.visible;
    return box;
}

} // namespace match_centre

// Forgets the choice for all clans at once. A widget already on screen keeps its tab until its
// next sync() asks shownTab() again.
void resetLiveWarMemory()
{
    matchTabMemory().clear();
}

using namespace match_centre;

namespace {

// A list of fixed-height rows in a box: only the rows inside the box are laid out, the offset
// moves them, and the thumb shows how far down the list is.
struct ListLayout {
    QRectF list;
    // The index into the whole list with the row's rectangle. The first one can start above the
    // box, and paintList() clips it.
    QList<std::pair<qsizetype, QRectF>> rows;
    std::optional<QRectF> thumb;
};

ListLayout layoutList(const QRectF &box, qsizetype rows, qreal rowH, const ListBox &lb, qreal offset,
                      bool scrollForm)
{
    ListLayout out;
    // Outside the scroll form the caller's box arrives with no height yet, so the height comes
    // from the ListBox and only the box's position and width are used.
    const qreal height = scrollForm ? box.height() : lb.height;
    out.list = QRectF(box.left(), box.top(), box.width(), height);
    // Truncation keeps the row that is partly scrolled out: with 40-pixel rows and an offset of 50
    // the first row is 1, placed 10 pixels above the top.
    const qsizetype first = std::max<qsizetype>(0, qsizetype(offset / rowH));
    for (qsizetype i = first; i < rows; ++i) {
        const qreal top = out.list.top() + i * rowH - offset;
        // Stopping at the first row below the box ties the work to the rows on screen, not to the
        // length of the list.
        if (top >= out.list.bottom())
            break;
        // Rows give up 8 pixels to the thumb and its gap when the ListBox has one. In the scroll
        // form they keep the full width and the thumb is drawn over them.
        out.rows.append({i, QRectF(out.list.left(), top,
                                   out.list.width() - (lb.thumb ? kMatchThumbWidth + 4 : 0), rowH)});
    }
    const qreal total = rows * rowH;
    if ((lb.thumb || (scrollForm && total > height)) && total > 0) {
        // A 300-pixel box over 600 pixels of rows gets a 150-pixel thumb with 150 pixels of
        // travel; an offset of 100 out of 300 puts it 50 pixels down. The floor of 16 keeps the
        // thumb visible in a long list, and since the travel is what remains, it still ends flush
        // with the bottom.
        const qreal thumbH = std::max<qreal>(16, height * height / total);
        const qreal travel = height - thumbH;
        // At least 1, so that a list exactly as tall as its box does not divide by zero below.
        const qreal maxOff = std::max<qreal>(1, total - height);
        out.thumb =
            QRectF(out.list.right() - kMatchThumbWidth,
                   out.list.top() + travel * std::clamp(offset / maxOff, 0.0, 1.0), kMatchThumbWidth, thumbH);
    }
    return out;
}

// Calls the row function once per laid-out row, in list order, which paintLineupList() counts on.
// The clip is intersected so that an outer clip stays in force, and it is lifted before the thumb
// goes on top of the rows.
void paintList(QPainter &q, const ListLayout &list,
               const std::function<void(QPainter &, qsizetype, const QRectF &)> &row)
{
    q.save();
    q.setClipRect(list.list, Qt::IntersectClip);
    for (const auto &[i, r] : list.rows)
        row(q, i, r);
    q.restore();
    if (list.thumb) {
        BoxDecoration d;
        d.color = matchAlpha(Hub::textDim(), 0.5);
        d.radii = CornerRadii::all(2);
        d.paint(q, *list.thumb);
    }
}

} // namespace

namespace match_centre {

// Splits each visible row into five cells and marks the deciding player. In a 400-pixel row the
// names get 110 pixels each: our name runs from 6 to 116, our attacks from 122 to 192, the slot
// from 192 to 220, their attacks to 290 and their name to 400.
LineupListLayout layoutLineupList(const QRectF &box, const QList<LineupRow> &rows, const ListBox &lb,
                                  qreal offset, bool scrollForm, const std::optional<WarInsight> &deciding,
                                  bool namesOpen)
{
    // Tags are compared in upper case, so a difference in case does not lose the match. The
    // deciding insight must carry a player tag, since it is dereferenced untested.
    const auto holds = [&](const std::optional<LiveMember> &m) {
        return deciding && m && m->tag.toUpper() == deciding->playerTag()->toUpper();
    };
    const ListLayout list = layoutList(box, rows.size(), kLineupRowHeight, lb, offset, scrollForm);
    LineupListLayout out;
    out.list = list.list;
    out.height = list.list.height();
    out.thumb = list.thumb;
    for (const auto &[i, r] : list.rows) {
        const LineupRow &row = rows[i];
        const bool clanDecides = holds(row.clan);
        // Our side is tested first, so a row highlights at most one of its two players.
        const bool opponentDecides = !clanDecides && holds(row.opponent);
        const qreal nameW = std::max<qreal>(0, (r.width() - 2 * kMatchAttackCell - 28) / 2);
        const QRectF clanName(r.left() + 6, r.top(), nameW - 6, r.height());
        const QRectF clanAttacks(clanName.right() + 6, r.top(), kMatchAttackCell, r.height());
        const QRectF slot(clanAttacks.right(), r.top(), 28, r.height());
        const QRectF opponentAttacks(slot.right(), r.top(), kMatchAttackCell, r.height());
        const QRectF opponentName(opponentAttacks.right(), r.top(), nameW - 6, r.height());
        out.rows.append({int(i), r, clanName, clanAttacks, slot, opponentAttacks, opponentName, clanDecides,
                         opponentDecides});
        // Only names of our side open a player, and only when the caller can open one. A blank tag
        // gets no region, nor does the deciding player's cell.
        if (!clanDecides && row.clan && namesOpen && !row.clan->tag.trimmed().isEmpty())
            out.names.append({int(i), clanName});
    }
    return out;
}

// Replays what layoutLineupList() placed. The rows and the deciding insight have to be the ones
// that layout was made from: the cells index into the rows, and a cell marked as deciding reads
// the insight without a test.
void paintLineupList(QPainter &p, const LineupListLayout &layout, const QList<LineupRow> &rows,
                     const std::optional<WarInsight> &deciding)
{
    ListLayout list;
    list.list = layout.list;
    list.thumb = layout.thumb;
    for (const LineupCells &cells : layout.rows)
        list.rows.append({cells.index, cells.row});
    // Walks the cells in step with paintList(), which passes the row's index in the full list and
    // not its place among the visible cells.
    qsizetype at = 0;
    paintList(p, list, [&](QPainter &q, qsizetype i, const QRectF &r) {
        const LineupCells &cells = layout.rows[at++];
        const LineupRow &row = rows[i];
        const bool clanDecides = cells.clanDecides;
        const bool opponentDecides = cells.opponentDecides;
        const QRectF &clanName = cells.clanName;
        const QRectF &clanAttacks = cells.clanAttacks;
        const QRectF &slot = cells.slot;
        const QRectF &opponentAttacks = cells.opponentAttacks;
        const QRectF &opponentName = cells.opponentName;
        if (clanDecides || opponentDecides) {
            BoxDecoration d;
            d.color = matchAlpha(clanDecides ? Hub::accent() : Hub::info(), 0.12);
            d.radii = CornerRadii::all(8);
            d.paint(q, r.adjusted(0, 1, 0, -1));
        }
        // The name takes the upper half of the cell, a small icon and the insight's badge the
        // lower half.
        const auto decisiveCell = [&](const LiveMember &m, const QRectF &cell, bool opponent) {
            const QColor c = opponent ? Hub::info() : Hub::accent();
            const Qt::Alignment align = opponent ? Qt::AlignRight : Qt::AlignLeft;
            const qreal half = cell.height() / 2;
            drawText(q, QRectF(cell.left(), cell.top() + 2, cell.width(), half - 2), Hub::body(13, c, 800),
                     m.name, align | Qt::AlignVCenter, 1);
            const QString badge = deciding->badge().value_or(QString());
            // The extra pixel covers the fractional part of the measured width, and the cap leaves
            // 16 pixels for the icon.
            const qreal bw = std::min(measureText(Hub::caption(c), badge).width() + 1,
                                      std::max<qreal>(0, cell.width() - 16));
            // On the opponent's side the icon and badge end at the right edge: with the cell
            // ending at 400 and a 50-pixel badge they start at 334.
            const qreal left = opponent ? cell.right() - bw - 16 : cell.left();
            icons::paint(q, QRectF(left, cell.top() + half, 14, half - 2), "gps_fixed", c, 12);
            drawText(q, QRectF(left + 16, cell.top() + half, bw, half - 2), Hub::caption(c), badge,
                     Qt::AlignLeft | Qt::AlignVCenter, 1);
        };
        // Both sides lean towards the slot column, ours to the right and theirs to the left. A
        // missing player and one without attacks both show a dash.
        const auto attackCell = [&](const std::optional<LiveMember> &m, const QRectF &cell, bool opponent) {
            const Qt::Alignment align = opponent ? Qt::AlignLeft : Qt::AlignRight;
            if (!m || m->attacks.isEmpty()) {
                drawText(q, cell.adjusted(4, 0, -4, 0), Hub::body(13, Hub::textDim(), 700),
                         QStringLiteral("—"), align | Qt::AlignVCenter, 1);
                return;
            }
            // Lines are 18 pixels or less, so that all attacks fit, and the stack is centred: two
            // attacks in a 40-pixel cell take 36 and start 2 pixels down.
            const qreal lineH = std::min<qreal>(18, cell.height() / m->attacks.size());
            const qreal top = cell.top() + (cell.height() - lineH * m->attacks.size()) / 2;
            for (qsizetype k = 0; k < m->attacks.size(); ++k) {
                const LiveAttack &a = m->attacks[k];
                const QString stars = QString::number(a.stars);
                const QString pct = Format::percent(std::round(a.destructionPercentage));
                const TextStyle &sst = Hub::title(13, Hub::text());
                const TextStyle &pst = Hub::body(12, Hub::textDim(), 700);
                const qreal sw = measureText(sst, stars).width();
                const qreal pw = measureText(pst, pct).width();
                const qreal full = sw + 13 + 3 + pw;
                // A 70-pixel cell leaves 62 for the line, so a line measuring 80 is drawn at 0.775
                // of its size. The cap of 1 means a short line is not enlarged.
                const qreal k0 = std::min<qreal>(1, (cell.width() - 8) / full); // scaled down to fit
                q.save();
                // Our side is aligned right by its scaled width; the unscaled one would leave a
                // gap at the edge whenever the line shrinks.
                const qreal lx = opponent ? cell.left() + 4 : cell.right() - 4 - full * k0;
                q.translate(lx, top + k * lineH);
                q.scale(k0, k0);
                // The painter is scaled here, so the height is divided by the same factor to come
                // out as the line height on screen and keep the text centred.
                drawText(q, QRectF(0, 0, sw + 1, lineH / k0), sst, stars, Qt::AlignLeft | Qt::AlignVCenter);
                icons::paint(q, QRectF(sw, 0, 13, lineH / k0), "star", Hub::gold(), 12);
                drawText(q, QRectF(sw + 16, 0, pw + 1, lineH / k0), pst, pct,
                         Qt::AlignLeft | Qt::AlignVCenter);
                q.restore();
            }
        };
        if (clanDecides)
            decisiveCell(*row.clan, clanName, false);
        else if (row.clan)
            drawText(q, clanName, Hub::body(13, Hub::accent(), 800), row.clan->name,
                     Qt::AlignLeft | Qt::AlignVCenter, 2);
        attackCell(row.clan, clanAttacks, false);
        drawText(q, slot, Hub::body(12, Hub::textDim(), 700), QString::number(row.slot), Qt::AlignCenter, 1);
        attackCell(row.opponent, opponentAttacks, true);
        if (opponentDecides)
            decisiveCell(*row.opponent, opponentName, true);
        else if (row.opponent)
            drawText(q, opponentName, Hub::body(13, Hub::info(), 800), row.opponent->name,
                     Qt::AlignRight | Qt::AlignVCenter, 2);
    });
}

} // namespace match_centre

// Builds the chart and the two animations at rest (value 1) and then subscribes. sync() comes last
// because it lays the widget out, which reads the chart and the options.
MatchCentre::MatchCentre(LiveWarTracker &tracker, Options options, QWidget *parent)
    : QWidget(parent), m_tracker(tracker), m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_chart = new MomentumChart(this);
    m_chart->hide();
    // Expanding the chart moves everything under it, so the layout runs before the owner is told.
    connect(m_chart, &MomentumChart::expandedChanged, this, [this] {
        relayout();
        if (m_options.onChanged)
            m_options.onChanged();
    });
    m_tabMove = new AnimationController(kMatchTabMoveMs, this);
    m_tabMove->setValue(1);
    connect(m_tabMove, &AnimationController::valueChanged, this,
            [this] { update(m_layout.tabs.toAlignedRect()); });
    m_fade = new AnimationController(kMatchFadeMs, this);
    m_fade->setValue(1);
    connect(m_fade, &AnimationController::valueChanged, this, [this] { update(m_content.toAlignedRect()); });
    // Dropping the old tab's picture frees its memory and makes paintContent() draw at full
    // opacity again.
    connect(m_fade, &AnimationController::finished, this, [this] { m_leaving = QPixmap(); });
    // Painters read the palette as they paint; texts and their sizes are the layout's.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    // A new language changes the tab labels, which sync() builds. A new text scale changes only
    // how much room the texts take, so a layout is enough.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { sync(); });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { relayout(); });
    // Kept so that a timer is cancelled on the same scheduler it was set on. It has to be set
    // before followLoading(), which uses it.
    m_scheduler = &Scheduler::current();
    connect(&m_tracker, &LiveWarTracker::loadingChanged, this, &MatchCentre::followLoading);
    followLoading();
    sync();
}

// Withdraws the pending "still waiting" timer. Its callback also checks a QPointer, so it does
// nothing if it runs after the widget is gone.
MatchCentre::~MatchCentre()
{
    if (m_sayWaiting)
        m_scheduler->cancel(m_sayWaiting);
}

// Starts the wait afresh on each change of the loading state: the old timer goes, the plain
// loading text comes back, and the longer waiting text appears only if this load is still running
// when the new timer fires.
void MatchCentre::followLoading()
{
    if (m_sayWaiting)
        m_scheduler->cancel(m_sayWaiting);
    m_sayWaiting = 0;
    m_waiting = false;
    if (m_tracker.loading()) {
        const QPointer<MatchCentre> self(this);
        m_sayWaiting = m_scheduler->schedule(WaitingLoader::kSayAfterMs, [self] {
            if (!self)
                return;
            self->m_sayWaiting = 0;
            self->m_waiting = true;
            // The placeholder has a fixed height, so a new text moves nothing outside and the
            // parent is not asked to lay out again.
            if (self->showsPlaceholder())
                self->relayout(false);
        });
    }
    if (showsPlaceholder())
        relayout(false);
}

QString MatchCentre::placeholderText() const
{
    if (!m_tracker.loading())
        return L10n::tr("Carregar jogadores", "Load players", "Cargar jugadores");
    return m_waiting ? WaitingLoader::waitingText()
                     : L10n::tr("Carregando jogadores…", "Loading players…", "Cargando jugadores…");
}

// The new options can name another clan, and with it another remembered tab, so this goes through
// sync() and not just a layout.
void MatchCentre::setOptions(Options options)
{
    m_options = std::move(options);
    sync();
}

void MatchCentre::setForm(Form form)
{
    if (m_form == form)
        return;
    m_form = form;
    relayout();
}

// A repaint is enough, because the tab bar keeps its space and its painter reads the flag at the
// moment it draws.
void MatchCentre::setCapturing(bool capturing)
{
    if (m_capturing == capturing)
        return;
    m_capturing = capturing;
    update();
}

bool MatchCentre::showsPlaceholder() const
{
    return !m_live;
}

// Returns the timeline to show now. The cache is keyed on the war object's identity and the number
// of history loads, so a new war object is built again even if its contents are equal.
LiveTimelinePtr MatchCentre::timelineOf(const std::shared_ptr<const LiveWar> &war)
{
    if (!war)
        return nullptr;
    const int loads = m_tracker.historyLoads();
    if (m_timeline && war == m_timelineWar && loads == m_timelineHistory)
        return m_timeline;
    // The key is stored before the build, because buildWithChances() compares against it to see
    // whether its result is still wanted.
    m_timelineWar = war;
    m_timelineHistory = loads;
    // Without the history there are no chances, and the build is quick. With it every play is
    // predicted: that runs on a worker, and the scores stand in until it lands.
    const AttackHistory *history = m_tracker.history();
    const bool offload = history && m_tracker.offloads();
    // When the work is offloaded this build leaves the history out and gives scores without
    // chances. Otherwise it is the final one, with the history if there is one.
    m_timeline = std::make_shared<const LiveTimeline>(LiveTimeline::build(*war, offload ? nullptr : history));
    // Raising the shared counter makes any earlier build still in the queue see that it has been
    // replaced. The history is passed by value, so the worker reads its own copy while the tracker
    // stays free to load again.
    if (offload)
        buildWithChances(QPointer<MatchCentre>(this), war, loads, *history, m_timelineBuilds, ++*m_timelineBuilds);
    return m_timeline;
}

// The parameters are values because the coroutine is still running after the caller has returned.
// The job touches only its captures; the widget is reached after the wait, through the QPointer.
QCoro::Task<void> MatchCentre::buildWithChances(QPointer<MatchCentre> self,
                                                std::shared_ptr<const LiveWar> war, int loads,
                                                AttackHistory history,
                                                std::shared_ptr<const std::atomic<int>> latest, int build)
{
    // Every play is predicted (seconds for a large war): a build a newer one replaced while it
    // waited for a thread would only be thrown away.
    const auto job = [war, history, latest, build]() -> LiveTimelinePtr {
        if (latest->load() != build)
            return nullptr;
        return std::make_shared<const LiveTimeline>(LiveTimeline::build(*war, &history));
    };
    LiveTimelinePtr built;
    try {
        built = co_await worker::runLong(job);
    } catch (...) {
        // On a failed build the timeline without chances simply stays on screen.
        co_return;
    }
    // A null result is the job's sign that a newer build had been asked for before it started.
    if (!built)
        co_return;
    // A newer war or history took over meanwhile: its own build is on the way.
    if (!self || self->m_timelineWar != war || self->m_timelineHistory != loads)
        co_return;
    self->m_timeline = std::move(built);
    // The cache key still matches here, so timelineOf() hands back the timeline just stored and
    // sync() starts no further build.
    self->sync();
    if (self->m_options.onChanged)
        self->m_options.onChanged();
}

// Brings everything that depends on the tracker up to date, in order: the war first, then its
// timeline, the tabs that timeline allows, the chart, and the layout that reads them all.
void MatchCentre::sync()
{
    m_live = m_tracker.live();
    m_standing = m_tracker.standing();
    m_decisive = decisive(m_standing);
    if (m_live) {
        const LiveTimelinePtr timeline = timelineOf(m_live);
        m_tabs = tabsOf(*timeline);
        const int shown = shownTab(m_tabs, m_options.clanTag);
        // A tab can change here without a click, for instance from the lineup to the plays when
        // the first play arrives. No move or fade is started for it.
        if (shown != m_selected) {
            m_tabFrom = m_selected;
            m_selected = shown;
        }
        if (!timeline->plays.isEmpty()) {
            m_chart->setTimeline(timeline, m_live->isEnded());
            m_chart->show();
        } else {
            m_chart->hide();
        }
    } else {
        // Without a war the layout takes the placeholder path, so no tab and no chart may be left
        // over from the previous one.
        m_tabs.clear();
        m_chart->hide();
    }
    relayout();
}

// Each tab keeps its own scroll position, so going back to one returns to where it was. The
// reference lets callers change it in place.
qreal &MatchCentre::offsetOf(int tab)
{
    return tab == kPlaysTab ? m_playsScroll : tab == kLineupTab ? m_rosterScroll : m_compareScroll;
}

qreal MatchCentre::scrollOffset() const
{
    return m_selected == kPlaysTab    ? m_playsScroll
           : m_selected == kLineupTab ? m_rosterScroll
                                      : m_compareScroll;
}

// Reads the last layout, so it holds only for the selected tab and only after a pass has run. A
// list of 20 rows of 40 pixels in a 400-pixel box can move by 400; one that fits gives 0.
qreal MatchCentre::maxOffset() const
{
    if (!m_live)
        return 0;
    if (m_selected == kCompareTab)
        return m_form == Form::scroll ? std::max<qreal>(0, m_layout.compareContent - m_layout.box.height) : 0;
    const qreal rowH = m_selected == kPlaysTab ? kPlayRowHeight : kLineupRowHeight;
    return std::max<qreal>(0, m_layout.rowCount * rowH - m_layout.box.height);
}

bool MatchCentre::thumbVisible() const
{
    return m_layout.box.thumb;
}

// Lays out, limits the scroll position, moves the chart and repaints. Pass false when the widget's
// height cannot have changed, which spares the parent a new layout.
void MatchCentre::relayout(bool geometry)
{
    m_layout = run(width(), height(), m_form, false, true);
    bool clamped = false;
    for (const int tab : {int(kPlaysTab), int(kLineupTab), int(kCompareTab)}) {
        // This pass measured only the selected tab, so there is no upper limit for the others.
        // They keep their offsets and are limited once they are selected.
        const qreal offset = std::clamp(offsetOf(tab), 0.0, tab == m_selected ? maxOffset() : offsetOf(tab));
        clamped = clamped || (tab == m_selected && offset != offsetOf(tab));
        offsetOf(tab) = offset;
    }
    // The list moved back inside its box: lay it out where it now is.
    if (clamped)
        m_layout = run(width(), height(), m_form, false, true);
    m_content = m_layout.content;
    // A hidden chart with an empty box is left alone; otherwise the child widget follows the box
    // this pass reserved for it.
    if (m_chart->isVisible() || !m_layout.chart.isEmpty())
        m_chart->setGeometry(m_layout.chart.toAlignedRect());
    if (geometry)
        updateGeometry();
    update();
}

void MatchCentre::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// A measuring pass that records no painters and leaves the current layout alone. The scroll form
// fills whatever height it is given and has none of its own to report, so the natural form answers
// for it.
int MatchCentre::heightForWidth(int width) const
{
    return int(
        std::ceil(run(width, 0, m_form == Form::scroll ? Form::natural : m_form, false, false).height));
}

QSize MatchCentre::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

QRectF MatchCentre::tabRect(int id) const
{
    for (const HitRegion &h : m_layout.hits)
        if (h.hit == Hit::tab && h.index == id)
            return h.rect;
    return {};
}

// The index depends on the kind of hit: a tab's id, a play's place in the timeline, a lineup row,
// and 0 for the load and compare controls. An absent control gives an empty rectangle.
QRectF MatchCentre::hitRect(Hit hit, int index) const
{
    for (const HitRegion &h : m_layout.hits)
        if (h.hit == hit && h.index == index)
            return h.rect;
    return {};
}

//  ┌ chart (MomentumChart child, once there is a play) ┐
//  │ kMatchChartGap                                      │
//  │ tabs track (34 + 2 × 3)                             │
//  │ kMatchTabsGap                                       │
//  │ content: plays / lineup list or compare column      │
//  └─────────────────────────────────────────────────────┘
// One layout pass: each region places its boxes and hit regions and, when painters are wanted,
// records what to draw there; the painters read the palette and the animations as they paint and
// measure nothing that places a box.
struct MatchCentre::LayoutPass {
    const MatchCentre &centre;
    const qreal w;
    // Matters in the scroll form alone; the other forms derive their height from the content, and
    // their callers can pass 0.
    const qreal h;
    const Form form;
    // The chart is a child widget that paints itself on screen, so it is recorded as a painter
    // only for a picture.
    const bool capture;
    // Off for passes that want just a height, so that no closures are stored.
    const bool record;
    Layout out;

    // Chrome is drawn at full strength, while content painters go through the fade between tabs.
    // What should stay steady during a tab change belongs here.
    void chrome(Painter painter)
    {
        if (record)
            out.chrome.append(std::move(painter));
    }
    void content(Painter painter)
    {
        if (record)
            out.contentPainters.append(std::move(painter));
    }
    // The shown list's rows and box.
    void noteList(const ListBox &box, int rows)
    {
        out.box = box;
        out.rowCount = rows;
    }

    // Works from top to bottom, with y as the next free position. The result is moved out of the
    // pass, so a pass can run once.
    Layout run()
    {
        if (!centre.m_live) {
            out.content = QRectF(0, 0, w, 0);
            out.height = placeholder(QRectF(0, 0, w, 0));
            out.content.setHeight(out.height);
            return std::move(out);
        }
        qreal y = 0;
        if (centre.m_timeline && !centre.m_timeline->plays.isEmpty()) {
            const qreal chartH = centre.m_chart->heightForWidth(int(w));
            out.chart = QRectF(0, 0, w, chartH);
            if (capture) {
                const QRectF at = out.chart;
                MomentumChart *chart = centre.m_chart;
                chrome([at, chart](QPainter &q) {
                    q.save();
                    q.translate(at.topLeft());
                    // DrawChildren without the window background flag leaves the chart's
                    // background unfilled, so what is already painted beneath it shows through.
                    chart->render(&q, QPoint(), QRegion(), QWidget::DrawChildren);
                    q.restore();
                });
            }
            y += chartH + kMatchChartGap;
        }
        out.tabs = QRectF(0, y, w, kMatchTabsHeight);
        tabs(out.tabs);
        y += kMatchTabsHeight + kMatchTabsGap;
        // Only the scroll form knows its content height in advance. The others start at 0 and get
        // the height that the tab reports back.
        const qreal available = form == Form::scroll ? std::max<qreal>(0, h - y) : 0;
        out.content = QRectF(0, y, w, available);
        qreal contentH = 0;
        if (centre.m_selected == kPlaysTab)
            contentH = plays(out.content);
        else if (centre.m_selected == kLineupTab)
            contentH = lineup(out.content);
        else
            contentH = compare(out.content);
        if (form != Form::scroll)
            out.content.setHeight(contentH);
        out.height = form == Form::scroll ? std::max(h, y + contentH) : y + contentH;
        return std::move(out);
    }

    // The track, a cell per tab and its hit region; the highlight moves between cells as it paints.
    void tabs(const QRectF &track)
    {
        const QList<MatchTab> &tabs = centre.m_tabs;
        // The cells share the track without its 3-pixel insets: with three tabs, a width of 306
        // gives 100 each.
        const qreal cell = tabs.isEmpty() ? 0 : (w - 6) / tabs.size();
        QList<qreal> sizes;
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            out.hits.append({Hit::tab, tabs[i].id, QRectF(3 + i * cell, track.top() + 3, cell, 34)});
            // The label shrinks by half pixels, down to 8, until it fits its cell.
            const QString text = tabs[i].text();
            const qreal room = cell - 12;
            qreal size = 12;
            while (size > 8 && measureText(Hub::title(size), text).width() > room)
                size -= 0.5;
            sizes.append(size);
        }
        // The painters are kept in the widget's own layout or used up within paintFull(), so the
        // plain pointer does not outlive the widget.
        const MatchCentre *self = &centre;
        chrome([self, track, sizes](QPainter &q) {
            if (!self->m_capturing)
                self->paintTabs(q, track, sizes);
        });
    }

    // Places the line about the attacks left, then the list, newest play first. The painter holds
    // the timeline by shared pointer, so it can still draw after a newer one has replaced it in
    // the widget.
    qreal plays(const QRectF &box)
    {
        const LiveTimelinePtr timeline = centre.m_timeline;
        const LiveTimeline &t = *timeline;
        qreal y = box.top();
        const bool ended = centre.m_live->isEnded();
        if (const std::optional<QString> left = remainingText(t, ended)) {
            const qreal lineH = Hub::caption(Hub::textDim()).lineSpacing() + 4;
            const QRectF icon(box.left(), y, 16, lineH);
            const QRectF line(box.left() + 20, y, box.width() - 20, lineH);
            content([icon, line, text = *left](QPainter &q) {
                icons::paint(q, icon, "schedule", Hub::textDim(), 14);
                drawText(q, line, Hub::caption(Hub::textDim()), text, Qt::AlignLeft | Qt::AlignVCenter, 1);
            });
            y += lineH + 4;
        }
        const qsizetype rows = t.plays.size();
        // All the rows are shown only when the card is maximized and the full form is asked for;
        // other cases keep to the default number.
        const bool all = centre.m_options.maximized && form == Form::full;
        const ListBox lb = listBox(rows, kPlayRowHeight, all, form == Form::scroll);
        noteList(lb, int(rows));
        const std::optional<qint64> key = keyOrder(t);
        const QRectF listBoxRect(box.left(), y, box.width(),
                                 form == Form::scroll ? std::max<qreal>(0, box.bottom() - y) : 0);
        // The full form starts at the top however far the list on screen has been scrolled.
        const qreal offset = form == Form::full ? 0 : centre.m_playsScroll;
        const ListLayout list =
            layoutList(listBoxRect, rows, kPlayRowHeight, lb, offset, form == Form::scroll);
        const bool opens = bool(centre.m_options.onOpenPlayer);
        for (const auto &[i, r] : list.rows) {
            // Row 0 is the last play: with 10 plays it shows index 9, and row 9 shows index 0.
            const LivePlay &play = t.plays[rows - 1 - i];
            // The region stores the play's index in the timeline, not the row, because the click
            // handler reads the timeline directly. Opponents' plays and blank tags cannot be
            // opened.
            if (opens && play.ours && !play.attacker.tag.trimmed().isEmpty())
                out.hits.append({Hit::play, int(rows - 1 - i), r});
        }
        content([timeline, list, key, rows](QPainter &painter) {
            const LiveTimeline &t = *timeline;
            paintList(painter, list, [&](QPainter &q, qsizetype i, const QRectF &r) {
                const LivePlay &play = t.plays[rows - 1 - i];
                const bool isKey = key && play.order == *key;
                const QColor side = play.ours ? Hub::accent() : Hub::info();
                if (isKey) {
                    BoxDecoration d;
                    d.color = Hub::accentLight();
                    d.radii = CornerRadii::all(14);
                    d.paint(q, r.adjusted(0, 1, 0, -1));
                } else {
                    q.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), Hub::outline());
                }
                const QRectF inner = r.adjusted(6, 6, -6, -6);
                drawText(q, QRectF(inner.left(), inner.top(), kMatchOrderColumn, inner.height()),
                         Hub::body(12, side, 800), QString::number(play.order),
                         Qt::AlignLeft | Qt::AlignVCenter, 1);
                // Right column: the score and the chance change.
                const TextStyle &mine = Hub::number(15, Hub::accent());
                const TextStyle &theirs = Hub::number(15, Hub::info());
                const TextStyle &dash = Hub::body(13, Hub::textDim(), 700);
                const QString a = QString::number(play.clanStars);
                const QString b = QString::number(play.opponentStars);
                const QString sep = QStringLiteral(" – ");
                const qreal aw = measureText(mine, a).width();
                const qreal sw = measureText(dash, sep).width();
                const qreal bw = measureText(theirs, b).width();
                const qreal scoreW = aw + sw + bw;
                const std::optional<QString> change = chanceChangeText(play.change);
                const qreal changeW = change ? measureText(Hub::body(12, side, 800), *change).width() : 0;
                // The right column is as wide as the wider of its two lines, and the middle column
                // gets what it leaves.
                const qreal rightW = std::max(scoreW, changeW) + 2;
                const qreal scoreH = measureText(mine, a).height();
                qreal sx = inner.right() - scoreW;
                // With a chance change to show, the score moves to the top and leaves the space
                // below it free; otherwise it is centred.
                const qreal sy = inner.top() + (change ? 0 : (inner.height() - scoreH) / 2);
                drawText(q, QRectF(sx, sy, aw + 1, scoreH), mine, a);
                drawText(q, QRectF(sx + aw, sy, sw + 1, scoreH), dash, sep, Qt::AlignLeft | Qt::AlignVCenter);
                drawText(q, QRectF(sx + aw + sw, sy, bw + 1, scoreH), theirs, b);
                if (change) {
                    // Coloured by the direction of the change, not by who attacked: an opponent's
                    // attack that raises our chance still gets our colour.
                    const QColor c = *play.change > 0 ? Hub::accent() : Hub::info();
                    drawText(q,
                             QRectF(inner.right() - changeW - 1, sy + scoreH, changeW + 1,
                                    inner.bottom() - sy - scoreH),
                             Hub::body(12, c, 800), *change, Qt::AlignRight | Qt::AlignTop, 1);
                }
                // Middle column, two lines.
                const qreal mx = inner.left() + kMatchOrderColumn;
                // Takes off the order column, the right column and a gap of 8: 388 pixels inside
                // with a right column of 62 leaves 290.
                const qreal mw = std::max<qreal>(0, inner.width() - kMatchOrderColumn - rightW - 8);
                const qreal line = inner.height() / 2;
                const TextStyle &nameStyle = Hub::body(13, side, 800);
                const QString target = targetLabel(play);
                qreal badgeW = 0;
                QString badge;
                if (isKey && t.keyKind) {
                    badge = keyBadge(*t.keyKind);
                    badgeW = measureText(Hub::caption(Hub::onAccent()), badge).width() + 12;
                }
                // The badge and its gap are set aside before the texts are measured, so a long
                // name gives way and the badge stays inside the column.
                const qreal textRoom = std::max<qreal>(0, mw - (badgeW > 0 ? badgeW + 6 : 0));
                const qreal nameW =
                    std::min(measureText(nameStyle, play.attacker.name).width() + 1, textRoom);
                drawText(q, QRectF(mx, inner.top(), nameW, line), nameStyle, play.attacker.name,
                         Qt::AlignLeft | Qt::AlignVCenter, 1);
                qreal used = nameW;
                // With 8 pixels or less left over, the target is dropped, since hardly more than
                // the arrow's leading spaces would fit.
                if (!target.isEmpty() && textRoom - used > 8) {
                    const QString rest = QStringLiteral("  →  ") + target;
                    const qreal rw = std::min(measureText(Hub::body(13, Hub::text(), 700), rest).width() + 1,
                                              textRoom - used);
                    drawText(q, QRectF(mx + used, inner.top(), rw, line), Hub::body(13, Hub::text(), 700),
                             rest, Qt::AlignLeft | Qt::AlignVCenter, 1);
                    used += rw;
                }
                if (badgeW > 0) {
                    const QSizeF bs = measureText(Hub::caption(Hub::onAccent()), badge);
                    const QRectF chip(mx + used + 6, inner.top() + (line - bs.height() - 2) / 2, badgeW,
                                      bs.height() + 2);
                    BoxDecoration d;
                    d.color = Hub::accent();
                    d.radii = CornerRadii::all(5);
                    d.paint(q, chip);
                    drawText(q, chip, Hub::caption(Hub::onAccent()), badge, Qt::AlignCenter, 1);
                }
                const qint64 stars = play.attack.stars;
                qreal ix = mx;
                for (int s = 0; s < 3; ++s) {
                    // Three stars are drawn for each play. A two-star attack shows two in the
                    // two-star colour and the third in the outline colour.
                    icons::paint(q, QRectF(ix, inner.top() + line, 14, line), "star",
                                 s < stars ? starColour(stars) : Hub::outline(), 13);
                    ix += 14;
                }
                // The percentage is there in each row; the duration and the new stars are added
                // only when above zero, so no separator is left hanging.
                QStringList details{Format::percent(std::round(play.attack.destructionPercentage))};
                if (play.attack.duration > 0)
                    details.append(Format::duration(double(play.attack.duration)));
                if (play.newStars > 0)
                    details.append(QStringLiteral("+%1★").arg(play.newStars));
                drawText(q, QRectF(ix + 4, inner.top() + line, std::max<qreal>(0, mx + mw - ix - 4), line),
                         Hub::body(12, Hub::textDim(), 700), details.join(QStringLiteral(" · ")),
                         Qt::AlignLeft | Qt::AlignVCenter, 1);
            });
        });
        return y - box.top() + list.list.height();
    }

    // The painter takes copies of the rows and the deciding insight, so it stays in step with the
    // cells laid out here even if the tracker moves on.
    qreal lineup(const QRectF &box)
    {
        const QList<LineupRow> rows = lineupRows(*centre.m_live);
        const bool all = centre.m_options.maximized && form == Form::full;
        const ListBox lb = listBox(rows.size(), kLineupRowHeight, all, form == Form::scroll);
        noteList(lb, int(rows.size()));
        const qreal offset = form == Form::full ? 0 : centre.m_rosterScroll;
        const std::optional<WarInsight> deciding = centre.m_decisive;
        const LineupListLayout list = layoutLineupList(box, rows, lb, offset, form == Form::scroll, deciding,
                                                       bool(centre.m_options.onOpenPlayer));
        for (const auto &[index, cell] : list.names)
            out.hits.append({Hit::clanName, index, cell});
        content([list, rows, deciding](QPainter &q) { paintLineupList(q, list, rows, deciding); });
        return list.height;
    }

    // Outside the scroll form the column goes straight into the layout at its full height. The
    // scroll form lays it out into lists of its own first, to shift and clip it as one block.
    qreal compare(const QRectF &box)
    {
        if (form != Form::scroll) {
            noteList({}, 0);
            return compareColumn(box, out.hits, out.contentPainters);
        }
        // The scroll form: the column in a vertical scroll view of the height given.
        QList<HitRegion> inner;
        QList<Painter> painters;
        const qreal contentH = compareColumn(box, inner, painters);
        // maxOffset() compares this height with the content height noted below; there are no rows
        // to count on this tab.
        noteList(ListBox{0, box.height(), false}, 0);
        out.compareContent = contentH;
        // Limited here as well, because the stored offset may come from a longer column or a lower
        // box and this pass has to draw within the content.
        const qreal offset =
            std::clamp(centre.m_compareScroll, 0.0, std::max<qreal>(0, contentH - box.height()));
        content([box, offset, painters](QPainter &q) {
            q.save();
            q.setClipRect(box, Qt::IntersectClip);
            q.translate(0, -offset);
            for (const Painter &paint : painters)
                paint(q);
            q.restore();
        });
        for (HitRegion hit : inner) {
            // Shifts the region the way the painter is shifted and cuts it to the box. One from
            // 300 to 340 with an offset of 60 ends up at 240 to 280; one scrolled right out is
            // dropped and cannot be clicked.
            hit.rect = hit.rect.translated(0, -offset) & box;
            if (!hit.rect.isEmpty())
                out.hits.append(hit);
        }
        return box.height();
    }

    // Stacks the statistics panel and the compare strip into the lists it is given and returns the
    // height used, so the caller decides whether they are drawn directly or scrolled.
    qreal compareColumn(const QRectF &box, QList<HitRegion> &hits, QList<Painter> &painters)
    {
        const auto paint = [&](Painter painter) {
            if (record)
                painters.append(std::move(painter));
        };
        // The strip needs both something that draws it and something to do on a click. With either
        // missing it is left out.
        const bool canCompare = bool(centre.m_options.onCompare) && bool(centre.m_options.compareStrip);
        const QList<live_card::StatsRow> stats =
            centre.m_live->isEnded() ? QList<live_card::StatsRow>{} : live_card::warStatsRows(*centre.m_live);
        if (stats.isEmpty() && !canCompare) {
            const qreal th =
                measureText(Hub::body(13, Hub::textDim(), 700), QStringLiteral("X")).height() + 24;
            const QRectF at(box.left(), box.top(), box.width(), th);
            paint([at, text = L10n::tr("Sem dados para comparar.", "Nothing to compare yet.",
                                       "Sin datos para comparar.")](QPainter &q) {
                drawText(q, at, Hub::body(13, Hub::textDim(), 700), text, Qt::AlignCenter, 2);
            });
            return th;
        }
        qreal y = box.top();
        if (!stats.isEmpty()) {
            constexpr qreal headerH = 28;
            constexpr qreal rowH = 26;
            // 28 for the title, 26 a row and 6 at the bottom, so four rows make a panel of 138.
            const QRectF panel(box.left(), y, box.width(), headerH + stats.size() * rowH + 6);
            paint([panel, stats,
                   title = L10n::tr("Estatísticas da guerra", "War stats", "Estadísticas de la guerra")](
                      QPainter &q) {
                BoxDecoration d;
                d.color = matchAlpha(Hub::bg(), 0.6);
                d.radii = CornerRadii::all(14);
                d.paint(q, panel);
                drawText(q, QRectF(panel.left(), panel.top() + 6, panel.width(), 18),
                         Hub::caption(Hub::textDim()), title, Qt::AlignHCenter);
                const qreal third = panel.width() / 3;
                qreal ry = panel.top() + headerH;
                for (const live_card::StatsRow &r : stats) {
                    drawText(q, QRectF(panel.left() + 10, ry, third - 10, rowH),
                             Hub::title(14, Hub::accent()), r.mine, Qt::AlignLeft | Qt::AlignVCenter);
                    drawText(q, QRectF(panel.left() + third, ry, third, rowH),
                             Hub::body(12, Hub::textDim(), 800), r.label, Qt::AlignHCenter | Qt::AlignVCenter,
                             1);
                    drawText(q, QRectF(panel.left() + 2 * third, ry, third - 10, rowH),
                             Hub::title(14, Hub::info()), r.theirs, Qt::AlignRight | Qt::AlignVCenter);
                    ry += rowH;
                }
            });
            y = panel.bottom();
        }
        if (canCompare) {
            if (!stats.isEmpty())
                y += 10;
            const QRectF strip(box.left(), y, box.width(), 0);
            // With no painter the strip only reports its height, which is why its box can go in
            // with a height of 0.
            const qreal sh = centre.m_options.compareStrip(nullptr, strip);
            hits.append({Hit::compare, 0, QRectF(strip.left(), y, strip.width(), sh)});
            // A copy, so that the recorded painter does not depend on the options, which
            // setOptions() can replace.
            const std::function<qreal(QPainter *, const QRectF &)> draw = centre.m_options.compareStrip;
            paint([draw, strip](QPainter &q) { draw(&q, strip); });
            y += sh;
        }
        return y - box.top();
    }

    // Its fixed height of 64 is what lets followLoading() change the text without asking the
    // parent for a new layout.
    qreal placeholder(const QRectF &box)
    {
        const qreal height = 64;
        const bool loading = centre.m_tracker.loading();
        const QString text = centre.placeholderText();
        const QSizeF ts = measureText(Hub::body(13, Hub::textDim(), 800), text);
        const qreal rowW = 18 + 8 + ts.width();
        const QRectF row(box.left() + (box.width() - rowW) / 2, box.top() + 1 + (height - 1 - 28) / 2, rowW,
                         28);
        // Clickable only while nothing is loading, so a second click cannot ask for the same load
        // again. The region reaches 8 pixels past the row at the sides and 4 above and below.
        if (!loading)
            out.hits.append({Hit::load, 0, row.adjusted(-8, -4, 8, 4)});
        const QRectF rule(box.left(), box.top(), box.width(), 1);
        content([rule, row, ts, text, loading](QPainter &q) {
            q.fillRect(rule, Hub::outline());
            const QRectF icon(row.left(), row.top() + 5, 18, 18);
            if (loading) {
                QPen pen(Hub::accent(), 2);
                pen.setCapStyle(Qt::RoundCap);
                q.setPen(pen);
                q.setBrush(Qt::NoBrush);
                // Qt counts angles in sixteenths of a degree: the arc starts at twelve o'clock and
                // runs 270 degrees clockwise, leaving a quarter open.
                q.drawArc(icon.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
            } else {
                icons::paint(q, icon, "refresh", Hub::accent(), 18);
            }
            drawText(q, QRectF(row.left() + 26, row.top(), ts.width() + 1, row.height()),
                     Hub::body(13, loading ? Hub::textDim() : Hub::accent(), 800), text,
                     Qt::AlignLeft | Qt::AlignVCenter, 1);
        });
        return height;
    }
};

// Each pass is counted, including the ones that only measure a height.
MatchCentre::Layout MatchCentre::run(qreal w, qreal h, Form form, bool capture, bool painters) const
{
    ++m_layoutPasses;
    return LayoutPass{*this, w, h, form, capture, painters, {}}.run();
}

// Uses the same cell widths as tabs(), so the highlight lines up with the hit regions. The label
// sizes come from the layout and are not measured again.
void MatchCentre::paintTabs(QPainter &p, const QRectF &track, const QList<qreal> &sizes) const
{
    BoxDecoration bg;
    bg.color = Hub::surfaceHi();
    bg.radii = CornerRadii::all(14);
    bg.paint(p, track);
    if (m_tabs.isEmpty())
        return;
    const qreal cell = (track.width() - 6) / m_tabs.size();
    const auto cellOf = [&](int id) -> qreal {
        for (qsizetype i = 0; i < m_tabs.size(); ++i)
            if (m_tabs[i].id == id)
                return track.left() + 3 + i * cell;
        // A tab that is no longer on offer maps to the first cell, so the highlight still has a
        // place to start from.
        return track.left() + 3;
    };
    const qreal t = m_tabMove->value();
    const qreal x = anim::lerp(cellOf(m_tabFrom), cellOf(m_selected), t);
    BoxDecoration fill;
    fill.color = Hub::accent();
    fill.radii = CornerRadii::all(11);
    fill.paint(p, QRectF(x, track.top() + 3, cell, 34));
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        const MatchTab &tab = m_tabs[i];
        const bool on = tab.id == m_selected;
        // The label being entered and the one being left trade colours as the highlight moves. The
        // selected tab is tested first, which settles the case where both are the same tab.
        const QColor c = on                    ? mixColors(Hub::textDim(), Hub::onAccent(), t)
                         : tab.id == m_tabFrom ? mixColors(Hub::onAccent(), Hub::textDim(), t)
                                               : Hub::textDim();
        const QRectF box(track.left() + 3 + i * cell + 6, track.top() + 3, cell - 12, 34);
        const qreal size = sizes.value(i, 12);
        const TextStyle st = Hub::title(12).withColor(c);
        TextStyle fitted = st;
        // Pixel sizes are whole numbers in QFont, so the size is rounded down, as a larger one
        // might not fit the cell: 11.5 at scale 1 becomes 11. The floor of 1 is there because Qt
        // rejects a size of 0.
        fitted.font.setPixelSize(std::max(1, int(std::floor(size * st.scale))));
        drawText(p, box, fitted, tab.text(), Qt::AlignCenter, 1);
    }
}

void MatchCentre::paintLayout(QPainter &p, const Layout &layout) const
{
    for (const Painter &paint : layout.chrome)
        paint(p);
    paintContent(p, layout);
}

void MatchCentre::paintContent(QPainter &p, const Layout &layout) const
{
    // The tab's content fades in over the picture of the one it replaces.
    if (!m_leaving.isNull() && m_fade->isAnimating()) {
        p.save();
        p.setOpacity(1 - m_fade->value());
        p.drawPixmap(layout.content.topLeft(), m_leaving);
        p.restore();
    }
    p.save();
    // Multiplied into the opacity already set, so a caller that paints the widget translucent
    // keeps its effect. With no picture of an old tab the factor is 1.
    p.setOpacity(p.opacity() * (m_leaving.isNull() ? 1.0 : m_fade->value()));
    for (const Painter &paint : layout.contentPainters)
        paint(p);
    p.restore();
}

void MatchCentre::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintLayout(p, m_layout);
}

// Measures the same form at the same width as paintFull(), so a caller can size its picture with
// this first.
int MatchCentre::fullHeight(int width) const
{
    return int(std::ceil(run(width, 0, Form::full, true, false).height));
}

void MatchCentre::paintFull(QPainter &p, qreal width)
{
    // The tab bar keeps its space in the picture but is not drawn.
    const bool was = m_capturing;
    // The tab painter reads this flag while it runs, so it must be set before painting. Afterwards
    // the earlier value is restored, not false, because a capture may already be under way.
    m_capturing = true;
    // A layout of its own, so the one on screen and its hit regions are left as they were.
    paintLayout(p, run(width, 0, Form::full, true, true));
    m_capturing = was;
}

// Remembers the choice even when the tab is already shown, which turns a default into a choice
// that later syncs keep.
void MatchCentre::select(int id)
{
    rememberTab(m_options.clanTag, id);
    if (id != m_selected) {
        // Taken before the selection changes, while the layout still describes the old tab. It is
        // sized in device pixels so that it stays sharp on a high-density screen; an empty content
        // box gives a null picture and is skipped.
        m_leaving = QPixmap(m_content.size().toSize() * devicePixelRatioF());
        if (!m_leaving.isNull()) {
            m_leaving.setDevicePixelRatio(devicePixelRatioF());
            m_leaving.fill(Qt::transparent);
            QPainter lp(&m_leaving);
            lp.setRenderHint(QPainter::Antialiasing);
            // The layout's coordinates belong to the widget, so the content's corner is moved to
            // the picture's origin.
            lp.translate(-m_content.topLeft());
            paintContent(lp, m_layout);
        }
        m_tabFrom = m_selected;
        m_selected = id;
        // Set to 0 first, so a click in the middle of a change starts the movement from the
        // beginning.
        m_tabMove->setValue(0);
        m_tabMove->animateTo(1, kMatchTabMoveMs, anim::Curve::linear);
        m_fade->setValue(0);
        m_fade->animateTo(1, kMatchFadeMs, anim::Curve::linear);
    }
    relayout();
    if (m_options.onChanged)
        m_options.onChanged();
}

// The first region that contains the point takes the click; a click outside them all goes to the
// base class.
void MatchCentre::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPointF at = event->position();
    for (const HitRegion &h : std::as_const(m_layout.hits)) {
        if (!h.rect.contains(at))
            continue;
        switch (h.hit) {
        case Hit::tab:
            select(h.index);
            break;
        case Hit::play:
            // The index is checked against the timeline held now, because it was stored when the
            // layout was made.
            if (m_options.onOpenPlayer && m_timeline && h.index < m_timeline->plays.size())
                m_options.onOpenPlayer(m_timeline->plays[h.index].attacker);
            break;
        case Hit::clanName: {
            // Built again from the war the layout used: the war is replaced only in sync(), which
            // lays out right after, so the indexes still match.
            const QList<LineupRow> rows = lineupRows(*m_live);
            if (m_options.onOpenPlayer && h.index < rows.size() && rows[h.index].clan)
                m_options.onOpenPlayer(*rows[h.index].clan);
            break;
        }
        case Hit::load:
            m_tracker.load(true);
            break;
        case Hit::compare:
            if (m_options.onCompare)
                m_options.onCompare();
            break;
        }
        event->accept();
        // The loop must not go on after a hit: selecting a tab replaces the layout, and with it
        // the list being walked.
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// An ignored wheel event travels on to the parent, so a list that cannot move does not stop the
// page around it from scrolling.
void MatchCentre::wheelEvent(QWheelEvent *event)
{
    if (m_form == Form::full || (m_options.maximized && m_form != Form::scroll) || maxOffset() <= 0) {
        event->ignore();
        return;
    }
    qreal &offset = offsetOf(m_selected);
    // One notch is 120 units and moves by the height of a play row, on the other tabs too. Turning
    // the wheel down gives a negative delta and so raises the offset.
    const qreal next =
        std::clamp(offset - event->angleDelta().y() / 120.0 * kPlayRowHeight, 0.0, maxOffset());
    // At either end the event is passed on, so the scrolling continues in the parent.
    if (next == offset) {
        event->ignore();
        return;
    }
    offset = next;
    // A repaint alone would not do, since only the rows inside the box have been laid out and the
    // hit regions move with them.
    relayout();
    event->accept();
}
