#pragma once

// The usage notice: while Usage says the notice is visible, a card (at most 560 px wide, centred)
// that tells what is recorded, with the buttons "privacy policy", "settings" and "got it";
// otherwise nothing, at zero size. The banner counts the seconds it is in front of the user (its
// route on top and the app resumed) and reports them to Usage::noticeShown; from 10 s on it stops
// counting for good.
//
//   ┌ card (Hub::card, radius 18), padding kPadding ─────────────────────┐
//   │ text (Hub::body 12, text, line height 1.35)                        │
//   │                                                    kGap            │
//   │                      [Política de privacidade] [Configurações] [Entendi]
//   └────────────────────────────────────────── buttons at the end, wrap ┘

#include "core/time/clock.h"

#include <QWidget>

#include <functional>

class Usage;
class TextButtonRow;
class TextLabel;

class UsageNoticeBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kPadding = 14;
    static constexpr int kGap = 8;
    static constexpr qint64 kTickMs = 1000;
    static constexpr qint64 kSeenMs = 10000;

    // openSettings runs after "settings" acknowledged the notice; usage defaults to
    // Usage::instance() and must outlive the banner. Timers come from Scheduler::current() as it is
    // at construction.
    explicit UsageNoticeBanner(std::function<void()> openSettings, QWidget *parent = nullptr,
                               Usage *usage = nullptr);
    ~UsageNoticeBanner() override;

    // Whether the banner's route is the top one (true at first); seconds count only while it is.
    void setCurrentRoute(bool current) { m_currentRoute = current; }
    bool isCurrentRoute() const { return m_currentRoute; }
    // Foreground seconds counted so far, in ms.
    qint64 visibleMs() const { return m_visibleMs; }
    // Whether the card is shown (the notice is visible).
    bool isShowingNotice() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void sync();
    void tick();
    void cancelTimer();
    void place();
    int cardWidth(int width) const;

    Usage &m_usage;
    Scheduler &m_scheduler;
    std::function<void()> m_openSettings;
    QWidget *m_card;
    Scheduler::Handle m_timer = 0;
    // A timer was started and not forgotten; stays set once the count reached kSeenMs, so that no
    // new timer replaces it.
    bool m_hasTimer = false;
    qint64 m_visibleMs = 0;
    bool m_currentRoute = true;
    bool m_showing = false;
};
