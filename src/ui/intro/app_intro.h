#pragma once

// The intro over the application: the splash icon breathes in the middle of a black backdrop,
// breaks into its parts, and each part flies onto a card of the screen laid out underneath while
// the backdrop lifts; then the overlay goes and the splash's pictures are released. The overlay
// never takes pointer input and is hidden from accessibility: everything underneath stays usable.
//
//   t  0 ── 0.1 swell 4 % ── 0.13 icon → parts ── 0.12 + i·g … + 0.4 flight i ── 0.74 … 1 backdrop lifts
//
// The timeline (progress t of the flight phase, breathing value P) is painted by IntroPainter;
// AppIntro owns the two controllers and plans the flights once, at t ≥ 0.06.

#include "ui/intro/intro_plan.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AnimationController;
class QPainter;

namespace app_intro {

// (x − a) / (b − a) clamped to [0, 1].
qreal span(qreal x, qreal a, qreal b);

// When flight i of n travels: its progress is span(t, start, end); it fades out around fadeAt
// (± 0.06), the end of its own flight, or of the last one for the container.
struct FlightWindow {
    qreal start = 0;
    qreal end = 0;
    qreal fadeAt = 0;
};
QList<FlightWindow> flightWindows(const QList<IntroFlight> &flights);

} // namespace app_intro

class IntroPainter {
public:
    struct Frame {
        qreal t = 0;      // progress of the flight phase
        qreal breath = 0; // the breathing value, eased
        const IntroSplash *splash = nullptr;
        const QList<IntroFlight> *flights = nullptr; // none before the plan
        bool reducedMotion = false;
        QColor surface;
        QColor accent;
    };

    // A square of the splash's drawn size centred in the area.
    static QRectF iconRect(const QSizeF &area, const IntroSplash &splash);
    // The part's rectangle of the picture, mapped into the icon rectangle.
    static QRectF partRect(const QRectF &icon, const IntroSplash &splash, int part);
    // The backdrop's opacity at t (motion not reduced).
    static qreal backdrop(qreal t);

    static void paint(QPainter &p, const QSizeF &area, const Frame &frame);
    // One flight at progress p with fade factor fade; iconScale is the icon's swell f.
    static void drawFlight(QPainter &p, const IntroFlight &flight, qreal progress, qreal fade, qreal iconScale,
                           const QRectF &icon, const Frame &frame);
};

class AppIntro : public QWidget {
    Q_OBJECT

public:
    static constexpr int kReducedMs = 300;
    static constexpr int kBreathMs = 750;

    // Covers its parent (kept in step by the parent); app is the application underneath, whose
    // widgets are the landing targets. The splash is released when the intro ends.
    AppIntro(std::shared_ptr<IntroSplash> splash, QWidget *app, int durationMs, int holdMs,
             QWidget *parent = nullptr, app_intro::RandomSource random = app_intro::launchRandom());
    ~AppIntro() override;

    bool reducedMotion() const { return m_reduced; }
    bool done() const { return m_done; }
    // The plan once made.
    const std::optional<QList<IntroFlight>> &flights() const { return m_flights; }
    AnimationController *progress() const { return m_c; }
    AnimationController *pulse() const { return m_pulse; }
    IntroPainter::Frame frame() const;

    // The application underneath, when it comes after the intro.
    void setApp(QWidget *app) { m_app = app; }

signals:
    // The overlay has gone (it deletes itself right after).
    void finished();
    // After the first frame drawn while the window shows.
    void firstFrameShown();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void begin();
    void breathe();
    void measure();
    void finish();
    void followBackdrop();

    std::shared_ptr<IntroSplash> m_splash;
    QPointer<QWidget> m_app;
    int m_hold;
    app_intro::RandomSource m_random;
    AnimationController *m_c;
    AnimationController *m_pulse;
    std::optional<QList<IntroFlight>> m_flights;
    bool m_reduced;
    bool m_started = false;
    bool m_shown = false;
    int m_breathsLeft = 0;
    bool m_done = false;
};
