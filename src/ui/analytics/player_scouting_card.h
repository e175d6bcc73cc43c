#pragma once

// The esports-style card of one member's scouting record, and the grid of one collapsed card per
// clan member.
//
//   ┌ AppCard ──────────────────────────────────────────────┐
//   │ heading (1 line …)                        [67 OVR ⓘ]   │  locked: [⌛ 4/5 wars]
//   │ [#TAG · CV15]                                          │
//   │ ─────────────────────────────────────────────────────  │
//   │ Star efficiency ................................ 61.2% │  five key figures
//   │ expanded: ResultBar, legend, patterns | three rule texts | Feedback │
//   │ [ View Analytical Scouting ]                   [↗]     │
//   └────────────────────────────────────────────────────────┘
//
// The card keeps its expanded flag, the team record it built from the clan's wars and its pattern
// summary across new configurations; the summary is computed again only when the attack list or
// the team record in use is another one.

#include "core/async/shared_task.h"
#include "data/models/recent_clan_war.h"
#include "services/analytics/scouting_rules.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QTimer;
class QVBoxLayout;

class PlayerScoutingCard : public QWidget {
    Q_OBJECT

public:
    using Attacks = std::shared_ptr<const QList<scouting_rules::PatternAttack>>;
    using TeamRecord = std::shared_ptr<const scouting_rules::Team>;
    using WarsTask = SharedTask<QList<RecentClanWar>>;

    struct Config {
        ClanMemberScouting member;
        // The clan's pattern attacks; wins over the team built from teamWars.
        TeamRecord team;
        std::optional<WarsTask> teamWars;
        // The player's own entries; none: no pattern data.
        Attacks attacks;
        bool initiallyExpanded = false;
        bool showTag = false;
        std::optional<QString> title;
        std::function<void()> onOpen;
    };

    explicit PlayerScoutingCard(Config config, QWidget *parent = nullptr);

    // A new configuration: the card keeps its flag, its team and its summary where they still hold.
    void setConfig(Config config);
    const Config &config() const { return m_config; }

    bool isExpanded() const;
    void toggle();
    // The record the patterns are measured against: the given team, else the one built from the wars.
    const scouting_rules::Team *teamInUse() const;
    // How many times the pattern summary was computed.
    int summaryRuns() const { return m_summaryRuns; }
    // The summary shown now; none while collapsed or without pattern data.
    const std::optional<scouting_rules::PatternSummary> &summary() const { return m_summary; }

    QWidget *ovrBadge() const { return m_badge; }
    QWidget *toggleButton() const { return m_toggle; }
    QWidget *openButton() const { return m_open; }

private:
    void rebuild();
    void listenTeam();
    const scouting_rules::PatternSummary &patternInfo();
    QWidget *fullCard();
    QWidget *lockedCard();

    Config m_config;
    std::optional<bool> m_expanded;
    TeamRecord m_ownTeam;
    std::optional<scouting_rules::PatternSummary> m_summary;
    const void *m_summaryAttacks = nullptr;
    const void *m_summaryTeam = nullptr;
    int m_summaryRuns = 0;
    // Counts the waits, so that only the latest one lands.
    int m_listen = 0;
    QVBoxLayout *m_box;
    QWidget *m_content = nullptr;
    QWidget *m_badge = nullptr;
    QWidget *m_toggle = nullptr;
    QWidget *m_open = nullptr;
};

// One collapsed card per member, three columns from 900 px, two from 560, else one; rows are built
// as they scroll into view and the cards of a row share the tallest height.
class EsportsPlayerCardsGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 12;

    EsportsPlayerCardsGrid(QList<ClanMemberScouting> members, std::function<void(const QString &tag)> onOpenPlayer,
                           std::shared_ptr<const QList<RecentClanWar>> recentWars, QWidget *parent = nullptr);
    ~EsportsPlayerCardsGrid() override;

    static int columnsFor(int width);
    int columns() const { return m_columns; }
    // Rows built so far.
    int builtRows() const { return int(m_rows.size()); }
    int rowCount() const;
    // The card of a member, nullptr when its row is not built yet.
    PlayerScoutingCard *cardAt(int index) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    // New recent wars: the team record is built again when the list is another one.
    void setRecentWars(std::shared_ptr<const QList<RecentClanWar>> recentWars);
    // Times the team record was built.
    int teamBuilds() const { return m_teamBuilds; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    PlayerScoutingCard *card(int index);
    const PlayerScoutingCard::TeamRecord &all();
    void relayout();
    // Builds the first row at once, and the rows in view at once after a scroll (scrolled); the
    // others on later turns.
    void fill(bool scrolled);
    void fillTo(int reach);
    // Builds the next row when the built ones end above reach; whether it built one.
    bool fillRow(int reach);

    QList<ClanMemberScouting> m_members;
    std::function<void(const QString &)> m_onOpenPlayer;
    std::shared_ptr<const QList<RecentClanWar>> m_recentWars;
    PlayerScoutingCard::TeamRecord m_all;
    int m_teamBuilds = 0;
    QList<QPointer<PlayerScoutingCard>> m_cards;
    QList<QWidget *> m_rows;
    int m_columns = 0;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_list = nullptr;
    // Builds the rows still missing in this screen and the next, a row a turn.
    QTimer *m_more = nullptr;
};
