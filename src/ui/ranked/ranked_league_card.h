#pragma once

// The ranked league summary that the profile hub and the Now tab embed for the player on display:
// league, trophies with projection, rank with zone; a tap opens the ranked league screen. It tells
// its host through the shown flag whether it shows anything, and with placeholders it also shows a
// loading card and a "Not in a ranked league" card.
//
//   ┌ 🏆 Ranked league · Legend II ……………………… › ┐
//   │ TrophiesProjection                            │
//   │ Group rank ……………………………… ▲ 12º  → 9º       │
//   └───────────────────────────────────────────────┘
//   folded with the band: [🏆] Legend II ……… 12º  🏆 5,120

#include "services/ranked/ranked_card_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AnimationController;
class BoolNotifier;
class StatsRepository;

namespace ranked_league_screen {

class DetailedRankedCard : public QWidget {
    Q_OBJECT

public:
    // fold: the band's fold controller, or null for the plain card.
    DetailedRankedCard(const RankedOverview &overview, std::function<void()> onOpen, AnimationController *fold,
                       QWidget *parent = nullptr);
    // "Global rank" or "Group rank", and the rank's text.
    static QString rankLabel(const RankedSeason &season);
    static QString rankText(const RankedSeason &season);
    static QString title(const RankedOverview &overview);
};

class RankedLoadingCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 180;
    explicit RankedLoadingCard(QWidget *parent = nullptr);
};

class NotRankedCard : public QWidget {
    Q_OBJECT

public:
    explicit NotRankedCard(QWidget *parent = nullptr);
    static QString title();
    static QString text();
};

class RankedLeagueCard : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        QString tag;
        StatsRepository *repository = nullptr;
        std::function<void()> onOpen;
        AnimationController *fold = nullptr;
        BoolNotifier *shown = nullptr;
        bool placeholders = false;
    };

    explicit RankedLeagueCard(Inputs inputs, QWidget *parent = nullptr);

    RankedCardState *state() const { return m_state; }
    RankedCardState::Face face() const { return m_face; }
    QWidget *current() const { return m_current; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void rebuild();

    Inputs m_in;
    RankedCardState *m_state;
    RankedCardState::Face m_face = RankedCardState::Face::nothing;
    int m_builtChanges = -1;
    QPointer<QWidget> m_current;
};

} // namespace ranked_league_screen
