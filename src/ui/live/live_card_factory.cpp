/*
 * Builds live war cards from descriptions, each with a tracker of its own, and wraps that work in
 * callbacks for the board and the feed bar. Both ways of making a card go through makeWith, which
 * creates the tracker, fills the form, builds the card and then starts the tracker. makeFollowing
 * adds a board connection that feeds the tracker later rows of the same war. The callbacks hold
 * the hub by a guarded pointer and return null once it is gone.
 */
#include "ui/live/live_card_factory.h"

#include "services/live/live_war_tracker.h"
#include "ui/live/live_headline.h"
#include "ui/live/live_war_card.h"

#include <QPointer>

#include <memory>

namespace live_card_factory {

namespace {

// trackerOut lends the caller the tracker, which is deleted with the card: make() ignores it,
// makeFollowing() keeps it for updates.
LiveWarCard *makeWith(const LiveCardSpec &spec, LiveWarSource &source, qreal scale, QWidget *parent,
                      LiveWarTracker *&trackerOut);

} // namespace

LiveWarCard *make(const LiveCardSpec &spec, LiveWarSource &source, qreal scale, QWidget *parent)
{
    LiveWarTracker *tracker = nullptr;
    return makeWith(spec, source, scale, parent, tracker);
}

LiveWarCard *makeFollowing(LiveHubState &hub, const LiveEntry &entry, const LiveCardOptions &options)
{
    LiveWarTracker *tracker = nullptr;
    LiveWarCard *card = makeWith(hub.liveCardFor(entry, options), hub.source(), 1, nullptr, tracker);
    // The views keep a card while its live key stays, whatever the war's state: each new row of the
    // war (preparation to battle day to its end) reaches the card's tracker here.
    QPointer<LiveHubState> guard(&hub);
    // Shared, because the lambda's captures are const and the newest row has to be remembered from
    // one call to the next.
    auto last = std::make_shared<LiveEntry>(entry);
    const QString key = live_scan::liveKeyOf(entry);
    // The card is the context, so the connection ends with it and the captured tracker is not used
    // afterwards.
    QObject::connect(&hub.board(), &LiveBoardState::changed, card, [guard, tracker, last, key, options] {
        if (!guard)
            return;
        const QList<LiveEntry> entries = guard->board().entries();
        for (const LiveEntry &e : entries) {
            // When no entry has the key any more, the loop runs out and the tracker keeps its last
            // parameters.
            if (live_scan::liveKeyOf(e) != key)
                continue;
            if (!(e == *last)) {
                *last = e;
                tracker->setParams(guard->liveCardFor(e, options).params);
            }
            return;
        }
    });
    return card;
}

namespace {

LiveWarCard *makeWith(const LiveCardSpec &spec, LiveWarSource &source, qreal scale, QWidget *parent,
                      LiveWarTracker *&trackerOut)
{
    // The tracker outlives every part of the card: it goes once the card is gone completely (a
    // child would go while the card's children do, with the card half destroyed).
    auto *tracker = new LiveWarTracker(spec.params, source);
    LiveCardForm form;
    form.compact = spec.options.compact;
    form.maximized = spec.options.maximized;
    form.scale = scale;
    form.onOpenClan = spec.onOpenClan;
    form.onOpenOpponent = spec.onOpenOpponent;
    form.onOpenLeague = spec.onOpenLeague;
    form.onToggleMaximize = spec.onToggleMaximize;
    form.onCompare = spec.onCompare;
    form.onOpenPlayer = spec.onOpenPlayer;
    form.canRecap = spec.canRecap;
    form.onOpenRecap = spec.onOpenRecap;
    form.feed = spec.feed;
    if (!spec.options.pip)
        form.streamMatch = spec.streamMatch;
    auto *card = new LiveWarCard(*tracker, source, std::move(form), parent);
    QObject::connect(card, &QObject::destroyed, [tracker] { delete tracker; });
    card->setProperty(kIdentityProperty, spec.identity);
    tracker->start();
    trackerOut = tracker;
    return card;
}

} // namespace

LiveCardOptions optionsFor(LiveCardMode mode)
{
    // Each case changes only what differs from the defaults, so a mode without a case would get
    // the plain default options.
    LiveCardOptions o;
    switch (mode) {
    case LiveCardMode::compact:
        o.compact = true;
        break;
    case LiveCardMode::maximized:
        o.maximized = true;
        break;
    case LiveCardMode::single:
        o.canMaximize = false;
        break;
    case LiveCardMode::focus:
        o.maximized = true;
        o.autoMode = true;
        break;
    case LiveCardMode::pip:
        o.pip = true;
        break;
    }
    return o;
}

LiveCardFactory boardFactory(LiveHubState &hub)
{
    QPointer<LiveHubState> guard(&hub);
    return [guard](const LiveEntry &entry, LiveCardMode mode) -> QWidget * {
        if (!guard)
            return nullptr;
        // The card is made without a parent, so the caller has to give it one or delete it.
        return makeFollowing(*guard, entry, optionsFor(mode));
    };
}

LiveHeadlineFactory headlineFactory(LiveHubState &hub)
{
    QPointer<LiveHubState> guard(&hub);
    return [guard](const QList<LiveFeedItem> &items, bool withScores, std::function<void(const QString &)> onOpen,
                   QWidget *existing) -> QWidget * {
        if (!guard)
            return nullptr;
        const QList<LiveScore> scores = withScores ? guard->scoresFor(guard->liveEntries()) : QList<LiveScore>{};
        if (items.isEmpty() && scores.isEmpty())
            return nullptr;
        // The cast gives null for no strip or for another kind of widget, and a new strip is made.
        // Otherwise the same pointer goes back, by which the feed bar knows that its strip stays.
        auto *strip = qobject_cast<LiveHeadline *>(existing);
        if (!strip)
            strip = new LiveHeadline;
        strip->setConfig(LiveHeadline::Config{items, std::move(onOpen), true, scores});
        return strip;
    };
}

} // namespace live_card_factory
