#include "ui/design/paint_warm_up.h"

#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace paint_warm_up {

namespace {

// A turn starts no further step after this much time (a step takes about 1 ms; the few heavier ones
// take a turn of their own).
constexpr qint64 kTurnNs = 2'500'000;

// Digits, letters and the marks that the screens' numbers and elisions use; "…", "−" and the star
// of the star counts also make the font look up its fallbacks once.
const QString &sample()
{
    static const QString s =
        QStringLiteral("0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz %+-−–·…★#/:,.");
    return s;
}

// Lays out and paints the sample in the style: loads its font engine, shapes, renders the glyphs.
void warmStyle(const TextStyle &style)
{
    static QImage canvas(320, 48, QImage::Format_ARGB32_Premultiplied);
    measureText(style, sample());
    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawText(p, QRectF(0, 0, canvas.width(), canvas.height()), style, sample());
}

struct Step {
    std::function<void()> run;
    bool alone = false; // takes a turn of its own
};

std::vector<Step> steps()
{
    std::vector<Step> out;
    const auto add = [&out](std::function<void()> run, bool alone = false) { out.push_back({std::move(run), alone}); };
    // The type scale's common sizes: titles, bodies in their weights, captions, numbers, and the
    // small chart labels below the bodies' minimum. The first one also loads the font library.
    for (const qreal size : {12, 13, 14, 15, 16, 18, 20, 22})
        add([size] { warmStyle(Hub::title(size)); });
    // The application's default font, which Qt's own widgets measure with (scroll areas).
    add([] { QFontMetricsF(QGuiApplication::font()).height(); });
    // The icon font's face (a few ms), then its ligature table (the first shaping).
    add(
        [] {
            QFont font(fonts::kIcons);
            font.setPixelSize(24);
            font.setStyleStrategy(QFont::NoFontMerging);
            QFontMetricsF(font).height();
        },
        true);
    add([] { icons::has(QStringLiteral("arrow_back")); });
    for (const int weight : {500, 600, 700, 800}) {
        for (const qreal size : {12, 13, 14, 15, 16})
            add([size, weight] { warmStyle(Hub::body(size, std::nullopt, weight)); });
    }
    add([] { warmStyle(Hub::caption()); });
    for (const qreal size : {13, 14, 15, 16, 18, 20, 22, 24, 26, 30, 34, 40})
        add([size] { warmStyle(Hub::number(size)); });
    for (const int weight : {500, 600, 700}) {
        for (const qreal size : {10, 11})
            add([size, weight] { warmStyle(AppText::nunito(weight, Hub::textDim(), size, 0)); });
    }
    return out;
}

class Runner : public QObject {
public:
    explicit Runner(QObject *parent) : QObject(parent), m_steps(steps()) {}

    void next()
    {
        QElapsedTimer turn;
        turn.start();
        for (bool first = true; m_done < count() && turn.nsecsElapsed() < kTurnNs; first = false) {
            const Step &step = m_steps[size_t(m_done)];
            if (step.alone && !first)
                break;
            step.run();
            ++m_done;
            if (step.alone)
                break;
        }
        if (m_done < count())
            QTimer::singleShot(0, this, [this] { next(); });
    }

    int done() const { return m_done; }
    int count() const { return int(m_steps.size()); }

private:
    std::vector<Step> m_steps;
    int m_done = 0;
};

// The process' runner: a child of the application object, gone with it.
QPointer<Runner> &runner()
{
    static QPointer<Runner> s_runner;
    return s_runner;
}

bool &started()
{
    static bool s_started = false;
    return s_started;
}

} // namespace

void start()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (started() || !app)
        return;
    started() = true;
    auto *r = new Runner(app);
    runner() = r;
    // Not on the caller's turn: it may be the one that paints the first frame.
    QTimer::singleShot(0, r, [r] { r->next(); });
    // Nothing more once the application is quitting.
    QObject::connect(app, &QCoreApplication::aboutToQuit, r, [r] { r->deleteLater(); });
}

bool finished()
{
    const Runner *r = runner();
    return r && r->done() == r->count();
}

int stepsDone()
{
    const Runner *r = runner();
    return r ? r->done() : 0;
}

int stepCount()
{
    const Runner *r = runner();
    return r ? r->count() : int(steps().size());
}

} // namespace paint_warm_up
