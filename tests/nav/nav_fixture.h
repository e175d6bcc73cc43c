#pragma once

// A window with an overlay host over its content, animations on manual time, and helpers that
// click and drag like a pointer: each event goes to the widget under the point in the window.

#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/nav/overlay_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace navtest {

// A plain block of colour with a natural height.
class Block : public QWidget {
public:
    Block(QColor color, int naturalHeight, QWidget *parent = nullptr)
        : QWidget(parent), m_color(color), m_height(naturalHeight)
    {}
    QSize sizeHint() const override { return {100, m_height}; }
    // Only the left half is painted when set, the rest left to what lies below.
    bool leftHalfOnly = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QRect r = rect();
        if (leftHalfOnly)
            r.setWidth(width() / 2);
        p.fillRect(r, m_color);
    }

private:
    QColor m_color;
    int m_height;
};

inline const QColor kWindowColor{255, 255, 255};

class NavFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        motion::setReducedOverride(false);
        AnimationDriver::setManualTimeForTesting(true);
        window = std::make_unique<Block>(kWindowColor, 0);
        content = new QWidget(window.get());
        host = new OverlayHost(window.get());
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
    }

    void open(int width, int height = 700)
    {
        window->resize(width, height);
        content->setGeometry(window->rect());
        window->show();
    }

    static void advance(qint64 ms) { AnimationDriver::advanceForTesting(ms); }

    // Lets closed layers go (their deletion is deferred).
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QWidget *at(QPoint windowPos) const
    {
        QWidget *w = window->childAt(windowPos);
        return w ? w : window.get();
    }

    void click(QPoint windowPos)
    {
        QWidget *w = at(windowPos);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(window.get(), windowPos));
    }

    // Presses at `from`, moves down by `distance` in `steps` moves `stepMs` apart, releases. The
    // pointer keeps to window positions while the widget under it may move; `beforeRelease` runs
    // with the button still down.
    void dragDown(QPoint from, int distance, int steps, int stepMs, std::function<void()> beforeRelease = {})
    {
        QWidget *w = at(from);
        auto local = [&](int dy) { return w->mapFrom(window.get(), from + QPoint(0, dy)); };
        QTest::mousePress(w, Qt::LeftButton, {}, local(0));
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(w, local(distance * i / steps), stepMs);
        if (beforeRelease)
            beforeRelease();
        QTest::mouseRelease(w, Qt::LeftButton, {}, local(distance), stepMs);
    }

    void pressEscape()
    {
        QWidget *focus = window->focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget *>(host), Qt::Key_Escape);
    }

    QImage grabWindow() const { return window->grab().toImage(); }

    std::unique_ptr<Block> window;
    QWidget *content = nullptr;
    OverlayHost *host = nullptr;
};

// The barrier over the white window, fully shown.
inline QColor barrierOverWindow()
{
    const int v = int(std::lround(255 * (1 - overlay::kBarrierOpacity)));
    return {v, v, v};
}

inline bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace navtest
