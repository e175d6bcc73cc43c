#pragma once

// The Schedule tile among a clan page's actions: a calendar icon that pulses on the attention
// ticker while upcoming matches exist, the caption and a count badge. It reports the match the
// clan plays live now (against its live war's opponent) and opens a sheet listing the upcoming
// matches with their streams, calendar and opponent actions. The state lives in
// UpcomingMatchesState.
//
//        44 ┌badge┐            badge: Hub::title 12 on gold, 4 px above the square
//   ┌──────────────┐
//   │   60 × 60    │  surface, 18 corners, calendar 24 scaled by 1 + 0.28 × pulse
//   └──────────────┘
//         8
//      caption        Hub::body 13 w600, centred, two lines

#include "data/models/schedule.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AnimationBurst;
class AnimationController;
class ScheduleSource;
class TapSurface;
class UpcomingMatchesState;

class UpcomingMatchesSection : public QWidget {
    Q_OBJECT

public:
    using OpenClanFn = std::function<void(QString)>;
    using LiveMatchFn = std::function<void(const std::optional<UpcomingMatch> &)>;

    static constexpr int kSquare = 60;
    static constexpr qreal kPulseScale = 0.28;
    static constexpr int kBadgeLeft = 44;
    static constexpr int kBadgeAbove = 4;
    static constexpr int kAlertMs = 420;
    // The square's top within the section: the room above it is the badge's.
    static constexpr int kTileTop = kBadgeAbove;

    // reportedLiveId: the live match the profile tab holds now, so that only changes are reported.
    UpcomingMatchesSection(QString label, QString teamName, std::shared_ptr<ScheduleSource> source,
                           std::optional<QString> liveOpponent, OpenClanFn onOpenClan, LiveMatchFn onLiveMatch,
                           std::optional<QString> reportedLiveId = std::nullopt, QWidget *parent = nullptr);
    ~UpcomingMatchesSection() override;

    UpcomingMatchesState &state() const { return *m_state; }
    // The badge's number (0: no badge).
    int badgeCount() const;
    // The icon's pulse now, 0 at rest.
    qreal pulse() const;
    bool pulsing() const;
    void openSheet();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return sizeHint().height(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void syncAlert();
    QWidget *card(const UpcomingMatch &match, QWidget *sheet);

    UpcomingMatchesState *m_state;
    OpenClanFn m_onOpenClan;
    QString m_label;
    TapSurface *m_tap;
    AnimationController *m_alert;
    std::unique_ptr<AnimationBurst> m_burst;
};
