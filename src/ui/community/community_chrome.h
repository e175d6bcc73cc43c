#pragma once

// The metal look of the first three places of a community ranking, and the small pieces around it:
//
//   CommunityChromeSurface  ┌ shadow (metal, 4 down, blur 14) ───────────┐
//                           │ ╭ face: 9-stop gradient TL→BR, 18 corners ╮ │
//                           │ │ child (inner margins)                    │ │
//                           │ │ rim 1.8 / 1.5 px + shine sweep (overlay) │ │
//                           │ ╰──────────────────────────────────────────╯ │
//                           └──────────────────────────────────────────────┘
//     The shine sweeps across over 1300 ms, `delay` after the first show and then every 4 s (1st),
//     5.5 s (2nd) or 7 s (3rd) after the end of the previous one; never under reduced motion.
//   CommunityPressable      scales its child to 0.96 while pressed (110 ms, linear, also under
//                           reduced motion); a tap, Space or Return runs onTap, a press held for
//                           kLongPressMs runs onLongPress instead.
//   CommunityMedal          the medal of the shown tags on a profile band: the first current-season
//                           medal of the community highlights, with its tooltip; nothing without one.

#include "data/models/schedule.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include "ui/widgets/tap_surface.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AnimationController;
class StatsRepository;

namespace community_chrome {

// The metal of a rank: gold (1), silver (2), bronze (anything else).
QColor metal(qint64 rank);
// The nine colours of a face, from the surface towards the metal.
QList<QColor> chromeTones(qint64 rank, bool light);
// The wait between two shines of a rank, from the end of one to the start of the next.
int shineIntervalMs(qint64 rank);

} // namespace community_chrome

class CommunityChromeSurface : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShineMs = 1300;
    static constexpr int kFaceMs = 450;
    static constexpr qreal kRadius = 18;
    // Room around the face for the shadow.
    static constexpr QMargins kShadowRoom{6, 2, 6, 12};

    // Owns child.
    CommunityChromeSurface(qint64 rank, QMargins padding, QWidget *child, int delayMs, QWidget *parent = nullptr);
    ~CommunityChromeSurface() override;

    qint64 rank() const { return m_rank; }
    void setRank(qint64 rank);
    QWidget *child() const { return m_child; }
    // The sweep's progress, 0 when none runs.
    qreal shine() const;
    bool shining() const;
    // Whether a wait for the next shine is pending.
    bool shineScheduled() const { return m_timer != 0; }
    // Re-reads reduced motion: stops everything under it, else schedules the next shine.
    void refreshMotion();
    // The face's tones painted now (mid-change included).
    QList<QColor> shownTones() const;
    QRectF faceRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Overlay;
    void sync();
    void schedule(int delayMs);
    void retone(bool animate);
    void cancelTimer();
    QRect childRect() const;

    qint64 m_rank;
    QMargins m_padding;
    QWidget *m_child;
    Overlay *m_overlay;
    int m_delayMs;
    bool m_motion = false;
    bool m_shownOnce = false;
    bool m_light = false;
    Scheduler::Handle m_timer = 0;
    AnimationController *m_shine;
    AnimationController *m_face;
    QList<QColor> m_fromTones;
    QList<QColor> m_toTones;
    // The shadow and the face as last painted, reused while size, tones and theme stand.
    QPixmap m_faceCache;
    QList<QColor> m_cachedTones;
    bool m_cachedLight = false;
};

class CommunityPressable : public TapSurface {
    Q_OBJECT

public:
    static constexpr qreal kPressedScale = 0.96;
    static constexpr int kPressMs = 110;
    static constexpr int kLongPressMs = 500;

    // scale: the child shrinks while pressed; ink: the standard splash, clipped to 12-px corners.
    enum class Look { scale, ink };
    static constexpr qreal kInkRadius = 12;

    // Owns child.
    CommunityPressable(QWidget *child, TapFn onTap, TapFn onLongPress, Look look = Look::scale,
                       QWidget *parent = nullptr);

    void setOnLongPress(TapFn onLongPress) { m_onLongPress = std::move(onLongPress); }

    QWidget *child() const { return m_child; }
    qreal currentFactor() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void pressChanged(bool pressed) override;

private:
    void longPress();

    QWidget *m_stage;
    QWidget *m_child;
    Look m_look;
    TapFn m_onTap;
    TapFn m_onLongPress;
    AnimationController *m_press;
    Scheduler::Handle m_hold = 0;
};

class CommunityMedal : public QWidget {
    Q_OBJECT

public:
    using OpenFn = std::function<void(const CommunityBadge &badge)>;

    // tags: one tag, or several separated by white space, commas or semicolons.
    CommunityMedal(QString tags, bool isClan, StatsRepository &repository, OpenFn onOpen, qreal size = 20,
                   QWidget *parent = nullptr);
    ~CommunityMedal() override;

    void setOnOpen(OpenFn onOpen) { m_onOpen = std::move(onOpen); }
    // The medal shown; none while loading or without one.
    std::optional<CommunityBadge> badge() const { return m_badge; }
    QWidget *button() const { return m_button; }

private:
    QCoro::Task<void> load();
    void present(const CommunityHighlights &highlights);

    QString m_tags;
    bool m_isClan;
    QPointer<StatsRepository> m_repository;
    OpenFn m_onOpen;
    qreal m_size;
    std::optional<CommunityBadge> m_badge;
    QWidget *m_button = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
