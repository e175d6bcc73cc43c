#pragma once

// Makes the live war card a factory description asks for: its tracker, started and owned by the
// card, and the card's form with the description's actions. The card carries its identity as the
// "liveCardIdentity" property, so a board can keep a card while the identity stays the same.

#include "services/live/live_hub_state.h"
#include "ui/live/live_feed_bar.h"
#include "ui/live/live_mosaic.h"

class LiveWarCard;
class LiveWarSource;
class QWidget;

namespace live_card_factory {

inline constexpr const char *kIdentityProperty = "liveCardIdentity";

LiveWarCard *make(const LiveCardSpec &spec, LiveWarSource &source, qreal scale = 1, QWidget *parent = nullptr);
// The hub's card for the entry in the options' form; while it stands, every change of the board
// that brings a new row for its live key hands the card's tracker the new description.
LiveWarCard *makeFollowing(LiveHubState &hub, const LiveEntry &entry, const LiveCardOptions &options);

// The options the board's form of a card asks the factory for.
LiveCardOptions optionsFor(LiveCardMode mode);
// The board's factory: liveCardFor in the board's form, made into a card.
LiveCardFactory boardFactory(LiveHubState &hub);
// The feed bar's headline strip: the items (titles shown) and, with scores, the followed wars'.
LiveHeadlineFactory headlineFactory(LiveHubState &hub);

} // namespace live_card_factory
