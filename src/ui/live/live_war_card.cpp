#include "ui/live/live_war_card.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "services/live/live_card_rules.h"
#include "services/live/live_war_source.h"
#include "services/live/war_pair_stats.h"
#include "ui/components/sword_icons.h"
#include "ui/design/animation.h"
#include "ui/design/decoration.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/live_card_style.h"
#include "ui/design/text_style.h"
#include "ui/live/live_headline.h"
#include "ui/live/match_centre.h"
#include "ui/widgets/region_focus.h"
#include "ui/widgets/themed_tooltip.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr qint64 kCompareRotateMs = 7000;
constexpr int kCompareSwitchMs = 350;

QString cardTextPreparation()
{
    return L10n::tr("Preparação", "Preparation", "Preparación");
}

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Paints text when a painter is given; gives its size either way.
QSizeF cardText(QPainter *p, const QPointF &at, qreal width, const TextStyle &style, const QString &text,
                Qt::Alignment align, int maxLines = 1)
{
    const QSizeF size = measureText(style, text, width, maxLines);
    if (p) {
        QRectF r(at, QSizeF(width, size.height()));
        drawText(*p, r, style, text, align | Qt::AlignTop, maxLines);
    }
    return size;
}

} // namespace

LiveWarCard::LiveWarCard(LiveWarTracker &tracker, LiveWarSource &source, LiveCardForm form, QWidget *parent)
    : QWidget(parent), m_tracker(tracker), m_source(source), m_form(std::move(form))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
    m_keys = new RegionFocus(
        this, [this] { return int(m_layout.hits.size()); },
        [this](int i) {
            const HitRegion hit = m_layout.hits[i];
            runHit(hit);
        });
    m_pulse = new AnimationController(2100, this);
    m_pulse->setFollowsReducedMotion(false);
    connect(m_pulse, &AnimationController::valueChanged, this, [this] { update(); });
    m_compareSwitch = new AnimationController(kCompareSwitchMs, this);
    m_compareSwitch->setValue(1);
    connect(m_compareSwitch, &AnimationController::valueChanged, this,
            [this] {
                update(hitRect(Hit::compare).toAlignedRect().adjusted(-1, -1, 1, 1));
                if (m_matchCentre && m_matchCentre->isVisible())
                    m_matchCentre->update(m_matchCentre->hitRect(MatchCentre::Hit::compare).toAlignedRect().adjusted(-1, -1, 1, 1));
            });
    const auto sideNumbers = [this](Region region) {
        const auto changed = [this, region] { updateRegion(region); };
        return std::make_unique<SideNumbers>(
            SideNumbers{AnimatedNumber(this, changed), AnimatedNumber(this, changed), AnimatedNumber(this, changed)});
    };
    m_clanNumbers = sideNumbers(Region::clanNumbers);
    m_opponentNumbers = sideNumbers(Region::opponentNumbers);
    connect(&m_tracker, &LiveWarTracker::changed, this, [this] {
        if (m_matchCentre)
            m_matchCentre->sync();
        relayout();
        scheduleEnd();
        loadCompare();
        syncCompare();
    });
    connect(&m_tracker, &LiveWarTracker::pulse, this, [this] { m_pulse->forward(anim::Curve::linear, 0.0); });
    connect(&m_tracker, &LiveWarTracker::countdownChanged, this, [this] {
        updateRegion(Region::indicator);
        updateRegion(Region::stale);
    });
    if (m_form.compact) {
        setMinimumSize(1, 1);
    } else {
        MatchCentre::Options options;
        options.clanTag = m_tracker.params().clanTag;
        options.maximized = m_form.maximized;
        options.onCompare = m_form.onCompare;
        options.onOpenPlayer = m_form.onOpenPlayer;
        if (m_form.onCompare && !m_tracker.params().war.opponentTag.trimmed().isEmpty())
            options.compareStrip = [this](QPainter *p, const QRectF &strip) { return paintCompareStrip(p, strip); };
        options.onChanged = [this] { relayout(); };
        m_matchCentre = new MatchCentre(m_tracker, std::move(options), this);
        m_matchCentre->hide();
        m_headline = new LiveHeadline(this);
        m_headline->hide();
        m_headline->setConfig(LiveHeadline::Config{m_form.feed, {}, false, {}});
        connect(m_headline, &LiveHeadline::heightChanged, this, [this] { relayout(); });
    }
    relayout();
    scheduleEnd();
    loadCompare();
}

LiveWarCard::~LiveWarCard()
{
    AlignedTicker::seconds().remove(this);
    if (m_endTimer != 0)
        Scheduler::current().cancel(m_endTimer);
    if (m_compareTimer != 0)
        Scheduler::current().cancel(m_compareTimer);
}

AnimationController &LiveWarCard::pulse() const
{
    return *m_pulse;
}

qreal LiveWarCard::fitNameFontSize(const QString &name, qreal width)
{
    const qreal m = measureText(Hub::title(15), name).width();
    if (m <= width || m <= 0)
        return 15;
    return std::max(15 * width / m, 10.0);
}

std::optional<qreal> LiveWarCard::compactNameHeight(const QString &meta, const QString &clanName,
                                                   const QString &opponentName, qreal width, qreal centreReserve)
{
    const qreal c = std::max(measureText(Hub::body(10, Hub::textDim(), 800), meta).width() + 8, centreReserve);
    const qreal room = (width - c) / 2 - 20 - 8;
    const TextStyle &one = Hub::title(12);
    if (measureText(one, clanName).width() <= room && measureText(one, opponentName).width() <= room)
        return std::nullopt;
    // Two words at a width of 1 wrap onto exactly two lines.
    return measureText(Hub::title(13), QStringLiteral("X X"), 1, 2).height();
}

std::pair<double, double> LiveWarCard::shownStars() const
{
    return {m_clanNumbers->stars.shown(), m_opponentNumbers->stars.shown()};
}

qreal LiveWarCard::compareSwitchProgress() const
{
    return m_compareSwitch->value();
}

void LiveWarCard::syncNumbers()
{
    const RecentClanWar &row = m_tracker.params().war;
    const LiveWar *live = m_tracker.live().get();
    const auto set = [](AnimatedNumber &n, std::optional<double> value) {
        if (value)
            n.setValue(std::round(*value));
        else
            n.clear();
    };
    const auto side = [&](SideNumbers &n, const LiveWarSide *s, qint64 rowStars, double rowDestruction) {
        set(n.stars, double(s ? s->stars : rowStars));
        set(n.destruction, s ? s->attackersAvgDestruction() : std::optional<double>(rowDestruction));
        set(n.time, s ? s->attackersAvgDuration() : std::nullopt);
    };
    side(*m_clanNumbers, live ? &live->clan : nullptr, row.stars, row.avgDestruction);
    side(*m_opponentNumbers, live ? &live->opponent : nullptr, row.opponentStars, row.opponentDestruction);
}

void LiveWarCard::syncCompare()
{
    const QList<live_card::CompareStat> rows =
        live_card::compareRows(m_clanSummary, m_opponentSummary, m_tracker.live().get());
    std::optional<live_card::CompareStat> now;
    if (!rows.isEmpty())
        now = rows[m_compareTick % rows.size()];
    const bool sameRow = now.has_value() == m_compareShown.has_value() && (!now || now->label == m_compareShown->label);
    if (sameRow) {
        m_compareShown = now; // its values may have changed; the row stays in place
        return;
    }
    m_compareLeaving = m_compareShown;
    m_compareShown = now;
    m_compareSwitch->setValue(0);
    m_compareSwitch->animateTo(1, kCompareSwitchMs, anim::Curve::linear);
}

QSize LiveWarCard::sizeHint() const
{
    return QSize(420, heightForWidth(420));
}

int LiveWarCard::heightForWidth(int width) const
{
    return int(std::ceil(run(nullptr, width, 0, false).height));
}

void LiveWarCard::setScale(qreal scale)
{
    if (!(scale > 0) || scale == m_form.scale)
        return;
    m_form.scale = scale;
    relayout();
}

void LiveWarCard::setFeed(QList<LiveFeedItem> feed)
{
    m_form.feed = std::move(feed);
    if (m_headline)
        m_headline->setConfig(LiveHeadline::Config{m_form.feed, {}, false, {}});
    relayout();
}

void LiveWarCard::placeChildren()
{
    if (m_matchCentre) {
        const bool shown = !m_layout.matchCentre.isEmpty();
        if (shown) {
            m_matchCentre->setForm(m_layout.matchScroll ? MatchCentre::Form::scroll : MatchCentre::Form::natural);
            m_matchCentre->setGeometry(m_layout.matchCentre.toAlignedRect());
        }
        m_matchCentre->setVisible(shown);
    }
    if (m_headline) {
        const bool shown = !m_layout.headline.isEmpty();
        if (shown)
            m_headline->setGeometry(m_layout.headline.toAlignedRect());
        m_headline->setVisible(shown);
    }
}

void LiveWarCard::relayout()
{
    syncNumbers();
    const qreal k = scale();
    m_layout = run(nullptr, width() / k, height() / k, false);
    if (m_keys)
        m_keys->regionsChanged();
    placeChildren();
    if (!m_form.compact)
        updateGeometry();
    update();
}

void LiveWarCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void LiveWarCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    AlignedTicker::seconds().add(this, [this] { onSecond(); });
}

void LiveWarCard::hideEvent(QHideEvent *event)
{
    AlignedTicker::seconds().remove(this);
    QWidget::hideEvent(event);
}

void LiveWarCard::onSecond()
{
    updateRegion(Region::countdown);
}

void LiveWarCard::scheduleEnd()
{
    const QDateTime end = m_tracker.params().war.date;
    if (end == m_endArmedFor && m_endTimer != 0)
        return;
    if (m_endTimer != 0)
        Scheduler::current().cancel(m_endTimer);
    m_endTimer = 0;
    m_endArmedFor = end;
    const qint64 left = Clock::current().now().msecsTo(end);
    if (left < 0)
        return;
    m_endTimer = Scheduler::current().schedule(left, [this] {
        m_endTimer = 0;
        // The status may appear (it was hidden while running), so the whole card is laid out.
        relayout();
    });
}

QRectF LiveWarCard::regionRect(Region region) const
{
    const QRectF r = m_layout.regions[int(region)];
    const qreal k = scale();
    return QRectF(r.topLeft() * k, r.size() * k);
}

QRectF LiveWarCard::hitRect(Hit hit, int index) const
{
    const qreal k = scale();
    for (const HitRegion &h : m_layout.hits)
        if (h.hit == hit && h.index == index)
            return QRectF(h.rect.topLeft() * k, h.rect.size() * k);
    return {};
}

int LiveWarCard::compactRosterRows(qreal bodyHeight, bool timeBlock, bool chance, std::optional<qreal> &nameHeight,
                                   bool live)
{
    if (!std::isfinite(bodyHeight))
        return 0;
    const qreal kept = (timeBlock ? 150 : 230) + (chance ? 30 : 0);
    // Names of a fixed height that leave no room fit themselves to one line instead.
    if (nameHeight && bodyHeight - kept - 18 < (timeBlock ? *nameHeight : 0))
        nameHeight.reset();
    if (!live)
        return 0;
    const qreal rows = (bodyHeight - (kept + nameHeight.value_or(0) / 2) - 18) / match_centre::kLineupRowHeight;
    return rows > 0 ? int(std::floor(rows)) : 0;
}

std::optional<match_centre::ListBox> LiveWarCard::rosterBox() const
{
    return m_layout.rosterBox;
}

QRectF LiveWarCard::rosterRect() const
{
    const qreal k = scale();
    return QRectF(m_layout.roster.topLeft() * k, m_layout.roster.size() * k);
}

void LiveWarCard::wheelEvent(QWheelEvent *event)
{
    const QPointF at = event->position() / scale();
    if (!m_layout.rosterBox || !m_layout.roster.contains(at))
        return QWidget::wheelEvent(event);
    const qreal most = std::max<qreal>(0, m_layout.rosterTotal - m_layout.roster.height());
    const qreal next = std::clamp(m_rosterScroll - event->angleDelta().y() / 120.0 * match_centre::kLineupRowHeight,
                                  0.0, most);
    if (next == m_rosterScroll)
        return event->ignore();
    m_rosterScroll = next;
    relayout();
    event->accept();
}

void LiveWarCard::updateRegion(Region region)
{
    const QRectF r = regionRect(region);
    if (!r.isEmpty())
        update(r.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void LiveWarCard::loadCompare()
{
    const RecentClanWar &row = m_tracker.params().war;
    if (m_compareLoading || !m_form.onCompare || row.opponentTag.trimmed().isEmpty() || m_form.compact)
        return;
    m_compareLoading = true;
    const QPointer<LiveWarCard> self(this);
    const qint64 teamSize = row.effectiveTeamSize();
    // A coroutine keeps its parameters, not a lambda's captures: the lambda is gone once this returns.
    const auto one = [](QPointer<LiveWarCard> self, qint64 teamSize, QString tag, QString modality,
                        bool mine) -> QCoro::Task<void> {
        std::optional<ClanSummary> summary;
        try {
            summary = co_await WarPairStats::side(self->m_source, tag, modality, teamSize);
        } catch (...) {
            summary.reset();
        }
        if (!self || !summary || summary->metrics.attacks == 0)
            co_return;
        (mine ? self->m_clanSummary : self->m_opponentSummary) = std::move(summary);
        if (self->m_compareTimer == 0)
            self->m_compareTimer = Scheduler::current().schedulePeriodic(kCompareRotateMs, [s = self.data()] {
                ++s->m_compareTick;
                s->syncCompare();
                s->update(s->hitRect(Hit::compare).toAlignedRect());
                if (s->m_matchCentre && s->m_matchCentre->isVisible())
                    s->m_matchCentre->update();
            });
        self->syncCompare();
        self->update();
    };
    one(self, teamSize, m_tracker.params().clanTag, row.modality, true);
    if (self)
        one(self, teamSize, row.opponentTag, row.modality, false);
}

void LiveWarCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal k = scale();
    p.scale(k, k);
    const qreal w = width() / k;
    const qreal h = height() / k;
    m_layout = run(&p, w, h, false);
    m_keys->regionsChanged();
    // The pulse glow: three flashes over the animation, nothing while it stands still.
    const qreal t = m_pulse->value();
    const qreal a = m_pulse->isAnimating() ? std::abs(std::sin(3 * M_PI * t)) : 0.0;
    if (a > 0) {
        const std::optional<win_predictor::WarInsight> &headline = m_tracker.headline();
        const QColor glow =
            headline && headline->side() == win_predictor::InsightSide::opponent ? Hub::info() : Hub::accent();
        const LiveCardStyle &st = LiveCardStyle::standard();
        const QRectF box(st.glowWidth / 2, st.glowWidth / 2, w - st.glowWidth, h - st.glowWidth);
        BoxDecoration d;
        d.color = Qt::transparent;
        d.radii = CornerRadii::all(st.radius);
        d.border = BorderSide{withAlpha(glow, a), st.glowWidth};
        d.shadow = BoxShadow{withAlpha(glow, 0.35 * a), st.glowBlur, QPointF(), 0};
        d.paint(p, box);
    }
    if (m_keys->ringShown())
        focus_ring::paint(p, m_layout.hits[m_keys->current()].rect, 8);
}

QImage LiveWarCard::capture(qreal devicePixelRatio) const
{
    const qreal k = scale();
    // A maximised card is not held to the window: its match centre shows in full.
    const QSize size = m_form.maximized && !m_form.compact
                           ? QSize(width(), int(std::ceil(run(nullptr, width(), 0, true).height)))
                           : this->size();
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(k, k);
    run(&p, size.width() / k, size.height() / k, true);
    return image;
}

void LiveWarCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPointF at = event->position() / scale();
    for (const HitRegion &h : std::as_const(m_layout.hits)) {
        if (!h.rect.contains(at))
            continue;
        runHit(h);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LiveWarCard::runHit(const HitRegion &h)
{
    const std::shared_ptr<const LiveWar> live = m_tracker.live();
    switch (h.hit) {
    case Hit::openClan:
        if (m_form.onOpenClan)
            m_form.onOpenClan();
        break;
    case Hit::openOpponent:
        if (m_form.onOpenOpponent)
            m_form.onOpenOpponent();
        break;
    case Hit::recap:
        if (m_form.onOpenRecap && live)
            m_form.onOpenRecap(*live);
        break;
    case Hit::download:
        if (m_form.onDownload)
            m_form.onDownload();
        break;
    case Hit::league:
        if (m_form.onOpenLeague)
            m_form.onOpenLeague();
        break;
    case Hit::toggle:
        if (m_form.onToggleMaximize)
            m_form.onToggleMaximize();
        break;
    case Hit::compare:
        if (m_form.onCompare)
            m_form.onCompare();
        break;
    case Hit::collapse:
        m_collapsed = !m_collapsed;
        relayout();
        break;
    case Hit::stream:
        break; // no live stream of this clan: the button is inert
    case Hit::player:
        if (m_form.onOpenPlayer && live) {
            const QList<match_centre::LineupRow> lineup = match_centre::lineupRows(*live);
            if (h.index < lineup.size() && lineup[h.index].clan)
                m_form.onOpenPlayer(*lineup[h.index].clan);
        }
        break;
    }
}

QString LiveWarCard::toolTipAt(const QPoint &pos) const
{
    const QPointF at = QPointF(pos) / scale();
    for (const HitRegion &h : m_layout.hits)
        if (h.rect.contains(at))
            return h.tooltip;
    return {};
}

bool LiveWarCard::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The painted controls answer with their own texts, in the app's tooltip box.
        const QString tip = toolTipAt(static_cast<QHelpEvent *>(event)->pos());
        if (tip.isEmpty())
            ThemedToolTips::install().hide();
        else
            ThemedToolTips::install().showFor(this, tip);
        return true;
    }
    return QWidget::event(event);
}

LiveWarCard::Layout LiveWarCard::run(QPainter *p, qreal w, qreal h, bool capturing) const
{
    using namespace live_card;
    Layout out;
    const QDateTime now = Clock::current().now();
    const LiveCardParams &params = m_tracker.params();
    const RecentClanWar &row = params.war;
    const LiveWar *live = m_tracker.live().get();
    const bool compact = m_form.compact;
    const bool inWar = row.isInWar();
    const bool ended = inWar && live && live->isEnded();
    const bool fullInWar = inWar && !compact;
    const QColor status = inWar ? Hub::accent() : Hub::info();
    const QString clanName = row.clanName.trimmed().isEmpty() ? params.clanName : row.clanName.trimmed();
    const QString opponentName = row.opponentName.trimmed().isEmpty()
                                     ? L10n::tr("Oponente", "Opponent", "Oponente")
                                     : row.opponentName.trimmed();
    const std::optional<win_predictor::WinChance> chance = m_tracker.winChance();
    const bool leagueShown = m_form.onOpenLeague && live && live->isLeague();
    const bool compactTimeBlock = compact && inWar && !ended && !chance;
    const bool recapReady = live && live->isEnded() && m_form.onOpenRecap && m_form.canRecap && m_form.canRecap(*live);
    const LiveCardStyle &cs = LiveCardStyle::standard();
    const qreal pad = cs.pad(compact);
    const qreal inner = w - 2 * pad;

    if (p) {
        BoxDecoration card = Hub::card();
        card.paint(*p, QRectF(0, 0, w, h > 0 ? h : heightForWidth(int(w))));
    }
    const auto hit = [&](Hit kind, const QRectF &rect, const QString &tip) {
        out.hits.append(HitRegion{kind, rect, tip});
    };
    const auto iconButton = [&](Hit kind, const QRectF &box, const QString &icon, const QColor &color, qreal size,
                                const QString &tip, bool hidden) {
        if (p && !hidden)
            icons::paint(*p, box, icon, color, size);
        hit(kind, box, tip);
    };

    qreal y = pad;
    // --- Top row ---
    const bool headlineShown = m_headline && !ended && !m_form.feed.isEmpty() && m_headline->stripHeight() > 0;
    const bool topRow = !fullInWar || m_form.onToggleMaximize || leagueShown || ended || headlineShown;
    if (topRow) {
        qreal rowH = 0;
        qreal x = pad;
        qreal leftEnd = pad;
        if (!fullInWar) {
            const QString pill = inWar ? statusText(row.date, ended, false, now).value_or(QString())
                                       : cardTextPreparation();
            const TextStyle &st = Hub::caption(status);
            const QSizeF ts = measureText(st, pill);
            const QRectF box(x, y, ts.width() + 16, ts.height() + 6);
            if (p) {
                BoxDecoration d;
                d.color = withAlpha(status, 0.16);
                d.radii = CornerRadii::all(cs.pillRadius);
                d.paint(*p, box);
                drawText(*p, box.adjusted(8, 3, -8, -3), st, pill);
            }
            if (inWar)
                out.regions[int(Region::status)] = box;
            rowH = std::max(rowH, box.height());
            leftEnd = box.right() + 8;
        }
        qreal right = w - pad;
        if (m_form.onToggleMaximize) {
            const QRectF box(right - cs.iconButton, y, cs.iconButton, cs.iconButton);
            iconButton(Hit::toggle, box, m_form.maximized ? "fullscreen_exit" : "fullscreen", Hub::accent(), cs.icon,
                       QString(), capturing);
            right -= cs.iconButton;
            rowH = std::max(rowH, cs.iconButton);
        }
        if (leagueShown) {
            if (m_form.onToggleMaximize)
                right -= 6;
            const QString label = L10n::tr("Ver liga", "See league", "Ver liga");
            const QSizeF ts = measureText(Hub::caption(Hub::accent()), label);
            const QRectF box(right - (ts.width() + 18 + 19), y, ts.width() + 18 + 19, ts.height() + 10);
            if (p && !capturing) {
                BoxDecoration d;
                d.color = withAlpha(Hub::accent(), 0.14);
                d.radii = CornerRadii::all(cs.leagueRadius);
                d.paint(*p, box);
                icons::paint(*p, QRectF(box.left() + 9, box.top(), 14, box.height()), "emoji_events", Hub::accent(), 14);
                drawText(*p, QRectF(box.left() + 28, box.top() + 5, ts.width() + 1, ts.height()),
                         Hub::caption(Hub::accent()), label);
            }
            hit(Hit::league, box, L10n::tr("Ver a liga do clã", "See the clan's league", "Ver la liga del clan"));
            right = box.left();
            rowH = std::max(rowH, box.height());
        }
        // The download needs somebody to save the picture: without one it takes no space.
        if (ended && m_form.onDownload) {
            const qreal margin = m_form.onToggleMaximize ? 2 : 0;
            const QRectF box(right - margin - cs.iconButton, y, cs.iconButton, cs.iconButton);
            iconButton(Hit::download, box, "download", Hub::accent(), cs.icon,
                       L10n::tr("Baixar imagem do resultado", "Download result image", "Descargar imagen del resultado"),
                       capturing);
            right = box.left();
        }
        if (ended) {
            if (recapReady) {
                const QRectF recap(right - cs.iconButton, y, cs.iconButton, cs.iconButton);
                iconButton(Hit::recap, recap, "play_circle", Hub::accent(), cs.icon,
                           L10n::tr("Ver resumo", "See summary", "Ver resumen"), capturing);
            }
            rowH = std::max(rowH, cs.iconButton);
        }
        if (headlineShown) {
            const qreal hr = right - (m_form.onToggleMaximize ? 6 : 0);
            const qreal hh = m_headline->stripHeight();
            out.headline = QRectF(leftEnd, y, std::max<qreal>(0, hr - leftEnd), hh);
            if (p && capturing) {
                p->save();
                p->translate(out.headline.topLeft());
                m_headline->render(p, QPoint(), QRegion(), QWidget::DrawChildren);
                p->restore();
            }
            rowH = std::max(rowH, hh);
        }
        y += rowH + (compact ? cs.topRowGapCompact : cs.topRowGapFull);
    }

    // --- Centre column, measured first: the sides share what is left ---
    const QStringList meta = compact ? compactMetaLines(row, live) : QStringList{metaLine(row, live)};
    const TextStyle &metaStyle = Hub::body(12, Hub::textDim(), 800);
    qreal centreW = 0;
    for (const QString &m : meta)
        centreW = std::max(centreW, measureText(metaStyle, m).width());
    if (fullInWar)
        centreW = std::max(centreW, measureText(Hub::title(15), QStringLiteral("00:00:00")).width());
    if (compactTimeBlock)
        centreW = std::max(centreW, measureText(Hub::title(20), QStringLiteral("00:00:00")).width());
    const qreal cpad = compact ? cs.centrePadCompact : cs.centrePadFull;
    centreW = std::min(centreW + 2 * cpad, inner * 0.5);
    const qreal sideW = (inner - centreW) / 2;
    const qreal mainTop = y;

    // --- Sides ---
    struct SideArgs {
        bool start;
        QColor colour;
        QString name;
        bool hasOpen;
        Hit openHit;
        QString otherName;
        qint64 stars;
        std::optional<double> destruction;
        std::optional<double> time;
        std::optional<std::pair<qint64, qint64>> counts;
        const SideNumbers *numbers;
        Region numbersRegion;
    };
    const auto countsOf = [&](const LiveWarSide &side) -> std::optional<std::pair<qint64, qint64>> {
        if (!live)
            return std::nullopt;
        const qint64 total = std::max<qint64>(0, live->attacksTotal());
        if (total <= 0)
            return std::nullopt;
        return std::pair{side.attacksUsed(), total};
    };
    const SideArgs clanSide{true,
                            Hub::accent(),
                            clanName,
                            bool(m_form.onOpenClan),
                            Hit::openClan,
                            opponentName,
                            live ? live->clan.stars : row.stars,
                            live ? live->clan.attackersAvgDestruction() : std::optional<double>(row.avgDestruction),
                            live ? live->clan.attackersAvgDuration() : std::nullopt,
                            live ? countsOf(live->clan) : std::nullopt,
                            m_clanNumbers.get(),
                            Region::clanNumbers};
    const SideArgs opponentSide{false,
                                Hub::info(),
                                opponentName,
                                bool(m_form.onOpenOpponent),
                                Hit::openOpponent,
                                clanName,
                                live ? live->opponent.stars : row.opponentStars,
                                live ? live->opponent.attackersAvgDestruction()
                                     : std::optional<double>(row.opponentDestruction),
                                live ? live->opponent.attackersAvgDuration() : std::nullopt,
                                live ? countsOf(live->opponent) : std::nullopt,
                                m_opponentNumbers.get(),
                                Region::opponentNumbers};
    // Two-line names on a compact card when either name does not fit one line.
    std::optional<qreal> twoLineHeight;
    if (compact) {
        QString longest;
        for (const QString &m : meta)
            if (measureText(Hub::body(10, Hub::textDim(), 800), m).width() >
                measureText(Hub::body(10, Hub::textDim(), 800), longest).width())
                longest = m;
        twoLineHeight = compactNameHeight(longest, clanName, opponentName, inner, compactTimeBlock ? 96 : 0);
    }
    // The lineup rows a compact square has room for; without room the names go back to one line.
    if (compact && inWar && h > 0)
        out.rosterRows = compactRosterRows(h - 2 * pad, compactTimeBlock, chance.has_value(), twoLineHeight, live);
    const auto nameStyleOf = [&](const QString &name, qreal room, const QColor &colour) -> const TextStyle & {
        if (!compact)
            return Hub::title(14, colour);
        return twoLineHeight ? Hub::title(13, colour) : Hub::title(fitNameFontSize(name, room), colour);
    };
    const int nameLines = compact && !twoLineHeight ? 1 : 2;
    const auto nameHeight = [&](const QString &name, bool hasOpen) {
        const qreal room = sideW - (hasOpen ? cs.openIcon : 0);
        if (twoLineHeight)
            return *twoLineHeight;
        return measureText(nameStyleOf(name, room, Hub::text()), name, room, nameLines).height();
    };
    const auto side = [&](const SideArgs &s, qreal left) {
        const Qt::Alignment align = s.start ? Qt::AlignLeft : Qt::AlignRight;
        qreal sy = mainTop;
        const qreal room = sideW - (s.hasOpen ? cs.openIcon : 0);
        const qreal blockH = compact ? nameHeight(s.name, s.hasOpen)
                                     : std::max(nameHeight(s.name, s.hasOpen), nameHeight(s.otherName, s.hasOpen));
        const TextStyle &nameStyle = nameStyleOf(s.name, room, s.colour);
        const QSizeF ns = measureText(nameStyle, s.name, room, nameLines);
        const qreal nameLeft = s.start ? left : left + sideW - ns.width() - (s.hasOpen ? cs.openIcon : 0);
        const qreal nameTop = sy + (blockH - ns.height()) / 2;
        if (p)
            drawText(*p, QRectF(nameLeft, nameTop, ns.width() + 1, ns.height()), nameStyle, s.name, align,
                     nameLines);
        if (s.hasOpen) {
            const QRectF icon(nameLeft + ns.width() + 1, nameTop + (ns.height() - cs.openIcon) / 2, cs.openIcon,
                              cs.openIcon);
            iconButton(s.openHit, icon, "open_in_new", s.colour, cs.openGlyph,
                       L10n::tr("Ver estatísticas do clã", "View clan stats", "Ver estadísticas del clan"), false);
        }
        sy += blockH + cs.nameGap;
        if (!inWar)
            return sy;
        const qreal numbersTop = sy;
        const TextStyle &starStyle = Hub::title(cs.starText, Hub::text());
        // The gliding number on screen, rounded for display.
        const QString stars = QString::number(qint64(std::llround(s.numbers->stars.shown())));
        const QSizeF ss = measureText(starStyle, stars);
        const qreal rowW = ss.width() + 4 + cs.starIcon;
        const qreal sx = s.start ? left : left + sideW - rowW;
        if (p) {
            drawText(*p, QRectF(sx, sy, ss.width() + 1, ss.height()), starStyle, stars);
            const QRectF star(sx + ss.width() + 4, sy + (ss.height() - cs.starIcon) / 2, cs.starIcon, cs.starIcon);
            icons::paint(*p, star, "star", Hub::gold(), cs.starIcon);
        }
        sy += ss.height() + 2;
        const auto numbersDone = [&](qreal bottom) {
            out.regions[int(s.numbersRegion)] = QRectF(left, numbersTop, sideW, bottom - numbersTop);
            return bottom;
        };
        if (!s.destruction && !s.counts)
            return numbersDone(sy);
        const qreal size = compact ? cs.statsTextCompact : cs.statsTextFull;
        const TextStyle &st = Hub::body(size, Hub::textDim(), 800);
        struct Item {
            QString icon;
            QString text;
        };
        QList<Item> items;
        if (s.counts)
            items.append({QStringLiteral("sword"), QStringLiteral("%1/%2").arg(s.counts->first).arg(s.counts->second)});
        if (s.destruction)
            items.append({QStringLiteral("local_fire_department"),
                          Format::percent(std::round(s.numbers->destruction.shown()))});
        if (s.time)
            items.append({QStringLiteral("timer"), Format::duration(std::round(s.numbers->time.shown()))});
        const qreal gap = size >= 13 ? 8 : 6;
        // A wrapping line: items move to the next line when the side's width is used up.
        QList<QList<std::pair<Item, qreal>>> lines(1);
        QList<qreal> widths(1, 0);
        qreal lineH = 0;
        for (const Item &it : items) {
            const QSizeF ts = measureText(st, it.text);
            const qreal itemW = size + 2 + ts.width();
            lineH = std::max(lineH, ts.height());
            if (!lines.last().isEmpty() && widths.last() + gap + itemW > sideW) {
                lines.append(QList<std::pair<Item, qreal>>());
                widths.append(0);
            }
            widths.last() += (lines.last().isEmpty() ? 0 : gap) + itemW;
            lines.last().append(std::pair<Item, qreal>{it, ts.width()});
        }
        for (qsizetype li = 0; li < lines.size(); ++li) {
            qreal ix = s.start ? left : left + sideW - widths[li];
            for (const auto &[it, textW] : lines[li]) {
                const qreal iconSize = it.icon == QLatin1String("sword") ? size + 1 : size - 1;
                if (p) {
                    const QRectF iconBox(ix, sy + (lineH - iconSize) / 2, iconSize, iconSize);
                    if (it.icon == QLatin1String("sword"))
                        sword_icons::paintTurned(*p, iconBox, Hub::textDim());
                    else
                        icons::paint(*p, iconBox, it.icon, Hub::textDim(), iconSize);
                    drawText(*p, QRectF(ix + size + 2, sy, textW + 1, lineH), st, it.text);
                }
                ix += size + 2 + textW + gap;
            }
            sy += lineH;
        }
        return numbersDone(sy);
    };
    const qreal clanBottom = side(clanSide, pad);
    const qreal opponentBottom = side(opponentSide, pad + sideW + centreW);

    // --- Centre column ---
    const qreal cx = pad + sideW + cpad;
    const qreal cw = centreW - 2 * cpad;
    qreal cy = mainTop + 4;
    for (const QString &m : meta)
        cy += cardText(p, QPointF(cx, cy), cw, metaStyle, m, Qt::AlignHCenter).height();
    cy += 4;
    {
        const TextStyle &st = Hub::caption(Hub::textDim());
        const QSizeF ts = measureText(st, QStringLiteral("x"));
        const QRectF chip(cx + (cw - ts.width() - 14) / 2, cy, ts.width() + 14, ts.height() + 4);
        if (p) {
            BoxDecoration d;
            d.color = Hub::surfaceHi();
            d.radii = CornerRadii::all(8);
            d.paint(*p, chip);
            drawText(*p, chip.adjusted(7, 2, -7, -2), st, QStringLiteral("x"));
        }
        cy += chip.height();
    }
    if (fullInWar) {
        cy += 6;
        if (ended) {
            const int sign = resultSign(*live);
            const QColor c = sign > 0 ? Hub::good() : sign < 0 ? Hub::bad() : Hub::textDim();
            cy += cardText(p, QPointF(cx, cy), cw, Hub::title(15, c), resultText(sign), Qt::AlignHCenter).height();
        } else {
            const TextStyle &st = Hub::title(15, Hub::accent());
            const QString text = countdownText(row.date, now, QStringLiteral("00:00:00"));
            const qreal th = cardText(p, QPointF(cx, cy), cw, st, text, Qt::AlignHCenter).height();
            out.regions[int(Region::countdown)] = QRectF(cx, cy, cw, th);
            cy += th;
        }
        const std::optional<QString> label = statusText(row.date, ended, true, now);
        if (label) {
            const qreal th =
                cardText(p, QPointF(cx, cy), cw, Hub::caption(Hub::accent()), *label, Qt::AlignHCenter).height();
            out.regions[int(Region::status)] = QRectF(cx, cy, cw, th);
            cy += th;
        }
    }
    if (compactTimeBlock) {
        cy += 6;
        cy += cardText(p, QPointF(cx, cy), cw, Hub::body(9, Hub::textDim()),
                       L10n::tr("Tempo restante", "Time left", "Tiempo restante"), Qt::AlignHCenter)
                  .height();
        const qreal th = cardText(p, QPointF(cx, cy), cw, Hub::title(20, Hub::accent()),
                                  countdownText(row.date, now, QStringLiteral("00:00:00")), Qt::AlignHCenter)
                             .height();
        out.regions[int(Region::countdown)] = QRectF(cx, cy, cw, th);
        cy += th;
    }
    if ((inWar && !ended) || !compact) {
        cy += 4;
        const bool indicator = inWar && !ended;
        const bool stream = !compact;
        const bool connected = m_source.hubConnected();
        const int countdown = m_tracker.countdown();
        const bool countShown = !connected || (live && live->nextDataAt && countdown > 0);
        const QString countText = QString::number(countdown) + QLatin1Char('s');
        const TextStyle &ct = Hub::caption(connected ? Hub::accent() : Hub::textDim());
        const qreal countW = countShown ? measureText(ct, countText).width() : 0;
        const qreal indW = indicator ? 11 + (countShown ? (connected ? 4 : 2) + countW : 0) : 0;
        const qreal streamW = stream ? 20 : 0;
        const qreal rowW = indW + (indicator && stream ? 6 : 0) + streamW;
        const qreal rowH = std::max<qreal>(stream ? 20 : 0, indicator ? measureText(ct, countText).height() : 0);
        qreal rx = cx + (cw - rowW) / 2;
        if (indicator) {
            const QRectF ind(rx, cy, indW, rowH);
            out.regions[int(Region::indicator)] = ind;
            if (p) {
                const QRectF iconBox(rx, cy + (rowH - 11) / 2, 11, 11);
                if (connected) {
                    QPen pen(Hub::accent(), 1.5);
                    pen.setCapStyle(Qt::RoundCap);
                    p->setPen(pen);
                    p->setBrush(Qt::NoBrush);
                    const int startAngle = int((now.time().msec() + now.time().second() * 1000) % 1000 * 360 / 1000);
                    p->drawArc(iconBox.adjusted(1, 1, -1, -1), -startAngle * 16, 270 * 16);
                } else {
                    icons::paint(*p, iconBox, "refresh", Hub::textDim(), 11);
                }
                if (countShown)
                    drawText(*p, QRectF(rx + 11 + (connected ? 4 : 2), cy, countW + 1, rowH), ct, countText,
                             Qt::AlignLeft | Qt::AlignVCenter);
            }
            rx += indW + (stream ? 6 : 0);
        }
        if (stream) {
            const QRectF box(rx, cy, 20, 20);
            if (p)
                icons::paint(*p, box, "live_tv", withAlpha(Hub::textDim(), 0.5), 16);
            hit(Hit::stream, box, L10n::tr("Sem transmissão", "No stream", "Sin transmisión"));
        }
        cy += rowH;
    }
    if (inWar && !ended) {
        const QRectF staleBox(cx, cy, cw, Hub::caption().lineSpacing());
        out.regions[int(Region::stale)] = staleBox;
        if (live)
            if (const std::optional<int> minutes = staleMinutes(*live, now))
                cardText(p, staleBox.topLeft(), cw, Hub::caption(Hub::warn()), staleText(*minutes), Qt::AlignHCenter);
        cy += staleBox.height();
    }
    y = std::max({clanBottom, opponentBottom, cy});

    // --- Win chance ---
    if (chance) {
        y += compact ? cs.chanceGapCompact : cs.chanceGapFull;
        const ChanceParts parts = chanceParts(*chance);
        const auto [chipSide, chipPoints] = deltaChip(m_tracker.swing());
        const TextStyle &num = Hub::body(12, Hub::accent(), 800);
        const TextStyle &numInfo = Hub::body(12, Hub::info(), 800);
        const QString mine = QString::number(parts.clan) + QLatin1Char('%');
        const QString theirs = QString::number(parts.opponent) + QLatin1Char('%');
        const QString chip = QStringLiteral("▲") + QString::number(chipPoints);
        const QSizeF ms = measureText(num, mine);
        const QSizeF os = measureText(numInfo, theirs);
        const qreal lineH = ms.height();
        if (p) {
            qreal lx = pad;
            drawText(*p, QRectF(lx, y, ms.width() + 1, lineH), num, mine);
            lx += ms.width() + 4;
            qreal rx = w - pad - os.width();
            drawText(*p, QRectF(rx, y, os.width() + 1, lineH), numInfo, theirs);
            if (chipSide > 0) {
                const qreal cwid = measureText(num, chip).width();
                drawText(*p, QRectF(lx, y, cwid + 1, lineH), num, chip);
                lx += cwid + 4;
            } else if (chipSide < 0) {
                const qreal cwid = measureText(numInfo, chip).width();
                rx -= cwid + 4;
                drawText(*p, QRectF(rx, y, cwid + 1, lineH), numInfo, chip);
            }
            drawText(*p, QRectF(lx, y, rx - lx - 4, lineH), Hub::caption(Hub::textDim()),
                     L10n::tr("Chance de vitória", "Win chance", "Probabilidad de victoria"),
                     Qt::AlignHCenter | Qt::AlignVCenter, 1);
        }
        y += lineH + 4;
        const qreal barH = compact ? cs.chanceBarCompact : cs.chanceBarFull;
        if (p) {
            const QRectF bar(pad, y, inner, barH);
            QPainterPath clip;
            clip.addRoundedRect(bar, barH / 2, barH / 2);
            p->save();
            p->setClipPath(clip, Qt::IntersectClip);
            const int total = std::max(1, parts.clan + parts.draw + parts.opponent);
            qreal bx = bar.left();
            for (const auto &[value, colour] : {std::pair{parts.clan, Hub::accent()}, std::pair{parts.draw, Hub::outline()},
                                                std::pair{parts.opponent, Hub::info()}}) {
                if (value <= 0)
                    continue;
                const qreal pw = bar.width() * value / total;
                p->fillRect(QRectF(bx, bar.top(), pw, barH), colour);
                bx += pw;
            }
            p->restore();
        }
        y += barH;
    }

    // --- War stats of an ended war (full cards) ---
    if (!compact && ended) {
        const QList<StatsRow> rows = warStatsRows(*live);
        if (!rows.isEmpty()) {
            y += cs.statsGap;
            const qreal headerH = cs.statsHeader;
            const qreal rowH = cs.statsRow;
            const qreal boxH = headerH + (m_collapsed ? 0 : rows.size() * rowH + 6);
            const QRectF box(pad, y, inner, boxH);
            if (p) {
                BoxDecoration d;
                d.color = withAlpha(Hub::bg(), 0.6);
                d.radii = CornerRadii::all(cs.statsRadius);
                d.paint(*p, box);
                drawText(*p, QRectF(box.left(), box.top() + 6, box.width(), 18), Hub::caption(Hub::textDim()),
                         L10n::tr("Estatísticas da guerra", "War stats", "Estadísticas de la guerra"), Qt::AlignHCenter);
            }
            const QRectF button(box.right() - 30, box.top() + 2, 24, 24);
            iconButton(Hit::collapse, button, m_collapsed ? "expand_more" : "expand_less", Hub::textDim(), 18,
                       m_collapsed ? L10n::tr("Expandir", "Expand", "Expandir")
                                   : L10n::tr("Recolher", "Collapse", "Contraer"),
                       false);
            if (!m_collapsed && p) {
                const qreal third = box.width() / 3;
                qreal ry = box.top() + headerH;
                for (const StatsRow &r : rows) {
                    drawText(*p, QRectF(box.left() + 10, ry, third - 10, rowH), Hub::title(14, Hub::text()), r.mine,
                             Qt::AlignLeft | Qt::AlignVCenter);
                    drawText(*p, QRectF(box.left() + third, ry, third, rowH), Hub::body(12, Hub::textDim(), 800),
                             r.label, Qt::AlignHCenter | Qt::AlignVCenter, 1);
                    const bool dash = r.theirs == QStringLiteral("—");
                    drawText(*p, QRectF(box.left() + 2 * third, ry, third - 10, rowH),
                             dash ? Hub::body(12, Hub::textDim()) : Hub::title(14, Hub::text()), r.theirs,
                             Qt::AlignRight | Qt::AlignVCenter);
                    ry += rowH;
                }
            }
            y += boxH;
        }
    }

    // --- Compact lineup: sharing the rest of the square in halves with the lower time block ---
    if (compact && live && out.rosterRows >= 3) {
        const QList<match_centre::LineupRow> lineup = match_centre::lineupRows(*live);
        const qreal room = std::max<qreal>(0, h - pad - y);
        const qreal share = compactTimeBlock ? room : room / 2;
        y += 10;
        if (p)
            p->fillRect(QRectF(pad, y, inner, 1), Hub::outline());
        y += 1 + 8;
        match_centre::ListBox lb =
            match_centre::listBox(lineup.size(), match_centre::kLineupRowHeight, false, false, out.rosterRows);
        lb.height = std::min(lb.height, std::max<qreal>(0, share - 19));
        const QRectF list(pad, y, inner, lb.height);
        out.rosterTotal = qreal(lineup.size()) * match_centre::kLineupRowHeight;
        const qreal offset = std::clamp(m_rosterScroll, 0.0, std::max<qreal>(0, out.rosterTotal - lb.height));
        match_centre::paintLineupList(p, list, lineup, lb, offset, false, match_centre::decisive(m_tracker.standing()),
                                      bool(m_form.onOpenPlayer), [&](int index, const QRectF &cell) {
                                          const QRectF shown = cell & list;
                                          if (!shown.isEmpty())
                                              out.hits.append(HitRegion{Hit::player, shown, QString(), index});
                                      });
        out.rosterBox = lb;
        out.roster = list;
        y += lb.height;
    }

    // --- Match centre, or the lineup placeholder before the first live war ---
    if (m_matchCentre && inWar) {
        y += cs.sectionGap;
        const qreal natural = capturing ? m_matchCentre->fullHeight(int(inner))
                                        : m_matchCentre->heightForWidth(int(inner));
        const bool fills = m_form.maximized && !capturing && h > 0 && live;
        const qreal room = h - pad - y;
        out.matchScroll = fills && room > 0;
        const qreal mh = out.matchScroll ? room : natural;
        out.matchCentre = QRectF(pad, y, inner, mh);
        if (p && capturing) {
            p->save();
            p->translate(out.matchCentre.topLeft());
            m_matchCentre->paintFull(*p, inner);
            p->restore();
        }
        y += mh;
    }

    // --- Lower time block ---
    if (!fullInWar && !compactTimeBlock) {
        if (!compact)
            y += cs.sectionGap;
        QList<std::pair<const TextStyle *, QString>> lines;
        int countdownLine = -1;
        if (inWar) {
            lines.append({&Hub::body(11, Hub::textDim()),
                          ended ? L10n::tr("Resultado final", "Final result", "Resultado final")
                                : L10n::tr("Tempo restante", "Time left", "Tiempo restante")});
            if (ended) {
                const int sign = resultSign(*live);
                const QColor c = sign > 0 ? Hub::good() : sign < 0 ? Hub::bad() : Hub::textDim();
                lines.append({&Hub::title(22, c), resultText(sign)});
                if (const std::optional<QString> stats = compactStatsLine(*live))
                    lines.append({&Hub::body(12, Hub::text(), 800), *stats});
            } else {
                countdownLine = int(lines.size());
                lines.append({&Hub::title(22, Hub::accent()), countdownText(row.date, now, std::nullopt)});
            }
        } else {
            lines.append({&Hub::title(15, status), L10n::tr("Guerra em preparação", "War in preparation",
                                                           "Guerra en preparación")});
            lines.append({&Hub::body(11, Hub::textDim()),
                          L10n::tr("A guerra começa em", "War starts in", "La guerra empieza en")});
            countdownLine = int(lines.size());
            lines.append({&Hub::title(compact ? 18 : 22, Hub::accent()),
                          countdownText(row.date, now, L10n::tr("Iniciando…", "Starting…", "Iniciando…"))});
        }
        qreal blockH = 0;
        for (const auto &[style, text] : lines)
            blockH += measureText(*style, text, inner, 1).height() + 3;
        // On a compact square the block is centred in the rest and scaled down (never up) to fit it.
        const bool fills = compact && h > 0;
        const qreal room = fills ? std::max<qreal>(0, h - pad - y) : blockH;
        const qreal k = fills && blockH > room && blockH > 0 ? room / blockH : 1;
        const QPointF origin(pad + inner * (1 - k) / 2, y + std::max<qreal>(0, (room - blockH) / 2));
        if (p) {
            p->save();
            p->translate(origin);
            p->scale(k, k);
        }
        qreal ly = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const qreal th =
                cardText(p, QPointF(0, ly), inner, *lines[i].first, lines[i].second, Qt::AlignHCenter).height();
            if (i == countdownLine)
                out.regions[int(Region::countdown)] = QRectF(origin.x(), origin.y() + ly * k, inner * k, th * k);
            ly += th + 3;
        }
        if (p)
            p->restore();
        y = fills ? std::max(y + room, h - pad) : origin.y() + ly;
    }

    // --- Compare headline ---
    if (!compact && m_form.onCompare && !row.opponentTag.trimmed().isEmpty() && (!inWar || !live)) {
        y += cs.sectionGap;
        const QRectF strip(pad, y, inner, cs.compareStrip);
        hit(Hit::compare, strip, L10n::tr("Comparar estatísticas", "Compare stats", "Comparar estadísticas"));
        paintCompareStrip(p, strip);
        y += cs.compareStrip;
    }

    out.height = compact && h > 0 ? h : y + pad;
    return out;
}

qreal LiveWarCard::paintCompareStrip(QPainter *p, const QRectF &box) const
{
    using namespace live_card;
    const LiveCardStyle &cs = LiveCardStyle::standard();
    const QRectF strip(box.left(), box.top(), box.width(), cs.compareStrip);
    if (!p)
        return cs.compareStrip;
    BoxDecoration d;
    d.color = Hub::surfaceHi();
    d.radii = CornerRadii::all(cs.compareRadius);
    d.paint(*p, strip);
    const QRectF lead(strip.left(), strip.top(), cs.compareLead, strip.height());
    QPainterPath leadPath;
    leadPath.addRoundedRect(lead, cs.compareRadius, cs.compareRadius);
    p->fillPath(leadPath, withAlpha(Hub::accent(), 0.16));
    icons::paint(*p, lead, "compare_arrows", Hub::accent(), cs.icon);
    icons::paint(*p, QRectF(strip.right() - 30, strip.top(), 30, strip.height()), "chevron_right",
                 Hub::accent(), 20);
    const QRectF body = strip.adjusted(50, 0, -34, 0);
    // One content of the strip: a row, or the "Compare stats" text without one.
    const auto content = [&](const std::optional<CompareStat> &row, QRectF at) {
        if (!row) {
            drawText(*p, at, Hub::title(12, Hub::accent()),
                     L10n::tr("Comparar estatísticas", "Compare stats", "Comparar estadísticas"),
                     Qt::AlignHCenter | Qt::AlignVCenter, 1);
            return;
        }
        const CompareStat &r = *row;
        const qreal unit = at.width() / 8;
        const auto sideText = [&](const QString &text, const QRectF &rect, const QColor &c, bool ahead,
                                  Qt::Alignment align) {
            p->save();
            p->setOpacity(p->opacity() * (ahead ? 1.0 : 0.65));
            QRectF textRect = rect;
            if (ahead) {
                const QRectF tri(align & Qt::AlignLeft ? rect.left() : rect.right() - 12,
                                 rect.center().y() - 6, 12, 12);
                icons::paint(*p, tri, "arrow_drop_up", c, 18);
                textRect = align & Qt::AlignLeft ? rect.adjusted(14, 0, 0, 0) : rect.adjusted(0, 0, -14, 0);
            }
            const qreal size = fitNameFontSize(text, textRect.width()) * 14 / 15;
            drawText(*p, textRect, Hub::title(size, c), text, align | Qt::AlignVCenter, 1);
            p->restore();
        };
        sideText(r.mine, QRectF(at.left(), at.top(), 3 * unit, at.height()), Hub::accent(), r.better == 1,
                 Qt::AlignLeft);
        drawText(*p, QRectF(at.left() + 3 * unit, at.top(), 2 * unit, at.height()),
                 Hub::body(12, Hub::textDim(), 800), r.label, Qt::AlignHCenter | Qt::AlignVCenter, 2);
        sideText(r.theirs, QRectF(at.left() + 5 * unit, at.top(), 3 * unit, at.height()), Hub::info(),
                 r.better == -1, Qt::AlignRight);
    };
    // A row change: the new content fades in sliding up from half its height below, the old
    // one fades out sliding down the same way.
    const qreal t = m_compareSwitch->value();
    p->save();
    p->setClipRect(body, Qt::IntersectClip);
    if (t < 1) {
        p->save();
        p->setOpacity(1 - t);
        content(m_compareLeaving, body.translated(0, t * body.height() / 2));
        p->restore();
    }
    p->setOpacity(t);
    content(m_compareShown, body.translated(0, (1 - t) * body.height() / 2));
    p->restore();
    return cs.compareStrip;
}
