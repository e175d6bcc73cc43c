#pragma once

// The page of one war, pushed over the window by the hubs' war rows and the recap. The clan view
// (a clan war given): the summary card and a row per member with the attack's result and the
// member's defence. The player view (only a player war): the summary card, the player's attacks
// and the defence of the player's base. Without either war it shows a note and checks nothing.
//
//   HubPage "War details" (max 760)
//     scroll: summary card
//             16
//             SectionHeader "Player performance" + member card  |  "Attacks" + rows, "Base defense" + card
//             max(safe-area bottom, 16) + 24

#include "services/hub/war_detail_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class HubPage;
class QScrollArea;
class QVBoxLayout;
class StatsRepository;
class UsageScreen;
class VerifiedAccounts;

// The named arguments of WarDetailScreen::show.
struct WarDetailOptions {
    std::optional<RecentClanWar> clanWar;
    // Makes the member rows tappable: the page closes, then this runs with the member's tag.
    std::function<void(const QString &memberTag)> onSelectPlayer;
    // Runs after a tag was saved.
    std::function<void()> onUpdated;
};

class WarDetailScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMaxWidth = 760;

    struct Config {
        std::optional<RecentPlayerWar> playerWar;
        std::optional<RecentClanWar> clanWar;
        QString name;
        QString tag;
        StatsRepository *repository = nullptr;
        std::function<void()> onUpdated;
        std::function<void(const QString &memberTag)> onSelectPlayer;
    };

    // Pushes the page over the context's window.
    static void show(QWidget *context, std::optional<RecentPlayerWar> playerWar, StatsRepository &repository,
                     const QString &name, const QString &tag, WarDetailOptions options = {});
    // The widget's own show() stays callable beside the static one.
    using QWidget::show;

    // Opens the tagging sheet of one attack; completes with what it saved, or none.
    using TaggingSheetOpener =
        std::function<QCoro::Task<std::optional<AttackTagging>>(QWidget *context, AttackTaggingRequest request)>;
    // The process-wide sheet of the tagging entries, set once by the interface that owns the sheet;
    // without one no tagging entry is shown.
    static void setTaggingSheetOpener(TaggingSheetOpener opener);
    static bool hasTaggingSheetOpener();

    // The resolver defaults to TacticalAccess over the repository (none without one); accounts to
    // the process-wide ones.
    explicit WarDetailScreen(Config config, WarDetailScreenState::EditorResolver resolver = {},
                             VerifiedAccounts *accounts = nullptr, QWidget *parent = nullptr);
    ~WarDetailScreen() override;

    WarDetailScreenState *state() const { return m_state; }
    HubPage *page() const { return m_page; }
    UsageScreen *usageScreen() const { return m_usage; }
    // The scrolled column of the page's body, rebuilt when a working copy changes.
    QWidget *content() const { return m_content; }

private:
    void rebuild();
    QWidget *buildContent();
    QWidget *summaryCard();
    QWidget *clanMembers();
    QWidget *playerPerformance();
    QWidget *memberRow(const ClanWarMemberPerformance &member, bool divider);
    // The tagging line of a member (clan view) or the tagging card (player view); null without an
    // editor or a sheet.
    QWidget *taggingEntry(const ClanWarMemberPerformance *member);
    void openTagging(const ClanWarMemberPerformance *member);
    static QCoro::Task<void> runTagging(QPointer<WarDetailScreen> self, QString memberTag,
                                        AttackTaggingRequest request);

    Config m_config;
    WarDetailScreenState *m_state;
    UsageScreen *m_usage;
    HubPage *m_page;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_content;
};
