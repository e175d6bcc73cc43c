#pragma once

// "Main army" of a player's profile: the army he attacks with most, from his ranked battles or from
// his tagged war attacks (only for a user who may see that player's tactical data); with both, a
// Wars / Ranked switch chooses. Without either the card takes no space.
//
//   ┌ ⚔ Main army …………………………… [Wars|Ranked] ┐
//   │ Most used / Hog Miners (28)                  │
//   │ Hit rate …………………………………………………… 60%     │
//   │ Attacks …………………………………………………… 12      │
//   │ Trophies per attack ……………………………… 31.5    │  ranked only
//   │ Layout · 5× ………………………………………… 40%     │  wars only, at most 4
//   │ ⧉ Copy army in game                          │  with an army code
//   └──────────────────────────────────────────────┘

#include "data/models/player_summary.h"
#include "services/ranked/army_summary.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class BoolNotifier;
class StatsRepository;

namespace main_army_card {

// Segments "Wars" (0) and "Ranked" (1): 12-px corners on surfaceHi, the selected one in accent.
class SourceSwitch : public QWidget {
    Q_OBJECT

public:
    SourceSwitch(int selected, std::function<void(int)> onChange, QWidget *parent = nullptr);
    int selected() const { return m_selected; }
    QWidget *segment(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_selected;
    QList<QWidget *> m_segments;
};

class MainArmyCard : public QWidget {
    Q_OBJECT

public:
    // Replaceable: what the copy control does with the army's link (by default the system opens it).
    static std::function<void(const QUrl &)> &openLink();

    MainArmyCard(PlayerSummary summary, StatsRepository &repo, AnimationController *fold = nullptr,
                 BoolNotifier *shown = nullptr, bool compact = false, QWidget *parent = nullptr);
    ~MainArmyCard() override;

    // A new summary loads again; another player clears both sources first.
    void setSummary(PlayerSummary summary);
    void setRepository(StatsRepository &repo);
    QCoro::Task<void> loadWar();
    QCoro::Task<void> loadRanked();

    const std::optional<ArmySummary> &warSummary() const { return m_war; }
    const std::optional<ArmySummary> &rankedSummary() const { return m_ranked; }
    int source() const { return m_source; }
    void setSource(int index);
    // The summary drawn: ranked without war, war without ranked, else by the switch.
    const std::optional<ArmySummary> &shownSummary() const;
    SourceSwitch *sourceSwitch() const { return m_switch; }
    QWidget *copyButton() const { return m_copy; }
    QWidget *content() const { return m_content; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void load();
    void listen();
    void rebuild();
    QWidget *body(const ArmySummary &summary, bool ranked, bool both);

    PlayerSummary m_summary;
    StatsRepository *m_repo;
    AnimationController *m_fold;
    BoolNotifier *m_shown;
    bool m_compact;
    QMetaObject::Connection m_revision;
    std::optional<ArmySummary> m_war;
    std::optional<ArmySummary> m_ranked;
    int m_source = 0;
    QPointer<QWidget> m_content;
    QPointer<SourceSwitch> m_switch;
    QPointer<QWidget> m_copy;
};

} // namespace main_army_card
