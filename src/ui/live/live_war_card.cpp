/*
 * Paints a whole clan war card on one widget and turns clicks on it into callbacks. A layout pass
 * places each block, records hit regions and collects painter closures; paintEvent() then replays
 * those closures, and mouse, focus and tooltips look up the same hit list. Tracker data, palette,
 * language, text size or widget size changes lead to relayout(), while ticking and gliding figures
 * go through relayoutRegions(), which runs the same pass but repaints only the regions named. The
 * same pass also answers height queries and draws pictures of the card. Layout coordinates are
 * unscaled: painting scales the painter, and pointer positions are divided by the scale before a
 * lookup.
 */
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
#include "ui/design/app_text.h"
#include "ui/design/decoration.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/live_card_style.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/live/live_headline.h"
#include "ui/live/match_centre.h"
#include "ui/sheets/upcoming_match_streams.h"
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
#include <utility>

namespace {

// A comparison row stands for 7000 ms and takes 350 ms to change. The rotation has to stay longer
// than the switch, or each change would restart before it had finished.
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

} // namespace

// The two sets of side numbers have to exist before the first relayout(), because syncNumbers()
// and the layout pass dereference them without a check. A compact card creates neither a match
// centre nor a headline, so both pointers are tested wherever they are used.
LiveWarCard::LiveWarCard(LiveWarTracker &tracker, LiveWarSource &source, LiveCardForm form, QWidget *parent)
    : QWidget(parent), m_tracker(tracker), m_source(source), m_form(std::move(form))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
    // Focus moves over m_layout.hits by index, so its order is the order in which the layout pass
    // records its hit regions. Activation ends in runHit(), the same path a mouse click takes.
    m_keys = new RegionFocus(
        this, [this] { return int(m_layout.hits.size()); },
        [this](int i) {
            // A copy, not a reference: an action such as collapse calls relayout(), which replaces
            // m_layout together with the list this region came from.
            const HitRegion hit = m_layout.hits[i];
            runHit(hit);
        });
    m_pulse = new AnimationController(2100, this);
    m_pulse->setFollowsReducedMotion(false);
    connect(m_pulse, &AnimationController::valueChanged, this, [this] { update(); });
    m_compareSwitch = new AnimationController(kCompareSwitchMs, this);
    // 1 means the switch is complete. The strip therefore starts with its current content fully
    // opaque and no leaving row beneath it.
    m_compareSwitch->setValue(1);
    connect(m_compareSwitch, &AnimationController::valueChanged, this,
            [this] {
                // The strip sits either on the card itself or inside the match centre, so each
                // frame of the switch asks both places for a repaint. Nothing is laid out again,
                // since the strip's box stays the same while its content moves.
                update(hitRect(Hit::compare).toAlignedRect().adjusted(-1, -1, 1, 1));
                if (m_matchCentre && m_matchCentre->isVisible())
                    m_matchCentre->update(m_matchCentre->hitRect(MatchCentre::Hit::compare).toAlignedRect().adjusted(-1, -1, 1, 1));
            });
    // One side's stars, destruction and time share a single callback, because they are drawn in
    // the same region. The region is bound here, so a change on one side never repaints the other
    // side's numbers.
    const auto sideNumbers = [this](Region region) {
        const auto changed = [this, region] {
            // relayout() raises this flag while it hands over new targets. The layout it runs
            // right afterwards covers a change reported in that moment, so queueing a further
            // region pass would be wasted work.
            if (!m_syncingNumbers)
                glideRegion(region);
        };
        return std::make_unique<SideNumbers>(
            SideNumbers{AnimatedNumber(this, changed), AnimatedNumber(this, changed), AnimatedNumber(this, changed)});
    };
    m_clanNumbers = sideNumbers(Region::clanNumbers);
    m_opponentNumbers = sideNumbers(Region::opponentNumbers);
    connect(&m_tracker, &LiveWarTracker::changed, this, [this] {
        // The match centre is synced before relayout(), because the layout pass asks it for its
        // height. In the other order the card could reserve space for the previous data.
        if (m_matchCentre)
            m_matchCentre->sync();
        relayout();
        scheduleEnd();
        loadCompare();
        syncCompare();
    });
    // Linear on purpose: paintEvent() forms the flashes with a sine over the raw value, and an
    // easing curve would give them unequal lengths.
    connect(&m_tracker, &LiveWarTracker::pulse, this, [this] { m_pulse->forward(anim::Curve::linear, 0.0); });
    connect(&m_tracker, &LiveWarTracker::countdownChanged, this, [this] {
        // Bit i of the mask stands for Region(i). The countdown to the next read shows in the
        // indicator, and the age of the data is judged anew in the same pass, so both boxes are
        // repainted.
        relayoutRegions(1u << int(Region::indicator) | 1u << int(Region::stale));
    });
    // Colours, texts and their sizes are read by the layout.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { relayout(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { relayout(); });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { relayout(); });
    if (m_form.compact) {
        setMinimumSize(1, 1);
    } else {
        MatchCentre::Options options;
        options.clanTag = m_tracker.params().clanTag;
        options.maximized = m_form.maximized;
        options.onCompare = m_form.onCompare;
        options.onOpenPlayer = m_form.onOpenPlayer;
        // The match centre gets the strip only with a compare callback and a non-blank opponent
        // tag. loadCompare() and compareHeadline() test the same two things, so a strip is not
        // offered where no comparison would be loaded.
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
    // relayout() goes first because it stamps m_layout.at. scheduleEnd() reads that stamp to
    // decide whether a war whose end has already passed still needs one more layout.
    relayout();
    scheduleEnd();
    loadCompare();
}

// The ticker and the scheduler hold callbacks with a plain pointer to this card, so each one is
// withdrawn here. Leaving the ticker to hideEvent() would not be enough: once this destructor has
// finished, QWidget's own destructor no longer reaches the override.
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

// Measures once at 15 and scales by the ratio, taking text width as proportional to size. A name
// 200 wide in a room of 150 gets 15 * 150 / 200 = 11.25; one 300 wide would get 7.5 and is held at
// 10, so it can still be too long. An empty name measures 0 and keeps 15, which also avoids the
// division.
qreal LiveWarCard::fitNameFontSize(const QString &name, qreal width)
{
    const qreal m = measureText(Hub::title(15), name).width();
    if (m <= width || m <= 0)
        return 15;
    return std::max(15 * width / m, 10.0);
}

// A fit of 12.6 is passed to Hub as it is, while 11.25 becomes a separate style of 11. The lower
// limit of 10 is applied again after rounding down.
TextStyle LiveWarCard::fittedNameStyle(const QString &name, qreal width, const QColor &colour)
{
    const qreal size = fitNameFontSize(name, width);
    if (size >= 12)
        return Hub::title(size, colour);
    // Hub's titles start at 12: a smaller fit gets a style of its own, in whole pixels so that the
    // font is never wider than the fit.
    return TextStyle::make(fonts::kNunito, std::max<qreal>(10, std::floor(size)), 800, colour, 0,
                           AppText::textScale());
}

// Decides whether both names fit on one line at size 12; no value means they do, otherwise the
// result is the height of a two-line name. The centre takes the wider of the meta text plus 8 and
// the reserve. With a width of 300 and a meta text of 60, each name has (300 - 68) / 2 - 28 = 88;
// with a reserve of 96 it has 74.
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

// These are the values on screen in the middle of a glide, not the targets the numbers are moving
// to.
std::pair<double, double> LiveWarCard::shownStars() const
{
    return {m_clanNumbers->stars.shown(), m_opponentNumbers->stars.shown()};
}

qreal LiveWarCard::compareSwitchProgress() const
{
    return m_compareSwitch->value();
}

// Gives the animated numbers their targets, from the live read where there is one and otherwise
// from the row. Targets are rounded so that a glide comes to rest on a whole number. An unknown
// figure clears its number and does not count as 0.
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
    const auto side = [&](SideNumbers &n, const LiveWarSide *s, qint64 rowStars) {
        set(n.stars, double(s ? s->stars : rowStars));
        // Before a live read the destruction is unknown: the first read shows at once, not as a
        // glide from the row's 0.
        set(n.destruction, s ? s->attackersAvgDestruction() : std::nullopt);
        set(n.time, s ? s->attackersAvgDuration() : std::nullopt);
    };
    side(*m_clanNumbers, live ? &live->clan : nullptr, row.stars);
    side(*m_opponentNumbers, live ? &live->opponent : nullptr, row.opponentStars);
}

// Picks the row for the current tick and starts a switch only when another row takes its place.
// The tick just counts up and the remainder keeps it in range: tick 5 with 3 rows shows row 2, and
// still finds a row if the list has shrunk. With no rows the strip falls back to its plain text.
void LiveWarCard::syncCompare()
{
    const QList<live_card::CompareStat> rows =
        live_card::compareRows(m_clanSummary, m_opponentSummary, m_tracker.live().get());
    std::optional<live_card::CompareStat> now;
    if (!rows.isEmpty())
        now = rows[m_compareTick % rows.size()];
    // Rows are told apart by label alone, so a new value under the same label is not animated. The
    // first test guarantees that both sides hold a row, or neither does, before the labels are
    // read.
    const bool sameRow = now.has_value() == m_compareShown.has_value() && (!now || now->label == m_compareShown->label);
    if (sameRow) {
        m_compareShown = now; // its values may have changed; the row stays in place
        return;
    }
    // The old row is kept because paintCompareStrip() draws it for as long as the progress is
    // below 1. Setting 0 first makes a switch that interrupts another start from the beginning.
    m_compareLeaving = m_compareShown;
    m_compareShown = now;
    m_compareSwitch->setValue(0);
    m_compareSwitch->animateTo(1, kCompareSwitchMs, anim::Curve::linear);
}

QSize LiveWarCard::sizeHint() const
{
    return QSize(420, heightForWidth(420));
}

// A height of 0 tells the pass that the height is free, so it reports what its content needs.
// Painters are left out, as only the number matters, and rounding up keeps the last fraction
// visible: 312.2 becomes 313.
int LiveWarCard::heightForWidth(int width) const
{
    return int(std::ceil(run(width, 0, false, false).height));
}

// Written as !(scale > 0) so that NaN is refused along with zero and negative values; a comparison
// with <= 0 would let NaN through. layoutNow() and the pointer lookups divide by the scale and
// rely on it being positive.
void LiveWarCard::setScale(qreal scale)
{
    if (!(scale > 0) || scale == m_form.scale)
        return;
    m_form.scale = scale;
    relayout();
}

// The headline receives the new feed before relayout(), because the top row is built around its
// strip height. The copy in m_form is needed too, since an empty feed there removes the strip from
// the layout.
void LiveWarCard::setFeed(QList<LiveFeedItem> feed)
{
    m_form.feed = std::move(feed);
    if (m_headline)
        m_headline->setConfig(LiveHeadline::Config{m_form.feed, {}, false, {}});
    relayout();
}

// Moves the child widgets to where the last layout wants them. An empty box means the child has no
// place and is hidden. Geometry is set before visibility, so a child that appears does not flash
// at its former position.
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

// Replaces m_layout as a whole with a pass at the widget's current size. At a scale of 2 a widget
// 840 wide is laid out as 420. The focus helper is told afterwards, because its indexes point into
// the hit list that has just been replaced.
void LiveWarCard::layoutNow()
{
    const qreal k = scale();
    m_layout = run(width() / k, height() / k, false, true);
    if (m_keys)
        m_keys->regionsChanged();
    placeChildren();
}

// The full refresh: number targets, layout, child geometry and a repaint of everything. Use it
// whenever the height or the set of blocks may change; relayoutRegions() neither takes over new
// number targets nor tells the parent about a new height.
void LiveWarCard::relayout()
{
    m_syncingNumbers = true;
    syncNumbers();
    m_syncingNumbers = false;
    m_pendingRegions = 0; // this layout covers them
    layoutNow();
    // A full card's height follows its content, so the parent layout has to ask for it again. A
    // compact card fills the square it is given, and its content never changes the size it needs.
    if (!m_form.compact)
        updateGeometry();
    update();
}

void LiveWarCard::relayoutRegion(Region region)
{
    relayoutRegions(1u << int(region));
}

// Runs the whole layout pass but repaints just the named regions. A caller must therefore name
// each region whose drawing can change; anything else that moved would stay on screen at its old
// place until the next full repaint.
void LiveWarCard::relayoutRegions(unsigned regions)
{
    QRectF before[kRegionCount];
    for (int i = 0; i < kRegionCount; ++i)
        if (regions & (1u << i))
            before[i] = regionRect(Region(i));
    layoutNow();
    for (int i = 0; i < kRegionCount; ++i) {
        if (!(regions & (1u << i)))
            continue;
        // The box from before the layout is repainted as well. A region that shrank, moved or
        // vanished would otherwise leave its old pixels behind.
        if (!before[i].isEmpty())
            update(before[i].toAlignedRect().adjusted(-1, -1, 1, 1));
        updateRegion(Region(i));
    }
}

// Collects regions as bits until the event loop runs again. The first change queues a call and
// later ones only add their bit, so several numbers moving on both sides still cost one layout
// pass.
void LiveWarCard::glideRegion(Region region)
{
    // The three gliding numbers of a frame are laid out together, once.
    m_pendingRegions |= 1u << int(region);
    if (m_regionsQueued)
        return;
    m_regionsQueued = true;
    // With the card as context object Qt drops the queued call if the card is destroyed first, so
    // the lambda never runs on a dead widget.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the work starts, so that a change reported during this layout can
            // queue a pass of its own.
            m_regionsQueued = false;
            // The mask is taken and emptied in one step. It is 0 when a relayout() came in
            // between, as that one has already covered the regions, and then nothing is left to
            // do.
            if (const unsigned pending = std::exchange(m_pendingRegions, 0u))
                relayoutRegions(pending);
        },
        Qt::QueuedConnection);
}

void LiveWarCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// The card listens to the second ticker only while it is shown, so a hidden card does not run a
// layout pass each second.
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

// Advances the countdown by laying the card out again with a fresh clock reading. When the layout
// has no countdown, as after the war's end, both its boxes are empty and nothing is repainted.
void LiveWarCard::onSecond()
{
    relayoutRegion(Region::countdown);
}

// Keeps at most one timer armed for the end of the war, and arms it anew only when the end date
// moves. If the end has passed, the last layout's clock reading decides. With an end of 20:00:00,
// a layout from 19:59:59 and the time now 20:00:01, a timer of 0 ms brings one more layout; after
// that the stamp lies past the end and the method returns.
void LiveWarCard::scheduleEnd()
{
    const QDateTime end = m_tracker.params().war.date;
    if (end == m_endArmedFor && m_endTimer != 0)
        return;
    if (m_endTimer != 0)
        Scheduler::current().cancel(m_endTimer);
    m_endTimer = 0;
    m_endArmedFor = end;
    qint64 left = Clock::current().now().msecsTo(end);
    if (left < 0) {
        // The war ended after the last layout read the clock: that layout still shows it running.
        if (!m_layout.at.isValid() || m_layout.at >= end)
            return;
        left = 0;
    }
    m_endTimer = Scheduler::current().schedule(left, [this] {
        // Cleared first, because this timer is spent: the destructor must not cancel it, and
        // scheduleEnd() takes a non-zero id for a timer that is still running.
        m_endTimer = 0;
        // The status may appear (it was hidden while running), so the whole card is laid out.
        relayout();
    });
}

// Converts a region from layout to widget coordinates. A region the last pass did not place comes
// back empty, which callers take as nothing to repaint.
QRectF LiveWarCard::regionRect(Region region) const
{
    const QRectF r = m_layout.regions[int(region)];
    const qreal k = scale();
    return QRectF(r.topLeft() * k, r.size() * k);
}

// The index matters for the lineup, where each player's name is a region of the same kind. The
// result is in widget coordinates, and empty when the last layout has no such region.
QRectF LiveWarCard::hitRect(Hit hit, int index) const
{
    const qreal k = scale();
    for (const HitRegion &h : m_layout.hits)
        if (h.hit == hit && h.index == index)
            return QRectF(h.rect.topLeft() * k, h.rect.size() * k);
    return {};
}

// Estimates how many lineup rows fit before the other blocks are measured, so it works with fixed
// reserves. Without a time block and with a win chance it keeps 230 + 30. A body of 400 with
// two-line names 36 high then leaves 400 - (260 + 18) - 18 = 104, which is 4 rows if a row is 26
// high. A height that is not finite gives 0 rows.
int LiveWarCard::compactRosterRows(qreal bodyHeight, bool timeBlock, bool chance, std::optional<qreal> &nameHeight,
                                   bool live)
{
    if (!std::isfinite(bodyHeight))
        return 0;
    const qreal kept = (timeBlock ? 150 : 230) + (chance ? 30 : 0);
    // Names of a fixed height that leave no room fit themselves to one line instead.
    if (nameHeight && bodyHeight - kept - 18 < (timeBlock ? *nameHeight : 0))
        nameHeight.reset();
    // Checked only after the name height has been settled, because that decision also applies to a
    // card that has no live lineup yet.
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

// Scrolls the compact lineup by one row for each notch of 120 units; turning the wheel up gives a
// positive delta and so lowers the offset. The offset ends where the last row reaches the bottom:
// 15 rows in a box of 5 can move by 10 rows.
void LiveWarCard::wheelEvent(QWheelEvent *event)
{
    const QPointF at = event->position() / scale();
    if (!m_layout.rosterBox || !m_layout.roster.contains(at))
        return QWidget::wheelEvent(event);
    const qreal most = std::max<qreal>(0, m_layout.rosterTotal - m_layout.roster.height());
    const qreal next = std::clamp(m_rosterScroll - event->angleDelta().y() / 120.0 * match_centre::kLineupRowHeight,
                                  0.0, most);
    // At either end of the list the event is ignored, so the parent receives it and the page
    // around the card can go on scrolling.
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

// Asks for the comparison figures of both clans. The flag is raised on the first request and
// nothing here lowers it, so the repeated calls on tracker changes cost nothing. A compact card
// has no strip and never asks.
void LiveWarCard::loadCompare()
{
    const RecentClanWar &row = m_tracker.params().war;
    if (m_compareLoading || !m_form.onCompare || row.opponentTag.trimmed().isEmpty() || m_form.compact)
        return;
    m_compareLoading = true;
    // The request can outlive the card. The guarded pointer turns null when the card is destroyed,
    // and the coroutine tests it after waiting, before it touches a member.
    const QPointer<LiveWarCard> self(this);
    const qint64 teamSize = row.effectiveTeamSize();
    // A coroutine keeps its parameters, not a lambda's captures: the lambda is gone once this returns.
    const auto one = [](QPointer<LiveWarCard> self, qint64 teamSize, QString tag, QString modality,
                        bool mine) -> QCoro::Task<void> {
        std::optional<ClanSummary> summary;
        try {
            summary = co_await WarPairStats::side(self->m_source, tag, modality, teamSize);
        } catch (...) {
            // A failed read counts as having no summary. That side then stays without figures and
            // the exception does not leave the coroutine, where nobody waits for it.
            summary.reset();
        }
        // The card is tested first, as every later line uses it. A summary without a single attack
        // is dropped too, because it offers nothing to compare.
        if (!self || !summary || summary->metrics.attacks == 0)
            co_return;
        (mine ? self->m_clanSummary : self->m_opponentSummary) = std::move(summary);
        // The rotation starts with whichever side arrives first and serves both. The lambda's
        // plain pointer is valid because the destructor cancels this timer.
        if (self->m_compareTimer == 0)
            self->m_compareTimer = Scheduler::current().schedulePeriodic(kCompareRotateMs, [s = self.data()] {
                ++s->m_compareTick;
                s->syncCompare();
                // When the row stays the same and only its values change, syncCompare() starts no
                // animation and so causes no repaint; this one brings the new values to the
                // screen.
                s->update(s->hitRect(Hit::compare).toAlignedRect());
                if (s->m_matchCentre && s->m_matchCentre->isVisible())
                    s->m_matchCentre->update();
            });
        self->syncCompare();
        self->update();
    };
    one(self, teamSize, m_tracker.params().clanTag, row.modality, true);
    // A QCoro task starts at once and may even finish inside the call above, so the card is tested
    // again before its tracker and row are read for the opponent.
    if (self)
        one(self, teamSize, row.opponentTag, row.modality, false);
}

// Replays the recorded painters in order, the card's background being the first. Glow and focus
// ring are drawn afterwards, on top, and need no layout of their own.
void LiveWarCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal k = scale();
    p.scale(k, k);
    const qreal w = width() / k;
    const qreal h = height() / k;
    for (const Painter &paint : m_layout.painters)
        paint(p);
    // The pulse glow: three flashes over the animation, nothing while it stands still.
    const qreal t = m_pulse->value();
    // The sine runs through three half waves: it peaks at t = 1/6, 1/2 and 5/6 and is 0 at 1/3,
    // 2/3 and 1. Over 2100 ms each flash lasts 700 ms, and the last one ends dark, so the glow
    // does not cut off.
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
    // The current index is used without a range check. It fits because layoutNow() reports each
    // new hit list to m_keys.
    if (m_keys->ringShown())
        focus_ring::paint(p, m_layout.hits[m_keys->current()].rect, 8);
}

// Draws the card into a picture through a separate pass, leaving m_layout and the screen
// untouched. In capture mode the window's controls keep their space but are not drawn, and the
// headline and match centre are painted by closures, since no child widget takes part here.
QImage LiveWarCard::capture(qreal devicePixelRatio) const
{
    const qreal k = scale();
    // A maximised card is not held to the window: its match centre shows in full.
    const QSize size = m_form.maximized && !m_form.compact
                           ? QSize(width(), int(std::ceil(run(width(), 0, true, false).height)))
                           : this->size();
    // The image holds size times ratio pixels while the painter still works in widget units. A
    // card of 420 by 300 at a ratio of 2 becomes 840 by 600 pixels with the same layout.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(k, k);
    for (const Painter &paint : run(size.width() / k, size.height() / k, true, true).painters)
        paint(p);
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
        // Leaves the loop right after the action, because that may have replaced the list being
        // walked. The first region containing the point wins, so overlapping regions are ranked by
        // the order they were recorded in.
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Performs the action of a region for both mouse and focus. A callback that is not set makes its
// region do nothing. The live war is held through a shared pointer of its own, so it stays alive
// during a callback even if the tracker moves on to a newer read.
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
        // Without a live stream of this clan the button is inert.
        if (m_form.streamMatch)
            UpcomingMatchStreams::show(this, *m_form.streamMatch);
        break;
    case Hit::player:
        if (m_form.onOpenPlayer && live) {
            const QList<match_centre::LineupRow> lineup = match_centre::lineupRows(*live);
            // The lineup is built again from the current live war, which may be newer than the
            // layout the index came from. Hence the range test, and the test that the row has a
            // player on the clan's side.
            if (h.index < lineup.size() && lineup[h.index].clan)
                m_form.onOpenPlayer(*lineup[h.index].clan);
        }
        break;
    }
}

// Returns the text of the first region under the pointer. It can be empty for a region too: the
// maximise button and the lineup names carry no tooltip.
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
        // Reported as handled even without a text, so that Qt does not go on to show a tooltip of
        // its own.
        return true;
    }
    return QWidget::event(event);
}

//  ┌ pad ─────────────────────────────────────────────────────────────┐
//  │ top row: status pill · headline strip · recap, download, league, toggle │
//  │ topRowGap                                                         │
//  │ clan side (name, stars, stats) │ centre column │ opponent side     │
//  │ chanceGap · win chance line and bar                               │
//  │ statsGap · war stats of an ended war (full)                       │
//  │ compact lineup (compact, in war)                                  │
//  │ sectionGap · match centre (full, in war)                          │
//  │ sectionGap · lower time block (preparation, compact squares)      │
//  │ sectionGap · compare strip (full, before the live war)            │
//  └ pad ─────────────────────────────────────────────────────────────┘
// One layout pass: each region places its boxes and hit regions and, when painters are wanted,
// records what to draw there; nothing is measured when the painters run.
struct LiveWarCard::LayoutPass {
    // Members are initialised in the order they are declared. The card, w and h must stay above
    // the fields computed from them, live above ended, and pad above inner.
    const LiveWarCard &card;
    const qreal w;
    // 0 means the height is free and follows the content. Blocks that fill the rest of the card
    // test for h > 0 before they use it.
    const qreal h;
    const bool capturing;
    const bool record;
    Layout out;
    // The top edge of the next block. A block adds its gap and then its height, and one that is
    // not shown leaves the value alone, so it takes no gap either.
    qreal y = 0;

    // The clock is read once, so all texts of a pass agree on the time. LiveWarCard::run() keeps
    // the reading as Layout::at for scheduleEnd().
    const QDateTime now = Clock::current().now();
    const LiveCardParams &params = card.m_tracker.params();
    const RecentClanWar &row = params.war;
    const LiveWar *live = card.m_tracker.live().get();
    const bool compact = card.m_form.compact;
    const bool inWar = row.isInWar();
    // Needs a live read that reports the end; without one the war counts as running, even past its
    // date. Because ended implies live, the blocks for a finished war dereference live without
    // another test.
    const bool ended = inWar && live && live->isEnded();
    const bool fullInWar = inWar && !compact;
    const QColor status = inWar ? Hub::accent() : Hub::info();
    const QString clanName = row.clanName.trimmed().isEmpty() ? params.clanName : row.clanName.trimmed();
    const QString opponentName = row.opponentName.trimmed().isEmpty() ? L10n::tr("Oponente", "Opponent", "Oponente")
                                                                       : row.opponentName.trimmed();
    const std::optional<win_predictor::WinChance> chance = card.m_tracker.winChance();
    const bool leagueShown = card.m_form.onOpenLeague && live && live->isLeague();
    // A compact card in a running war without a win chance shows its countdown in the centre
    // column. Otherwise the countdown goes to the lower block, and this flag keeps the two from
    // appearing together.
    const bool compactTimeBlock = compact && inWar && !ended && !chance;
    const bool recapReady = live && live->isEnded() && card.m_form.onOpenRecap && card.m_form.canRecap &&
                            card.m_form.canRecap(*live);
    const LiveCardStyle &cs = LiveCardStyle::standard();
    const qreal pad = cs.pad(compact);
    const qreal inner = w - 2 * pad;

    // Filled in by the sides and the centre column.
    QStringList meta;
    // centreW includes cpad on both sides, so the text in the column has centreW - 2 * cpad to
    // itself.
    qreal centreW = 0;
    qreal cpad = 0;
    qreal sideW = 0;
    qreal mainTop = 0;
    // When set, both names take two lines of exactly this height. When empty, a compact card
    // shrinks each name to one line. Full cards never set it and allow two lines anyway.
    std::optional<qreal> twoLineHeight;

    LayoutPass(const LiveWarCard &card, qreal w, qreal h, bool capturing, bool record)
        : card(card), w(w), h(h), capturing(capturing), record(record)
    {
    }

    // The closures outlive the pass, so they must hold copies. Inside a [=] lambda, naming a
    // member of this struct would store a pointer to the pass itself; values are therefore copied
    // into locals first.
    void paint(Painter painter)
    {
        if (record)
            out.painters.append(std::move(painter));
    }
    void hit(Hit kind, const QRectF &rect, const QString &tip) { out.hits.append(HitRegion{kind, rect, tip}); }
    // A hidden button is not drawn but still takes its space and its hit region. That keeps the
    // blocks around it in the same place on screen and in a picture.
    void iconButton(Hit kind, const QRectF &box, const QString &icon, const QColor &color, qreal size,
                    const QString &tip, bool hidden)
    {
        if (!hidden)
            paint([=](QPainter &q) { icons::paint(q, box, icon, color, size); });
        hit(kind, box, tip);
    }
    // A text of the card's styles at a point and width; its size.
    QSizeF text(const QPointF &at, qreal width, const TextStyle &style, const QString &text, Qt::Alignment align)
    {
        const QSizeF size = measureText(style, text, width, 1);
        const QRectF r(at, QSizeF(width, size.height()));
        paint([=](QPainter &q) { drawText(q, r, style, text, align | Qt::AlignTop, 1); });
        return size;
    }

    // The order of the blocks is fixed by what they need: the centre's width sets the sides'
    // width, the three columns share one top edge, and each lower block starts where the one
    // before it ended.
    Layout run()
    {
        // The card's box is known only at the end when its height follows its content.
        const qsizetype background = out.painters.size();
        // Reserves the first slot for the background. It has to be painted before everything else,
        // but its box is filled in only after the height is known.
        paint({});
        y = pad;
        topRow();
        centreWidth();
        const qreal clanBottom = side(true);
        const qreal opponentBottom = side(false);
        const qreal centreBottom = centreColumn();
        // The lower blocks start below the tallest of the three columns, so neither a long name
        // nor a wrapped line of figures can run into them.
        y = std::max({clanBottom, opponentBottom, centreBottom});
        winChance();
        warStats();
        compactLineup();
        matchCentre();
        lowerTimeBlock();
        compareHeadline();
        out.height = compact && h > 0 ? h : y + pad;
        if (record) {
            const QRectF box(0, 0, w, h > 0 ? h : std::ceil(out.height));
            out.painters[background] = [box, decoration = Hub::card()](QPainter &q) { decoration.paint(q, box); };
        }
        return std::move(out);
    }

    void topRow()
    {
        using namespace live_card;
        const LiveCardForm &form = card.m_form;
        const LiveHeadline *headline = card.m_headline;
        const bool headlineShown = headline && !ended && !form.feed.isEmpty() && headline->stripHeight() > 0;
        // With nothing to show, the row is dropped together with its gap. That is the case on a
        // full card in a running war with no maximise button, league or headline.
        if (!(!fullInWar || form.onToggleMaximize || leagueShown || ended || headlineShown))
            return;
        qreal rowH = 0;
        const qreal x = pad;
        qreal leftEnd = pad;
        // A full card in war shows its status below the countdown in the centre column, so the
        // pill is for compact cards and for preparation.
        if (!fullInWar) {
            const QString pill =
                inWar ? statusText(row.date, ended, false, now).value_or(QString()) : cardTextPreparation();
            const TextStyle &st = Hub::caption(status);
            const QSizeF ts = measureText(st, pill);
            const QRectF box(x, y, ts.width() + 16, ts.height() + 6);
            BoxDecoration d;
            d.color = withAlpha(status, 0.16);
            d.radii = CornerRadii::all(cs.pillRadius);
            paint([=](QPainter &q) {
                d.paint(q, box);
                drawText(q, box.adjusted(8, 3, -8, -3), st, pill);
            });
            if (inWar)
                out.regions[int(Region::status)] = box;
            rowH = std::max(rowH, box.height());
            leftEnd = box.right() + 8;
        }
        // Buttons are placed from the right edge inwards, and right is the edge still free. With w
        // 420, a pad of 16 and buttons 32 wide it goes from 404 to 372 after the maximise button,
        // then to 366 for the gap before the league button.
        qreal right = w - pad;
        if (form.onToggleMaximize) {
            const QRectF box(right - cs.iconButton, y, cs.iconButton, cs.iconButton);
            iconButton(Hit::toggle, box, form.maximized ? "fullscreen_exit" : "fullscreen", Hub::accent(), cs.icon,
                       QString(), capturing);
            right -= cs.iconButton;
            rowH = std::max(rowH, cs.iconButton);
        }
        if (leagueShown) {
            if (form.onToggleMaximize)
                right -= 6;
            const QString label = L10n::tr("Ver liga", "See league", "Ver liga");
            const TextStyle &st = Hub::caption(Hub::accent());
            const QSizeF ts = measureText(st, label);
            // The width is the text plus 37: 9 at the left, 14 for the icon, 5 between icon and
            // text, and 9 at the right. The text therefore starts 28 from the left edge.
            const QRectF box(right - (ts.width() + 18 + 19), y, ts.width() + 18 + 19, ts.height() + 10);
            if (!capturing) {
                BoxDecoration d;
                d.color = withAlpha(Hub::accent(), 0.14);
                d.radii = CornerRadii::all(cs.leagueRadius);
                const QColor accent = Hub::accent();
                paint([=](QPainter &q) {
                    d.paint(q, box);
                    icons::paint(q, QRectF(box.left() + 9, box.top(), 14, box.height()), "emoji_events", accent, 14);
                    drawText(q, QRectF(box.left() + 28, box.top() + 5, ts.width() + 1, ts.height()), st, label);
                });
            }
            hit(Hit::league, box, L10n::tr("Ver a liga do clã", "See the clan's league", "Ver la liga del clan"));
            right = box.left();
            rowH = std::max(rowH, box.height());
        }
        // The download needs somebody to save the picture: without one it takes no space.
        if (ended && form.onDownload) {
            const qreal margin = form.onToggleMaximize ? 2 : 0;
            const QRectF box(right - margin - cs.iconButton, y, cs.iconButton, cs.iconButton);
            iconButton(Hit::download, box, "download", Hub::accent(), cs.icon,
                       L10n::tr("Baixar imagem do resultado", "Download result image", "Descargar imagen del resultado"),
                       capturing);
            right = box.left();
        }
        if (ended) {
            if (recapReady) {
                // right is not moved past this button. Only the headline strip would use it
                // afterwards, and that is not shown once the war has ended.
                const QRectF recap(right - cs.iconButton, y, cs.iconButton, cs.iconButton);
                iconButton(Hit::recap, recap, "play_circle", Hub::accent(), cs.icon,
                           L10n::tr("Ver resumo", "See summary", "Ver resumen"), capturing);
            }
            rowH = std::max(rowH, cs.iconButton);
        }
        if (headlineShown) {
            const qreal hr = right - (form.onToggleMaximize ? 6 : 0);
            const qreal hh = headline->stripHeight();
            // On a narrow card the buttons may leave nothing for the strip. The width then stops
            // at 0 and the empty box makes placeChildren() hide the headline.
            out.headline = QRectF(leftEnd, y, std::max<qreal>(0, hr - leftEnd), hh);
            if (capturing) {
                LiveHeadline *strip = card.m_headline;
                const QPointF at = out.headline.topLeft();
                paint([=](QPainter &q) {
                    q.save();
                    q.translate(at);
                    strip->render(&q, QPoint(), QRegion(), QWidget::DrawChildren);
                    q.restore();
                });
            }
            rowH = std::max(rowH, hh);
        }
        y += rowH + (compact ? cs.topRowGapCompact : cs.topRowGapFull);
    }

    // The centre column is measured first: the sides share what is left.
    void centreWidth()
    {
        using namespace live_card;
        meta = compact ? compactMetaLines(row, live) : QStringList{metaLine(row, live)};
        const TextStyle &metaStyle = Hub::body(12, Hub::textDim(), 800);
        for (const QString &m : meta)
            centreW = std::max(centreW, measureText(metaStyle, m).width());
        // Measured with a fixed sample and not with the current countdown, so the column keeps its
        // width while the digits change.
        if (fullInWar)
            centreW = std::max(centreW, measureText(Hub::title(15), QStringLiteral("00:00:00")).width());
        if (compactTimeBlock)
            centreW = std::max(centreW, measureText(Hub::title(20), QStringLiteral("00:00:00")).width());
        cpad = compact ? cs.centrePadCompact : cs.centrePadFull;
        // The centre takes at most half of the inner width. With an inner width of 300, a text of
        // 180 and a padding of 8 it would need 196; it gets 150, and each side gets 75.
        centreW = std::min(centreW + 2 * cpad, inner * 0.5);
        sideW = (inner - centreW) / 2;
        mainTop = y;
        // Two-line names on a compact card when either name does not fit one line.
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
    }

    TextStyle nameStyleOf(const QString &name, qreal room, const QColor &colour) const
    {
        if (!compact)
            return Hub::title(14, colour);
        return twoLineHeight ? Hub::title(13, colour) : fittedNameStyle(name, room, colour);
    }
    int nameLines() const { return compact && !twoLineHeight ? 1 : 2; }
    // With two-line names the fixed height is returned even for a short name, so the star rows of
    // both sides start at the same level.
    qreal nameHeight(const QString &name, bool hasOpen) const
    {
        const qreal room = sideW - (hasOpen ? cs.openIcon : 0);
        if (twoLineHeight)
            return *twoLineHeight;
        return measureText(nameStyleOf(name, room, Hub::text()), name, room, nameLines()).height();
    }

    // One side's name, star count and statistics; the bottom of its column.
    qreal side(bool start)
    {
        const LiveWarSide *s = live ? (start ? &live->clan : &live->opponent) : nullptr;
        const QColor colour = start ? Hub::accent() : Hub::info();
        const QString &name = start ? clanName : opponentName;
        const QString &otherName = start ? opponentName : clanName;
        const bool hasOpen = bool(start ? card.m_form.onOpenClan : card.m_form.onOpenOpponent);
        const Hit openHit = start ? Hit::openClan : Hit::openOpponent;
        // Only a live read knows the destruction of a war under way: the row's is not its figure.
        const std::optional<double> destruction = s ? s->attackersAvgDestruction() : std::nullopt;
        const std::optional<double> time = s ? s->attackersAvgDuration() : std::nullopt;
        std::optional<std::pair<qint64, qint64>> counts;
        if (s) {
            // A war without available attacks gets no counter at all, where it would otherwise
            // read 0/0.
            const qint64 total = std::max<qint64>(0, live->attacksTotal());
            if (total > 0)
                counts = std::pair{s->attacksUsed(), total};
        }
        // The gliding values are read during layout and become fixed text in the painters. That is
        // why a frame of a glide needs a layout pass and a repaint alone would show the old
        // figure.
        const SideNumbers &numbers = start ? *card.m_clanNumbers : *card.m_opponentNumbers;
        const Region numbersRegion = start ? Region::clanNumbers : Region::opponentNumbers;
        const qreal left = start ? pad : pad + sideW + centreW;

        const Qt::Alignment align = start ? Qt::AlignLeft : Qt::AlignRight;
        qreal sy = mainTop;
        const int lines = nameLines();
        const qreal room = sideW - (hasOpen ? cs.openIcon : 0);
        // A full card uses the taller of the two names for both sides. If one name wraps and the
        // other does not, the shorter one is centred in the block and the stars below still line
        // up.
        const qreal blockH = compact ? nameHeight(name, hasOpen)
                                     : std::max(nameHeight(name, hasOpen), nameHeight(otherName, hasOpen));
        const TextStyle nameStyle = nameStyleOf(name, room, colour);
        const QSizeF ns = measureText(nameStyle, name, room, lines);
        const qreal nameLeft = start ? left : left + sideW - ns.width() - (hasOpen ? cs.openIcon : 0);
        const qreal nameTop = sy + (blockH - ns.height()) / 2;
        paint([=](QPainter &q) {
            drawText(q, QRectF(nameLeft, nameTop, ns.width() + 1, ns.height()), nameStyle, name, align, lines);
        });
        if (hasOpen) {
            const QRectF icon(nameLeft + ns.width() + 1, nameTop + (ns.height() - cs.openIcon) / 2, cs.openIcon,
                              cs.openIcon);
            iconButton(openHit, icon, "open_in_new", colour, cs.openGlyph,
                       L10n::tr("Ver estatísticas do clã", "View clan stats", "Ver estadísticas del clan"), false);
        }
        sy += blockH + cs.nameGap;
        if (!inWar)
            return sy;
        const qreal numbersTop = sy;
        const TextStyle &starStyle = Hub::title(cs.starText, Hub::text());
        // The gliding number on screen, rounded for display.
        const QString stars = QString::number(qint64(std::llround(numbers.stars.shown())));
        const QSizeF ss = measureText(starStyle, stars);
        const qreal rowW = ss.width() + 4 + cs.starIcon;
        const qreal sx = start ? left : left + sideW - rowW;
        {
            const QRectF star(sx + ss.width() + 4, sy + (ss.height() - cs.starIcon) / 2, cs.starIcon, cs.starIcon);
            const QRectF at(sx, sy, ss.width() + 1, ss.height());
            const QColor gold = Hub::gold();
            // Copied out of cs, which is a member: naming it inside the [=] lambda would capture
            // the pass, and that is gone by the time the painter runs.
            const qreal starIcon = cs.starIcon;
            paint([=](QPainter &q) {
                drawText(q, at, starStyle, stars);
                icons::paint(q, star, "star", gold, starIcon);
            });
        }
        sy += ss.height() + 2;
        // The region spans the side's whole width, not just the figures. A count that grows from 9
        // to 10 during a glide then stays inside the box that gets repainted.
        const auto numbersDone = [&](qreal bottom) {
            out.regions[int(numbersRegion)] = QRectF(left, numbersTop, sideW, bottom - numbersTop);
            return bottom;
        };
        if (!destruction && !counts)
            return numbersDone(sy);
        const qreal size = compact ? cs.statsTextCompact : cs.statsTextFull;
        const TextStyle &st = Hub::body(size, Hub::textDim(), 800);
        struct Item {
            QString icon;
            QString text;
        };
        QList<Item> items;
        if (counts)
            items.append({QStringLiteral("sword"), QStringLiteral("%1/%2").arg(counts->first).arg(counts->second)});
        if (destruction)
            items.append(
                {QStringLiteral("local_fire_department"), Format::percent(std::round(numbers.destruction.shown()))});
        if (time)
            items.append({QStringLiteral("timer"), Format::duration(std::round(numbers.time.shown()))});
        const qreal gap = size >= 13 ? 8 : 6;
        // A wrapping line: items move to the next line when the side's width is used up.
        QList<QList<std::pair<Item, qreal>>> itemLines(1);
        QList<qreal> widths(1, 0);
        qreal lineH = 0;
        for (const Item &it : items) {
            const QSizeF ts = measureText(st, it.text);
            const qreal itemW = size + 2 + ts.width();
            lineH = std::max(lineH, ts.height());
            // With a side 120 wide, a gap of 6 and items of 50, 50 and 40, the first two need 106
            // and stay together; the third would make it 152 and starts a new line. The first item
            // of a line is accepted whatever its width, so no line is left empty.
            if (!itemLines.last().isEmpty() && widths.last() + gap + itemW > sideW) {
                itemLines.append(QList<std::pair<Item, qreal>>());
                widths.append(0);
            }
            widths.last() += (itemLines.last().isEmpty() ? 0 : gap) + itemW;
            itemLines.last().append(std::pair<Item, qreal>{it, ts.width()});
        }
        const QColor dim = Hub::textDim();
        for (qsizetype li = 0; li < itemLines.size(); ++li) {
            qreal ix = start ? left : left + sideW - widths[li];
            for (const auto &[it, textW] : itemLines[li]) {
                const qreal iconSize = it.icon == QLatin1String("sword") ? size + 1 : size - 1;
                const QRectF iconBox(ix, sy + (lineH - iconSize) / 2, iconSize, iconSize);
                const QRectF textBox(ix + size + 2, sy, textW + 1, lineH);
                const QString icon = it.icon;
                const QString label = it.text;
                paint([=](QPainter &q) {
                    if (icon == QLatin1String("sword"))
                        sword_icons::paintTurned(q, iconBox, dim);
                    else
                        icons::paint(q, iconBox, icon, dim, iconSize);
                    drawText(q, textBox, st, label);
                });
                // The step is size + 2 plus the text, whatever the icon's own size, exactly as in
                // itemW above. If the two differed, the right side's lines would no longer end at
                // the edge, as they are placed by their summed widths.
                ix += size + 2 + textW + gap;
            }
            sy += lineH;
        }
        return numbersDone(sy);
    }

    // The meta lines, the "x" chip, the countdown and status, the read indicator and the stale
    // label; the column's bottom.
    qreal centreColumn()
    {
        using namespace live_card;
        const qreal cx = pad + sideW + cpad;
        const qreal cw = centreW - 2 * cpad;
        qreal cy = mainTop + 4;
        const TextStyle &metaStyle = Hub::body(12, Hub::textDim(), 800);
        for (const QString &m : meta)
            cy += text(QPointF(cx, cy), cw, metaStyle, m, Qt::AlignHCenter).height();
        cy += 4;
        {
            const TextStyle &st = Hub::caption(Hub::textDim());
            const QSizeF ts = measureText(st, QStringLiteral("x"));
            const QRectF chip(cx + (cw - ts.width() - 14) / 2, cy, ts.width() + 14, ts.height() + 4);
            BoxDecoration d;
            d.color = Hub::surfaceHi();
            d.radii = CornerRadii::all(8);
            paint([=](QPainter &q) {
                d.paint(q, chip);
                drawText(q, chip.adjusted(7, 2, -7, -2), st, QStringLiteral("x"));
            });
            cy += chip.height();
        }
        if (fullInWar) {
            cy += 6;
            if (ended) {
                const int sign = resultSign(*live);
                const QColor c = sign > 0 ? Hub::good() : sign < 0 ? Hub::bad() : Hub::textDim();
                cy += text(QPointF(cx, cy), cw, Hub::title(15, c), resultText(sign), Qt::AlignHCenter).height();
            } else {
                const TextStyle &st = Hub::title(15, Hub::accent());
                const qreal th = text(QPointF(cx, cy), cw, st, countdownText(row.date, now, QStringLiteral("00:00:00")),
                                      Qt::AlignHCenter)
                                     .height();
                // Recording this box is what lets the second ticker repaint the countdown alone.
                // It covers the column's text width, so centred digits of any width stay inside.
                out.regions[int(Region::countdown)] = QRectF(cx, cy, cw, th);
                cy += th;
            }
            const std::optional<QString> label = statusText(row.date, ended, true, now);
            if (label) {
                const qreal th = text(QPointF(cx, cy), cw, Hub::caption(Hub::accent()), *label, Qt::AlignHCenter).height();
                out.regions[int(Region::status)] = QRectF(cx, cy, cw, th);
                cy += th;
            }
        }
        if (compactTimeBlock) {
            cy += 6;
            cy += text(QPointF(cx, cy), cw, Hub::body(9, Hub::textDim()),
                       L10n::tr("Tempo restante", "Time left", "Tiempo restante"), Qt::AlignHCenter)
                      .height();
            const qreal th = text(QPointF(cx, cy), cw, Hub::title(20, Hub::accent()),
                                  countdownText(row.date, now, QStringLiteral("00:00:00")), Qt::AlignHCenter)
                                 .height();
            out.regions[int(Region::countdown)] = QRectF(cx, cy, cw, th);
            cy += th;
        }
        // A compact card shows this row only while the war is running. A full card always has it,
        // because the stream button is part of it in preparation and after the end as well.
        if ((inWar && !ended) || !compact)
            cy = indicatorRow(cx, cw, cy + 4);
        if (inWar && !ended) {
            // The line is reserved even with nothing to say. The countdown signal repaints just
            // this region and the indicator, so a label that appears must not push the blocks
            // below it down.
            QRectF staleBox(cx, cy, cw, Hub::caption().lineSpacing());
            if (card.m_tracker.offline()) {
                // The figures above are the last known ones.
                const TextStyle &st = Hub::caption(Hub::warn());
                const QString offline = L10n::tr("Sem conexão", "No connection", "Sin conexión");
                staleBox.setHeight(std::max(staleBox.height(), measureText(st, offline, cw, 2).height()));
                paint([=](QPainter &q) { drawText(q, staleBox, st, offline, Qt::AlignHCenter | Qt::AlignTop, 2); });
            } else if (live) {
                if (const std::optional<int> minutes = staleMinutes(*live, now))
                    text(staleBox.topLeft(), cw, Hub::caption(Hub::warn()), staleText(*minutes), Qt::AlignHCenter);
            }
            out.regions[int(Region::stale)] = staleBox;
            cy += staleBox.height();
        }
        return cy;
    }

    // The read indicator (spinner and seconds to the next read) and the stream button.
    qreal indicatorRow(qreal cx, qreal cw, qreal cy)
    {
        const bool indicator = inWar && !ended;
        const bool stream = !compact;
        const bool connected = card.m_source.hubConnected();
        const bool offline = card.m_tracker.offline();
        const int countdown = card.m_tracker.countdown();
        // Without a connection the seconds are always shown. With one they appear only when a next
        // read is known and still lies ahead.
        const bool countShown = !connected || (live && live->nextDataAt && countdown > 0);
        const QString countText = QString::number(countdown) + QLatin1Char('s');
        const TextStyle &ct = Hub::caption(connected ? Hub::accent() : Hub::textDim());
        const qreal countW = countShown ? measureText(ct, countText).width() : 0;
        // The icon takes 11, then a gap of 4 when connected or 2 when not, then the text.
        // Connected with a text 30 wide this is 45, and with the gap of 6 and the stream button of
        // 20 the centred row is 71 wide.
        const qreal indW = indicator ? 11 + (countShown ? (connected ? 4 : 2) + countW : 0) : 0;
        const qreal streamW = stream ? 20 : 0;
        const qreal rowW = indW + (indicator && stream ? 6 : 0) + streamW;
        const qreal rowH = std::max<qreal>(stream ? 20 : 0, indicator ? measureText(ct, countText).height() : 0);
        qreal rx = cx + (cw - rowW) / 2;
        if (indicator) {
            const QRectF ind(rx, cy, indW, rowH);
            out.regions[int(Region::indicator)] = ind;
            const QRectF iconBox(rx, cy + (rowH - 11) / 2, 11, 11);
            const QRectF countBox(rx + 11 + (connected ? 4 : 2), cy, countW + 1, rowH);
            // One turn per second, taken from the clock: 500 ms gives 180 degrees. The angle is
            // fixed at layout, so the arc moves only when another pass is made.
            const int startAngle = int((now.time().msec() + now.time().second() * 1000) % 1000 * 360 / 1000);
            const QColor accent = Hub::accent();
            const QColor dim = Hub::textDim();
            const QColor warn = Hub::warn();
            paint([=](QPainter &q) {
                if (connected && !offline) {
                    QPen pen(accent, 1.5);
                    pen.setCapStyle(Qt::RoundCap);
                    q.setPen(pen);
                    q.setBrush(Qt::NoBrush);
                    // QPainter measures arcs in sixteenths of a degree, counter-clockwise. The
                    // minus sign makes the spinner turn clockwise, and a span of 270 degrees
                    // leaves a quarter open.
                    q.drawArc(iconBox.adjusted(1, 1, -1, -1), -startAngle * 16, 270 * 16);
                } else {
                    icons::paint(q, iconBox, offline ? "cloud_off" : "refresh", offline ? warn : dim, 11);
                }
                if (countShown)
                    drawText(q, countBox, ct, countText, Qt::AlignLeft | Qt::AlignVCenter);
            });
            rx += indW + (stream ? 6 : 0);
        }
        if (stream) {
            const QRectF box(rx, cy, 20, 20);
            // Here live means that there is a stream to watch; the name hides the pass's pointer
            // to the live war in this block. The region is recorded either way, so the tooltip can
            // explain a dimmed button.
            const bool live = card.m_form.streamMatch.has_value();
            const QColor ink = live ? Hub::good() : withAlpha(Hub::textDim(), 0.5);
            paint([=](QPainter &q) { icons::paint(q, box, "live_tv", ink, 16); });
            hit(Hit::stream, box,
                live ? L10n::tr("Ver transmissão", "Watch stream", "Ver transmisión")
                     : L10n::tr("Sem transmissão", "No stream", "Sin transmisión"));
        }
        return cy + rowH;
    }

    void winChance()
    {
        using namespace live_card;
        if (!chance)
            return;
        y += compact ? cs.chanceGapCompact : cs.chanceGapFull;
        const ChanceParts parts = chanceParts(*chance);
        // The sign of the chip's side tells whose chance rose: above 0 the clan, below 0 the
        // opponent, and 0 leaves the chip out. It is drawn next to that side's percentage, in the
        // same style.
        const auto [chipSide, chipPoints] = deltaChip(card.m_tracker.swing());
        const TextStyle &num = Hub::body(12, Hub::accent(), 800);
        const TextStyle &numInfo = Hub::body(12, Hub::info(), 800);
        const QString mine = QString::number(parts.clan) + QLatin1Char('%');
        const QString theirs = QString::number(parts.opponent) + QLatin1Char('%');
        const QString chip = QStringLiteral("▲") + QString::number(chipPoints);
        const QSizeF ms = measureText(num, mine);
        const QSizeF os = measureText(numInfo, theirs);
        const qreal lineH = ms.height();
        {
            // lx and rx close in from both edges and the label gets what remains. With w 420, a
            // pad of 16, percentages 30 wide and a clan chip of 20, lx ends at 74 and rx at 374,
            // so the label is 296 wide.
            qreal lx = pad;
            const QRectF mineBox(lx, y, ms.width() + 1, lineH);
            lx += ms.width() + 4;
            qreal rx = w - pad - os.width();
            const QRectF theirsBox(rx, y, os.width() + 1, lineH);
            QRectF chipBox;
            if (chipSide > 0) {
                const qreal cwid = measureText(num, chip).width();
                chipBox = QRectF(lx, y, cwid + 1, lineH);
                lx += cwid + 4;
            } else if (chipSide < 0) {
                const qreal cwid = measureText(numInfo, chip).width();
                rx -= cwid + 4;
                chipBox = QRectF(rx, y, cwid + 1, lineH);
            }
            const QRectF labelBox(lx, y, rx - lx - 4, lineH);
            const TextStyle &label = Hub::caption(Hub::textDim());
            const QString labelText = L10n::tr("Chance de vitória", "Win chance", "Probabilidad de victoria");
            // Lambdas could not capture structured bindings before C++20; the painter uses this
            // plain copy instead.
            const int side = chipSide;
            paint([=](QPainter &q) {
                drawText(q, mineBox, num, mine);
                drawText(q, theirsBox, numInfo, theirs);
                if (side > 0)
                    drawText(q, chipBox, num, chip);
                else if (side < 0)
                    drawText(q, chipBox, numInfo, chip);
                drawText(q, labelBox, label, labelText, Qt::AlignHCenter | Qt::AlignVCenter, 1);
            });
        }
        y += lineH + 4;
        const qreal barH = compact ? cs.chanceBarCompact : cs.chanceBarFull;
        {
            const QRectF bar(pad, y, inner, barH);
            const QList<std::pair<int, QColor>> shares = {
                {parts.clan, Hub::accent()}, {parts.draw, Hub::outline()}, {parts.opponent, Hub::info()}};
            paint([=](QPainter &q) {
                QPainterPath clip;
                clip.addRoundedRect(bar, barH / 2, barH / 2);
                q.save();
                q.setClipPath(clip, Qt::IntersectClip);
                // Shares are divided by their own sum, so the bar is filled even if rounding makes
                // them add up to 99. The minimum of 1 prevents a division by zero when all three
                // are 0, which leaves the bar empty.
                const int total = std::max(1, parts.clan + parts.draw + parts.opponent);
                qreal bx = bar.left();
                for (const auto &[value, colour] : shares) {
                    if (value <= 0)
                        continue;
                    const qreal pw = bar.width() * value / total;
                    q.fillRect(QRectF(bx, bar.top(), pw, barH), colour);
                    bx += pw;
                }
                q.restore();
            });
        }
        y += barH;
    }

    // The war stats of an ended war (full cards), collapsible.
    void warStats()
    {
        using namespace live_card;
        if (compact || !ended)
            return;
        const QList<StatsRow> rows = warStatsRows(*live);
        if (rows.isEmpty())
            return;
        const bool collapsed = card.m_collapsed;
        y += cs.statsGap;
        const qreal headerH = cs.statsHeader;
        const qreal rowH = cs.statsRow;
        // The header stays when the block is collapsed, because it holds the button that opens it
        // again. With a header of 28 and four rows of 24 the box is 28 + 96 + 6 = 130 high open
        // and 28 closed.
        const qreal boxH = headerH + (collapsed ? 0 : rows.size() * rowH + 6);
        const QRectF box(pad, y, inner, boxH);
        {
            BoxDecoration d;
            d.color = withAlpha(Hub::bg(), 0.6);
            d.radii = CornerRadii::all(cs.statsRadius);
            const TextStyle &title = Hub::caption(Hub::textDim());
            const QString titleText = L10n::tr("Estatísticas da guerra", "War stats", "Estadísticas de la guerra");
            paint([=](QPainter &q) {
                d.paint(q, box);
                drawText(q, QRectF(box.left(), box.top() + 6, box.width(), 18), title, titleText, Qt::AlignHCenter);
            });
        }
        const QRectF button(box.right() - 30, box.top() + 2, 24, 24);
        iconButton(Hit::collapse, button, collapsed ? "expand_more" : "expand_less", Hub::textDim(), 18,
                   collapsed ? L10n::tr("Expandir", "Expand", "Expandir") : L10n::tr("Recolher", "Collapse", "Contraer"),
                   false);
        if (!collapsed) {
            const TextStyle &value = Hub::title(14, Hub::text());
            const TextStyle &label = Hub::body(12, Hub::textDim(), 800);
            const TextStyle &dashStyle = Hub::body(12, Hub::textDim());
            paint([=](QPainter &q) {
                const qreal third = box.width() / 3;
                qreal ry = box.top() + headerH;
                for (const StatsRow &r : rows) {
                    drawText(q, QRectF(box.left() + 10, ry, third - 10, rowH), value, r.mine,
                             Qt::AlignLeft | Qt::AlignVCenter);
                    drawText(q, QRectF(box.left() + third, ry, third, rowH), label, r.label,
                             Qt::AlignHCenter | Qt::AlignVCenter, 1);
                    const bool dash = r.theirs == QStringLiteral("—");
                    drawText(q, QRectF(box.left() + 2 * third, ry, third - 10, rowH), dash ? dashStyle : value,
                             r.theirs, Qt::AlignRight | Qt::AlignVCenter);
                    ry += rowH;
                }
            });
        }
        y += boxH;
    }

    // The compact lineup: sharing the rest of the square in halves with the lower time block.
    void compactLineup()
    {
        // Below three rows the lineup is left out entirely, and the room goes to the time block.
        if (!(compact && live && out.rosterRows >= 3))
            return;
        const QList<match_centre::LineupRow> lineup = match_centre::lineupRows(*live);
        const qreal room = std::max<qreal>(0, h - pad - y);
        // When the countdown already stands in the centre column, nothing follows the lineup and
        // it may use all the room. Otherwise the lower block needs the other half.
        const qreal share = compactTimeBlock ? room : room / 2;
        y += 10;
        const QRectF rule(pad, y, inner, 1);
        const QColor outline = Hub::outline();
        paint([=](QPainter &q) { q.fillRect(rule, outline); });
        y += 1 + 8;
        match_centre::ListBox lb =
            match_centre::listBox(lineup.size(), match_centre::kLineupRowHeight, false, false, out.rosterRows);
        // Whole rows only: a row is never cut at the square's edge.
        const qreal rowH = match_centre::kLineupRowHeight;
        // The 19 are the gap of 10, the rule of 1 and the 8 below it. If rows are 26 high, a share
        // of 150 leaves 131, which holds five whole rows or 130. A list cut short this way gets a
        // thumb to show that it scrolls.
        const qreal whole = std::floor(std::max<qreal>(0, share - 19) / rowH) * rowH;
        if (whole < lb.height) {
            lb.height = whole;
            lb.visible = int(whole / rowH);
            lb.thumb = true;
        }
        const QRectF list(pad, y, inner, lb.height);
        out.rosterTotal = qreal(lineup.size()) * match_centre::kLineupRowHeight;
        // The stored offset is limited again here, because the lineup or the box may have shrunk
        // since the last wheel turn. Without that the list could end in blank space.
        const qreal offset = std::clamp(card.m_rosterScroll, 0.0, std::max<qreal>(0, out.rosterTotal - lb.height));
        const std::optional<win_predictor::WarInsight> deciding = match_centre::decisive(card.m_tracker.standing());
        const bool namesOpen = bool(card.m_form.onOpenPlayer);
        const match_centre::LineupListLayout rows =
            match_centre::layoutLineupList(list, lineup, lb, offset, false, deciding, namesOpen);
        for (const auto &[index, cell] : rows.names) {
            // The clickable part of a name is cut to the visible list, so a row scrolled out of
            // view cannot be hit through the blocks around it. The index is the row's place in the
            // lineup, which runHit() looks up.
            const QRectF shown = cell & list;
            if (!shown.isEmpty())
                out.hits.append(HitRegion{Hit::player, shown, QString(), index});
        }
        paint([rows, lineup, deciding](QPainter &q) {
            match_centre::paintLineupList(q, rows, lineup, deciding);
        });
        out.rosterBox = lb;
        out.roster = list;
        y += lb.height;
    }

    // The match centre, or the lineup placeholder before the first live war.
    void matchCentre()
    {
        MatchCentre *centre = card.m_matchCentre;
        if (!centre || !inWar)
            return;
        y += cs.sectionGap;
        const qreal natural = capturing ? centre->fullHeight(int(inner)) : centre->heightForWidth(int(inner));
        // Only a maximised card on screen with a live war gives the match centre a fixed height to
        // scroll in. For a height query h is 0 and for a picture capturing is set, so both get the
        // height of its content. With no room left, the content's height is used as well.
        const bool fills = card.m_form.maximized && !capturing && h > 0 && live;
        const qreal room = h - pad - y;
        out.matchScroll = fills && room > 0;
        const qreal mh = out.matchScroll ? room : natural;
        out.matchCentre = QRectF(pad, y, inner, mh);
        if (capturing) {
            const QPointF at = out.matchCentre.topLeft();
            const qreal width = inner;
            paint([=](QPainter &q) {
                q.save();
                q.translate(at);
                centre->paintFull(q, width);
                q.restore();
            });
        }
        y += mh;
    }

    // The lower time block: preparation, and the compact squares' time left or result.
    void lowerTimeBlock()
    {
        using namespace live_card;
        // Skipped where the centre column already shows the countdown: on full cards in war and on
        // compact cards with their own time block.
        if (fullInWar || compactTimeBlock)
            return;
        if (!compact)
            y += cs.sectionGap;
        QList<std::pair<const TextStyle *, QString>> lines;
        int countdownLine = -1;
        if (inWar) {
            lines.append({&Hub::body(11, Hub::textDim()), ended ? L10n::tr("Resultado final", "Final result", "Resultado final")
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
            lines.append({&Hub::title(15, status),
                          L10n::tr("Guerra em preparação", "War in preparation", "Guerra en preparación")});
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
        // If a block of 80 has a room of 60, k is 0.75; with an inner width of 200 the origin then
        // moves 25 to the right, so the narrower block stays centred. In a room of 100 k stays 1
        // and the block moves 10 down.
        const qreal k = fills && blockH > room && blockH > 0 ? room / blockH : 1;
        const QPointF origin(pad + inner * (1 - k) / 2, y + std::max<qreal>(0, (room - blockH) / 2));
        struct Line {
            TextStyle style;
            QString text;
            QRectF box;
        };
        // Holds copies of the styles, as the painter runs after this list of pointers is gone.
        QList<Line> placed;
        qreal ly = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const qreal th = measureText(*lines[i].first, lines[i].second, inner, 1).height();
            placed.append(Line{*lines[i].first, lines[i].second, QRectF(0, ly, inner, th)});
            // The painter scales its lines, but regions are kept in the card's own coordinates.
            // Origin and k are therefore applied by hand, or the second ticker would repaint the
            // wrong spot.
            if (i == countdownLine)
                out.regions[int(Region::countdown)] = QRectF(origin.x(), origin.y() + ly * k, inner * k, th * k);
            ly += th + 3;
        }
        paint([=](QPainter &q) {
            q.save();
            q.translate(origin);
            q.scale(k, k);
            for (const Line &l : placed)
                drawText(q, l.box, l.style, l.text, Qt::AlignHCenter | Qt::AlignTop, 1);
            q.restore();
        });
        // A block that fills the square claims everything down to the pad, so nothing can be
        // placed below it. Otherwise the next block follows directly after the last line.
        y = fills ? std::max(y + room, h - pad) : origin.y() + ly;
    }

    // The compare headline of a card without a live war.
    void compareHeadline()
    {
        // Once there is a live war the match centre draws the strip, through the option set in the
        // constructor. Drawing it here too would show it twice.
        if (compact || !card.m_form.onCompare || row.opponentTag.trimmed().isEmpty() || (inWar && live))
            return;
        y += cs.sectionGap;
        const QRectF strip(pad, y, inner, cs.compareStrip);
        hit(Hit::compare, strip, L10n::tr("Comparar estatísticas", "Compare stats", "Comparar estadísticas"));
        // Unlike the other painters, this one keeps a pointer to the card and reads its state at
        // paint time. That is what lets a row switch run on repaints alone, without a layout pass
        // per frame.
        const LiveWarCard *self = &card;
        paint([=](QPainter &q) { self->paintCompareStrip(&q, strip); });
        y += cs.compareStrip;
    }
};

// The single entry to a layout pass, shared by height queries, the screen and pictures. It returns
// its result and leaves m_layout alone, so measuring at another width does not disturb what is on
// screen.
LiveWarCard::Layout LiveWarCard::run(qreal w, qreal h, bool capturing, bool painters) const
{
    ++m_layoutPasses;
    LayoutPass pass(*this, w, h, capturing, painters);
    Layout out = pass.run();
    out.at = pass.now;
    return out;
}

// Draws the strip at the current point of the switch and returns its height. With no painter it
// only returns the height, so a caller can reserve the space first. Of the box given, position and
// width count; the height comes from the style.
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
        // The row is split into eighths, 3 for each value and 2 for the label. A body 320 wide
        // gives 120, 80 and 120, so the label stays centred however long the values are.
        const qreal unit = at.width() / 8;
        const auto sideText = [&](const QString &text, const QRectF &rect, const QColor &c, bool ahead,
                                  Qt::Alignment align) {
            p->save();
            // Multiplied with the opacity already set, so the side that is behind stays dimmer
            // during a fade: halfway through it is drawn at 0.5 * 0.65 = 0.325.
            p->setOpacity(p->opacity() * (ahead ? 1.0 : 0.65));
            QRectF textRect = rect;
            if (ahead) {
                const QRectF tri(align & Qt::AlignLeft ? rect.left() : rect.right() - 12,
                                 rect.center().y() - 6, 12, 12);
                icons::paint(*p, tri, "arrow_drop_up", c, 18);
                textRect = align & Qt::AlignLeft ? rect.adjusted(14, 0, 0, 0) : rect.adjusted(0, 0, -14, 0);
            }
            // The fit is worked out from a size of 15 and brought down to the strip's 14. A text
            // that fits gets 14, and the smallest possible result is 10 * 14 / 15, about 9.3. It
            // is measured after the arrow has taken its 14, so an arrow and a long value do not
            // overlap.
            const qreal size = fitNameFontSize(text, textRect.width()) * 14 / 15;
            const TextStyle style = size >= 12 ? Hub::title(size, c)
                                               : TextStyle::make(fonts::kNunito, size, 800, c, 0, AppText::textScale());
            drawText(*p, textRect, style, text, align | Qt::AlignVCenter, 1);
            p->restore();
        };
        // better is 1 when the clan leads and -1 when the opponent does. With any other value
        // neither side gets the arrow and both are dimmed.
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
    // Both contents slide by up to half the body's height, and the clip keeps them off the icons
    // and inside the strip.
    p->setClipRect(body, Qt::IntersectClip);
    // With a body 40 high and t at 0.25, the old row is drawn at 0.75 opacity 5 below its place
    // and the new one at 0.25 opacity 15 below. At 1 the old row is skipped and the new one stands
    // in place.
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
