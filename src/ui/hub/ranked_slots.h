#pragma once

// Where the ranked league screen's cards and page come into the profile hub and the Now tab, which
// sit below it: the ranked screens install their builders at start; with none installed the hosts
// leave the ranked cards out.

#include "data/models/player_summary.h"

#include <QString>

#include <functional>

class AnimationController;
class BoolNotifier;
class QWidget;
class SavedTagsState;
class StatsRepository;

namespace ranked_slots {

struct CardArgs {
    QString tag;
    StatsRepository *repository = nullptr;
    std::function<void()> onOpen;
    AnimationController *fold = nullptr;
    BoolNotifier *shown = nullptr;
    bool placeholders = false;
};

struct ArmyArgs {
    PlayerSummary summary;
    StatsRepository *repository = nullptr;
    AnimationController *fold = nullptr;
    BoolNotifier *shown = nullptr;
    bool compact = false;
};

struct Slots {
    std::function<QWidget *(CardArgs)> rankedCard;
    std::function<QWidget *(ArmyArgs)> mainArmyCard;
    // Pushes the ranked league page of a player over the context's window.
    std::function<void(QWidget *context, const QString &tag, const QString &name, StatsRepository &repository,
                       SavedTagsState &players)>
        openScreen;
};

Slots &current();

} // namespace ranked_slots
