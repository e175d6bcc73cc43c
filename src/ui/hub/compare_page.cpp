/*
 * Shows two profiles side by side: both identities with the actions, a row per metric, optional
 * module tiles and the war history of one side at a time. bodyHooks ties the page to a profile tab
 * by supplying the functions that load the compared profile, build the page and end the
 * comparison. The page keeps its own copies of both profiles, while the picked side lives in
 * HubProfileTabState. A new column count or header inset rebuilds the whole content; a new side
 * refills only the history list.
 */
#include "ui/hub/compare_page.h"

#include "core/l10n.h"
#include "services/hub/hub_compare.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/hub/profile_home_model.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/components/cards.h"
#include "ui/components/fan_content_disclaimer.h"
#include "ui/components/identity_marks.h"
#include "ui/components/rows.h"
#include "ui/design/app_layout.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/hub/compare_selector_sheet.h"
#include "ui/hub/hub_segmented.h"
#include "ui/hub/metric_sheets.h"
#include "ui/hub/module_columns.h"
#include "ui/hub/profile_home.h"
#include "ui/hub/war_row.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

QWidget *compareTextWidget(std::function<QString()> text, TextLabel::StyleFn style, Qt::Alignment align,
                           int maxLines = 0)
{
    auto *label = new TextLabel(std::move(text), std::move(style));
    label->setAlignment(align);
    // Zero leaves the label's own line limit untouched.
    if (maxLines > 0)
        label->setMaxLines(maxLines);
    return label;
}

QWidget *compareSpacer(int height)
{
    auto *gap = new QWidget;
    gap->setFixedHeight(height);
    return gap;
}

} // namespace

namespace compare_page {

namespace {

CompareTileSource &tileSource()
{
    // Being local to the function, the source is created on first use, so it can be set even while
    // other static objects are still being initialised. One source serves every page in the
    // process.
    static CompareTileSource source;
    return source;
}

QList<QWidget *> moduleTiles(HubProfileTabState &state, const HomeData &main, const HomeData &compared)
{
    // Without a source the list is empty, and rebuild then leaves out the tiles' section title as
    // well.
    return tileSource() ? tileSource()(state, main, compared) : QList<QWidget *>();
}

} // namespace

void setModuleTileSource(CompareTileSource source)
{
    // The source is read during rebuild, so a page already on screen keeps its tiles until it next
    // rebuilds.
    tileSource() = std::move(source);
}

CompareSelectorOpener selectorOpener(QWidget *context, SavedTagsState &store, bool isClan)
{
    // The context is guarded, and once it is gone the opener answers with no tag. The store is
    // held as a plain pointer and has to outlive the opener.
    QPointer<QWidget> guard(context);
    SavedTagsState *saved = &store;
    return [guard, saved, isClan](CompareSelectorRequest request) -> QCoro::Task<std::optional<QString>> {
        if (!guard)
            co_return std::nullopt;
        CompareSelectorSheetState::Fields fields;
        fields.savedTags = saved;
        fields.isClan = isClan;
        fields.activeTag = request.ownTag;
        fields.compareTag = request.compareTag;
        fields.onRegister = request.registerTag;
        fields.onSearch = request.search;
        // The captures live in the lambda object, not in the coroutine's frame. They are last read
        // while the arguments of this call are built, before the wait; code added after it can't
        // count on them unless the opener is known to be still alive.
        co_return co_await CompareSelectorSheet::open(guard, std::move(fields));
    };
}

HubProfileBody::CompareHooks bodyHooks(HubProfileTabState &state, std::function<void()> openAccounts,
                                       std::function<void(const HomeData &main, HubMetric metric)> openDetail,
                                       std::function<QWidget *(const HomeData &main, const HomeData &other)>
                                           reportAction)
{
    // The hooks may be called after the tab is gone, so those that use the state go through this
    // guard and check it first.
    QPointer<HubProfileTabState> guard(&state);
    ProfileEnv env;
    env.isClan = state.isClan();
    // A plain pointer to the state's filters, not covered by the guard: the empty war list and the
    // history page opened with this env need the filters to be still alive.
    env.filters = &state.deps().filters;
    env.wars.compareWithOpponent = [guard](const QString &tag, const QString &name, const QString &clanTag,
                                           const QString &modality, qint64 teamSize) {
        if (guard)
            guard->compareWithOpponent(tag, name, clanTag, modality, int(teamSize));
    };
    env.wars.viewOpponent = [guard](const QString &tag, const QString &name) {
        if (guard)
            guard->viewOpponent(tag, name);
    };

    // The lambdas below copy env as it stands here, so a field set on it further down would not
    // reach them.
    ComparePage::Hooks page;
    const bool isClan = env.isClan;
    page.warRow = [env, isClan](const HomeData &side, const WarLine &line, bool divider) {
        WarRowOptions o;
        o.clanHub = isClan;
        o.actions = true;
        o.divider = divider;
        return war_row::build(side, line, o, env.wars);
    };
    page.emptyWarList = [env] { return war_row::buildEmptyList(env.filters, true); };
    page.openWarHistory = [env](QWidget *context, const HomeData &side) {
        profile_home::openWarHistory(context, side, env);
    };
    page.action = [](const QString &icon, std::function<QString()> label, std::function<void()> onTap,
                     const QString &tooltip) -> QWidget * {
        return new LabeledAction(icon, std::move(label), std::move(onTap), tooltip);
    };
    page.openAccounts = std::move(openAccounts);
    page.reportAction = std::move(reportAction);

    HubProfileBody::CompareHooks hooks;
    hooks.loadCompare = [guard](const QString &tag, bool forceRefresh) {
        if (guard)
            return guard->loadCompare(tag, forceRefresh);
        // The tab is gone: a load that fails, never an empty one.
        return SharedTask<HomeData>([]() -> QCoro::Task<HomeData> {
            throw std::runtime_error("compare tab gone");
            // Never reached, but a co_return makes this lambda a coroutine. Without it the
            // exception would hit the caller of loadCompare directly instead of being kept in the
            // task and raised when the result is awaited.
            co_return HomeData();
        }());
    };
    hooks.content = [guard, page, openDetail](const HomeData &main, const HomeData &other,
                                              QWidget *parent) -> QWidget * {
        if (!guard)
            return new QWidget(parent);
        // Each page gets its own copy of the hooks, because openDetail is bound to this page's
        // main profile; a metric row then passes only its metric. With no openDetail given, the
        // hook stays empty and the rows take no tap.
        ComparePage::Hooks sideHooks = page;
        if (openDetail)
            sideHooks.openDetail = [openDetail, main](HubMetric metric) { openDetail(main, metric); };
        return new ComparePage(*guard, main, other, sideHooks, parent);
    };
    hooks.end = [guard] {
        if (guard)
            guard->endCompare();
    };
    return hooks;
}

} // namespace compare_page

ComparePage::ComparePage(HubProfileTabState &state, HomeData main, HomeData compared, Hooks hooks, QWidget *parent)
    : BandScrollArea(parent), m_state(state), m_main(std::move(main)), m_compared(std::move(compared)),
      m_hooks(std::move(hooks))
{
    // Has to run before the connection below, whose handler uses the side picker and the history
    // list that rebuild creates.
    rebuild();
    // Only the list follows the side picker: the page keeps its scroll position.
    connect(&m_state, &HubProfileTabState::compareSideChanged, this, [this] {
        // Any side other than 0 selects the second name, the same mapping warHistory uses when it
        // creates the picker.
        m_sidePicker->setSelected(m_state.compareSide() != 0 ? 1 : 0);
        fillHistory();
    });
}

void ComparePage::resizeEvent(QResizeEvent *event)
{
    BandScrollArea::resizeEvent(event);
    // A rebuild replaces every widget, so it happens only when the width crosses into another
    // column count. rebuild stores the new count first, so a resize that it sets off itself finds
    // the two equal and stops here.
    if (AppLayout::columnsOf(this) != m_columns)
        rebuild();
}

void ComparePage::setHeaderInset(int inset)
{
    // Repeated calls with the same inset cost nothing. A new one changes the top margin: an inset
    // of 40 makes it 40 + kTopSpace.
    if (inset == m_headerInset)
        return;
    m_headerInset = inset;
    rebuild();
}

void ComparePage::rebuild()
{
    m_columns = AppLayout::columnsOf(this);
    // These lists point into the content that setContent replaces at the end. They are emptied
    // first, then filled again by header, metricsCard and warHistory.
    m_warRows.clear();
    m_metricRows.clear();
    m_actions.clear();
    auto *column = new QWidget;
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, m_headerInset + kTopSpace, 0, kBottomSpace);
    l->setSpacing(0);
    l->addWidget(header());

    auto *help = new CardIconButton(
        QStringLiteral("help_outline_rounded"),
        [] {
            return L10n::tr(QStringLiteral("O que cada métrica mede"), QStringLiteral("What each metric measures"),
                            QStringLiteral("Qué mide cada métrica"));
        },
        [this] { hub_widgets::showAllMetricsGuide(this, m_state.isClan()); });
    l->addWidget(new SectionHeader(
        [] { return L10n::tr(QStringLiteral("Métricas do período"), QStringLiteral("Period metrics"),
                             QStringLiteral("Métricas del período")); },
        help));
    l->addWidget(metricsCard());
    if (const QList<QWidget *> tiles = compare_page::moduleTiles(m_state, m_main, m_compared); !tiles.isEmpty()) {
        l->addWidget(new SectionHeader([] {
            return L10n::tr(QStringLiteral("O que você quer analisar?"), QStringLiteral("What do you want to analyze?"),
                            QStringLiteral("¿Qué quieres analizar?"));
        }));
        // ModuleColumns gets one more than the page's own count: a page with 1 column passes 2.
        l->addWidget(new ModuleColumns(m_columns + 1, tiles));
    }
    l->addWidget(new SectionHeader([] {
        return L10n::tr(QStringLiteral("Histórico de guerras"), QStringLiteral("War history"),
                        QStringLiteral("Historial de guerras"));
    }));
    l->addWidget(warHistory());
    l->addWidget(compareSpacer(kDisclaimerGap));
    l->addWidget(new FanContentDisclaimer(false));
    l->addStretch(1);

    setContent(AppLayout::limit(m_columns, column));
}

QWidget *ComparePage::header()
{
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(compareTextWidget(
        [] { return L10n::tr(QStringLiteral("Comparando"), QStringLiteral("Comparing"), QStringLiteral("Comparando")); },
        []() -> const TextStyle & { return AppText::caption(Hub::textDim(), true); }, Qt::AlignLeft | Qt::AlignTop));

    auto *sides = new QHBoxLayout;
    sides->setContentsMargins(0, 0, 0, 0);
    sides->setSpacing(12);
    // Both sides have stretch 1 and the "x" has 0, so the sides share the remaining width evenly.
    sides->addWidget(side(m_main, true), 1, Qt::AlignTop);
    sides->addWidget(compareTextWidget([] { return QStringLiteral("x"); },
                                       []() -> const TextStyle & { return AppText::subtitle(Hub::textDim()); },
                                       Qt::AlignHCenter | Qt::AlignTop),
                     0, Qt::AlignTop);
    sides->addWidget(side(m_compared, false), 1, Qt::AlignTop);
    l->addLayout(sides);
    // The layout adds its spacing of 10 above and below this spacer, so both are taken off here.
    // For a kActionsGap of 24 the spacer is 4 high, and 10 + 4 + 10 gives 24 again. The constant
    // has to be at least 20, or the height turns negative.
    l->addWidget(compareSpacer(kActionsGap - l->spacing() * 2));

    QPointer<HubProfileTabState> state(&m_state);
    struct Action {
        QString icon;
        std::function<QString()> label;
        QString tooltip;
        std::function<void()> onTap;
    };
    // Labels are functions, but tooltips are plain strings translated right here, so a tooltip
    // keeps its language until the next rebuild. "End" has to stay last, since the report button
    // is placed relative to the end of the list.
    QList<Action> list;
    list.append({QStringLiteral("compare_arrows_rounded"),
                 [] { return L10n::tr(QStringLiteral("Trocar comparado"), QStringLiteral("Change compared"),
                                      QStringLiteral("Cambiar comparado")); },
                 L10n::tr(QStringLiteral("Comparar com outro"), QStringLiteral("Compare with another"),
                          QStringLiteral("Comparar con otro")),
                 [state] {
                     if (state)
                         state->openCompareModal();
                 }});
    if (m_hooks.openAccounts)
        list.append({QStringLiteral("swap_horiz_rounded"),
                     [] { return L10n::tr(QStringLiteral("Trocar principal"), QStringLiteral("Change main"),
                                          QStringLiteral("Cambiar principal")); },
                     L10n::tr(QStringLiteral("Trocar o principal"), QStringLiteral("Change the main one"),
                              QStringLiteral("Cambiar el principal")),
                     m_hooks.openAccounts});
    list.append({QStringLiteral("close_rounded"),
                 [] { return L10n::tr(QStringLiteral("Encerrar"), QStringLiteral("End"), QStringLiteral("Terminar")); },
                 L10n::tr(QStringLiteral("Encerrar a comparação"), QStringLiteral("End the comparison"),
                          QStringLiteral("Terminar la comparación")),
                 [state] {
                     if (state)
                         state->endCompare();
                 }});
    // The hook makes the buttons; without it the header has no action row at all.
    if (m_hooks.action) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        QList<QWidget *> buttons;
        for (const Action &a : list)
            buttons.append(m_hooks.action(a.icon, a.label, a.onTap, a.tooltip));
        // The comparison report takes the slot before "End".
        if (m_hooks.reportAction && m_state.isClan() && m_main.clanSummary && m_compared.clanSummary) {
            // The hook may return null, and then nothing is added. With "Change compared", "Change
            // main" and "End" there are 3 buttons, so the report goes in at index 2 and "End"
            // moves to 3.
            if (QWidget *report = m_hooks.reportAction(m_main, m_compared))
                buttons.insert(buttons.size() - 1, report);
        }
        for (QWidget *button : buttons) {
            m_actions.append(button);
            // Every button sits centred in its own slot of equal stretch, so the row divides
            // evenly however long the labels are.
            auto *slot = new QWidget;
            auto *sl = new QHBoxLayout(slot);
            sl->setContentsMargins(0, 0, 0, 0);
            sl->addWidget(button, 0, Qt::AlignHCenter | Qt::AlignTop);
            row->addWidget(slot, 1);
        }
        l->addLayout(row);
    }
    return new AppCard(body, components::contentCardPadding());
}

QWidget *ComparePage::side(const HomeData &data, bool main)
{
    // The main side hugs the left edge in the accent colour, the compared one the right edge in
    // the info colour. metricsCard uses the same two colours for the values, which is how a reader
    // tells whose number is whose.
    const Qt::Alignment align = (main ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop;
    const std::function<QColor()> color = main ? std::function<QColor()>([] { return Hub::accent(); })
                                               : std::function<QColor()>([] { return Hub::info(); });
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    // A player passes an empty icon name, and a profile without a picture an empty address.
    auto *avatar = new HubAvatar(data.name, m_state.isClan() ? QStringLiteral("shield_rounded") : QString(),
                                 data.avatarUrl.value_or(QString()), HubAvatar::kSize);
    l->addWidget(avatar, 0, align);
    const QString name = data.name;
    l->addWidget(compareTextWidget([name] { return name; },
                                   [color]() -> const TextStyle & { return AppText::body(color(), true); }, align, 2));
    if (!data.subtitle.isEmpty()) {
        const QString subtitle = data.subtitle;
        l->addWidget(compareTextWidget([subtitle] { return subtitle; },
                                       []() -> const TextStyle & { return AppText::caption(Hub::textDim()); }, align,
                                       1));
    }
    return box;
}

QWidget *ComparePage::metricsCard()
{
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const QList<HubMetric> metrics = hub_compare::metricRows(m_state.isClan());
    for (qsizetype i = 0; i < metrics.size(); ++i) {
        const HubMetric metric = metrics[i];
        // Both texts are worked out once, from the page's own copies, so new profile data needs a
        // new page.
        const QString a = hub_compare::valueText(m_main, metric);
        const QString b = hub_compare::valueText(m_compared, metric);
        ValueRow::Fields f;
        f.label = [metric] { return metric.label(); };
        // The row's three places read as main value, "x", compared value: the "x" takes the value
        // place so that it stands between the two numbers.
        f.middle = compareTextWidget([a] { return a; },
                                     []() -> const TextStyle & { return AppText::body(Hub::accent(), true); },
                                     Qt::AlignRight | Qt::AlignVCenter, 1);
        f.value = [] { return QStringLiteral("x"); };
        f.valueColor = [] { return Hub::textDim(); };
        f.trailing = compareTextWidget([b] { return b; },
                                       []() -> const TextStyle & { return AppText::body(Hub::info(), true); },
                                       Qt::AlignRight | Qt::AlignVCenter, 1);
        if (m_hooks.openDetail) {
            const auto open = m_hooks.openDetail;
            f.onTap = [open, metric] { open(metric); };
        }
        // The line is drawn on every row but the first.
        f.divider = i > 0;
        auto *row = new ValueRow(f);
        m_metricRows.append(row);
        l->addWidget(row);
    }
    return new AppCard(body, components::listCardPadding());
}

QWidget *ComparePage::warHistory()
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const QString nameA = m_main.name;
    const QString nameB = m_compared.name;
    QPointer<HubProfileTabState> state(&m_state);
    // Picking a name only writes the side to the state. The list changes when compareSideChanged
    // comes back to the handler set in the constructor, so a change made elsewhere takes the same
    // path.
    m_sidePicker = new HubSegmented([nameA, nameB] { return QStringList{nameA, nameB}; },
                                    m_state.compareSide() != 0 ? 1 : 0, [state](int index) {
                                        if (state)
                                            state->setCompareSide(index);
                                    });
    l->addWidget(m_sidePicker);
    l->addWidget(compareSpacer(kHistoryGap));
    // This holder and its layout stay in place between side changes, and fillHistory swaps what is
    // inside. It has to exist before the call below.
    m_historyList = new QWidget;
    auto *hl = new QVBoxLayout(m_historyList);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    l->addWidget(m_historyList);
    fillHistory();
    return box;
}

void ComparePage::fillHistory()
{
    m_warRows.clear();
    QLayout *hl = m_historyList->layout();
    // takeAt hands over the layout item but leaves its widget a child of the holder, so both have
    // to be freed. The loop ends when takeAt returns null on the empty layout.
    while (QLayoutItem *item = hl->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const HomeData &side = hub_compare::historySide(m_state.compareSide(), m_main, m_compared);
    const QList<WarLine> lines = hub_compare::listedLines(side);
    if (lines.isEmpty()) {
        // Without this hook a side with no listed wars leaves the space under the picker blank.
        if (m_hooks.emptyWarList)
            hl->addWidget(m_hooks.emptyWarList());
        return;
    }
    auto *body = new QWidget;
    auto *cl = new QVBoxLayout(body);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    if (m_hooks.warRow) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QWidget *row = m_hooks.warRow(side, lines[i], i > 0);
            m_warRows.append(row);
            cl->addWidget(row);
        }
    }
    // The link needs a way to open the history too, and it is added even when no warRow hook has
    // filled the card.
    if (hub_compare::hasHistoryLink(side) && m_hooks.openWarHistory) {
        const auto open = m_hooks.openWarHistory;
        // The tap comes long after this call, so the handler keeps its own copy of the profile
        // instead of the local reference.
        const HomeData copy = side;
        // The label is given the size of the side's whole warLines, not the number of rows listed
        // above.
        const QString link = profile_home::seeHistoryLabel(side.warLines.size());
        QPointer<ComparePage> self(this);
        m_historyLink = new CardLink([link] { return link; }, [open, copy, self] {
            if (self)
                open(self, copy);
        });
        cl->addWidget(m_historyLink);
    } else {
        m_historyLink = nullptr;
    }
    hl->addWidget(new AppCard(body, components::listCardPadding()));
}
