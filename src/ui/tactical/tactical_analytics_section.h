#pragma once

// The "Army vs Base" module of one clan or player: the war attacks of its summary as tactical
// records, a header panel with the tagged count and three buttons (the tagged-only filter, "Tag War
// Attack", "Catalog"), the coverage card over every record, then the tactical cards over the shown
// records, or one empty panel when none is shown. It fetches and stores nothing; every build derives
// the records from the summary again. Its only state is the filter, false when it is created.
//
//   [panel: icon | data line (title 12) / explanation (body 11 textDim) | buttons wrapping 8]
//   12 coverage card (all records)
//   12 empty panel (insights icon, title 14 centred, hint body 12 centred) | the cards:
//      findings, profiles, matrix, decision flow, [army comfort | star conversion] (side by side
//      from 720 px), player armies (clan), order and target, timing, defence and wars (clan with a
//      summary), evolution; each card decides itself whether it shows
//
// The header, the coverage card, the findings and the profiles are built at once; the others follow
// in five more turns of the event loop (the matrix; the decision flow; the pair; player armies,
// order and target, timing; defence, wars, evolution), so that no single turn holds the loop long.
// A new build drops the turns of the old one.

#include "data/engines/tactical_insights.h"
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"

#include "ui/tactical/sankey_flow_card.h"
#include "ui/widgets/item_list_layout.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class TacticalCoverageCard;
class TextLabel;

// Two cards side by side with equal widths and heights and a 12-px gap from a width of 720, else
// one above the other; the first stays on the left or on top.
class TacticalCardPairLayout : public ItemListLayout {
public:
    static constexpr int kGap = 12;
    static constexpr qreal kSideBySideFrom = 720;

    using ItemListLayout::ItemListLayout;

    static bool sideBySide(qreal width) { return width >= kSideBySideFrom; }
    static qreal heightFor(qreal width, const QList<QLayoutItem *> &items);

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
};

class TacticalAnalyticsSection : public QWidget {
    Q_OBJECT

public:
    struct Config {
        bool isClan = false;
        std::optional<ClanSummary> clanSummary;
        std::optional<PlayerSummary> playerSummary;
        std::function<void()> onTagWarAttack;
        std::function<void(const QString &warKey)> onOpenWar;
    };

    explicit TacticalAnalyticsSection(Config config, QWidget *parent = nullptr);

    // The records of the summary that the flag selects (a clan section reads only the clan summary).
    static tactical_insights::Records extractRealRecords(const Config &config);

    // Builds again from new summaries; the filter stays.
    void setSummaries(std::optional<ClanSummary> clanSummary, std::optional<PlayerSummary> playerSummary);
    bool catalogedOnly() const { return m_catalogedOnly; }
    void setCatalogedOnly(bool on);

    const tactical_insights::Records &allRecords() const { return m_all; }
    const tactical_insights::Records &shownRecords() const { return m_shown; }
    qsizetype classifiedCount() const { return m_classified; }

    static QString dataLine(bool catalogedOnly, qsizetype classified, qsizetype all);
    static QString explanationLine(bool catalogedOnly);
    static QString filterLabel(bool catalogedOnly, qsizetype classified, qsizetype all);

    // Whether every card of the build is in place; finishBuilding() builds the rest at once.
    bool isComplete() const { return m_pending.isEmpty(); }
    void finishBuilding();

    TacticalCoverageCard *coverageCard() const { return m_coverage; }
    // The empty panel, while no record is shown.
    QWidget *emptyPanel() const { return m_empty; }

private:
    void rebuild();
    void scheduleNextStage();
    void runNextStage();
    QWidget *headerPanel();
    QWidget *emptyPanelWidget();

    Config m_config;
    bool m_catalogedOnly = false;
    tactical_insights::Records m_all;
    tactical_insights::Records m_shown;
    qsizetype m_classified = 0;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    TacticalCoverageCard *m_coverage = nullptr;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QList<std::function<void()>> m_pending; // the turns still to come, in order
    quint64 m_build = 0;                    // counts the builds, so that an old turn knows it is stale
    // What the user chose in the cards, carried into the cards of the next build.
    SankeyHighlight m_flowHighlight;
    bool m_matrixDestruction = false;
};
