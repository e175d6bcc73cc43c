#pragma once

// The one-line commentary strip of live wars: the feed items of the last three minutes one at a
// time, the next every 6 s; a new head item jumps to the front, highlighted in its side's colour,
// for 10 s. With scores (focus rotation) a scrolling score line runs above the text. A tap opens
// the "War highlights" sheet with every item given; picking one there hands its war key back.

#include "services/live/live_feed.h"
#include "ui/live/announcing_horn.h"
#include "ui/live/score_ticker.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AnimationController;

struct LiveScore {
    QString clan;
    QString opponent;
    qint64 opponentStars = 0;
    qint64 stars = 0;

    bool operator==(const LiveScore &) const = default;
};

namespace live_headline {

constexpr qint64 kRecentMs = 180 * 1000;
constexpr qint64 kRotateMs = 6000;
constexpr qint64 kFreshMs = 10000;

// The items younger than 180 s, in list order.
QList<LiveFeedItem> recent(const QList<LiveFeedItem> &items, const QDateTime &now);
// Local hour and minute, "09:05".
QString timeText(const QDateTime &at);
QColor sideColour(win_predictor::InsightSide side);
// The pieces of the score line handed to the ticker.
QList<ScoreTicker::Run> scoresSpan(const QList<LiveScore> &scores);

} // namespace live_headline

class LiveHeadline : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QList<LiveFeedItem> items; // newest first
        std::function<void(const QString &key)> onOpen;
        bool showTitles = false;
        QList<LiveScore> scores;
    };

    explicit LiveHeadline(QWidget *parent = nullptr);
    ~LiveHeadline() override;

    // A rebuild by the parent: a new head item shows at once, highlighted, for 10 s.
    void setConfig(Config config);
    const Config &config() const { return m_config; }

    int index() const { return m_index; }
    bool isFresh() const { return m_fresh; }
    bool hasTimer() const { return m_timer != 0; }
    QList<LiveFeedItem> recentItems() const;
    // The item on show, none without a recent one.
    std::optional<LiveFeedItem> shown() const;
    // "p/n" with 2 or more recent items, else empty.
    QString counterText() const;
    // The text of an item as shown (time, title when asked, insight text).
    QString itemText(const LiveFeedItem &item) const;
    // Lines the shown text takes at the current width (1 or 2).
    int shownLines() const;
    // 0 (no space), 42, or 58 with scores and an item.
    int stripHeight() const;
    // Opens the sheet; resolves when it closes.
    void openHistory();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // The strip's height may have changed.
    void heightChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void schedule(qint64 ms);
    void onTimer();
    void rebuild();
    QRectF textArea() const;
    void paintItem(QPainter &p, const LiveFeedItem &item, const QRectF &area) const;

    Config m_config;
    bool m_configured = false;
    int m_index = 0;
    bool m_fresh = false;
    quint64 m_timer = 0;
    int m_lastHeight = 0;
    std::optional<LiveFeedItem> m_shownItem;
    std::optional<LiveFeedItem> m_leavingItem;
    AnimationController *m_cross = nullptr;
    AnimationController *m_highlight = nullptr;
    AnimationController *m_press = nullptr;
    AnnouncingHorn m_horn;
    ScoreTicker m_ticker;
};
