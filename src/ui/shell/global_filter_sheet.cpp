/*
 * Builds a form of filter chips over a shared FilterState, which it edits directly: there is no
 * draft, so the apply button and the close icon both just close the sheet. A tap runs a
 * FilterState setter as a detached task. When the state emits changed, sync() makes each chip ask
 * its predicate again and shows or hides the reset button. The clan list is copied at construction
 * and stays fixed while the sheet is open. The height follows the content up to a share of the
 * window's height, and the body scrolls beyond that.
 */
#include "ui/shell/global_filter_sheet.h"

#include "core/l10n.h"
#include "data/models/modality.h"
#include "data/models/war_type_filter.h"
#include "services/home_shell_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/detached_task.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFilterSidePad = 20;
constexpr int kFilterTopPad = 14;
constexpr int kFilterFloatingBottom = 24;
constexpr int kFilterDockedBottom = 16 + 20; // the larger of the bottom inset (0 here) and 16, plus 20
constexpr int kFilterCaptionGap = 8;
constexpr int kFilterSectionGap = 18;
constexpr int kFilterLastSectionGap = 22;
constexpr int kFilterChipSpacing = 8;

// Both sizeHint() and paintEvent() of a chip take their font from here, so the measured and the
// drawn label agree.
const TextStyle &chipLabelStyle(const QColor &color)
{
    return Hub::title(12, color);
}

TextLabel *filterCaption(std::function<QString()> text, QWidget *parent = nullptr)
{
    return new TextLabel(std::move(text), []() -> const TextStyle & { return Hub::title(14); }, parent);
}

QScrollArea *filterScroll()
{
    return clear_scroll::area();
}

// The 1-px outline under the header.
class FilterDivider : public QWidget {
public:
    explicit FilterDivider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::outline()); }
};

// The builder holds references, so both states must still exist when it runs, and the filters must
// outlive the sheet, which goes on using them. The background is transparent because the sheet
// paints its own.
SheetOptions filterSheetOptions(FilterState &filters, SavedTagsState &clans)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    options.builder = [&filters, &clans]() -> QWidget * {
        auto *screen = new UsageScreen(QStringLiteral("filters"), new GlobalFilterSheet(filters, clans));
        // The sheet has nothing to load, so its usage screen is marked active and successful at
        // once.
        screen->setActive(true);
        screen->setLoading(false);
        screen->setResult(QStringLiteral("ok"));
        return screen;
    };
    return options;
}

} // namespace

// --- FilterOptionChip ---

FilterOptionChip::FilterOptionChip(TextFn label, SelectedFn selected, TapFn onTap, QWidget *parent)
    : TapSurface(std::move(onTap), kRadius, parent), m_label(std::move(label)), m_selectedFn(std::move(selected)),
      m_selected(m_selectedFn()), m_fade(new AnimationController(kFadeMs, this))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Starts at the end of the fade that matches the state, so a chip already selected when the
    // sheet opens does not animate.
    m_fade->setValue(m_selected ? 1 : 0);
    connect(m_fade, &AnimationController::valueChanged, this, [this] { update(); });
}

// Compares the predicate's answer with the last one seen, so a call for every chip on every filter
// change animates only those that flipped.
void FilterOptionChip::sync()
{
    const bool selected = m_selectedFn();
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fade->animateTo(selected ? 1 : 0);
    // The check mark widens the chip at once, while the colours still fade, so the row has to lay
    // out again.
    updateGeometry();
    update();
}

QSize FilterOptionChip::sizeHint() const
{
    // The colour passed here has no effect on the size. The label is measured as one line with no
    // limit on its width.
    const QSizeF text = measureText(chipLabelStyle(Hub::text()), m_label(), std::numeric_limits<qreal>::max(), 1);
    const qreal check = m_selected ? kCheckSize + kCheckGap : 0;
    // Rounds up so that a fractional width does not clip the label: 57.2 px of text becomes 58,
    // plus kPadH on each side.
    return {int(std::ceil(text.width() + check)) + 2 * kPadH,
            int(std::ceil(std::max<qreal>(text.height(), m_selected ? kCheckSize : 0))) + 2 * kPadV};
}

void FilterOptionChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 0 is the unselected look and 1 the selected one; halfway through, the border is 1.2 px wide.
    const qreal t = m_fade->value();
    const QColor fill = mixColors(Hub::surfaceHi(), Hub::accent(), t);
    const QColor border = mixColors(Hub::outline(), Hub::accent(), t);
    const qreal borderWidth = anim::lerp(1.0, 1.4, t);
    const QColor ink = mixColors(Hub::text(), Hub::onAccent(), t);
    BoxDecoration{fill, CornerRadii::all(kRadius), BorderSide{border, borderWidth}, std::nullopt}.paint(p,
                                                                                                        QRectF(rect()));
    const TextStyle &st = chipLabelStyle(ink);
    const QSizeF text = measureText(st, m_label(), std::numeric_limits<qreal>::max(), 1);
    qreal x = kPadH;
    // The room for the check follows m_selected, as in sizeHint(), and not the fade. On selection
    // the mark fades in where room is already made; on deselection it disappears at once and the
    // label moves left.
    if (m_selected) {
        QColor checkInk = ink;
        checkInk.setAlphaF(float(t));
        icons::paint(p, QRectF(x, (height() - kCheckSize) / 2, kCheckSize, kCheckSize),
                     QStringLiteral("check_rounded"), checkInk, kCheckSize);
        x += kCheckSize + kCheckGap;
    }
    drawText(p, QRectF(x, (height() - text.height()) / 2, width() - x, text.height()), st, m_label(),
             Qt::AlignLeft | Qt::AlignTop, 1);
}

// --- GlobalFilterSheet ---

QStringList GlobalFilterSheet::periodPresets()
{
    // The order here is the order of the chips, and each code also ends its chip's object name.
    return {FilterState::kPresetMonth, FilterState::kPresetLast, FilterState::kPresetWeek, FilterState::kPresetThirty};
}

QList<std::optional<int>> GlobalFilterSheet::teamSizes()
{
    // The empty value is the choice of no particular size, and its chip comes first.
    return {std::nullopt, 2, 5, 10, 15, 20, 25, 30, 40, 45, 50};
}

QList<TagItem> GlobalFilterSheet::clanList(const SavedTagsState &clans)
{
    QList<TagItem> list = clans.visible();
    // Lower case on both sides puts "beta" before "Charlie", which a plain comparison would
    // reverse because capitals have lower codes. Being stable, the sort leaves names that differ
    // only in case in the order visible() gave them.
    std::stable_sort(list.begin(), list.end(), [](const TagItem &a, const TagItem &b) {
        return a.displayName().toLower() < b.displayName().toLower();
    });
    return list;
}

GlobalFilterSheet::GlobalFilterSheet(FilterState &filters, SavedTagsState &clans, QWidget *parent)
    : QWidget(parent), m_filters(filters), m_clans(clanList(clans))
{
    setObjectName(QStringLiteral("global_filter_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    m_header = new QWidget(this);
    auto *head = new QVBoxLayout(m_header);
    head->setContentsMargins(kFilterSidePad, 10, 12, 0);
    head->setSpacing(0);
    auto *handleRow = new QHBoxLayout;
    handleRow->addStretch(1);
    handleRow->addWidget(new GamerDragHandle());
    handleRow->addStretch(1);
    head->addLayout(handleRow);
    head->addSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new GlyphIcon(QStringLiteral("tune_rounded"), 22, [] { return Hub::accent(); }), 0,
                        Qt::AlignVCenter);
    titleRow->addWidget(new TextLabel([] { return L10n::tr("Filtros Globais", "Global Filters", "Filtros Globales"); },
                                      []() -> const TextStyle & { return Hub::title(18); }),
                        1, Qt::AlignVCenter);
    auto *reset = new TextButton(&L10n::filterReset,
                                 []() -> const TextStyle & { return Hub::body(13, Hub::accent(), 800); });
    reset->setIcon(QStringLiteral("restart_alt_rounded"), 18);
    reset->setColorSource([] { return Hub::accent(); });
    reset->setObjectName(QStringLiteral("filter_reset"));
    // The reset leaves the sheet open, and the chips follow through the changed signal like after
    // any other edit.
    connect(reset, &TextButton::clicked, this,
            [this] { ui_async::runDetached(m_filters.resetAll(), "os filtros"); });
    m_reset = reset;
    titleRow->addWidget(reset, 0, Qt::AlignVCenter);
    auto *closeIcon = new GlyphIcon(QStringLiteral("close_rounded"), 22, [] { return Hub::textDim(); });
    closeIcon->setFixedSize(32, 32);
    QWidget *close = paintedTapArea(closeIcon, [this] { closeHubSheet(this); }, 16);
    close->setObjectName(QStringLiteral("filter_close"));
    close->setMinimumSize(32, 32);
    titleRow->addWidget(close, 0, Qt::AlignVCenter);
    head->addLayout(titleRow);
    head->addSpacing(6);
    auto *hint = new TextLabel(&L10n::filterSavedHint,
                               []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 500); });
    hint->setContentsMargins(0, 0, 8, 0);
    head->addWidget(hint);
    head->addSpacing(12);
    column->addWidget(m_header);
    column->addWidget(new FilterDivider(this));

    // Scrolling part.
    QScrollArea *scroll = filterScroll();
    m_scroll = scroll;
    m_body = new QWidget;
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(kFilterSidePad, kFilterTopPad, kFilterSidePad, kFilterDockedBottom);
    body->setSpacing(0);

    // Adds a caption, an optional explanatory line and an empty row of chips to the body, and
    // returns the row for addChip() to fill. The gap below is left to the caller, because the last
    // section uses a larger one.
    auto section = [this, body](QWidget *captionRow, QWidget *line = nullptr) {
        body->addWidget(captionRow);
        if (line) {
            body->addSpacing(4);
            body->addWidget(line);
        }
        body->addSpacing(kFilterCaptionGap);
        auto *chips = new TextButtonRow(Qt::AlignLeft, m_body);
        chips->setSpacing(kFilterChipSpacing, kFilterChipSpacing);
        body->addWidget(chips);
        return chips;
    };
    // The chips' callbacks copy this pointer, so they reach the filters without capturing the
    // sheet.
    FilterState *f = &m_filters;

    // 1. Included clans.
    if (!m_clans.isEmpty()) {
        // With no clans to choose from, the whole section is left out, including its two scope
        // chips.
        auto *captionRow = new QWidget;
        auto *row = new QHBoxLayout(captionRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(filterCaption([] { return L10n::tr("Clãs incluídos", "Included clans", "Clanes incluidos"); }),
                       0, Qt::AlignVCenter);
        auto *badge = new PaintedBox([] {
            QColor c = Hub::accent();
            c.setAlphaF(0.14f);
            return c;
        }, 8);
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(8, 3, 8, 3);
        badgeRow->addWidget(new TextLabel([] { return L10n::tr("Multisseleção", "Multi-select", "Multiselección"); },
                                          []() -> const TextStyle & { return Hub::body(10, Hub::accent(), 800); }));
        row->addWidget(badge, 0, Qt::AlignVCenter);
        row->addStretch(1);
        auto *line = new TextLabel(
            [] {
                return L10n::tr("Selecione clãs para agrupar métricas ou filtrar guerras do jogador:",
                                "Select clans to aggregate metrics or filter player wars:",
                                "Selecciona clanes para agrupar métricas o filtrar guerras del jugador:");
            },
            []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 500); });
        QWidget *chips = section(captionRow, line);
        // The scope has three states: all clans, a picked list, or neither, which means the active
        // clan only. This chip and the next both pass an empty list, so neither carries picked
        // clans over. With allClans off and one clan picked, only that clan's chip is lit.
        addChip(chips, QStringLiteral("filter_chip_scope_active"),
                [] { return L10n::tr("Apenas Clã Ativo", "Only Active Clan", "Solo Clan Activo"); },
                [f] { return !f->allClans && f->selectedClans.isEmpty(); },
                [f] { ui_async::runDetached(f->setClanSelectionMode(false, QStringList()), "os filtros"); });
        addChip(chips, QStringLiteral("filter_chip_scope_all"),
                [] { return L10n::tr("Todos os Clãs", "All Clans", "Todos los Clanes"); }, [f] { return f->allClans; },
                [f] { ui_async::runDetached(f->setClanSelectionMode(true, QStringList()), "os filtros"); });
        for (const TagItem &clan : std::as_const(m_clans)) {
            // Tag and name are copied so that the callbacks own their strings and do not refer to
            // the list.
            const QString tag = clan.tag;
            const QString name = clan.displayName();
            // Testing allClans first keeps the clan chips unlit while all clans are included,
            // whatever the picked list holds.
            addChip(chips, QStringLiteral("filter_chip_clan_") + tag, [name] { return name; },
                    [f, tag] { return !f->allClans && f->isClanSelected(tag); },
                    [f, tag] { ui_async::runDetached(f->toggleClan(tag), "os filtros"); });
        }
        body->addSpacing(kFilterSectionGap);
    }

    // 2. War type.
    {
        QWidget *chips = section(filterCaption(&L10n::filterWarType));
        // Each predicate compares its own type with the one stored value, so at most one chip in
        // the row is lit, and the chips need not know of each other. The three sections below work
        // the same way.
        for (WarTypeFilter type : {WarTypeFilter::all, WarTypeFilter::random, WarTypeFilter::competitive,
                                   WarTypeFilter::league}) {
            addChip(chips, QStringLiteral("filter_chip_war_") + war_type_filter::name(type),
                    [type] { return war_type_filter::label(type); }, [f, type] { return f->warType == type; },
                    [f, type] { ui_async::runDetached(f->setWarType(type), "os filtros"); });
        }
        body->addSpacing(kFilterSectionGap);
    }

    // 3. War format.
    {
        QWidget *chips = section(filterCaption(&L10n::filterWarFormat));
        for (const std::optional<int> &size : teamSizes()) {
            // The object name needs a word for the empty size: 15 gives "filter_chip_size_15" and
            // no size gives "filter_chip_size_all".
            addChip(chips, QStringLiteral("filter_chip_size_") + (size ? QString::number(*size) : QStringLiteral("all")),
                    [size] { return L10n::teamSizeLabel(size); }, [f, size] { return f->teamSize == size; },
                    [f, size] { ui_async::runDetached(f->setTeamSize(size), "os filtros"); });
        }
        body->addSpacing(kFilterSectionGap);
    }

    // 4. Difficulty or mode; esport before normal.
    {
        QWidget *chips = section(filterCaption(&L10n::filterDifficulty));
        const QList<std::optional<Modality>> modes{std::nullopt,      Modality::esport,  Modality::normal,
                                                   Modality::legend1, Modality::legend2, Modality::legend3};
        for (const std::optional<Modality> &mode : modes) {
            // An empty mode has no Modality to name or label, so both the object name and the text
            // branch on it.
            addChip(chips, QStringLiteral("filter_chip_mode_") + (mode ? modality::name(*mode) : QStringLiteral("all")),
                    [mode] { return mode ? modality::label(mode) : L10n::filterAll(); },
                    [f, mode] { return f->modality == mode; },
                    [f, mode] { ui_async::runDetached(f->setModality(mode), "os filtros"); });
        }
        body->addSpacing(kFilterSectionGap);
    }

    // 5. Analysis period.
    {
        QWidget *chips = section(filterCaption(&L10n::filterPeriod));
        // A preset outside this list matches no predicate and leaves the whole row unlit.
        for (const QString &code : periodPresets()) {
            addChip(chips, QStringLiteral("filter_chip_period_") + code, [code] { return L10n::periodPresetLabel(code); },
                    [f, code] { return f->preset == code; },
                    [f, code] { ui_async::runDetached(f->setPreset(code), "os filtros"); });
        }
        body->addSpacing(kFilterLastSectionGap);
    }

    auto *apply = new HubFilledButton(&L10n::filterApply, [] { return Hub::gold(); }, [] { return Hub::onGold(); },
                                      QStringLiteral("check_rounded"));
    apply->setObjectName(QStringLiteral("filter_apply"));
    connect(apply, &QAbstractButton::clicked, this, [this] { closeHubSheet(this); });
    body->addWidget(apply);
    // Spare height gathers below the button instead of spreading the sections apart.
    body->addStretch(1);

    clear_scroll::setContent(scroll, m_body);
    // The scroll area takes the height that the header and the divider leave, so those two stay in
    // place while the body moves.
    column->addWidget(scroll, 1);

    connect(&m_filters, &FilterState::changed, this, &GlobalFilterSheet::sync);
    // The chips read their state when built, but the reset button gets its first visibility only
    // from this call, which therefore has to come after both exist.
    sync();
}

// Shows the sheet, waits until it closes and then reports the closing together with the snapshot
// passed in. The state and the snapshot are taken by value, so they live in the coroutine's frame
// across the wait. If the state is already gone, no sheet opens.
QCoro::Task<void> GlobalFilterSheet::openFor(QWidget *context, QPointer<HomeShellState> state,
                                             filter_usage::Snapshot before)
{
    if (!state)
        co_return;
    co_await showHubSheet(context, filterSheetOptions(state->filters(), state->clanTags()));
    // The state can be destroyed during the wait; the QPointer is null then, and nothing is
    // reported.
    if (state)
        state->filtersSheetClosed(before);
}

// The row must be a TextButtonRow, as section() creates, because the cast below is not checked.
// The chip also joins m_chips, the list that sync() and chip() go through; a chip added to a row
// in another way would never be refreshed.
FilterOptionChip *GlobalFilterSheet::addChip(QWidget *row, const QString &name, FilterOptionChip::TextFn label,
                                             FilterOptionChip::SelectedFn selected, std::function<void()> onTap)
{
    auto *chip = new FilterOptionChip(std::move(label), std::move(selected), std::move(onTap));
    chip->setObjectName(name);
    static_cast<TextButtonRow *>(row)->addWidget(chip);
    m_chips.append(chip);
    return chip;
}

// Searches by the object names given in the constructor, such as "filter_chip_scope_all". Returns
// null for an unknown name, and also for the scope and clan chips when the sheet was built without
// clans.
FilterOptionChip *GlobalFilterSheet::chip(const QString &name) const
{
    for (FilterOptionChip *c : m_chips) {
        if (c->objectName() == name)
            return c;
    }
    return nullptr;
}

// Runs once at the end of construction and then on each change of the filters, whether it came
// from a chip, from the reset or from elsewhere.
void GlobalFilterSheet::sync()
{
    for (FilterOptionChip *c : std::as_const(m_chips))
        c->sync();
    m_reset->setVisible(m_filters.activeFilterCount() > 0);
}

// Decides by the width of the window, not of the sheet. A sheet without a parent is its own window
// and counts as docked.
bool GlobalFilterSheet::floating() const
{
    const QWidget *win = window();
    return win && win != this && win->width() >= HubSheetLayer::kFloatingFromWidth;
}

// Adds the header, the 1-px divider and the body at this width, then applies the cap. A header of
// 110 and a body of 900 want 1011; under a cap of 800 the result is 800, and the remaining 211 are
// reached by scrolling. A sheet that is its own window has no cap.
int GlobalFilterSheet::heightForWidth(int width) const
{
    // The body scrolls beyond the cap.
    const int headerHeight =
        m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : m_header->sizeHint().height();
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
    const int wanted = headerHeight + 1 + bodyHeight;
    const QWidget *win = window();
    const int cap = win && win != this ? int(win->height() * kMaxHeightShare) : wanted;
    return std::min(wanted, cap);
}

QSize GlobalFilterSheet::sizeHint() const
{
    // A width of 0 would give no useful height for content that wraps, so 600 is assumed in that
    // case.
    const int w = width() > 0 ? width() : 600;
    return {m_body->sizeHint().width(), heightForWidth(w)};
}

void GlobalFilterSheet::resizeEvent(QResizeEvent *event)
{
    auto *body = static_cast<QVBoxLayout *>(m_body->layout());
    // The constructor cannot know the final window, so it starts with the docked margin of 36. The
    // first resize in a window at least kFloatingFromWidth wide changes it to 24, and narrowing
    // the window brings 36 back.
    const int bottom = floating() ? kFilterFloatingBottom : kFilterDockedBottom;
    if (body->contentsMargins().bottom() != bottom)
        body->setContentsMargins(kFilterSidePad, kFilterTopPad, kFilterSidePad, bottom);
    QWidget::resizeEvent(event);
}

bool GlobalFilterSheet::event(QEvent *event)
{
    // ParentChange reaches only the widget that is itself reparented. When an ancestor moves to
    // another window, Show is the chance to notice it.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followWindow();
    return QWidget::event(event);
}

bool GlobalFilterSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Only observes: the event goes on to the base class, so the window still handles its own
    // resize.
    if (watched == m_window && event->type() == QEvent::Resize)
        followWindow();
    return QWidget::eventFilter(watched, event);
}

// Keeps the height cap tied to the window the sheet is in now. It can be called repeatedly, since
// the event filter is touched only when the window differs from the last one.
void GlobalFilterSheet::followWindow()
{
    QWidget *win = window();
    // Without a parent the sheet would be capped at a share of its own height.
    if (win == this)
        return;
    if (win != m_window) {
        // The filter moves along with the sheet, so a former window's resizes no longer arrive
        // here.
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = win;
        win->installEventFilter(this);
    }
    // The layouts above read the height from this sheet's own layout, so the cap is a maximum.
    setMaximumHeight(int(win->height() * kMaxHeightShare));
}

void GlobalFilterSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is chosen again at each paint, so it follows the window across the floating width
    // just as the bottom margin does.
    Hub::sheetDecoration(floating()).paint(p, QRectF(rect()));
}
