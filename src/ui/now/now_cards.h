#pragma once

// The cards of the Now tab, built from their inputs (they keep no state): the card of the
// player's own war, the card of another followed war, the esports agenda card, the news card and
// the community top card, plus the compact score they share. Each built card carries an object
// name saying which form it took ("now-war-loading", "now-war-no-clan", "now-war", "now-war-none",
// "now-mini-war", "now-agenda", "now-news", "now-community").

#include "data/models/live_war.h"
#include "data/models/schedule.h"
#include "services/now/now_rules.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class BoolNotifier;

struct NowWarCardInputs {
    bool loading = false;
    QString clanName;
    std::optional<QString> leagueIcon;
    bool hasClan = true;
    QString playerTag;
    std::optional<LiveWar> war;
    BoolNotifier *liveAvailable = nullptr; // none: stays false
    std::function<void()> onOpenLive;
    std::function<void()> onOpen; // empty: the war card has no tap
    std::function<void()> onOpenClanTab;
    AnimationController *fold = nullptr;
};

namespace now_cards {

// The clan's stars, a star and the opponent's stars when started, else "Preparation".
QWidget *compactScore(bool started, qint64 stars, qint64 opponentStars);
QWidget *nowWarCard(const NowWarCardInputs &in);
QWidget *miniWarCard(const LiveStripWar &war, std::function<void()> onTap, AnimationController *fold);
QWidget *upcomingWars(const QList<AgendaEntry> &entries, std::function<void()> onTap, const QString &icon,
                      const QString &title, const QString &emptyText, const QDateTime &now);
// Tapping (with a post) records the usage action and opens the first post's address.
QWidget *newsCard(const QList<NewsPost> &posts, bool loading);
QWidget *communityCard(const CommunityTop &top, std::function<void()> onTap);

// The texts of the cards.
QString warTitleLine(const LiveWar &war, const QString &clanName);
QString footerLabel(const LiveWar &war);

} // namespace now_cards
