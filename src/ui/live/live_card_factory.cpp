#include "ui/live/live_card_factory.h"

#include "services/live/live_war_tracker.h"
#include "ui/live/live_war_card.h"

namespace live_card_factory {

LiveWarCard *make(const LiveCardSpec &spec, LiveWarSource &source, qreal scale, QWidget *parent)
{
    // The tracker lives as long as the card: a child object, deleted after the card's own body.
    auto *tracker = new LiveWarTracker(spec.params, source);
    LiveCardForm form;
    form.compact = spec.options.compact;
    form.maximized = spec.options.maximized;
    form.scale = scale;
    form.onOpenClan = spec.onOpenClan;
    form.onOpenOpponent = spec.onOpenOpponent;
    form.onToggleMaximize = spec.onToggleMaximize;
    form.onCompare = spec.onCompare;
    auto *card = new LiveWarCard(*tracker, source, std::move(form), parent);
    tracker->setParent(card);
    card->setProperty(kIdentityProperty, spec.identity);
    tracker->start();
    return card;
}

} // namespace live_card_factory
