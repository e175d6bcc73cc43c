#pragma once

// The clan league card of the profile and Now tabs: the league's name and icon, the clan's place in
// its group, its stars and, on a battle day, the attacks still pending in the round; it shows the
// stored season at once and the fresh one after it. A clan known to be in no league shows nothing,
// or, where the host asks for it, the countdown to the next league start (NextLeagueCard).

#include "data/league/cwl_analyzer.h"
#include "data/league/league_entry.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AnimationController;
class BoolNotifier;
class IntNotifier;
class QTimer;
class QVBoxLayout;
class SavedTagsState;
class StatsRepository;

namespace clan_war_league_screen {

// The members of the clan's side of its current-round war who have not attacked, and the side's
// size; none outside a battle day or when the clan has no war in the round.
std::optional<std::pair<int, int>> pendingAttacks(const CwlData &data, const QString &clanTag);

class NextLeagueCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTickMs = 30000;

    NextLeagueCard(qreal topGap, AnimationController *fold, QWidget *parent = nullptr);
    // The countdown shown now.
    QString countdown() const;

private:
    void rebuild();
    qreal m_topGap;
    QPointer<AnimationController> m_fold;
    QTimer *m_tick;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};

class ClanLeagueCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        std::function<void()> onTap;
        AnimationController *fold = nullptr;
        IntNotifier *reload = nullptr;
        qreal topGap = 0;
        bool showNext = false;
        BoolNotifier *shown = nullptr;
    };
    // The league meta of the profile.
    struct Meta {
        std::optional<QString> icon;
        std::optional<QString> name;
    };
    struct View {
        CwlData data;
        std::optional<QString> iconUrl;
        std::optional<QString> leagueName;
        QList<CwlStanding> standings;
    };

    ClanLeagueCard(const QString &tag, StatsRepository &repository, Options options, QWidget *parent = nullptr);

    QCoro::Task<void> load();
    void setTag(const QString &tag);
    QString tag() const { return m_tag; }
    const std::optional<View> &view() const { return m_view; }
    bool notInLeague() const { return m_notInLeague; }
    // Whether the card shows anything now.
    bool isShown() const;

    QSize sizeHint() const override;

private:
    QCoro::Task<Meta> league(QString tag);
    void rebuild();
    QWidget *content();

    QString m_tag;
    StatsRepository &m_repo;
    Options m_options;
    std::optional<View> m_view;
    bool m_notInLeague = false;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_shownWidget;
};

// The profile tab's card of the clan: a tap opens the clan's league page over the context's window.
// It reports into shown (when given) whether it shows anything.
ClanLeagueCard *leagueCardFor(QWidget *context, const QString &clanTag, const QString &clanName,
                              StatsRepository &repository, SavedTagsState *saved, qreal topGap,
                              BoolNotifier *shown = nullptr);

// The Now tab's card of the clan (folding with the band when given its fold): the next league's
// countdown outside a league; it reports into shown and reloads when reload changes; a tap opens
// the clan's league page.
ClanLeagueCard *nowLeagueCardFor(QWidget *context, const QString &clanTag, StatsRepository &repository,
                                 SavedTagsState *saved, AnimationController *fold, BoolNotifier *shown,
                                 IntNotifier *reload);

} // namespace clan_war_league_screen
