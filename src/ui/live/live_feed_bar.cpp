/*
 * Keeps one headline strip in step with the board by asking a factory for it at each rebuild.
 * rebuild() passes in the present strip and compares it with the answer: the same pointer stays in
 * the layout, a new one takes its place, and null hides the bar.
 */
#include "ui/live/live_feed_bar.h"

#include <QTimer>
#include <QVBoxLayout>

LiveFeedBar::LiveFeedBar(LiveBoardState &state, LiveHeadlineFactory headline,
                         std::function<void(const QString &)> onSelect, int topGap, bool withScores, QWidget *parent)
    : QWidget(parent), m_state(state), m_factory(std::move(headline)), m_onSelect(std::move(onSelect)),
      m_withScores(withScores), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("feedBar"));
    m_column->setContentsMargins(0, topGap, 0, 0);
    m_column->setSpacing(0);
    connect(&m_state, &LiveBoardState::changed, this, &LiveFeedBar::rebuild);
    connect(&m_state, &LiveBoardState::liveTickChanged, this, &LiveFeedBar::rebuild);
    rebuild();
}

void LiveFeedBar::rebuild()
{
    ++m_rebuilds;
    m_items = m_state.feedFor();
    QPointer<LiveFeedBar> self(this);
    auto onOpen = [self](const QString &key) {
        if (self && self->m_onSelect)
            self->m_onSelect(key);
    };
    QWidget *strip = m_factory ? m_factory(m_items, m_withScores, onOpen, m_headline.data()) : nullptr;
    // Deletion waits for the event loop, since a pick in the strip can lead to a rebuild while the
    // strip's own code is still running.
    if (m_headline && m_headline != strip) {
        m_headline->hide();
        m_headline->deleteLater();
    }
    if (!strip) {
        m_headline = nullptr;
        setVisible(false);
        return;
    }
    if (m_headline != strip)
        m_column->addWidget(strip);
    m_headline = strip;
    setVisible(true);
}
