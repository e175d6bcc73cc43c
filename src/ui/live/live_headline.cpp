/*
 * Shows recent war events one at a time in a strip, with a score ticker, and opens a sheet of all
 * items on a tap. setConfig() supplies the data, a self-renewing timer advances m_index, and both
 * go through rebuild(), which starts the cross-fade and reports height changes. The visible item
 * is not stored as the truth but worked out by shown() from the clock, so items drop out as they
 * age. Timer, horn and ticker run only between showEvent() and hideEvent(). A row tapped in the
 * sheet sends its key back through the sheet's result to openHistory().
 */
#include "ui/live/live_headline.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "ui/design/animation.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/color_mix.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using win_predictor::InsightSide;

namespace {

constexpr qreal kHeadlineBlock = 44;
constexpr qreal kHeadlineChevron = 22;
constexpr int kHeadlineCrossMs = 350;
constexpr int kHeadlineBoxMs = 300;

// Scales the alpha the colour already has instead of replacing it, so a half-transparent colour at
// 0.5 ends at a quarter.
QColor headlineAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

struct HeadlineRun {
    QString text;
    QColor colour;
    int weight;
};

// The one source of the headline's wording: painting, line counting and itemText() all build on
// these runs, so they agree on the text.
QList<HeadlineRun> headlineRuns(const LiveFeedItem &item, bool titles)
{
    QList<HeadlineRun> runs{{live_headline::timeText(item.at) + QStringLiteral("  "), Hub::textDim(), 700}};
    if (titles)
        runs.append(
            {item.title + QStringLiteral("  ·  "), live_headline::sideColour(item.insight.side()), 800});
    runs.append({item.insight.text(), Hub::text(), 700});
    return runs;
}

// Lays the runs out in width w: one line when they fit, else at most two with an ellipsis.
struct HeadlineText {
    // Owns the layout, which makes the struct move-only.
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    qreal height = 0;
};

// Joins the runs into one text so that wrapping can cross run borders, and restores their colours
// and weights as format ranges. A text over two lines is cut to the longest prefix that fits
// together with its ellipsis.
HeadlineText layoutHeadline(const QList<HeadlineRun> &runs, qreal width, Qt::LayoutDirection direction)
{
    const TextStyle &base = Hub::body(12, Hub::text(), 700);
    QString all;
    for (const HeadlineRun &r : runs)
        all += r.text;
    const auto build = [&](const QString &text) {
        auto layout = std::make_unique<QTextLayout>(text, base.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(direction);
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        int at = 0;
        for (const HeadlineRun &r : runs) {
            QTextLayout::FormatRange f;
            f.start = at;
            // Clamps each range to the text in hand, which may be a cut one. With runs of 7, 10
            // and 30 characters and a text of 20, the lengths are 7, 10 and 3; a run past the end
            // gets 0. The ellipsis takes the format of the run it falls in.
            f.length = int(std::min<qsizetype>(r.text.size(), std::max<qsizetype>(0, text.size() - at)));
            f.format.setForeground(r.colour);
            f.format.setFontWeight(r.weight);
            formats.append(f);
            at += int(r.text.size());
        }
        layout->setFormats(formats);
        layout->beginLayout();
        qreal y = 0;
        int lines = 0;
        for (;;) {
            QTextLine line = layout->createLine();
            // createLine() returns an invalid line once the text is used up, which ends the loop.
            if (!line.isValid())
                break;
            line.setLineWidth(std::max<qreal>(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++lines;
        }
        layout->endLayout();
        return std::pair{std::move(layout), lines};
    };
    auto [layout, lines] = build(all);
    if (lines > 2) {
        // Cut the text to two lines, ending in an ellipsis.
        qsizetype lo = 0;
        qsizetype hi = all.size();
        while (lo < hi) {
            // Rounds up so that lo = mid makes progress: with lo 4 and hi 5, rounding down would
            // give 4 again and the loop would never end.
            const qsizetype mid = (lo + hi + 1) / 2;
            if (build(all.left(mid).trimmed() + QStringLiteral("…")).second <= 2)
                lo = mid;
            else
                hi = mid - 1;
        }
        auto cut = build(all.left(lo).trimmed() + QStringLiteral("…"));
        layout = std::move(cut.first);
        lines = cut.second;
    }
    HeadlineText out;
    out.lines = lines;
    for (int i = 0; i < layout->lineCount(); ++i)
        out.height += layout->lineAt(i).height();
    out.layout = std::move(layout);
    return out;
}

} // namespace

namespace live_headline {

// Keeps the order of the items. The limit is strict, so an item exactly kRecentMs old is out,
// while one dated ahead of now has a negative age and stays.
QList<LiveFeedItem> recent(const QList<LiveFeedItem> &items, const QDateTime &now)
{
    QList<LiveFeedItem> out;
    for (const LiveFeedItem &item : items)
        if (item.at.msecsTo(now) < kRecentMs)
            out.append(item);
    return out;
}

// Converts to local time first, then pads both parts to two digits, as in 08:05.
QString timeText(const QDateTime &at)
{
    const QTime t = at.toLocalTime().time();
    return QStringLiteral("%1:%2")
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QColor sideColour(InsightSide side)
{
    switch (side) {
    case InsightSide::clan:
        return Hub::accent();
    case InsightSide::opponent:
        return Hub::info();
    case InsightSide::neutral:
        break;
    }
    return Hub::textDim();
}

// Turns the scores into one run list for the ticker, five runs per score and a separator between
// scores, so two scores give 11 runs. The colours are fixed in the runs, which is why a palette
// change has to build them again.
QList<ScoreTicker::Run> scoresSpan(const QList<LiveScore> &scores)
{
    QList<ScoreTicker::Run> span;
    for (qsizetype i = 0; i < scores.size(); ++i) {
        const LiveScore &s = scores[i];
        if (i > 0)
            span.append({QStringLiteral("   •   "), Hub::body(12, Hub::textDim(), 500)});
        span.append({s.clan + QLatin1Char(' '), Hub::body(12, Hub::accent(), 800)});
        span.append({QString::number(s.stars), Hub::body(12, Hub::text(), 800)});
        span.append({QStringLiteral("  vs  "), Hub::body(12, Hub::textDim(), 700)});
        span.append({s.opponent + QLatin1Char(' '), Hub::body(12, Hub::info(), 800)});
        span.append({QString::number(s.opponentStars), Hub::body(12, Hub::text(), 800)});
    }
    return span;
}

} // namespace live_headline

namespace {

// Two empty values count as the same; the items themselves are compared only when both exist.
bool sameItem(const std::optional<LiveFeedItem> &a, const std::optional<LiveFeedItem> &b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// One row of the sheet: the side bar, the time (and title) and the insight's text.
class HighlightRow : public QWidget {
public:
    HighlightRow(LiveFeedItem item, bool titles, bool tappable)
        : m_item(std::move(item)), m_titles(titles), m_tappable(tappable)
    {
        setObjectName(QStringLiteral("highlightRow"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        if (tappable)
            setCursor(Qt::PointingHandCursor);
    }
    const LiveFeedItem &item() const { return m_item; }
    bool hasHeightForWidth() const override { return true; }
    // Mirrors the layout in paintEvent() and must change with it: 8 px at each side, the 3 px bar
    // and 12 px after it leave 329 px for text in a 360 px row. The 34 px minimum is the bar's
    // height, so no row is lower than 50 px.
    int heightForWidth(int w) const override
    {
        const qreal text = std::max<qreal>(0, w - 16 - 3 - 12);
        const qreal h = measureText(Hub::body(12), head(), text, 1).height() +
                        measureText(Hub::body(13, Hub::text(), 700), m_item.insight.text(), text).height();
        return int(std::ceil(std::max<qreal>(34, h) + 16));
    }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_pressed) {
            BoxDecoration d;
            d.color = headlineAlpha(Hub::text(), 0.08);
            d.radii = CornerRadii::all(10);
            d.paint(p, QRectF(rect()));
        }
        const qreal top = 8;
        // The bar keeps its 34 px even when the text beside it is taller.
        p.fillRect(QRectF(8, top, 3, 34), live_headline::sideColour(m_item.insight.side()));
        const qreal x = 8 + 3 + 12;
        const qreal w = width() - x - 8;
        const TextStyle &headStyle = Hub::body(12, Hub::textDim(), 700);
        const qreal hh = measureText(headStyle, head(), w, 1).height();
        drawText(p, QRectF(x, top, w, hh), headStyle, head(), Qt::AlignLeft | Qt::AlignTop, 1);
        drawText(p, QRectF(x, top + hh, w, height() - top - hh), Hub::body(13, Hub::text(), 700),
                 m_item.insight.text());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Rows that cannot be tapped pass the event to QWidget, which ignores it and so lets it
        // reach the parent.
        if (!m_tappable)
            return QWidget::mousePressEvent(e);
        m_pressed = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (!m_tappable)
            return QWidget::mouseReleaseEvent(e);
        m_pressed = false;
        update();
        // A release outside the row only clears the pressed look. Inside, the item's key closes
        // the sheet as its result, which openHistory() is waiting for.
        if (rect().contains(e->position().toPoint()))
            closeHubSheet(this, QVariant(m_item.key));
    }

private:
    QString head() const
    {
        const QString time = live_headline::timeText(m_item.at);
        return m_titles ? time + QStringLiteral(" · ") + m_item.title : time;
    }

    LiveFeedItem m_item;
    bool m_titles;
    bool m_tappable;
    bool m_pressed = false;
};

// The "War highlights" panel: the title over a list that shrinks to its rows and scrolls beyond
// 70 % of the screen height.
class HighlightsSheet : public QWidget {
public:
    HighlightsSheet(const QList<LiveFeedItem> &items, bool titles, bool tappable, bool floating,
                    int maxHeight)
        : m_floating(floating)
    {
        setObjectName(QStringLiteral("warHighlights"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(12);
        // An empty box that reserves one title line in the layout; paintEvent() draws the title at
        // its geometry.
        auto *title = new QWidget(this);
        const qreal titleH = measureText(Hub::title(16), QStringLiteral("X")).height();
        title->setFixedHeight(int(std::ceil(titleH)));
        column->addWidget(title);
        m_titleBox = title;
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const LiveFeedItem &item : items)
            rows->addWidget(new HighlightRow(item, titles, tappable));
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        // The list follows the viewport's width, so rows wrap to it and need no sideways
        // scrolling.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(list);
        // The panel paints the sheet's surface; the scroll view and its list stay see-through.
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        // Has to come after setWidget(), which switches the list's background filling on.
        list->setAutoFillBackground(false);
        // The height comes from the rows' size hints, which are worked out for a width of 360 px.
        const int listH = list->sizeHint().height();
        // Maximum and minimum come to the same value, which fixes the height. The 40 is the top
        // and bottom margin and the 12 the spacing under the title: with maxHeight 560 and a 20 px
        // title, 488 px are left, so a 300 px list gets 300 and a 900 px one scrolls in 488.
        scroll->setMaximumHeight(std::max(0, std::min(listH, maxHeight - 40 - int(titleH) - 12)));
        scroll->setMinimumHeight(std::min(listH, std::max(0, maxHeight - 40 - int(titleH) - 12)));
        column->addWidget(scroll);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::sheetDecoration(m_floating).paint(p, QRectF(rect()));
        drawText(p, QRectF(m_titleBox->geometry()), Hub::title(16, Hub::text()),
                 L10n::tr("Destaques da guerra", "War highlights", "Destacados de la guerra"),
                 Qt::AlignLeft | Qt::AlignVCenter, 1);
    }

private:
    bool m_floating;
    QWidget *m_titleBox = nullptr;
};

} // namespace

// The horn and the ticker each repaint just their own part of the strip. The ticker's part reaches
// 20 px above the text area, because its line sits there when an item is shown as well.
LiveHeadline::LiveHeadline(QWidget *parent)
    : QWidget(parent), m_horn(18, this, [this] { update(QRect(0, 0, int(kHeadlineBlock), height())); }),
      m_ticker(this, [this] { update(textArea().toAlignedRect().adjusted(0, -20, 0, 0)); })
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_cross = new AnimationController(kHeadlineCrossMs, this);
    // At 1 no fade is running and the current item is drawn in place.
    m_cross->setValue(1);
    connect(m_cross, &AnimationController::valueChanged, this, [this] { update(); });
    m_highlight = new AnimationController(kHeadlineBoxMs, this);
    connect(m_highlight, &AnimationController::valueChanged, this, [this] { update(); });
    m_press = new AnimationController(100, this);
    connect(m_press, &AnimationController::valueChanged, this, [this] { update(); });
    // The ticker's runs hold their colours, so a repaint alone would keep the old palette.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        m_ticker.setSpan(live_headline::scoresSpan(m_config.scores));
        update();
    });
}

LiveHeadline::~LiveHeadline()
{
    if (m_timer != 0)
        Scheduler::current().cancel(m_timer);
}

// Filters against the clock on each call, so the list can get shorter between two calls without a
// new configuration.
QList<LiveFeedItem> LiveHeadline::recentItems() const
{
    return live_headline::recent(m_config.items, Clock::current().now());
}

std::optional<LiveFeedItem> LiveHeadline::shown() const
{
    const QList<LiveFeedItem> r = recentItems();
    if (r.isEmpty())
        return std::nullopt;
    // m_index may point past the end when items have aged out since the last turn: index 4 with
    // two items left shows the second one, and counterText() then says 2/2.
    return r[std::clamp<qsizetype>(m_index, 0, r.size() - 1)];
}

QString LiveHeadline::counterText() const
{
    const QList<LiveFeedItem> r = recentItems();
    if (r.size() < 2)
        return {};
    return QStringLiteral("%1/%2").arg(std::clamp<qsizetype>(m_index, 0, r.size() - 1) + 1).arg(r.size());
}

QString LiveHeadline::itemText(const LiveFeedItem &item) const
{
    QString all;
    for (const HeadlineRun &r : headlineRuns(item, m_config.showTitles))
        all += r.text;
    return all;
}

// Zero means there is nothing to show, 58 px hold the ticker above an item, and 42 px hold either
// one alone. Items that are all too old count as none.
int LiveHeadline::stripHeight() const
{
    const bool item = shown().has_value();
    if (!item && m_config.scores.isEmpty())
        return 0;
    return !m_config.scores.isEmpty() && item ? 58 : 42;
}

int LiveHeadline::heightForWidth(int) const
{
    return stripHeight();
}

QSize LiveHeadline::sizeHint() const
{
    return QSize(320, stripHeight());
}

// Tells a new arrival from a plain refresh by the first item alone. A changed first item is shown
// at once, highlighted, for kFreshMs; otherwise the rotation keeps its place and its running
// timer.
void LiveHeadline::setConfig(Config config)
{
    // Copied before m_config is overwritten, as the comparison below needs the old head.
    const std::optional<LiveFeedItem> oldHead =
        m_config.items.isEmpty() ? std::nullopt : std::optional<LiveFeedItem>(m_config.items.first());
    const bool first = !m_configured;
    m_configured = true;
    m_config = std::move(config);
    m_ticker.setSpan(live_headline::scoresSpan(m_config.scores));
    const std::optional<LiveFeedItem> newHead =
        m_config.items.isEmpty() ? std::nullopt : std::optional<LiveFeedItem>(m_config.items.first());
    // The first configuration is the strip's build, not a new arrival.
    if (!first && newHead && !sameItem(oldHead, newHead)) {
        m_index = 0;
        m_fresh = true;
        rebuild();
        schedule(live_headline::kFreshMs);
        return;
    }
    if (m_index >= m_config.items.size())
        m_index = 0;
    rebuild();
}

// Keeps at most one timer pending, with 0 in m_timer meaning none. While hidden it only cancels;
// showEvent() starts the rotation again.
void LiveHeadline::schedule(qint64 ms)
{
    if (m_timer != 0)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    if (!isVisible())
        return;
    m_timer = Scheduler::current().schedule(ms, [self = QPointer<LiveHeadline>(this)] {
        if (self) {
            // This timer has fired, so its id is cleared first; otherwise the schedule() call in
            // onTimer() would try to cancel it.
            self->m_timer = 0;
            self->onTimer();
        }
    });
}

void LiveHeadline::onTimer()
{
    if (!isVisible())
        return;
    m_fresh = false;
    const qsizetype n = recentItems().size();
    // Wraps around: with three items, index 2 goes to 0. The timer goes on with fewer than two
    // items too, so that an item that has become too old leaves the strip at the next turn.
    m_index = n >= 2 ? int((m_index + 1) % n) : 0;
    rebuild();
    schedule(live_headline::kRotateMs);
}

// Brings the animations and the height in line with what shown() gives now. It is cheap to call
// without a change, since each part first compares with the last state.
void LiveHeadline::rebuild()
{
    const std::optional<LiveFeedItem> now = shown();
    if (!sameItem(now, m_shownItem)) {
        m_leavingItem = m_shownItem;
        m_shownItem = now;
        // Fades only when there is an old item to replace and someone can see it; the first item
        // appears directly.
        if (m_leavingItem && isVisible()) {
            m_cross->setValue(0);
            // Runs linearly because paintEvent() applies one curve to the leaving item and another
            // to the arriving one.
            m_cross->animateTo(1, kHeadlineCrossMs, anim::Curve::linear);
        } else {
            m_cross->setValue(1);
        }
    }
    const qreal highlighted = m_fresh && now ? 1 : 0;
    if (m_highlight->value() != highlighted)
        m_highlight->animateTo(highlighted, kHeadlineBoxMs, anim::Curve::easeInOut);
    const int h = stripHeight();
    // The signal goes out only on a real change, so a listener that lays out again is not called
    // at each turn.
    if (h != m_lastHeight) {
        m_lastHeight = h;
        updateGeometry();
        emit heightChanged();
    }
    update();
}

void LiveHeadline::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_horn.start();
    m_ticker.start();
    schedule(live_headline::kRotateMs);
}

void LiveHeadline::hideEvent(QHideEvent *event)
{
    if (m_timer != 0)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    m_horn.stop();
    m_ticker.stop();
    QWidget::hideEvent(event);
}

// The room between the horn block and the chevron. A 360 px strip with items has 280 px for text
// (360 - 44 - 10 - 26). With the ticker above, the text starts at 22, which leaves 32 of the 58 px
// height.
QRectF LiveHeadline::textArea() const
{
    const qreal right = m_config.items.isEmpty() ? 8 : kHeadlineChevron + 4;
    const bool withScores = !m_config.scores.isEmpty() && shown();
    const qreal top = withScores ? 4 + 18 : 4;
    return QRectF(kHeadlineBlock + 10, top, std::max<qreal>(0, width() - kHeadlineBlock - 10 - right),
                  std::max<qreal>(0, height() - top - 4));
}

int LiveHeadline::shownLines() const
{
    const std::optional<LiveFeedItem> item = shown();
    if (!item)
        return 0;
    return layoutHeadline(headlineRuns(*item, m_config.showTitles), textArea().width(), layoutDirection())
        .lines;
}

void LiveHeadline::paintItem(QPainter &p, const LiveFeedItem &item, const QRectF &area) const
{
    const HeadlineText t =
        layoutHeadline(headlineRuns(item, m_config.showTitles), area.width(), layoutDirection());
    // Centres the text vertically. Text taller than the area sticks out equally above and below,
    // where the clip set in paintEvent() cuts it.
    t.layout->draw(&p, QPointF(area.left(), area.top() + (area.height() - t.height) / 2));
}

void LiveHeadline::paintEvent(QPaintEvent *)
{
    if (stripHeight() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const std::optional<LiveFeedItem> item = shown();
    // Shrinks the strip to 98 % at full press; the translations around the scale keep its centre
    // in place.
    const qreal press = 1 - 0.02 * m_press->value();
    if (press < 1) {
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(press, press);
        p.translate(-width() / 2.0, -height() / 2.0);
    }
    const QRectF box(0.7, 0.7, width() - 1.4, height() - 1.4);
    const qreal hl = m_highlight->value();
    const QColor side = item ? live_headline::sideColour(item->insight.side()) : Hub::outline();
    BoxDecoration d;
    // The highlight moves fill and border together from neutral to the side's colour, while the
    // border grows from 1 to 1.4 px.
    d.color = mixColors(Hub::surface(), mixColors(Hub::surface(), side, 0.1), hl);
    d.radii = CornerRadii::all(12);
    d.border = BorderSide{mixColors(Hub::outline(), side, hl), 1 + 0.4 * hl};
    d.paint(p, box);
    // The horn block.
    const QRectF block(box.left(), box.top(), kHeadlineBlock, box.height());
    {
        BoxDecoration b;
        b.color = Hub::accent();
        b.radii = CornerRadii{12, 0, 0, 12};
        b.paint(p, block);
        const QString counter = counterText();
        const TextStyle &cs = Hub::body(12, Hub::onAccent(), 800);
        const qreal ch = counter.isEmpty() ? 0 : measureText(cs, counter).height();
        // Centres horn and counter as one stack; without a counter ch is 0 and the horn stands
        // alone in the middle.
        const qreal hornTop = block.top() + (block.height() - m_horn.extent() - ch) / 2;
        m_horn.paint(p, QPointF(block.left() + (block.width() - m_horn.extent()) / 2, hornTop));
        if (!counter.isEmpty())
            drawText(p, QRectF(block.left(), hornTop + m_horn.extent(), block.width(), ch), cs, counter,
                     Qt::AlignHCenter | Qt::AlignTop, 1);
    }
    // Depends on all items, not just the recent ones, because a tap opens the whole list even when
    // the strip shows nothing but scores.
    if (!m_config.items.isEmpty())
        icons::paint(p, QRectF(box.right() - kHeadlineChevron - 2, box.top(), kHeadlineChevron, box.height()),
                     "expand_more", Hub::textDim(), 18);
    const QRectF area = textArea();
    if (!m_config.scores.isEmpty()) {
        // Shares the strip as a line at the top when there is an item, else fills the full height.
        if (item)
            m_ticker.paint(p, QRectF(area.left(), 4, area.width(), 18));
        else
            m_ticker.paint(p, QRectF(area.left(), box.top(), area.width(), box.height()));
    }
    if (!item)
        return;
    p.save();
    // Keeps the sliding texts from running over the ticker and out of the strip.
    p.setClipRect(area, Qt::IntersectClip);
    const qreal t = m_cross->value();
    if (t < 1 && m_leavingItem) {
        p.save();
        // The old item rises by one area height as it fades out, and the new one comes up from one
        // area height below. The inner save and restore keep the old item's opacity from
        // spreading.
        p.setOpacity(1 - anim::ease(anim::Curve::easeInCubic, t));
        paintItem(p, *m_leavingItem,
                  area.translated(0, -area.height() * anim::ease(anim::Curve::easeInCubic, t)));
        p.restore();
    }
    const qreal in = anim::ease(anim::Curve::easeOutCubic, t);
    p.setOpacity(in);
    paintItem(p, *item, area.translated(0, area.height() * (1 - in)));
    p.restore();
}

void LiveHeadline::mousePressEvent(QMouseEvent *event)
{
    // The strip reacts to a tap only when there are items to list; other presses go to QWidget and
    // on to the parent.
    if (m_config.items.isEmpty() || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_press->animateTo(1, 100, anim::Curve::easeOut);
    event->accept();
}

void LiveHeadline::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_config.items.isEmpty() || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The strip springs back even when the pointer has left it, but only a release inside opens
    // the sheet.
    m_press->animateTo(0, 100, anim::Curve::easeOut);
    if (rect().contains(event->position().toPoint()))
        openHistory();
    event->accept();
}

void LiveHeadline::openHistory()
{
    const QPointer<LiveHeadline> self(this);
    const bool floating = window()->width() >= HubSheetLayer::kFloatingFromWidth;
    // In a window 800 px high the sheet may take 560 px.
    const int maxHeight = int(window()->height() * 0.7);
    SheetOptions options;
    options.backgroundColor = QColor(Qt::transparent);
    // Captures copies, so the builder does not depend on this widget or on a later setConfig().
    // Rows can be tapped only if onOpen was set at this moment.
    options.builder = [items = m_config.items, titles = m_config.showTitles, tappable = bool(m_config.onOpen),
                       floating, maxHeight]() -> QWidget * {
        return new HighlightsSheet(items, titles, tappable, floating, maxHeight);
    };
    // The lambda captures nothing and takes its data as parameters: those are kept in the
    // coroutine's frame, while captures would go with the temporary lambda at the first
    // suspension.
    [](QPointer<LiveHeadline> self, QCoro::Task<QVariant> sheet) -> QCoro::Task<void> {
        const QVariant result = co_await std::move(sheet);
        // While the sheet was open the strip may have been deleted, hidden or given a new
        // configuration, so everything is checked again. An invalid result means no row was
        // chosen.
        if (!self || !self->isVisible() || !result.isValid() || !self->m_config.onOpen)
            co_return;
        // Calls the onOpen of the current configuration, which need not be the one in place when
        // the sheet opened.
        self->m_config.onOpen(result.toString());
    }(self, showHubSheet(this, std::move(options)));
}
