#include "ui/live/live_feed_bar.h"

#include <QPointer>
#include <QVBoxLayout>

LiveFeedBar::LiveFeedBar(LiveBoardState &state, LiveScoresFn scores, std::function<void(const QString &)> onSelect,
                         int topGap, bool withScores, QWidget *parent)
    : QWidget(parent), m_state(state), m_scores(std::move(scores)), m_onSelect(std::move(onSelect)),
      m_withScores(withScores), m_headline(new LiveHeadline(this))
{
    setObjectName(QStringLiteral("feedBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, topGap, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_headline);
    connect(&m_state, &LiveBoardState::changed, this, &LiveFeedBar::rebuild);
    connect(&m_state, &LiveBoardState::liveTickChanged, this, &LiveFeedBar::rebuild);
    rebuild();
}

void LiveFeedBar::rebuild()
{
    ++m_rebuilds;
    const QList<LiveFeedItem> items = m_state.feedFor();
    const QList<LiveScore> scores = m_withScores && m_scores ? m_scores(m_state.entries()) : QList<LiveScore>{};
    if (items.isEmpty() && scores.isEmpty()) {
        setVisible(false);
        return;
    }
    QPointer<LiveFeedBar> self(this);
    m_headline->setConfig(LiveHeadline::Config{items,
                                               [self](const QString &key) {
                                                   if (self && self->m_onSelect)
                                                       self->m_onSelect(key);
                                               },
                                               true, scores});
    setVisible(true);
}
