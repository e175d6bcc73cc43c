/*
 * Lays the tactical analytics out as a header, a coverage card and a column of charts, which
 * rebuild makes anew from the clan's or the player's summary. The records go into m_all, and
 * m_shown holds what the filter leaves for the charts. The first cards are made at once; the rest
 * wait in m_pending and are appended to m_cards, one stage per event loop turn. m_build numbers
 * the builds so that turns queued for an older one do nothing, and finishBuilding runs what is
 * left without waiting. TacticalCardPairLayout sets two cards side by side or stacked.
 */
#include "ui/tactical/tactical_analytics_section.h"

#include "core/l10n.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/tactical/sankey_flow_card.h"
#include "ui/tactical/tactical_bar_cards.h"
#include "ui/tactical/tactical_catalog_sheet.h"
#include "ui/tactical/tactical_coverage_card.h"
#include "ui/tactical/tactical_efficiency_matrix_card.h"
#include "ui/tactical/tactical_findings_card.h"
#include "ui/tactical/tactical_insights_cards.h"
#include "ui/tactical/tactical_profiles_card.h"
#include "ui/tactical/tactical_war_cards.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/item_list_layout.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSectionBlockGap = 12;

} // namespace

// Just the first two items count. Side by side the taller card sets the height, stacked the
// heights and the gap add up, so cards of 200 and 260 px need 260, or 460 plus kGap.
qreal TacticalCardPairLayout::heightFor(qreal width, const QList<QLayoutItem *> &items)
{
    auto heightOf = [](QLayoutItem *item, int w) {
        return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
    };
    if (items.size() < 2)
        return items.isEmpty() ? 0 : heightOf(items[0], int(width));
    if (sideBySide(width)) {
        // Rounded down as in setGeometry, so that both cards are measured at the width they will
        // get; wrapped text could otherwise need a line more than was reserved.
        const int w = int((width - kGap) / 2);
        return std::max(heightOf(items[0], w), heightOf(items[1], w));
    }
    return heightOf(items[0], int(width)) + kGap + heightOf(items[1], int(width));
}

int TacticalCardPairLayout::heightForWidth(int width) const
{
    return int(std::ceil(heightFor(width, m_items)));
}

QSize TacticalCardPairLayout::sizeHint() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w = std::max(w, item->sizeHint().width());
    return {w, heightForWidth(w)};
}

QSize TacticalCardPairLayout::minimumSize() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w = std::max(w, item->minimumSize().width());
    // No minimum height is claimed, since the height depends on a width not known here.
    return {w, 0};
}

void TacticalCardPairLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (m_items.size() < 2) {
        if (!m_items.isEmpty())
            m_items[0]->setGeometry(rect);
        return;
    }
    if (sideBySide(rect.width())) {
        // Equal flex, both as tall as the taller one.
        const int w = (rect.width() - kGap) / 2;
        const int h = rect.height();
        m_items[0]->setGeometry(QRect(rect.left(), rect.top(), w, h));
        // QRect::right() is left + width − 1, hence the + 1. Anchoring to the right edge puts an
        // odd leftover pixel into the gap: with left 0, width 701 and w 344 the card covers 357 to
        // 700.
        m_items[1]->setGeometry(QRect(rect.right() + 1 - w, rect.top(), w, h));
        return;
    }
    // Has to match the measuring in heightFor, or the second card would overlap what follows or
    // leave a blank strip.
    const auto heightOf = [](QLayoutItem *item, int w) {
        return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
    };
    const int first = heightOf(m_items[0], rect.width());
    m_items[0]->setGeometry(QRect(rect.left(), rect.top(), rect.width(), first));
    m_items[1]->setGeometry(
        QRect(rect.left(), rect.top() + first + kGap, rect.width(), heightOf(m_items[1], rect.width())));
}

// m_column holds the one body widget that rebuild swaps. The later cards are still pending when
// the constructor returns, so code that needs them at once has to call finishBuilding first.
TacticalAnalyticsSection::TacticalAnalyticsSection(Config config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("tactical_section"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    rebuild();
}

tactical_insights::Records TacticalAnalyticsSection::extractRealRecords(const Config &config)
{
    if (config.isClan)
        return config.clanSummary ? TacticalAttackRecord::fromClan(*config.clanSummary) : tactical_insights::Records();
    return config.playerSummary ? TacticalAttackRecord::fromPlayer(*config.playerSummary, false)
                                : tactical_insights::Records();
}

// isClan stays as it was configured, so just the summary of that kind affects the charts. The
// filter, the highlight and the matrix's measure carry over.
void TacticalAnalyticsSection::setSummaries(std::optional<ClanSummary> clanSummary,
                                            std::optional<PlayerSummary> playerSummary)
{
    m_config.clanSummary = std::move(clanSummary);
    m_config.playerSummary = std::move(playerSummary);
    rebuild();
}

// An unchanged value returns early because a rebuild throws away all the cards and starts the
// staged build over.
void TacticalAnalyticsSection::setCatalogedOnly(bool on)
{
    if (on == m_catalogedOnly)
        return;
    m_catalogedOnly = on;
    rebuild();
}

QString TacticalAnalyticsSection::dataLine(bool catalogedOnly, qsizetype classified, qsizetype all)
{
    const QString n = QString::number(classified);
    const QString m = QString::number(all);
    if (catalogedOnly)
        return L10n::tr(QStringLiteral("Dados Reais da API: ") + n + QStringLiteral(" ataques classificados"),
                        QStringLiteral("Real API Data: ") + n + QStringLiteral(" classified attacks"),
                        QStringLiteral("Datos Reales de la API: ") + n + QStringLiteral(" ataques clasificados"));
    return L10n::tr(QStringLiteral("Dados Reais da API: ") + n + QStringLiteral(" de ") + m +
                        QStringLiteral(" ataques catalogados"),
                    QStringLiteral("Real API Data: ") + n + QStringLiteral(" of ") + m +
                        QStringLiteral(" attacks cataloged"),
                    QStringLiteral("Datos Reales de la API: ") + n + QStringLiteral(" de ") + m +
                        QStringLiteral(" ataques catalogados"));
}

QString TacticalAnalyticsSection::explanationLine(bool catalogedOnly)
{
    if (catalogedOnly)
        return L10n::tr("Exibindo apenas os ataques que possuem exército e base cadastrados.",
                        "Showing only attacks with army and base layout registered.",
                        "Mostrando solo ataques con ejército y diseño de base registrados.");
    return L10n::tr(
        "Exibindo todos os ataques reais das guerras. Os ainda não associados aparecem como \"a-classificar\".",
        "Showing all real war attacks. Those without army/base show as \"a-classificar\".",
        "Mostrando todos los ataques reales de guerra. Los que no tienen ejército/base aparecen como \"a-classificar\".");
}

// Names the filter in force, not what a click would switch to, with the number of attacks it lets
// through: 12 of 40 classified reads "Cataloged Only (12)" or "All War Attacks (40)".
QString TacticalAnalyticsSection::filterLabel(bool catalogedOnly, qsizetype classified, qsizetype all)
{
    if (catalogedOnly) {
        const QString n = QString::number(classified);
        return L10n::tr(QStringLiteral("Apenas Catalogados (") + n + QLatin1Char(')'),
                        QStringLiteral("Cataloged Only (") + n + QLatin1Char(')'),
                        QStringLiteral("Solo Catalogados (") + n + QLatin1Char(')'));
    }
    const QString m = QString::number(all);
    return L10n::tr(QStringLiteral("Todos os Ataques (") + m + QLatin1Char(')'),
                    QStringLiteral("All War Attacks (") + m + QLatin1Char(')'),
                    QStringLiteral("Todos los Ataques de Guerra (") + m + QLatin1Char(')'));
}

// Replaces the whole body. The order matters: the old cards' state is read before they go, the
// records are filled before headerPanel reads their counts, and m_cards points at the new box
// before a stage can run.
void TacticalAnalyticsSection::rebuild()
{
    // A turn queued by the previous build would otherwise take a stage from the new queue and
    // schedule another, leaving two chains running side by side.
    ++m_build;
    m_pending.clear();
    // New records keep the flow's highlight and the matrix's measure.
    if (m_body) {
        // The old build may not have reached this card yet; then the value saved earlier stays.
        if (auto *flow = m_body->findChild<TacticalSankeyFlowCard *>())
            m_flowHighlight = flow->highlight();
        if (auto *matrix = m_body->findChild<TacticalEfficiencyMatrixCard *>())
            m_matrixDestruction = matrix->showDestruction();
    }
    m_all = extractRealRecords(m_config);
    m_classified = std::count_if(m_all.cbegin(), m_all.cend(),
                                 [](const TacticalAttackRecord &r) { return r.isClassified(); });
    // Without the filter the shown records share the list of all records.
    m_shown.clear();
    if (m_catalogedOnly) {
        m_shown.reserve(m_classified);
        for (const TacticalAttackRecord &r : m_all) {
            if (r.isClassified())
                m_shown.append(r);
        }
    } else {
        m_shown = m_all;
    }

    // Built without a parent and added to m_column at the end, so the half-filled body is not
    // shown.
    auto *body = new QWidget;
    auto *box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(kSectionBlockGap);
    box->addWidget(headerPanel());
    // Takes all records, so the filter does not change the coverage.
    m_coverage = new TacticalCoverageCard(m_all, m_config.isClan, m_config.onOpenWar);
    box->addWidget(m_coverage);
    // The old panel goes away with the old body, so the pointer must not outlive it.
    m_empty = nullptr;
    if (m_shown.isEmpty()) {
        m_empty = emptyPanelWidget();
        box->addWidget(m_empty);
    } else {
        box->addWidget(new TacticalFindingsCard(m_shown));
        box->addWidget(new TacticalProfilesCard(m_shown, m_config.isClan));
        // The matrix is the costliest card: it starts the next turn, below the first screen.
        m_pending << [this] {
            // The stages capture just this and read the members when they run. rebuild, which
            // refills m_shown, clears the queue first, so a stage sees the records it was queued
            // for.
            auto *matrix = new TacticalEfficiencyMatrixCard(m_shown);
            if (m_matrixDestruction)
                matrix->setShowDestruction(true);
            m_cards->addWidget(matrix);
        };
        m_pending << [this] {
            auto *flow = new TacticalSankeyFlowCard(m_shown, m_config.isClan);
            flow->setHighlight(m_flowHighlight);
            m_cards->addWidget(flow);
        };
        m_pending << [this] {
            auto *pair = new QWidget;
            pair->setObjectName(QStringLiteral("tactical_chart_pair"));
            auto *pairLayout = new TacticalCardPairLayout(pair);
            pairLayout->addWidget(new ArmyComfortEfficiencyCard(m_shown));
            pairLayout->addWidget(new StarConversionStackedCard(m_shown));
            m_cards->addWidget(pair);
        };
        m_pending << [this] {
            // One stage may add several cards; the queue order is the order on screen.
            if (m_config.isClan)
                m_cards->addWidget(new TacticalPlayerArmyCard(m_shown));
            m_cards->addWidget(new TacticalOrderTargetCard(m_shown));
            m_cards->addWidget(new TacticalTimingCard(m_shown));
        };
        m_pending << [this] {
            if (m_config.isClan && m_config.clanSummary) {
                // The defences follow no filter; the recaps' attack figures do.
                using tactical_war_insights::TacticalWarInsights;
                const QList<tactical_war_insights::DefenseRecord> defenses = TacticalWarInsights::defensesFromClan(*m_config.clanSummary);
                m_cards->addWidget(new TacticalDefenseCard(defenses));
                m_cards->addWidget(new TacticalWarsCard(
                    TacticalWarInsights::warRecaps(*m_config.clanSummary, m_shown, defenses), m_shown));
            }
            m_cards->addWidget(new TacticalEvolutionCard(m_shown));
        };
    }
    m_cards = box;
    // The filter builds the section again: a focus on it moves to the new one.
    QWidget *focused = QApplication::focusWidget();
    // Looked up before the old body is hidden, because hiding a widget takes the focus away from
    // it.
    const bool filterFocused = m_body && focused && m_body->isAncestorOf(focused) &&
                               focused->objectName() == QLatin1String("tactical_filter");
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        // Without a parent the old body is left to the deferred delete below, and searches from
        // the section no longer find its children.
        m_body->setParent(nullptr);
        // A tap inside it may be under way.
        m_body->deleteLater();
    }
    m_body = body;
    m_column->addWidget(body);
    if (filterFocused) {
        // The new header has no filter button when there are no records, so the search may come
        // back empty.
        if (auto *filter = body->findChild<QWidget *>(QStringLiteral("tactical_filter")))
            filter->setFocus(Qt::OtherFocusReason);
    }
    scheduleNextStage();
}

// Posts one turn at a time, so painting and input can get in between two stages. With this as the
// context object, Qt drops the call if the section is destroyed first.
void TacticalAnalyticsSection::scheduleNextStage()
{
    if (m_pending.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, build = m_build] {
            if (build == m_build)
                runNextStage();
        },
        Qt::QueuedConnection);
}

void TacticalAnalyticsSection::runNextStage()
{
    if (m_pending.isEmpty())
        return;
    // Taken off the queue and kept in a local, so that clearing m_pending during the stage could
    // not destroy the function being run.
    const std::function<void()> stage = m_pending.takeFirst();
    stage();
    scheduleNextStage();
}

void TacticalAnalyticsSection::finishBuilding()
{
    // The queued turns find a newer build number and do nothing.
    ++m_build;
    // Runs the stages in queue order, so the cards end up where the staged build would have placed
    // them.
    while (!m_pending.isEmpty())
        m_pending.takeFirst()();
}

// Made anew by each rebuild, so the counts copied into its texts match the cards below.
// m_classified and m_all have to be up to date before the call.
QWidget *TacticalAnalyticsSection::headerPanel()
{
    auto *panel = new PaintedBox([] { return Hub::surface(); }, 20);
    panel->setObjectName(QStringLiteral("tactical_header"));
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new GlyphIcon(QStringLiteral("analytics"), 24, [] { return Hub::accent(); }), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const bool on = m_catalogedOnly;
    const qsizetype n = m_classified;
    const qsizetype m = m_all.size();
    auto *data = new TextLabel([on, n, m] { return dataLine(on, n, m); },
                               [] () -> const TextStyle & { return Hub::title(12); });
    data->setObjectName(QStringLiteral("tactical_data_line"));
    texts->addWidget(data);
    auto *explain = new TextLabel([on] { return explanationLine(on); },
                                  [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); });
    explain->setObjectName(QStringLiteral("tactical_explanation"));
    texts->addWidget(explain);
    row->addLayout(texts, 1);
    outer->addLayout(row);

    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(8, 8, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    QPointer<TacticalAnalyticsSection> self(this);
    // Depends on all records, not the shown ones: when the filter leaves nothing, the button must
    // remain as the way to switch it off.
    if (m >= 1) {
        auto *filter = new HubFilledButton([on, n, m] { return filterLabel(on, n, m); },
                                           [on] { return on ? Hub::accent() : Hub::surfaceHi(); },
                                           [on] { return on ? Hub::onAccent() : Hub::text(); },
                                           QStringLiteral("filter_alt"));
        filter->setObjectName(QStringLiteral("tactical_filter"));
        // Reads the filter at the time of the click. The rebuild it starts removes this very
        // button, which deleteLater keeps alive until the click has been handled.
        connect(filter, &QAbstractButton::clicked, this, [self] {
            if (self)
                self->setCatalogedOnly(!self->m_catalogedOnly);
        });
        flow->addWidget(filter);
    }
    if (m_config.onTagWarAttack) {
        auto *tag = new HubFilledButton(
            [] { return L10n::tr("Classificar Guerra", "Tag War Attack", "Etiquetar Ataque de Guerra"); },
            [] { return Hub::accent(); }, [] { return Hub::onAccent(); }, QStringLiteral("edit_note"));
        tag->setObjectName(QStringLiteral("tactical_tag_war"));
        connect(tag, &QAbstractButton::clicked, this, [open = m_config.onTagWarAttack] { open(); });
        flow->addWidget(tag);
    }
    auto *catalog = new HubFilledButton([] { return L10n::tr("Catálogo", "Catalog", "Catálogo"); },
                                        [] { return Hub::surfaceHi(); }, [] { return Hub::text(); },
                                        QStringLiteral("bookmarks"));
    catalog->setObjectName(QStringLiteral("tactical_catalog"));
    connect(catalog, &QAbstractButton::clicked, this, [self] {
        if (self)
            auto task = showTacticalCatalogModal(self);
    });
    flow->addWidget(catalog);
    outer->addWidget(buttons);
    return panel;
}

// Appears in two cases: no attacks at all, or the filter on with none classified. In the second
// the header still has the filter button to get back. Without the filter a single unclassified
// attack is enough for the charts.
QWidget *TacticalAnalyticsSection::emptyPanelWidget()
{
    auto *panel = new PaintedBox([] { return Hub::surface(); }, 20);
    panel->setObjectName(QStringLiteral("tactical_empty"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 28, 24, 28);
    column->setSpacing(8);
    column->addWidget(new GlyphIcon(QStringLiteral("insights"), 36, [] { return Hub::textDim(); }), 0, Qt::AlignHCenter);
    auto *title = new TextLabel(
        [] {
            return L10n::tr("Nenhum ataque classificado com Exército e Base ainda neste filtro",
                            "No attacks tagged with Army and Base yet in this filter",
                            "Aún no hay ataques etiquetados con Ejército y Base en este filtro");
        },
        [] () -> const TextStyle & { return Hub::title(14); });
    title->setAlignment(Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("tactical_empty_title"));
    column->addWidget(title);
    auto *hint = new TextLabel(
        [] {
            return L10n::tr(
                "Classifique um ataque em \"Últimas Guerras\" ou clique em \"Simular Amostra Completa\" acima para explorar a Matriz de Eficiência e a Árvore de Decisão.",
                "Tag an attack in \"Recent Wars\" or click \"Preview Full Sample\" above to explore the Efficiency Matrix and Decision Tree.",
                "Etiqueta un ataque en \"Guerras Recientes\" o toca \"Vista Previa de Muestra Completa\" arriba para explorar la Matriz de Eficiencia y el Árbol de Decisión.");
        },
        [] () -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    return panel;
}
