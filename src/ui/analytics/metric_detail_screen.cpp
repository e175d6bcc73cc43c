/*
 * Builds the metric page and keeps it in step with its controller. A tap on a chip, filter or
 * button goes to the controller or its FilterState; their change signals come back here and
 * rebuild the chips, the filter card or the body from scratch, so widgets are replaced and not
 * edited. The constructor creates the controller first, then the slots and the bar, then connects
 * the signals, and starts the load last, since a load may report at once. Replaced parts are
 * hidden at once and deleted later, because a rebuild can start inside a click on one of them.
 */
#include "ui/analytics/metric_detail_screen.h"

#include "core/l10n.h"
#include "state/filter_state.h"
#include "ui/analytics/fullscreen_chart_screen.h"
#include "ui/analytics/metric_detail_body.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/scroll_bar_style.h"
#include "ui/design/ui_events.h"
#include "ui/hub/hub_chip.h"
#include "ui/hub/hub_message.h"
#include "ui/hub/metric_sheets.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus_chain.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_switch.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/velloran_loader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pixels, except the lap, which is in milliseconds. kLoaderRoom is the margin both above and below
// the loader: with a 64 px loader the loading part is 80 + 64 + 80 = 224 px high.
constexpr int kLoaderSize = 64;
constexpr int kLoaderLapMs = 2800;
constexpr int kLoaderRoom = 80;
constexpr int kScreenGap = 12;
constexpr int kSidePad = 16;
constexpr int kScreenBarHeight = 64;

// A focus inside the old part goes to the Tab stop at the same place in the new one: hiding the
// old part would otherwise hand it on as a Tab to whatever stands next, ring and all.
void replaceIn(QVBoxLayout *slot, QWidget *&current, QWidget *next)
{
    // Stays -1 when the focus is outside the old part, and also when the focused widget is not
    // among its Tab stops, as indexOf then gives -1. In both cases the new part takes no focus.
    qsizetype focused = -1;
    if (current) {
        QWidget *focus = current->window()->focusWidget();
        if (focus && current->isAncestorOf(focus)) {
            focused = focus_chain::tabStops(current).indexOf(focus);
            focus->clearFocus();
        }
        slot->removeWidget(current);
        // Its parts not built yet are not needed any more.
        qDeleteAll(current->findChildren<StagedParts *>(Qt::FindDirectChildrenOnly));
        // Hiding takes effect now, while the deletion waits for the event loop: the call may come
        // from a click handler of a widget inside this part, which has to outlive its own handler.
        current->hide();
        current->deleteLater();
    }
    // The caller's member is updated through the reference before the focus is restored, so
    // accessors such as bodyWidget() already give the new part. The new part must not be null, as
    // it goes straight into the layout.
    current = next;
    slot->addWidget(next);
    if (focused < 0)
        return;
    // The layout shows the new part on the next turn of the loop.
    QTimer::singleShot(0, next, [next, focused] {
        // The stops are collected only now, once the new part is shown. With next as the context
        // the call is dropped if that part is deleted first. A focus on the third stop (index 2)
        // goes to the third stop here; if the new part has only two, nothing is focused.
        const QList<QWidget *> stops = focus_chain::tabStops(next);
        if (focused < stops.size())
            stops[focused]->setFocus(keyboard_focus::keyboardInUse() ? Qt::OtherFocusReason : Qt::MouseFocusReason);
    });
}

// The thin track under a chip row that overflows: the visible share as a thumb in the outline
// colour; pressing or dragging on it moves the row.
class StripThumb : public QWidget {
public:
    // The bar belongs to the scroll area and is only borrowed, so it must live as long as this
    // widget receives paint and mouse events. Here both are children of the same ChipStrip.
    explicit StripThumb(QScrollBar *bar) : m_bar(bar)
    {
        setFixedHeight(8);
        setCursor(Qt::PointingHandCursor);
        // Both signals are needed: the value moves the thumb, while the range, which changes with
        // the row's or the page's width, alters its length too.
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_bar->maximum() <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        const QRectF track(0, 3, width(), 3);
        p.setBrush(faded(Hub::outline(), 0.35));
        p.drawRoundedRect(track, 1.5, 1.5);
        p.setBrush(Hub::outline());
        p.drawRoundedRect(thumb(), 1.5, 1.5);
    }
    void mousePressEvent(QMouseEvent *event) override { follow(event->position().x()); }
    // Mouse tracking is off by default in Qt, so moves arrive only while a button is held; that
    // makes this a drag without any state of its own.
    void mouseMoveEvent(QMouseEvent *event) override { follow(event->position().x()); }

private:
    // Length is the visible share of the row, position the scrolled share of the free track. For a
    // track 400 wide over a row of 800, maximum and page step are both 400: w = 400 * 400 / 800 =
    // 200, and at value 200 x = 200 * 200 / 400 = 100. The thumb never gets shorter than 24, and
    // the inner max calls keep the divisions from hitting zero.
    QRectF thumb() const
    {
        const qreal total = qreal(m_bar->maximum() + m_bar->pageStep());
        const qreal w = std::max<qreal>(24, width() * qreal(m_bar->pageStep()) / std::max<qreal>(1, total));
        const qreal x = (width() - w) * qreal(m_bar->value()) / std::max(1, m_bar->maximum());
        return QRectF(x, 3, w, 3);
    }
    // The inverse of thumb(): it centres the thumb on the pointer. In the same 400 px track with w
    // = 200, x = 200 gives t = (200 - 100) / 200 = 0.5 and the value 200. Clamping pins a pointer
    // within half a thumb of an edge, or dragged outside the widget, to the start or the end.
    void follow(qreal x)
    {
        const qreal w = thumb().width();
        const qreal t = std::clamp((x - w / 2) / std::max<qreal>(1, width() - w), 0.0, 1.0);
        m_bar->setValue(int(std::lround(t * m_bar->maximum())));
    }

    QScrollBar *m_bar;
};

// A row of chips that scrolls sideways when it is wider than the page: a sideways wheel (or Shift
// with the wheel) or the thumb under it moves it, an upright wheel goes on to the page, and a chip
// that takes the focus is brought into view.
class ChipScroll : public QScrollArea {
public:
    explicit ChipScroll(QWidget *strip)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Switched off only as a visible bar: the object still keeps the range and the value,
        // which StripThumb draws and wheelEvent changes.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The area itself must not become a Tab stop between the chips; it would also shift the
        // stop positions that replaceIn counts.
        setFocusPolicy(Qt::NoFocus);
        // Nothing of its own is painted: the card shows under the chips.
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        clear_scroll::setContent(this, strip);
        // The signal is application-wide, so focus changes outside this strip are filtered out, as
        // is a null widget when the focus is lost. The 16 px margin leaves part of the
        // neighbouring chip in sight. With this as the context the connection ends with the area.
        connect(qApp, &QApplication::focusChanged, this, [this, strip](QWidget *, QWidget *now) {
            if (now && strip->isAncestorOf(now))
                ensureWidgetVisible(now, 16, 0);
        });
    }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        // A real sideways delta wins; the upright one counts as sideways only with Shift. Without
        // Shift an upright wheel gives 0 and is ignored below, which lets the parent scroll the
        // page.
        const int dx = event->angleDelta().x() != 0 ? event->angleDelta().x() : shift ? event->angleDelta().y() : 0;
        if (dx == 0 || horizontalScrollBar()->maximum() == 0) {
            event->ignore();
            return;
        }
        // Half the angle delta is used as pixels: a common wheel notch of 120 moves the row by 60,
        // and a positive delta moves it back towards the start. The bar limits the value to its
        // range; the event is accepted at the ends as well, so the page does not start moving
        // there.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - dx / 2);
        event->accept();
    }
};

// Stacks the scrolling row over its thumb. The thumb is hidden at first and its visibility is
// decided on each resize, when the width given to the row is known.
class ChipStrip : public QWidget {
public:
    explicit ChipStrip(const QList<QWidget *> &chips)
    {
        auto *strip = new QWidget;
        strip->setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        // The chips keep their own trailing gap.
        row->setSpacing(0);
        for (QWidget *chip : chips)
            row->addWidget(chip);
        row->addStretch(1);
        m_strip = strip;
        m_scroll = new ChipScroll(strip);
        m_thumb = new StripThumb(m_scroll->horizontalScrollBar());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_scroll);
        column->addWidget(m_thumb);
        // Fixed to the height of the chips, as a scroll area would otherwise ask for a height of
        // its own. The hint is taken once, after the chips are in the layout.
        m_scroll->setFixedHeight(strip->sizeHint().height());
        m_thumb->hide();
    }

    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Compares the natural width of the chips with the width given, with one pixel of
        // tolerance: at 400 px a row of 401 shows no thumb, one of 402 does. The thumb takes
        // height from the column and no width, so showing it does not alter this comparison.
        m_thumb->setVisible(m_strip->sizeHint().width() > width() + 1);
    }

private:
    QWidget *m_strip;
    ChipScroll *m_scroll;
    StripThumb *m_thumb;
};

// The object name goes on the scroll area and not on the outer strip, so a lookup by that name
// finds the part that scrolls. The metric row and the filter rows share the name.
QWidget *chipRow(const QList<QWidget *> &chips)
{
    auto *strip = new ChipStrip(chips);
    strip->scrollArea()->setObjectName(QStringLiteral("metric_chip_strip"));
    return strip;
}

// A faint disc behind the error icon.
class ErrorDisc : public QWidget {
public:
    ErrorDisc() { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::badSoft());
        p.drawEllipse(QRectF(rect()));
        icons::paint(p, QRectF(rect()), QStringLiteral("cloud_off"), Hub::bad(), 36);
    }
};

// The hairline over the comparison row.
class PaintedRule : public QWidget {
public:
    PaintedRule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::outline()); }
};

// A player or clan without a name is shown by its tag.
QString nameOr(const QString &name, const QString &tag)
{
    return name.isEmpty() ? tag : name;
}

// The metric's identifier in usage reports.
QString metricId(HubMetric metric)
{
    // The order must follow HubMetric::index(). The array is sized by kCount: surplus names would
    // not compile, but a metric added without a name here leaves a null entry and so an empty
    // identifier. rebuildChips puts the same strings into the chips' object names, so a rename
    // changes both.
    static const char *const kIds[HubMetric::kCount] = {"hitRate", "tripleRate", "destruction", "stars",
                                                        "wars",    "missed",     "duration",    "defense",
                                                        "winRate", "failRate",   "safetyFloor"};
    return QString::fromLatin1(kIds[metric.index()]);
}

} // namespace

// The controller is made in the initialiser list because buildBar and the rebuilds below read it.
// args and source are moved into it; from here on the arguments are read back through args().
MetricDetailScreen::MetricDetailScreen(MetricDetailArgs args, HubSource source, QWidget *parent)
    : QWidget(parent), m_controller(new MetricDetailController(std::move(args), std::move(source), nullptr, nullptr, this))
{
    auto *content = new QWidget;
    // The side pads lie inside this limit, so at full width the cards get 1120 - 2 * 16 = 1088 px.
    content->setMaximumWidth(int(kMaxWidth));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSidePad, 12, kSidePad, 32);
    column->setSpacing(kScreenGap);

    m_chipsHost = new QWidget;
    auto *chipsBox = new QVBoxLayout(m_chipsHost);
    chipsBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipsHost);
    auto *filterHost = new QWidget;
    m_filterSlot = new QVBoxLayout(filterHost);
    m_filterSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(filterHost);
    auto *bodyHost = new QWidget;
    m_bodySlot = new QVBoxLayout(bodyHost);
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHost);
    column->addStretch(1);

    // The content centred, at most kMaxWidth wide.
    auto *centred = new QWidget;
    auto *centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    // No alignment is passed on purpose of width: with one the layout would shrink the content to
    // its size hint and not stretch it up to the maximum.
    centring->addWidget(content, 1);
    QScrollArea *scroll = clear_scroll::area();
    scroll->setObjectName(QStringLiteral("metric_detail_scroll"));
    AppScrollBarStyle::applyTo(*scroll);
    clear_scroll::setContent(scroll, centred);

    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(buildBar());
    pageColumn->addWidget(scroll, 1);
    m_usage = new UsageScreen(QStringLiteral("metric_detail"), page, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_usage);

    // A new metric changes the title, the selected chip and the body; the filter card is left
    // standing with its open state and focus.
    connect(m_controller, &MetricDetailController::metricChanged, this, [this] {
        m_title->setText(m_controller->metric().label());
        rebuildChips();
        rebuildBody();
        syncUsage();
    });
    connect(m_controller, &MetricDetailController::stateChanged, this, [this] {
        rebuildBody();
        syncUsage();
    });
    // Only the filter card follows this signal directly. The body waits for the controller's
    // stateChanged, so it is rebuilt from the controller's state and not from the filters.
    connect(&m_controller->filters(), &FilterState::changed, this, &MetricDetailScreen::rebuildFilters);
    // The filter summary, the comparison text and the error card's button labels are plain strings
    // taken when the widgets are built, so those parts have to be built anew to change language.
    // The metric chips hold a function that returns the label and are not rebuilt here.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        m_title->setText(m_controller->metric().label());
        rebuildFilters();
        rebuildBody();
    });

    rebuildChips();
    rebuildFilters();
    // The first load reports its state (loading, or ready at once with cached data), which builds
    // the body: building it here again would build every card twice before the first frame.
    m_controller->ensureLoaded();
    // Covers a load that did not report any state during the call: the page would otherwise have
    // an empty body slot.
    if (!m_body)
        rebuildBody();
    syncUsage();
}

MetricDetailScreen::~MetricDetailScreen() = default;

void MetricDetailScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Hub::bg());
}

QWidget *MetricDetailScreen::buildBar()
{
    auto *bar = new PaintedBox([] { return Hub::bg(); }, 0);
    bar->setFixedHeight(kScreenBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    row->addWidget(new CardIconButton(QStringLiteral("arrow_back_rounded"), [] { return HubPage::backTooltip(); },
                                      [this] { HubPage::pop(this); }));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch(1);
    m_title = new TextLabel([] { return QString(); }, []() -> const TextStyle & { return AppText::title(Hub::text()); });
    // The label starts with an empty text source; the real title is set here and again by the
    // metric and language handlers in the constructor. m_title must therefore exist before those
    // can run.
    m_title->setText(m_controller->metric().label());
    m_title->setMaxLines(1);
    titles->addWidget(m_title);
    const MetricDetailArgs &a = m_controller->args();
    if (m_controller->isDuel()) {
        auto *names = new QWidget;
        auto *line = new QHBoxLayout(names);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // The names are captured by value, once: the bar is built a single time and has no handler
        // that would renew them.
        auto *na = new TextLabel([n = nameOr(a.name, a.tag)] { return n; },
                                 []() -> const TextStyle & { return AppText::caption(Hub::accent(), true); });
        na->setMaxLines(1);
        auto *nb = new TextLabel([n = m_controller->rivalLabel()] { return n; },
                                 []() -> const TextStyle & { return AppText::caption(Hub::info(), true); });
        nb->setMaxLines(1);
        line->addWidget(na);
        line->addWidget(new TextLabel([] { return L10n::tr("vs", "vs", "vs"); },
                                      []() -> const TextStyle & { return AppText::caption(Hub::textDim(), true); }));
        line->addWidget(nb);
        line->addStretch(1);
        names->setObjectName(QStringLiteral("metric_detail_names"));
        titles->addWidget(names);
    } else {
        auto *name = new TextLabel([n = nameOr(a.name, a.tag)] { return n; },
                                   []() -> const TextStyle & { return AppText::caption(Hub::textDim()); });
        name->setMaxLines(1);
        name->setObjectName(QStringLiteral("metric_detail_names"));
        titles->addWidget(name);
    }
    titles->addStretch(1);
    row->addLayout(titles, 1);
    row->addWidget(new CardIconButton(
        QStringLiteral("help_outline_rounded"),
        [] { return L10n::tr("Entenda como é calculada", "Understand how it is calculated", "Entiende cómo se calcula"); },
        [this] { hub_widgets::showMetricExplanationDialog(this, m_controller->metric()); }));
    return bar;
}

void MetricDetailScreen::open(QWidget *context, MetricDetailArgs args, StatsRepository &repository)
{
    HubSource source = HubSource::of(repository);
    // The lambda is not mutable, so its captures are const and get copied into the page: calling
    // it again would build another page from the same values.
    HubPage::open(context, [args = std::move(args), source = std::move(source)]() -> QWidget * {
        return new MetricDetailScreen(args, source);
    });
}

// Called after the rebuilds and once at the end of the constructor, so the usage page gets the
// metric, the loading flag and the result of the same controller state. A failed load counts as
// not loading.
void MetricDetailScreen::syncUsage()
{
    m_usage->setSub(metricId(m_controller->metric()));
    m_usage->setActive(true);
    m_usage->setLoading(m_controller->status() == MetricDetailController::Status::loading);
    m_usage->setResult(m_controller->usageResult());
}

void MetricDetailScreen::rebuildChips()
{
    auto *box = static_cast<QVBoxLayout *>(m_chipsHost->layout());
    // takeAt hands over the layout item but not its widget, so the two are freed separately. The
    // widget goes through deleteLater because the rebuild can come from a click on one of these
    // very chips, by way of setMetric and metricChanged.
    while (QLayoutItem *item = box->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Emptied together with the row, as the old pointers are about to dangle and metricChips()
    // hands this list out.
    m_metricChips.clear();
    QList<QWidget *> chips;
    for (const HubMetric e : m_controller->metricList()) {
        auto *chip = new HubChip([e] { return e.label(); }, e == m_controller->metric(), [this, e] {
            m_controller->setMetric(e);
        });
        chip->setObjectName(QStringLiteral("metric_chip_") + metricId(e));
        m_metricChips.append(chip);
        chips.append(chip);
    }
    box->addWidget(chipRow(chips));
}

void MetricDetailScreen::setFiltersOpen(bool open)
{
    if (open == m_filtersOpen)
        return;
    m_filtersOpen = open;
    // The card is rebuilt whole, including the toggle that was just pressed; replaceIn then looks
    // after the focus.
    rebuildFilters();
}

void MetricDetailScreen::rebuildFilters()
{
    FilterState &f = m_controller->filters();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new GlyphIcon(QStringLiteral("tune"), 22, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TextLabel([] { return L10n::tr("Período e filtros", "Period and filters", "Período y filtros"); },
                                    []() -> const TextStyle & { return AppText::body(Hub::text(), true); }));
    auto *summary = new TextLabel([text = m_controller->filterSummary()] { return text; },
                                  []() -> const TextStyle & { return AppText::caption(Hub::textDim()); });
    summary->setMaxLines(2);
    summary->setObjectName(QStringLiteral("metric_filters_summary"));
    titles->addWidget(summary);
    row->addLayout(titles, 1);
    const bool open = m_filtersOpen;
    row->addWidget(new TextLabel([open] { return open ? L10n::tr("Fechar", "Close", "Cerrar")
                                                      : L10n::tr("Alterar", "Change", "Cambiar"); },
                                 []() -> const TextStyle & { return AppText::body(Hub::accent(), true); }),
                   0, Qt::AlignVCenter);
    auto *toggle = new Pressable(header, [this] { setFiltersOpen(!m_filtersOpen); });
    toggle->setObjectName(QStringLiteral("metric_filters_toggle"));
    m_filterToggle = toggle;
    column->addWidget(toggle);

    if (m_filtersOpen) {
        // A guarded pointer, as the chips' handlers may outlive the filter state; a click after
        // its end does nothing.
        QPointer<FilterState> filters(&f);
        // Runs a filter task without waiting for it. The inner lambda is a coroutine, so it takes
        // the task as a parameter, which moves into the coroutine's frame; a capture would dangle,
        // because the lambda object is gone by the time a suspended task resumes. Standard
        // exceptions end in the empty handler and do not leave the coroutine.
        auto run = [](QCoro::Task<void> task) {
            [](QCoro::Task<void> t) -> QCoro::Task<void> {
                try {
                    co_await std::move(t);
                } catch (const std::exception &) {
                }
            }(std::move(task));
        };
        QList<QWidget *> periods;
        for (const QString &code : {FilterState::kPresetMonth, FilterState::kPresetLast, FilterState::kPresetWeek,
                                    FilterState::kPresetThirty}) {
            // code refers to an element of the loop's temporary list, so the lambdas capture a
            // copy. The selected look is fixed when the chip is built; the filter state's changed
            // signal rebuilds the card and moves it.
            periods << new HubChip([code] { return MetricDetailController::periodLabel(code); }, f.preset == code,
                                   [filters, code, run] {
                                       if (filters)
                                           run(filters->setPreset(code));
                                   });
        }
        column->addWidget(chipRow(periods));
        QList<QWidget *> modes;
        // The empty optional comes first and stands for no restriction by mode; it is selected
        // when the filter holds no value.
        for (const std::optional<Modality> mode :
             {std::optional<Modality>(), std::optional<Modality>(Modality::esport),
              std::optional<Modality>(Modality::normal), std::optional<Modality>(Modality::legend1),
              std::optional<Modality>(Modality::legend2), std::optional<Modality>(Modality::legend3)}) {
            modes << new HubChip([mode] { return modality::label(mode); }, f.modality == mode, [filters, mode, run] {
                if (filters)
                    run(filters->setModality(mode));
            });
        }
        column->addWidget(chipRow(modes));
        QList<QWidget *> types;
        for (const WarTypeFilter type :
             {WarTypeFilter::all, WarTypeFilter::random, WarTypeFilter::competitive, WarTypeFilter::league}) {
            types << new HubChip([type] { return war_type_filter::label(type); }, f.warType == type,
                                 [filters, type, run] {
                                     if (filters)
                                         run(filters->setWarType(type));
                                 });
        }
        column->addWidget(chipRow(types));
        QList<QWidget *> sizes;
        for (const int size : {0, 2, 5, 10, 15, 20, 25, 30, 40, 45, 50}) {
            // 0 is only a marker in this list and becomes an empty optional, labelled as all
            // formats; 15 becomes a value of 15 with its team size label. The chip whose optional
            // equals the filter's is selected.
            const std::optional<int> value = size > 0 ? std::optional<int>(size) : std::nullopt;
            sizes << new HubChip(
                [value] {
                    return value ? L10n::teamSizeLabel(value)
                                 : L10n::tr("Formato", "Format", "Formato") + QStringLiteral(": ") +
                                       L10n::tr("Todos", "All", "Todos");
                },
                f.teamSize == value, [filters, value, run] {
                    if (filters)
                        run(filters->setTeamSize(value));
                });
        }
        column->addWidget(chipRow(sizes));
    }

    // The old switch goes away with the old card. In a duel no new one is made, so compareSwitch()
    // gives null there.
    m_compareSwitch = nullptr;
    if (!m_controller->isDuel()) {
        auto *hairline = new PaintedRule;
        column->addWidget(hairline);
        auto *compare = new QWidget;
        auto *compareRow = new QHBoxLayout(compare);
        compareRow->setContentsMargins(0, 6, 0, 0);
        compareRow->setSpacing(12);
        auto *text = new TextLabel([t = m_controller->comparisonText()] { return t; },
                                   []() -> const TextStyle & { return AppText::caption(Hub::text()); });
        text->setObjectName(QStringLiteral("metric_compare_text"));
        compareRow->addWidget(text, 1);
        m_compareSwitch = new HubSwitch;
        // Set before the signal is connected: the handler flips the filter and does not look at
        // the switch's value, so a signal caused by this initial setting would turn the comparison
        // the wrong way.
        m_compareSwitch->setChecked(f.compareEnabled);
        QPointer<FilterState> filters(&f);
        connect(m_compareSwitch, &HubSwitch::toggled, this, [filters] {
            if (filters)
                filters->toggleCompare();
        });
        compareRow->addWidget(m_compareSwitch, 0, Qt::AlignVCenter);
        column->addWidget(compare);
    }
    replaceIn(m_filterSlot, m_filterCard, new AppCard(inner, components::contentCardPadding()));
}

void MetricDetailScreen::rebuildBody()
{
    // Each status has to set this, since replaceIn adds it to the layout unchecked.
    QWidget *next = nullptr;
    switch (m_controller->status()) {
    case MetricDetailController::Status::loading: {
        next = new QWidget;
        auto *box = new QVBoxLayout(next);
        box->setContentsMargins(0, kLoaderRoom, 0, kLoaderRoom);
        box->addWidget(new VelloranLoader(kLoaderSize, kLoaderLapMs), 0, Qt::AlignHCenter);
        next->setObjectName(QStringLiteral("metric_detail_loading"));
        break;
    }
    case MetricDetailController::Status::ready: {
        metric_detail_body::Hooks hooks;
        hooks.openFullscreen = [this] { openFullscreen(); };
        hooks.selectMetric = [this](HubMetric m) { m_controller->setMetric(m); };
        // Relies on the controller holding a snapshot whenever it reports ready, as the pointer is
        // dereferenced here.
        next = metric_detail_body::build(*m_controller, *m_controller->snapshot(), std::move(hooks));
        next->setObjectName(QStringLiteral("metric_detail_body"));
        // The object name tells a loaded body from the loader and the error card, which have no
        // selections to pass on. A reload that shows the loader in between therefore starts with
        // fresh selections. This has to come before replaceIn, which deletes the old body's
        // unbuilt parts and retires it.
        if (m_body && m_body->objectName() == next->objectName())
            metric_detail_body::carryOver(m_body, next);
        break;
    }
    case MetricDetailController::Status::failed:
        next = errorCard();
        break;
    }
    replaceIn(m_bodySlot, m_body, next);
}

QWidget *MetricDetailScreen::errorCard()
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    column->addWidget(new ErrorDisc, 0, Qt::AlignHCenter);
    auto *title = new TextLabel([] { return L10n::tr("Ocorreu um erro ao carregar os dados",
                                                     "An error occurred while loading data",
                                                     "Ocurrió un error al cargar los datos"); },
                                []() -> const TextStyle & { return AppText::subtitle(Hub::text()); });
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *text = new TextLabel([t = m_controller->errorText()] { return t; },
                               []() -> const TextStyle & { return AppText::body(Hub::textDim()); });
    text->setAlignment(Qt::AlignHCenter);
    text->setObjectName(QStringLiteral("metric_detail_error_text"));
    column->addWidget(text);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(12, 8, buttons);
    auto *retry = new MessageButton(MessageButton::Look::filled, QStringLiteral("refresh"),
                                    L10n::tr("Tentar novamente", "Try again", "Reintentar"));
    retry->setObjectName(QStringLiteral("metric_detail_retry"));
    connect(retry, &QAbstractButton::clicked, this, [this] { m_controller->retry(); });
    flow->addWidget(retry);
    // Offered only when the controller says there are filters to clear; otherwise retrying is the
    // single choice. The flow layout puts the second button on a new line when the card is narrow.
    if (m_controller->canClearFilters()) {
        auto *clear = new MessageButton(MessageButton::Look::outlined, QStringLiteral("filter_alt_off"),
                                        L10n::tr("Limpar filtros ativos", "Clear active filters",
                                                 "Borrar filtros activos"));
        clear->setObjectName(QStringLiteral("metric_detail_clear_filters"));
        connect(clear, &QAbstractButton::clicked, this, [this] { m_controller->clearFilters(); });
        flow->addWidget(clear);
    }
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(buttons);
    centre->addStretch(1);
    column->addLayout(centre);
    auto *card = new AppCard(inner, components::contentCardPadding());
    card->setObjectName(QStringLiteral("metric_detail_error"));
    return card;
}

void MetricDetailScreen::openFullscreen()
{
    const HubSnapshot *s = m_controller->snapshot();
    // The method is public and may be called while loading or after a failure, when there may be
    // no snapshot to show.
    if (!s)
        return;
    FullscreenChartScreen::Fields fields;
    fields.metric = m_controller->metric();
    // Assigned from the object and not kept as the controller's pointer, so the full-screen page
    // has its own data if this page loads again.
    fields.snapshot = *s;
    fields.duel = m_controller->isDuel();
    fields.subjectName = nameOr(m_controller->args().name, m_controller->args().tag);
    if (fields.duel)
        fields.rivalLabel = m_controller->rivalLabel();
    FullscreenChartScreen::open(this, std::move(fields));
}
