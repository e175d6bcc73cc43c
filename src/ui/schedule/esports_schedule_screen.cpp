#include "ui/schedule/esports_schedule_screen.h"

#include "core/l10n.h"
#include "services/schedule/esports_schedule_rules.h"
#include "services/schedule/esports_schedule_state.h"
#include "services/schedule/match_links.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/nav/overlay_host.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/sheets/upcoming_match_streams.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/velloran_loader.h"
#include "core/time/clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace sched_rules = esports_schedule;

namespace {

constexpr int kSchedLoaderSize = 64;
constexpr int kSchedLoaderLapMs = 2800;
constexpr int kSchedButtonSide = 44;
constexpr int kSchedCardPad = 20;
constexpr int kSchedSlotGap = 12;

using SchedStyleFn = std::function<const TextStyle &()>;

// A square icon button on a surface (or transparent) with rounded corners and a tooltip.
PaintedBox *schedIconButton(const QString &icon, qreal size, std::function<QColor()> ink, const QString &tip,
                       std::function<void()> onTap, bool surface, int side = kSchedButtonSide, qreal radius = 12)
{
    auto *box = new PaintedBox(surface ? std::function<QColor()>([] { return Hub::surface(); })
                                       : std::function<QColor()>([] { return QColor(Qt::transparent); }),
                               radius, {}, 0, std::move(onTap));
    box->setFixedSize(side, side);
    box->setToolTip(tip);
    box->setAccessibleName(tip);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new GlyphIcon(icon, size, std::move(ink)), 0, Qt::AlignCenter);
    return box;
}

// The count of active filters on gold, over the filter button's corner.
class SchedCountBadge : public QWidget {
public:
    explicit SchedCountBadge(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setCount(int count)
    {
        m_count = count;
        setVisible(count > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::gold());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        drawText(p, QRectF(rect()), Hub::title(11, Hub::onGold()), QString::number(m_count), Qt::AlignCenter);
    }

private:
    int m_count = 0;
};

// A choice chip of the filters page.
PaintedBox *schedChoiceChip(const QString &text, bool selected, std::function<void()> onTap)
{
    auto *chip = new PaintedBox(selected ? std::function<QColor()>([] { return Hub::accentLight(); })
                                         : std::function<QColor()>([] { return Hub::surface(); }),
                                10, selected ? std::function<QColor()>([] { return Hub::gold(); }) : std::function<QColor()>(),
                                selected ? 1 : 0, std::move(onTap));
    chip->setObjectName(selected ? QStringLiteral("schedule_chip_selected") : QStringLiteral("schedule_chip"));
    chip->setAccessibleName(text);
    auto *l = new QHBoxLayout(chip);
    l->setContentsMargins(12, 7, 12, 7);
    l->addWidget(sheet_parts::label(text, selected ? SchedStyleFn([]() -> const TextStyle & { return Hub::body(12, Hub::accent(), 500); })
                                      : SchedStyleFn([]() -> const TextStyle & { return Hub::body(12, Hub::text(), 500); }),
                       1));
    return chip;
}

} // namespace

EsportsScheduleScreen::EsportsScheduleScreen(StatsRepository &repository, CompareFn onCompare, AddClanFn onAddClan,
                                             CloseFn onClose, qreal bottomInset, QWidget *parent)
    : QWidget(parent), m_state(new EsportsScheduleState(repository, this)), m_onCompare(std::move(onCompare)),
      m_onAddClan(std::move(onAddClan)), m_onClose(std::move(onClose)), m_bottomInset(bottomInset)
{
    setObjectName(QStringLiteral("esports_schedule"));
    auto *inner = new QWidget;
    auto *stack = new QStackedLayout(inner);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_usage = new UsageScreen(QStringLiteral("schedule"), inner, this);
    m_usage->setActive(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_usage);

    // The loading mark, alone, while a load is pending.
    m_loader = new QWidget;
    auto *loaderBox = new QVBoxLayout(m_loader);
    loaderBox->addWidget(new VelloranLoader(kSchedLoaderSize, kSchedLoaderLapMs), 0, Qt::AlignCenter);
    stack->addWidget(m_loader);

    // The main view: header, then the list or a message.
    m_main = new QWidget;
    auto *mainBox = new QVBoxLayout(m_main);
    mainBox->setContentsMargins(0, 0, 0, 0);
    mainBox->setSpacing(0);
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("schedule_header"));
    m_header->setMaximumWidth(int(sched_rules::kMaxContentWidth));
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(kHeaderPadH, 12, kHeaderPadH, 8);
    headerRow->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("schedule_search"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(L10n::tr("Pesquisar clã", "Search clan", "Buscar clan"));
    sheet_parts::applyFieldLook(m_search);
    // The box outlines itself while the field has the focus.
    PaintedBox *searchBox = sheet_parts::fieldBox(m_search, [] { return Hub::accent(); });
    searchBox->setObjectName(QStringLiteral("schedule_search_box"));
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(new GlyphIcon(QStringLiteral("search"), 20, [] { return Hub::textDim(); }));
    searchRow->addWidget(m_search, 1);
    searchBox->setFixedHeight(kSchedButtonSide);
    headerRow->addWidget(searchBox, 1);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->setQuery(text); });
    QPointer<EsportsScheduleState> state(m_state);
    auto *filterButton = schedIconButton(QStringLiteral("tune"), 22, [] { return Hub::text(); }, L10n::filtersTitle(), [state] {
        if (state)
            state->setFiltersOpen(true);
    }, true);
    filterButton->setObjectName(QStringLiteral("schedule_filters_button"));
    auto *badge = new SchedCountBadge(filterButton);
    badge->setGeometry(kSchedButtonSide - 18, 0, 18, 18);
    badge->setCount(0);
    m_badge = badge;
    headerRow->addWidget(filterButton);
    auto *refreshButton = schedIconButton(QStringLiteral("refresh"), 22, [] { return Hub::text(); },
                                     L10n::tr("Atualizar", "Refresh", "Actualizar"), [state] {
                                         if (state)
                                             state->refresh();
                                     }, true);
    refreshButton->setObjectName(QStringLiteral("schedule_refresh"));
    headerRow->addWidget(refreshButton);
    // Centred and at most kMaxContentWidth wide: the stretches share what is left beside it.
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *headerLine = new QHBoxLayout;
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(0);
    headerLine->addStretch(1);
    headerLine->addWidget(m_header, 1000);
    headerLine->addStretch(1);
    mainBox->addLayout(headerLine);

    m_scroll = clear_scroll::area();
    m_scroll->setObjectName(QStringLiteral("schedule_list"));
    mainBox->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_fromCentre = value - m_centreY; });
    stack->addWidget(m_main);

    // The filters page, laid over the main view.
    m_filters = new QWidget;
    m_filters->setObjectName(QStringLiteral("schedule_filters_page"));
    auto *filtersBox = new QVBoxLayout(m_filters);
    filtersBox->setContentsMargins(0, 0, 0, 0);
    filtersBox->setSpacing(0);
    auto *filtersHeader = new QWidget;
    auto *fh = new QHBoxLayout(filtersHeader);
    fh->setContentsMargins(8, 4 + 4, 12, 4);
    fh->setSpacing(8);
    auto *back = schedIconButton(QStringLiteral("arrow_back"), 22, [] { return Hub::text(); },
                            L10n::tr("Voltar", "Back", "Volver"), [state] {
                                if (state)
                                    state->setFiltersOpen(false);
                            }, false, 40, 20);
    back->setObjectName(QStringLiteral("schedule_filters_back"));
    fh->addWidget(back);
    fh->addWidget(new TextLabel(&L10n::filtersTitle, []() -> const TextStyle & { return Hub::title(18, Hub::text()); }), 1);
    auto *clear = new TextButton([] { return L10n::tr("Limpar", "Clear", "Limpiar"); },
                                 []() -> const TextStyle & { return Hub::body(14, Hub::accent(), 700); });
    clear->setObjectName(QStringLiteral("schedule_filters_clear"));
    connect(clear, &TextButton::clicked, this, [state] {
        if (state)
            state->clearFilters();
    });
    QSizePolicy keep = clear->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    clear->setSizePolicy(keep);
    m_clear = clear;
    fh->addWidget(clear);
    filtersBox->addWidget(filtersHeader);
    auto *groups = new QWidget;
    groups->setMaximumWidth(int(sched_rules::kMaxContentWidth));
    m_filtersColumn = new QVBoxLayout(groups);
    m_filtersColumn->setContentsMargins(20, 8, 20, int(m_bottomInset) + 16);
    m_filtersColumn->setSpacing(0);
    QScrollArea *groupsScroll = clear_scroll::area();
    clear_scroll::setContent(groupsScroll, groups);
    filtersBox->addWidget(groupsScroll, 1);
    stack->addWidget(m_filters);

    connect(m_state, &EsportsScheduleState::changed, this, [this] {
        // One rebuild per turn of the event loop, however many changes came.
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_rebuildQueued = false;
            rebuild();
        });
    });
    connect(m_state, &EsportsScheduleState::snackBarRequested, this,
            [this](const QString &text) { match_views::showSnack(this, text); });
    connect(m_state, &EsportsScheduleState::closeRequested, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    connect(m_state, &EsportsScheduleState::compareRequested, this, [this](const SearchHit &a, const SearchHit &b) {
        if (m_onCompare)
            m_onCompare(a, b);
    });
    m_state->start();
    rebuild();
}

// The layer drops the filter itself when the screen goes.
EsportsScheduleScreen::~EsportsScheduleScreen() = default;

int EsportsScheduleScreen::columns() const
{
    return sched_rules::columnsFor(m_scroll->viewport()->width());
}

void EsportsScheduleScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_layer) {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *layer = qobject_cast<OverlayLayer *>(w)) {
                m_layer = layer;
                layer->installEventFilter(this);
                break;
            }
        }
    }
    // The page is at rest once it shows its real widgets: the list may appear.
    QPointer<EsportsScheduleState> state(m_state);
    QTimer::singleShot(0, this, [state] {
        if (state)
            state->setRouteReady();
    });
}

bool EsportsScheduleScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Back navigation closes the filters page first.
    if (watched == m_layer && event->type() == QEvent::KeyPress && m_state->filtersOpen()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            m_state->setFiltersOpen(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EsportsScheduleScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_state->status() == EsportsScheduleState::Status::loaded && columns() != m_builtColumns)
        rebuildList();
    else if (m_scroll->widget())
        m_scroll->widget()->setContentsMargins(int(sched_rules::sideMargin(m_scroll->viewport()->width())), 0,
                                               int(sched_rules::sideMargin(m_scroll->viewport()->width())), 0);
}

void EsportsScheduleScreen::rebuild()
{
    const EsportsScheduleState::Status status = m_state->status();
    const bool loading = status == EsportsScheduleState::Status::loading;
    m_usage->report(loading, m_state->usageResult());
    m_loader->setVisible(loading);
    m_main->setVisible(!loading && !m_state->filtersOpen());
    m_filters->setVisible(!loading && m_state->filtersOpen());
    static_cast<SchedCountBadge *>(m_badge)->setCount(m_state->activeCount());
    // The field shows the query it filters by, also after a refresh.
    if (m_search->text() != m_state->query())
        m_search->setText(m_state->query());
    if (loading)
        return;
    rebuildList();
    rebuildFilters();
    if (m_state->filtersOpen()) {
        if (!m_filters->isAncestorOf(focusWidget()))
            m_filters->findChild<QWidget *>(QStringLiteral("schedule_filters_back"))->setFocus(Qt::OtherFocusReason);
    } else if (m_filters->isAncestorOf(focusWidget())) {
        if (QWidget *button = findChild<QWidget *>(QStringLiteral("schedule_filters_button")))
            button->setFocus();
    }
}

void EsportsScheduleScreen::rebuildList()
{
    const int keep = m_fromCentre;
    QWidget *focused = focusWidget();
    const QString focusKey =
        focused && m_scroll->isAncestorOf(focused) ? focused->property("focusKey").toString() : QString();
    const int viewportW = m_scroll->viewport()->width();
    const int cols = sched_rules::columnsFor(viewportW);
    m_builtColumns = cols;
    const QList<UpcomingMatch> filtered = m_state->filtered();
    const bool failed = m_state->status() == EsportsScheduleState::Status::failed;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const int margin = int(sched_rules::sideMargin(viewportW));
    content->setContentsMargins(margin, 0, margin, 0);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int centreRow = -1;
    QList<QWidget *> rowWidgets;
    if (failed || filtered.isEmpty()) {
        QString text;
        if (failed)
            text = L10n::tr("Não foi possível carregar a agenda.", "Could not load the schedule.",
                            "No se pudo cargar la agenda.");
        else if (!m_state->query().trimmed().isEmpty())
            text = L10n::tr("Nenhuma partida encontrada para esse clã.", "No matches found for this clan.",
                            "No se encontraron partidas para este clan.");
        else
            text = L10n::tr("Nenhuma partida agendada para as próximas 24 horas.",
                            "No matches scheduled for the next 24 hours.",
                            "No hay partidas programadas para las próximas 24 horas.");
        column->addStretch(1);
        TextLabel *message = sheet_parts::label(text, []() -> const TextStyle & { return Hub::body(14, Hub::text()); });
        message->setObjectName(QStringLiteral("schedule_message"));
        message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto *pad = new QWidget;
        auto *padBox = new QVBoxLayout(pad);
        padBox->setContentsMargins(24, 24, 24, 24 + int(m_bottomInset));
        padBox->addWidget(message);
        column->addWidget(pad);
        column->addStretch(1);
    } else {
        const QList<sched_rules::ScheduleRow> rowList = sched_rules::rows(filtered, cols);
        const QDateTime now = Clock::current().now();
        centreRow = sched_rules::splitIndex(rowList, now.addSecs(-sched_rules::kPastSecs));
        column->addSpacing(kCentreOffset);
        for (int i = 0; i < rowList.size(); ++i) {
            const sched_rules::ScheduleRow &r = rowList[i];
            QWidget *w = nullptr;
            if (r.isHeader()) {
                if (!r.first)
                    column->addSpacing(kHeaderGapAbove);
                TextLabel *header = sheet_parts::label(sched_rules::dayLabel(*r.day, now),
                                          []() -> const TextStyle & { return Hub::title(14, Hub::accent()); }, 1);
                header->setObjectName(QStringLiteral("schedule_day_header"));
                w = header;
            } else if (cols == 1) {
                w = card(r.matches.first());
            } else {
                auto *cells = new QWidget;
                cells->setObjectName(QStringLiteral("schedule_cards_row"));
                auto *h = new QHBoxLayout(cells);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(kSchedSlotGap);
                for (int s = 0; s < cols; ++s) {
                    QWidget *slot = s < r.matches.size() ? card(r.matches[s]) : new QWidget;
                    slot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                    h->addWidget(slot, 1, Qt::AlignTop);
                }
                w = cells;
            }
            column->addWidget(w);
            column->addSpacing(kRowGap);
            rowWidgets.append(w);
        }
        column->addSpacing(int(m_bottomInset) + 16);
        column->addStretch(1);
    }
    // Rebuilds run from the event loop or a resize, never from inside the old content's handlers.
    delete m_scroll->takeWidget();
    clear_scroll::setContent(m_scroll, content);
    // Rows above the centre are reached by scrolling up; the position keeps its distance from it.
    content->adjustSize();
    content->layout()->activate();
    m_centreY = 0;
    if (centreRow > 0 && centreRow < rowWidgets.size())
        m_centreY = rowWidgets[centreRow]->geometry().top() - kCentreOffset;
    content->setMinimumHeight(m_centreY + m_scroll->viewport()->height());
    m_scroll->verticalScrollBar()->setValue(m_centreY + keep);
    m_fromCentre = keep;
    // A control pressed from the keyboard keeps the focus in its new card.
    if (!focusKey.isEmpty()) {
        for (QWidget *w : content->findChildren<QWidget *>()) {
            if (w->property("focusKey").toString() == focusKey) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

QWidget *EsportsScheduleScreen::team(const QString &name, std::optional<qint64> elo)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    TextLabel *nameLabel = sheet_parts::label(name, []() -> const TextStyle & { return Hub::title(14, Hub::text()); }, 2);
    nameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    nameLabel->setObjectName(QStringLiteral("schedule_team_name"));
    row->addWidget(nameLabel, 1);
    QPointer<EsportsScheduleScreen> self(this);
    auto *add = schedIconButton(QStringLiteral("group_add"), 18, [] { return Hub::accent(); },
                           L10n::tr("Adicionar clã", "Add clan", "Añadir clan"), [self, name] {
                               if (self && self->m_onAddClan)
                                   self->m_onAddClan(name);
                           }, false, 32, 16);
    add->setObjectName(QStringLiteral("schedule_add_clan"));
    add->setProperty("focusKey", m_cardKey + QStringLiteral("|add|") + name);
    row->addWidget(add, 0, Qt::AlignTop);
    column->addLayout(row);
    if (elo)
        column->addWidget(sheet_parts::label(QStringLiteral("Elo ") + QString::number(*elo),
                                []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }, 1),
                          0, Qt::AlignHCenter);
    return box;
}

QWidget *EsportsScheduleScreen::card(const UpcomingMatch &match)
{
    auto *cardBox = new QWidget;
    auto *column = new QVBoxLayout(cardBox);
    column->setContentsMargins(kSchedCardPad, kSchedCardPad, kSchedCardPad, kSchedCardPad);
    column->setSpacing(0);

    m_cardKey = match.matchId;
    // Top row: logo, hour, competition, calendar.
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *logo = new NetworkImage(QSize(32, 32), [](QPainter &p, const QRectF &r) {
        icons::paint(p, r, QStringLiteral("emoji_events"), Hub::accent(), 26);
    });
    logo->setFadeDuration(150);
    if (match.competitionLogoUrl)
        logo->setUrl(*match.competitionLogoUrl);
    top->addWidget(logo);
    top->addWidget(sheet_parts::label(sched_rules::hour(match.startsAt), []() -> const TextStyle & { return Hub::number(16, Hub::accent()); }, 1));
    top->addWidget(sheet_parts::label(match.competition, []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }, 1), 1);
    const QString title = UpcomingMatchCalendar::title(match.teamA, match.teamB, match.competition);
    auto *calendar = schedIconButton(QStringLiteral("event_available"), 20, [] { return Hub::accent(); },
                                L10n::tr("Adicionar ao calendário", "Add to calendar", "Añadir al calendario"),
                                [match, title] { UpcomingMatchCalendar::add(match, title); }, false, 36, 18);
    calendar->setObjectName(QStringLiteral("schedule_calendar"));
    calendar->setProperty("focusKey", match.matchId + QStringLiteral("|calendar"));
    top->addWidget(calendar);
    column->addLayout(top);

    // Teams.
    auto *teams = new QHBoxLayout;
    teams->setSpacing(0);
    teams->addWidget(team(match.teamA, match.eloA), 1, Qt::AlignTop);
    auto *vs = new QWidget;
    auto *vsBox = new QVBoxLayout(vs);
    vsBox->setContentsMargins(0, 14, 0, 0);
    vsBox->addWidget(sheet_parts::label(QStringLiteral("vs"), []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }, 1));
    teams->addWidget(vs, 0, Qt::AlignTop);
    teams->addWidget(team(match.teamB, match.eloB), 1, Qt::AlignTop);
    column->addLayout(teams);
    column->addSpacing(4);

    // Compare and Stream.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPointer<EsportsScheduleState> state(m_state);
    auto *compare = new HubFilledButton([] { return L10n::tr("Comparar", "Compare", "Comparar"); },
                                        [] { return Hub::accent(); }, [] { return Hub::onAccent(); },
                                        QStringLiteral("compare_arrows"));
    compare->setObjectName(QStringLiteral("schedule_compare"));
    compare->setProperty("focusKey", match.matchId + QStringLiteral("|compare"));
    compare->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(compare, &QAbstractButton::clicked, this, [state, match] {
        if (state)
            state->openStats(match);
    });
    buttons->addWidget(compare, 1);
    const bool streamable = sched_rules::hasStream(match);
    const bool expanded = streamable && m_state->isExpanded(match.matchId);
    const QString matchId = match.matchId;
    auto *stream = new PaintedBox([] { return QColor(Qt::transparent); }, HubFilledButton::kRadius,
                                  streamable ? std::function<QColor()>([] { return Hub::accent(); })
                                             : std::function<QColor()>([] { return Hub::outline(); }),
                                  1, streamable ? std::function<void()>([state, matchId] {
                                      if (state)
                                          state->toggleExpanded(matchId);
                                  })
                                                : std::function<void()>());
    stream->setObjectName(QStringLiteral("schedule_stream"));
    stream->setProperty("focusKey", match.matchId + QStringLiteral("|stream"));
    stream->setEnabled(streamable);
    const QString streamText = L10n::tr("Transmissão", "Stream", "Transmisión");
    stream->setAccessibleName(streamText);
    stream->setFixedHeight(HubFilledButton::kMinHeight);
    stream->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *streamRow = new QHBoxLayout(stream);
    streamRow->setContentsMargins(12, 0, 12, 0);
    streamRow->setSpacing(8);
    streamRow->addStretch(1);
    const auto ink = streamable ? std::function<QColor()>([] { return Hub::accent(); })
                                : std::function<QColor()>([] { return Hub::textDim(); });
    streamRow->addWidget(new GlyphIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("live_tv"), 18, ink));
    auto *streamLabel = new TextLabel([streamText] { return streamText; },
                                      streamable ? SchedStyleFn([]() -> const TextStyle & { return Hub::body(14, Hub::accent(), 700); })
                                                 : SchedStyleFn([]() -> const TextStyle & { return Hub::body(14, Hub::textDim(), 700); }));
    streamLabel->setMaxLines(1);
    streamRow->addWidget(streamLabel, 0, Qt::AlignVCenter);
    streamRow->addStretch(1);
    buttons->addWidget(stream, 1);
    column->addLayout(buttons);

    if (expanded) {
        column->addSpacing(10);
        column->addWidget(UpcomingMatchStreams::links(match));
    }

    auto *face = new AppCard(cardBox, QMargins(0, 0, 0, 0));
    face->setObjectName(QStringLiteral("schedule_card"));
    cardBox->setObjectName(QStringLiteral("schedule_card_body"));
    return face;
}

void EsportsScheduleScreen::rebuildFilters()
{
    QWidget *focused = focusWidget();
    const QString focusName =
        focused && m_filters->isAncestorOf(focused) && focused != m_clear ? focused->accessibleName() : QString();
    while (QLayoutItem *item = m_filtersColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int active = m_state->activeCount();
    m_clear->setVisible(active >= 1);
    m_clear->setEnabled(active >= 1);
    const sched_rules::ScheduleOptions opts = m_state->options();
    const sched_rules::ScheduleFilters &f = m_state->filters();
    QPointer<EsportsScheduleState> state(m_state);
    const auto group = [&](const QString &title, const QStringList &values, const std::optional<QString> &selection,
                           const std::function<QString(const QString &)> &labelOf, EsportsScheduleState::Group g) {
        if (values.isEmpty())
            return;
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("schedule_filter_group"));
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 14);
        col->setSpacing(6);
        col->addWidget(sheet_parts::label(title, []() -> const TextStyle & { return Hub::title(13, Hub::text()); }, 1));
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(8, 8, chips);
        for (const QString &value : values) {
            flow->addWidget(schedChoiceChip(labelOf(value), selection == value, [state, g, value] {
                if (state)
                    state->choose(g, value);
            }));
        }
        col->addWidget(chips);
        m_filtersColumn->addWidget(box);
    };
    const auto same = [](const QString &v) { return v; };
    const std::optional<QString> streamSel =
        f.stream ? std::optional<QString>(*f.stream ? QStringLiteral("true") : QStringLiteral("false")) : std::nullopt;
    group(L10n::tr("Transmissão", "Stream", "Transmisión"), {QStringLiteral("true"), QStringLiteral("false")}, streamSel,
          [](const QString &v) {
              return v == QLatin1String("true") ? L10n::tr("Com transmissão", "With stream", "Con transmisión")
                                                : L10n::tr("Sem transmissão", "Without stream", "Sin transmisión");
          },
          EsportsScheduleState::Group::stream);
    group(L10n::tr("Campeonato", "Competition", "Campeonato"), opts.competitions, f.competition, same,
          EsportsScheduleState::Group::competition);
    group(L10n::tr("Plataforma", "Platform", "Plataforma"), opts.platforms, f.platform,
          [](const QString &v) { return match_links::platformLabel(v); }, EsportsScheduleState::Group::platform);
    group(QStringLiteral("Streamer"), opts.streamers, f.streamer, same, EsportsScheduleState::Group::streamer);
    m_filtersColumn->addStretch(1);
    if (!focusName.isEmpty() && m_state->filtersOpen()) {
        for (QWidget *w : m_filtersColumn->parentWidget()->findChildren<QWidget *>()) {
            if (w->accessibleName() == focusName && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}
