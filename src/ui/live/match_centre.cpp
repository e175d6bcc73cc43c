#include "ui/live/match_centre.h"

#include "core/async/worker.h"
#include "core/format.h"
#include "core/l10n.h"
#include "services/live/live_card_rules.h"
#include "services/live/live_war_tracker.h"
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
constexpr qreal kMatchTabsHeight = 34 + 2 * 3;
constexpr qreal kMatchTabsGap = 10;
constexpr int kMatchFadeMs = 180;
constexpr int kMatchTabMoveMs = 160;
constexpr qreal kMatchOrderColumn = 28;
constexpr qreal kMatchAttackCell = 70;
constexpr qreal kMatchThumbWidth = 4;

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

QColor starColour(qint64 stars)
{
    return stars >= 3 ? Hub::good() : stars == 2 ? Hub::accent() : Hub::bad();
}

} // namespace

namespace match_centre {

QString MatchTab::text() const
{
    return count ? label + QStringLiteral(" · ") + QString::number(*count) : label;
}

QList<MatchTab> tabsOf(const LiveTimeline &timeline)
{
    QList<MatchTab> tabs;
    if (!timeline.plays.isEmpty())
        tabs.append({qint64(timeline.plays.size()), kPlaysTab, L10n::tr("Lances", "Plays", "Jugadas")});
    tabs.append({std::nullopt, kLineupTab, L10n::tr("Escalação", "Lineup", "Alineación")});
    tabs.append({std::nullopt, kCompareTab, L10n::tr("Comparar", "Compare", "Comparar")});
    return tabs;
}

int shownTab(const QList<MatchTab> &tabs, const QString &clanTag)
{
    const int wanted = rememberedTab(clanTag).value_or(kPlaysTab);
    for (const MatchTab &t : tabs)
        if (t.id == wanted)
            return wanted;
    return tabs.isEmpty() ? kLineupTab : tabs.first().id;
}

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

std::optional<QString> chanceChangeText(const std::optional<double> &change)
{
    if (!change || std::abs(*change) < 0.005 - 1e-9)
        return std::nullopt;
    const QString sign = *change > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    return sign + QString::number(qint64(std::round(std::abs(*change) * 100))) + QLatin1Char('%');
}

QString targetLabel(const LivePlay &play)
{
    if (play.targetPosition < 1)
        return {};
    const QString number = QLatin1Char('#') + QString::number(play.targetPosition);
    return play.target ? number + QLatin1Char(' ') + play.target->name : number;
}

std::optional<QString> remainingText(const LiveTimeline &timeline, bool ended)
{
    if (ended || timeline.expected <= timeline.plays.size())
        return std::nullopt;
    const qint64 n = timeline.remaining();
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

std::optional<qint64> keyOrder(const LiveTimeline &timeline)
{
    if (!timeline.keyIndex || *timeline.keyIndex < 0 || *timeline.keyIndex >= timeline.plays.size())
        return std::nullopt;
    return timeline.plays[*timeline.keyIndex].order;
}

std::optional<WarInsight> decisive(const QList<WarInsight> &standing)
{
    for (const WarInsight &i : standing) {
        const QString kind = i.kind();
        if (i.playerTag() && (kind == QLatin1String("clutch") || kind == QLatin1String("out")))
            return i;
    }
    return std::nullopt;
}

QList<LineupRow> lineupRows(const LiveWar &war)
{
    std::map<qint64, LineupRow> rows;
    const bool league = war.isLeague();
    const auto place = [&](const LiveWarSide &side, bool ours) {
        for (qsizetype i = 0; i < side.members.size(); ++i) {
            const LiveMember &m = side.members[i];
            const qint64 slot = league ? qint64(i) + 1 : m.mapPosition;
            LineupRow &row = rows[slot];
            row.slot = slot;
            (ours ? row.clan : row.opponent) = m;
        }
    };
    place(war.clan, true);
    place(war.opponent, false);
    QList<LineupRow> out;
    for (auto &[slot, row] : rows)
        out.append(std::move(row));
    return out;
}

std::optional<std::pair<qint64, qint64>> attacksOf(const LiveWar *war, const LiveWarSide *side)
{
    if (!war || !side)
        return std::nullopt;
    const qint64 teamSize = war->teamSize >= 1 ? war->teamSize : qint64(war->clan.members.size());
    const qint64 total = teamSize * war->attacksPerMember;
    if (total <= 0)
        return std::nullopt;
    return std::pair{total, side->attacksUsed()};
}

ListBox listBox(qsizetype rows, qreal rowHeight, bool allRows, bool scrollForm, std::optional<int> visibleRows)
{
    ListBox box;
    box.visible = visibleRows ? *visibleRows : allRows && !scrollForm ? int(rows) : kVisibleRows;
    box.height = qreal(std::min<qsizetype>(rows, box.visible)) * rowHeight;
    box.thumb = !scrollForm && rows > box.visible;
    return box;
}

} // namespace match_centre

void resetLiveWarMemory()
{
    matchTabMemory().clear();
}

using namespace match_centre;

MatchCentre::MatchCentre(LiveWarTracker &tracker, Options options, QWidget *parent)
    : QWidget(parent), m_tracker(tracker), m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_chart = new MomentumChart(this);
    m_chart->hide();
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
    connect(m_fade, &AnimationController::finished, this, [this] { m_leaving = QPixmap(); });
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    connect(&m_tracker, &LiveWarTracker::loadingChanged, this, [this] {
        if (showsPlaceholder())
            update();
    });
    sync();
}

MatchCentre::~MatchCentre() = default;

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

LiveTimelinePtr MatchCentre::timelineOf(const std::shared_ptr<const LiveWar> &war)
{
    if (!war)
        return nullptr;
    const int loads = m_tracker.historyLoads();
    if (m_timeline && war == m_timelineWar && loads == m_timelineHistory)
        return m_timeline;
    m_timelineWar = war;
    m_timelineHistory = loads;
    // Without the history there are no chances, and the build is quick. With it every play is
    // predicted: that runs on a worker, and the scores stand in until it lands.
    const AttackHistory *history = m_tracker.history();
    const bool offload = history && m_tracker.offloads();
    m_timeline = std::make_shared<const LiveTimeline>(LiveTimeline::build(*war, offload ? nullptr : history));
    if (offload)
        buildWithChances(QPointer<MatchCentre>(this), war, loads, *history);
    return m_timeline;
}

QCoro::Task<void> MatchCentre::buildWithChances(QPointer<MatchCentre> self,
                                                std::shared_ptr<const LiveWar> war, int loads,
                                                AttackHistory history)
{
    const auto job = [war, history] {
        return std::make_shared<const LiveTimeline>(LiveTimeline::build(*war, &history));
    };
    LiveTimelinePtr built;
    try {
        built = co_await worker::runLong(job);
    } catch (...) {
        co_return;
    }
    // A newer war or history took over meanwhile: its own build is on the way.
    if (!self || self->m_timelineWar != war || self->m_timelineHistory != loads)
        co_return;
    self->m_timeline = std::move(built);
    self->sync();
    if (self->m_options.onChanged)
        self->m_options.onChanged();
}

void MatchCentre::sync()
{
    m_live = m_tracker.live();
    m_standing = m_tracker.standing();
    m_decisive = decisive(m_standing);
    if (m_live) {
        const LiveTimelinePtr timeline = timelineOf(m_live);
        m_tabs = tabsOf(*timeline);
        const int shown = shownTab(m_tabs, m_options.clanTag);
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
        m_tabs.clear();
        m_chart->hide();
    }
    relayout();
}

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

qreal MatchCentre::maxOffset() const
{
    if (!m_live)
        return 0;
    if (m_selected == kCompareTab)
        return m_form == Form::scroll ? std::max<qreal>(0, m_compareContent - m_box.height) : 0;
    const qreal rowH = m_selected == kPlaysTab ? kPlayRowHeight : kLineupRowHeight;
    return std::max<qreal>(0, m_rowCount * rowH - m_box.height);
}

bool MatchCentre::thumbVisible() const
{
    return m_box.thumb;
}

void MatchCentre::relayout()
{
    m_layout = run(nullptr, width(), height(), m_form, true);
    m_content = m_layout.content;
    if (m_chart->isVisible() || !m_layout.chart.isEmpty())
        m_chart->setGeometry(m_layout.chart.toAlignedRect());
    for (const int tab : {int(kPlaysTab), int(kLineupTab), int(kCompareTab)})
        offsetOf(tab) = std::clamp(offsetOf(tab), 0.0, tab == m_selected ? maxOffset() : offsetOf(tab));
    updateGeometry();
    update();
}

void MatchCentre::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

int MatchCentre::heightForWidth(int width) const
{
    return int(
        std::ceil(run(nullptr, width, 0, m_form == Form::scroll ? Form::natural : m_form, true).height));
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
MatchCentre::Layout MatchCentre::run(QPainter *p, qreal w, qreal h, Form form, bool chartPainted) const
{
    Layout out;
    if (!m_live) {
        out.content = QRectF(0, 0, w, 0);
        out.height = paintPlaceholder(p, QRectF(0, 0, w, 0), &out.hits);
        out.content.setHeight(out.height);
        return out;
    }
    qreal y = 0;
    if (m_timeline && !m_timeline->plays.isEmpty()) {
        const qreal chartH = m_chart->heightForWidth(int(w));
        out.chart = QRectF(0, 0, w, chartH);
        if (p && !chartPainted) {
            p->save();
            p->translate(out.chart.topLeft());
            m_chart->render(p, QPoint(), QRegion(), QWidget::DrawChildren);
            p->restore();
        }
        y += chartH + kMatchChartGap;
    }
    out.tabs = QRectF(0, y, w, kMatchTabsHeight);
    const qreal cell = m_tabs.isEmpty() ? 0 : (w - 6) / m_tabs.size();
    for (qsizetype i = 0; i < m_tabs.size(); ++i)
        out.hits.append({Hit::tab, m_tabs[i].id, QRectF(3 + i * cell, y + 3, cell, 34)});
    if (p && !m_capturing)
        paintTabs(*p, out.tabs);
    y += kMatchTabsHeight + kMatchTabsGap;
    const qreal available = form == Form::scroll ? std::max<qreal>(0, h - y) : 0;
    out.content = QRectF(0, y, w, available);
    const qreal contentH = paintContent(p, out.content, m_selected, form, &out.hits);
    if (form != Form::scroll)
        out.content.setHeight(contentH);
    out.height = form == Form::scroll ? std::max(h, y + contentH) : y + contentH;
    return out;
}

void MatchCentre::paintTabs(QPainter &p, const QRectF &track) const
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
        const QColor c = on                    ? mixColors(Hub::textDim(), Hub::onAccent(), t)
                         : tab.id == m_tabFrom ? mixColors(Hub::onAccent(), Hub::textDim(), t)
                                               : Hub::textDim();
        const QString text = tab.text();
        const QRectF box(track.left() + 3 + i * cell + 6, track.top() + 3, cell - 12, 34);
        qreal size = 12;
        while (size > 8 && measureText(Hub::title(size), text).width() > box.width())
            size -= 0.5;
        const TextStyle st = Hub::title(12).withColor(c);
        TextStyle fitted = st;
        fitted.font.setPixelSize(std::max(1, int(std::floor(size * st.scale))));
        drawText(p, box, fitted, text, Qt::AlignCenter, 1);
    }
}

qreal MatchCentre::paintContent(QPainter *p, const QRectF &box, int tab, Form form,
                                QList<HitRegion> *hits) const
{
    if (p && !m_leaving.isNull() && m_fade->isAnimating()) {
        p->save();
        p->setOpacity(1 - m_fade->value());
        p->drawPixmap(box.topLeft(), m_leaving);
        p->restore();
    }
    if (p) {
        p->save();
        p->setOpacity(p->opacity() * (m_leaving.isNull() ? 1.0 : m_fade->value()));
    }
    qreal used = 0;
    if (tab == kPlaysTab)
        used = paintPlays(p, box, form, hits);
    else if (tab == kLineupTab)
        used = paintLineup(p, box, form, hits);
    else
        used = paintCompare(p, box, form, hits);
    if (p)
        p->restore();
    return used;
}

// A painted list of fixed-height rows: only the rows inside the box are laid out, the offset moves
// them, and the thumb shows how far down the list is.
namespace {

template <typename RowFn>
qreal matchPaintList(QPainter *p, const QRectF &box, qsizetype rows, qreal rowH, const ListBox &lb,
                     qreal offset, bool scrollForm, RowFn row)
{
    const qreal height = scrollForm ? box.height() : lb.height;
    const QRectF list(box.left(), box.top(), box.width(), height);
    if (p) {
        p->save();
        p->setClipRect(list, Qt::IntersectClip);
    }
    const qsizetype first = std::max<qsizetype>(0, qsizetype(offset / rowH));
    for (qsizetype i = first; i < rows; ++i) {
        const qreal top = list.top() + i * rowH - offset;
        if (top >= list.bottom())
            break;
        row(i, QRectF(list.left(), top, list.width() - (lb.thumb ? kMatchThumbWidth + 4 : 0), rowH));
    }
    if (p) {
        p->restore();
        const qreal total = rows * rowH;
        if ((lb.thumb || (scrollForm && total > height)) && total > 0) {
            const qreal thumbH = std::max<qreal>(16, height * height / total);
            const qreal travel = height - thumbH;
            const qreal maxOff = std::max<qreal>(1, total - height);
            const QRectF thumb(list.right() - kMatchThumbWidth,
                               list.top() + travel * std::clamp(offset / maxOff, 0.0, 1.0), kMatchThumbWidth,
                               thumbH);
            BoxDecoration d;
            d.color = matchAlpha(Hub::textDim(), 0.5);
            d.radii = CornerRadii::all(2);
            d.paint(*p, thumb);
        }
    }
    return height;
}

} // namespace

void MatchCentre::noteList(Form form, const ListBox &box, int rows) const
{
    if (form != m_form)
        return; // a measure for another form
    m_box = box;
    m_rowCount = rows;
}

qreal MatchCentre::paintPlays(QPainter *p, const QRectF &box, Form form, QList<HitRegion> *hits) const
{
    const LiveTimeline &t = *m_timeline;
    qreal y = box.top();
    const bool ended = m_live->isEnded();
    if (const std::optional<QString> left = remainingText(t, ended)) {
        const TextStyle &st = Hub::caption(Hub::textDim());
        const qreal lineH = st.lineSpacing() + 4;
        if (p) {
            icons::paint(*p, QRectF(box.left(), y, 16, lineH), "schedule", Hub::textDim(), 14);
            drawText(*p, QRectF(box.left() + 20, y, box.width() - 20, lineH), st, *left,
                     Qt::AlignLeft | Qt::AlignVCenter, 1);
        }
        y += lineH + 4;
    }
    const qsizetype rows = t.plays.size();
    const bool all = m_options.maximized && form == Form::full;
    const ListBox lb = listBox(rows, kPlayRowHeight, all, form == Form::scroll);
    noteList(form, lb, int(rows));
    const std::optional<qint64> key = keyOrder(t);
    const QRectF listBoxRect(box.left(), y, box.width(),
                             form == Form::scroll ? std::max<qreal>(0, box.bottom() - y) : 0);
    const qreal offset = form == Form::full ? 0 : m_playsScroll;
    const qreal listH =
        matchPaintList(p, listBoxRect, rows, kPlayRowHeight, lb, offset, form == Form::scroll, [&](qsizetype i, QRectF r) {
            const LivePlay &play = t.plays[rows - 1 - i];
            const bool isKey = key && play.order == *key;
            const QColor side = play.ours ? Hub::accent() : Hub::info();
            if (hits && play.ours && m_options.onOpenPlayer && !play.attacker.tag.trimmed().isEmpty())
                hits->append({Hit::play, int(rows - 1 - i), r});
            if (!p)
                return;
            if (isKey) {
                BoxDecoration d;
                d.color = Hub::accentLight();
                d.radii = CornerRadii::all(14);
                d.paint(*p, r.adjusted(0, 1, 0, -1));
            } else {
                p->fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), Hub::outline());
            }
            const QRectF inner = r.adjusted(6, 6, -6, -6);
            drawText(*p, QRectF(inner.left(), inner.top(), kMatchOrderColumn, inner.height()),
                     Hub::body(12, side, 800), QString::number(play.order), Qt::AlignLeft | Qt::AlignVCenter,
                     1);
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
            const qreal rightW = std::max(scoreW, changeW) + 2;
            const qreal scoreH = measureText(mine, a).height();
            qreal sx = inner.right() - scoreW;
            const qreal sy = inner.top() + (change ? 0 : (inner.height() - scoreH) / 2);
            drawText(*p, QRectF(sx, sy, aw + 1, scoreH), mine, a);
            drawText(*p, QRectF(sx + aw, sy, sw + 1, scoreH), dash, sep, Qt::AlignLeft | Qt::AlignVCenter);
            drawText(*p, QRectF(sx + aw + sw, sy, bw + 1, scoreH), theirs, b);
            if (change) {
                const QColor c = *play.change > 0 ? Hub::accent() : Hub::info();
                drawText(*p,
                         QRectF(inner.right() - changeW - 1, sy + scoreH, changeW + 1,
                                inner.bottom() - sy - scoreH),
                         Hub::body(12, c, 800), *change, Qt::AlignRight | Qt::AlignTop, 1);
            }
            // Middle column, two lines.
            const qreal mx = inner.left() + kMatchOrderColumn;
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
            const qreal textRoom = std::max<qreal>(0, mw - (badgeW > 0 ? badgeW + 6 : 0));
            const qreal nameW = std::min(measureText(nameStyle, play.attacker.name).width() + 1, textRoom);
            drawText(*p, QRectF(mx, inner.top(), nameW, line), nameStyle, play.attacker.name,
                     Qt::AlignLeft | Qt::AlignVCenter, 1);
            qreal used = nameW;
            if (!target.isEmpty() && textRoom - used > 8) {
                const QString rest = QStringLiteral("  →  ") + target;
                const qreal rw =
                    std::min(measureText(Hub::body(13, Hub::text(), 700), rest).width() + 1, textRoom - used);
                drawText(*p, QRectF(mx + used, inner.top(), rw, line), Hub::body(13, Hub::text(), 700), rest,
                         Qt::AlignLeft | Qt::AlignVCenter, 1);
                used += rw;
            }
            if (badgeW > 0) {
                const QSizeF bs = measureText(Hub::caption(Hub::onAccent()), badge);
                const QRectF chip(mx + used + 6, inner.top() + (line - bs.height() - 2) / 2, badgeW,
                                  bs.height() + 2);
                BoxDecoration d;
                d.color = Hub::accent();
                d.radii = CornerRadii::all(5);
                d.paint(*p, chip);
                drawText(*p, chip, Hub::caption(Hub::onAccent()), badge, Qt::AlignCenter, 1);
            }
            const qint64 stars = play.attack.stars;
            qreal ix = mx;
            for (int s = 0; s < 3; ++s) {
                icons::paint(*p, QRectF(ix, inner.top() + line, 14, line), "star",
                             s < stars ? starColour(stars) : Hub::outline(), 13);
                ix += 14;
            }
            QStringList details{Format::percent(std::round(play.attack.destructionPercentage))};
            if (play.attack.duration > 0)
                details.append(Format::duration(double(play.attack.duration)));
            if (play.newStars > 0)
                details.append(QStringLiteral("+%1★").arg(play.newStars));
            drawText(*p, QRectF(ix + 4, inner.top() + line, std::max<qreal>(0, mx + mw - ix - 4), line),
                     Hub::body(12, Hub::textDim(), 700), details.join(QStringLiteral(" · ")),
                     Qt::AlignLeft | Qt::AlignVCenter, 1);
        });
    return y - box.top() + listH;
}

namespace match_centre {

qreal paintLineupList(QPainter *p, const QRectF &box, const QList<LineupRow> &rows, const ListBox &lb, qreal offset,
                      bool scrollForm, const std::optional<WarInsight> &deciding, bool namesOpen,
                      const std::function<void(int, const QRectF &)> &onName)
{
    const auto holds = [&](const std::optional<LiveMember> &m) {
        return deciding && m && m->tag.toUpper() == deciding->playerTag()->toUpper();
    };
    return matchPaintList(
        p, box, rows.size(), kLineupRowHeight, lb, offset, scrollForm, [&](qsizetype i, QRectF r) {
            const LineupRow &row = rows[i];
            const bool clanDecides = holds(row.clan);
            const bool opponentDecides = !clanDecides && holds(row.opponent);
            const qreal nameW = std::max<qreal>(0, (r.width() - 2 * kMatchAttackCell - 28) / 2);
            const QRectF clanName(r.left() + 6, r.top(), nameW - 6, r.height());
            const QRectF clanAttacks(clanName.right() + 6, r.top(), kMatchAttackCell, r.height());
            const QRectF slot(clanAttacks.right(), r.top(), 28, r.height());
            const QRectF opponentAttacks(slot.right(), r.top(), kMatchAttackCell, r.height());
            const QRectF opponentName(opponentAttacks.right(), r.top(), nameW - 6, r.height());
            if (onName && !clanDecides && row.clan && namesOpen && !row.clan->tag.trimmed().isEmpty())
                onName(int(i), clanName);
            if (!p)
                return;
            if (clanDecides || opponentDecides) {
                BoxDecoration d;
                d.color = matchAlpha(clanDecides ? Hub::accent() : Hub::info(), 0.12);
                d.radii = CornerRadii::all(8);
                d.paint(*p, r.adjusted(0, 1, 0, -1));
            }
            const auto decisiveCell = [&](const LiveMember &m, const QRectF &cell, bool opponent) {
                const QColor c = opponent ? Hub::info() : Hub::accent();
                const Qt::Alignment align = opponent ? Qt::AlignRight : Qt::AlignLeft;
                const qreal half = cell.height() / 2;
                drawText(*p, QRectF(cell.left(), cell.top() + 2, cell.width(), half - 2),
                         Hub::body(13, c, 800), m.name, align | Qt::AlignVCenter, 1);
                const QString badge = deciding->badge().value_or(QString());
                const qreal bw = std::min(measureText(Hub::caption(c), badge).width() + 1,
                                          std::max<qreal>(0, cell.width() - 16));
                const qreal left = opponent ? cell.right() - bw - 16 : cell.left();
                icons::paint(*p, QRectF(left, cell.top() + half, 14, half - 2), "gps_fixed", c, 12);
                drawText(*p, QRectF(left + 16, cell.top() + half, bw, half - 2), Hub::caption(c), badge,
                         Qt::AlignLeft | Qt::AlignVCenter, 1);
            };
            const auto attackCell = [&](const std::optional<LiveMember> &m, const QRectF &cell,
                                        bool opponent) {
                const Qt::Alignment align = opponent ? Qt::AlignLeft : Qt::AlignRight;
                if (!m || m->attacks.isEmpty()) {
                    drawText(*p, cell.adjusted(4, 0, -4, 0), Hub::body(13, Hub::textDim(), 700),
                             QStringLiteral("—"), align | Qt::AlignVCenter, 1);
                    return;
                }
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
                    const qreal k0 = std::min<qreal>(1, (cell.width() - 8) / full); // scaled down to fit
                    p->save();
                    const qreal lx = opponent ? cell.left() + 4 : cell.right() - 4 - full * k0;
                    p->translate(lx, top + k * lineH);
                    p->scale(k0, k0);
                    drawText(*p, QRectF(0, 0, sw + 1, lineH / k0), sst, stars,
                             Qt::AlignLeft | Qt::AlignVCenter);
                    icons::paint(*p, QRectF(sw, 0, 13, lineH / k0), "star", Hub::gold(), 12);
                    drawText(*p, QRectF(sw + 16, 0, pw + 1, lineH / k0), pst, pct,
                             Qt::AlignLeft | Qt::AlignVCenter);
                    p->restore();
                }
            };
            if (clanDecides)
                decisiveCell(*row.clan, clanName, false);
            else if (row.clan)
                drawText(*p, clanName, Hub::body(13, Hub::accent(), 800), row.clan->name,
                         Qt::AlignLeft | Qt::AlignVCenter, 2);
            attackCell(row.clan, clanAttacks, false);
            drawText(*p, slot, Hub::body(12, Hub::textDim(), 700), QString::number(row.slot), Qt::AlignCenter,
                     1);
            attackCell(row.opponent, opponentAttacks, true);
            if (opponentDecides)
                decisiveCell(*row.opponent, opponentName, true);
            else if (row.opponent)
                drawText(*p, opponentName, Hub::body(13, Hub::info(), 800), row.opponent->name,
                         Qt::AlignRight | Qt::AlignVCenter, 2);
        });
}

} // namespace match_centre

qreal MatchCentre::paintLineup(QPainter *p, const QRectF &box, Form form, QList<HitRegion> *hits) const
{
    const QList<LineupRow> rows = lineupRows(*m_live);
    const bool all = m_options.maximized && form == Form::full;
    const ListBox lb = listBox(rows.size(), kLineupRowHeight, all, form == Form::scroll);
    noteList(form, lb, int(rows.size()));
    const qreal offset = form == Form::full ? 0 : m_rosterScroll;
    return paintLineupList(p, box, rows, lb, offset, form == Form::scroll, m_decisive, bool(m_options.onOpenPlayer),
                           [hits](int index, const QRectF &cell) {
                               if (hits)
                                   hits->append({Hit::clanName, index, cell});
                           });
}

qreal MatchCentre::paintCompare(QPainter *p, const QRectF &box, Form form, QList<HitRegion> *hits) const
{
    if (form != Form::scroll) {
        noteList(form, {}, 0);
        return paintCompareColumn(p, box, hits);
    }
    // The scroll form: the column in a vertical scroll view of the height given.
    const qreal contentH = paintCompareColumn(nullptr, box, nullptr);
    noteList(form, ListBox{0, box.height(), false}, 0);
    m_compareContent = contentH;
    const qreal offset = std::clamp(m_compareScroll, 0.0, std::max<qreal>(0, contentH - box.height()));
    QList<HitRegion> inner;
    if (p) {
        p->save();
        p->setClipRect(box, Qt::IntersectClip);
        p->translate(0, -offset);
    }
    paintCompareColumn(p, box, &inner);
    if (p)
        p->restore();
    for (HitRegion h : inner) {
        h.rect = h.rect.translated(0, -offset) & box;
        if (hits && !h.rect.isEmpty())
            hits->append(h);
    }
    return box.height();
}

qreal MatchCentre::paintCompareColumn(QPainter *p, const QRectF &box, QList<HitRegion> *hits) const
{
    const bool canCompare = bool(m_options.onCompare) && bool(m_options.compareStrip);
    const QList<live_card::StatsRow> stats =
        m_live->isEnded() ? QList<live_card::StatsRow>{} : live_card::warStatsRows(*m_live);
    if (stats.isEmpty() && !canCompare) {
        const TextStyle &st = Hub::body(13, Hub::textDim(), 700);
        const qreal th = measureText(st, QStringLiteral("X")).height() + 24;
        if (p)
            drawText(
                *p, QRectF(box.left(), box.top(), box.width(), th), st,
                L10n::tr("Sem dados para comparar.", "Nothing to compare yet.", "Sin datos para comparar."),
                Qt::AlignCenter, 2);
        return th;
    }
    qreal y = box.top();
    if (!stats.isEmpty()) {
        const qreal headerH = 28;
        const qreal rowH = 26;
        const QRectF panel(box.left(), y, box.width(), headerH + stats.size() * rowH + 6);
        if (p) {
            BoxDecoration d;
            d.color = matchAlpha(Hub::bg(), 0.6);
            d.radii = CornerRadii::all(14);
            d.paint(*p, panel);
            drawText(*p, QRectF(panel.left(), panel.top() + 6, panel.width(), 18),
                     Hub::caption(Hub::textDim()),
                     L10n::tr("Estatísticas da guerra", "War stats", "Estadísticas de la guerra"),
                     Qt::AlignHCenter);
            const qreal third = panel.width() / 3;
            qreal ry = panel.top() + headerH;
            for (const live_card::StatsRow &r : stats) {
                drawText(*p, QRectF(panel.left() + 10, ry, third - 10, rowH), Hub::title(14, Hub::accent()),
                         r.mine, Qt::AlignLeft | Qt::AlignVCenter);
                drawText(*p, QRectF(panel.left() + third, ry, third, rowH),
                         Hub::body(12, Hub::textDim(), 800), r.label, Qt::AlignHCenter | Qt::AlignVCenter, 1);
                drawText(*p, QRectF(panel.left() + 2 * third, ry, third - 10, rowH),
                         Hub::title(14, Hub::info()), r.theirs, Qt::AlignRight | Qt::AlignVCenter);
                ry += rowH;
            }
        }
        y = panel.bottom();
    }
    if (canCompare) {
        if (!stats.isEmpty())
            y += 10;
        const QRectF strip(box.left(), y, box.width(), 0);
        const qreal sh = m_options.compareStrip(p, strip);
        if (hits)
            hits->append({Hit::compare, 0, QRectF(strip.left(), y, strip.width(), sh)});
        y += sh;
    }
    return y - box.top();
}

qreal MatchCentre::paintPlaceholder(QPainter *p, const QRectF &box, QList<HitRegion> *hits) const
{
    const qreal height = 64;
    if (p)
        p->fillRect(QRectF(box.left(), box.top(), box.width(), 1), Hub::outline());
    const bool loading = m_tracker.loading();
    const QString text = loading
                             ? L10n::tr("Carregando jogadores…", "Loading players…", "Cargando jugadores…")
                             : L10n::tr("Carregar jogadores", "Load players", "Cargar jugadores");
    const TextStyle &st = Hub::body(13, loading ? Hub::textDim() : Hub::accent(), 800);
    const QSizeF ts = measureText(st, text);
    const qreal rowW = 18 + 8 + ts.width();
    const QRectF row(box.left() + (box.width() - rowW) / 2, box.top() + 1 + (height - 1 - 28) / 2, rowW, 28);
    if (!loading && hits)
        hits->append({Hit::load, 0, row.adjusted(-8, -4, 8, 4)});
    if (p) {
        const QRectF icon(row.left(), row.top() + 5, 18, 18);
        if (loading) {
            QPen pen(Hub::accent(), 2);
            pen.setCapStyle(Qt::RoundCap);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            p->drawArc(icon.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
        } else {
            icons::paint(*p, icon, "refresh", Hub::accent(), 18);
        }
        drawText(*p, QRectF(row.left() + 26, row.top(), ts.width() + 1, row.height()), st, text,
                 Qt::AlignLeft | Qt::AlignVCenter, 1);
    }
    return height;
}

void MatchCentre::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_layout = run(&p, width(), height(), m_form, true);
    m_content = m_layout.content;
}

int MatchCentre::fullHeight(int width) const
{
    return int(std::ceil(run(nullptr, width, 0, Form::full, false).height));
}

void MatchCentre::paintFull(QPainter &p, qreal width)
{
    // The tab bar keeps its space in the picture but is not drawn.
    const bool was = m_capturing;
    m_capturing = true;
    run(&p, width, 0, Form::full, false);
    m_capturing = was;
}

void MatchCentre::select(int id)
{
    rememberTab(m_options.clanTag, id);
    if (id != m_selected) {
        m_leaving = QPixmap(m_content.size().toSize() * devicePixelRatioF());
        if (!m_leaving.isNull()) {
            m_leaving.setDevicePixelRatio(devicePixelRatioF());
            m_leaving.fill(Qt::transparent);
            QPainter lp(&m_leaving);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.translate(-m_content.topLeft());
            paintContent(&lp, m_content, m_selected, m_form, nullptr);
        }
        m_tabFrom = m_selected;
        m_selected = id;
        m_tabMove->setValue(0);
        m_tabMove->animateTo(1, kMatchTabMoveMs, anim::Curve::linear);
        m_fade->setValue(0);
        m_fade->animateTo(1, kMatchFadeMs, anim::Curve::linear);
    }
    relayout();
    if (m_options.onChanged)
        m_options.onChanged();
}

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
            if (m_options.onOpenPlayer && m_timeline && h.index < m_timeline->plays.size())
                m_options.onOpenPlayer(m_timeline->plays[h.index].attacker);
            break;
        case Hit::clanName: {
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
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MatchCentre::wheelEvent(QWheelEvent *event)
{
    if (m_form == Form::full || (m_options.maximized && m_form != Form::scroll) || maxOffset() <= 0) {
        event->ignore();
        return;
    }
    qreal &offset = offsetOf(m_selected);
    const qreal next =
        std::clamp(offset - event->angleDelta().y() / 120.0 * kPlayRowHeight, 0.0, maxOffset());
    if (next == offset) {
        event->ignore();
        return;
    }
    offset = next;
    relayout();
    event->accept();
}
