#pragma once

// A small band screen for the widget tests: a folding identity band with one band card over a sheet
// holding a long list, under pull-to-refresh, in a top-level window; plus wheel and mouse events
// with time stamps of the test's choosing, delivered like the platform does (to the widget under
// the pointer, travelling up to its parents).

#include "core/palette_flag.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scaffold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/band/folding_band_card.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPromise>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QCoroFuture>

#include <functional>
#include <memory>

namespace testsupport {

// Animations on manual time and motion allowed, for the tests of the band, the refresh and the spy;
// the palette is the light one so that pictures and pixels are the same on every run.
class BandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(false);
        m_wasLight = PaletteFlag::isLight();
        PaletteFlag::setLight(true);
    }
    void TearDown() override
    {
        PaletteFlag::setLight(m_wasLight);
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }
    // Moves the animations on by ms and lets the views follow.
    static void advance(int ms)
    {
        AnimationDriver::advanceForTesting(ms);
        QApplication::processEvents();
    }

private:
    bool m_wasLight = true;
};

struct BandScreen {
    static constexpr int kRows = 30;
    static constexpr int kRowHeight = 60;
    static constexpr int kBodyHeight = 66;

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QObject *state = new QObject(window.get());
    BandFold *fold = nullptr;
    BandScaffold *scaffold = nullptr;
    TarvokRefresh *refresh = nullptr;
    FoldingBandCard *card = nullptr;
    // The running refresh ends when the test finishes it (finishRefresh) and lets the loop run.
    std::unique_ptr<QPromise<void>> gate;
    int refreshes = 0;

    explicit BandScreen(QSize size = {420, 800}, band_fold::Options options = {})
    {
        fold = new BandFold(state, options);
        auto *body = new QWidget;
        body->setFixedHeight(kBodyHeight);
        card = new FoldingBandCard(fold->controller(), body, new BandCompactRow(new QWidget, QStringLiteral("Wins")),
                                   [] {});
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(16, 0, 16, 16);
        rows->setSpacing(0);
        for (int i = 0; i < kRows; ++i) {
            auto *row = new QWidget;
            row->setFixedHeight(kRowHeight);
            rows->addWidget(row);
        }
        scaffold = new BandScaffold(fold, card, QMargins(16, 16, 16, 16), list);
        refresh = new TarvokRefresh(
            [this]() -> QCoro::Task<void> {
                ++refreshes;
                gate = std::make_unique<QPromise<void>>();
                gate->start();
                co_await gate->future();
            },
            scaffold);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(refresh);
        window->resize(size);
        window->show();
        QApplication::processEvents();
    }

    // A refresh still running is let finish, so that no coroutine outlives the screen.
    ~BandScreen()
    {
        if (refresh->refreshing()) {
            finishRefresh();
            for (int i = 0; i < 100 && refresh->refreshing(); ++i)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    BandScreen(const BandScreen &) = delete;
    BandScreen &operator=(const BandScreen &) = delete;

    void finishRefresh()
    {
        if (gate)
            gate->finish();
    }
    BandScrollArea *list() const { return scaffold->list(); }
    int scrollValue() const { return list()->verticalScrollBar()->value(); }
    qreal value() const { return fold->value(); }
    // A point on the list, in window coordinates.
    QPoint onList(int y = 200) const
    {
        const QWidget *viewport = list()->viewport();
        return viewport->mapTo(window.get(), QPoint(viewport->width() / 2, y));
    }
    // A point on the band's card, in window coordinates.
    QPoint onBand() const { return card->mapTo(window.get(), QPoint(card->width() / 2, card->height() / 2)); }
};

// A wheel step at pos (window coordinates); angle as the wheel reports it (negative turns down).
// Qt passes only the platform's own wheel events on to the parents, so the step goes straight to
// the visible area of the scroll area under the pointer.
inline void wheel(QWidget *window, QPoint pos, int angle, ulong timestampMs)
{
    QWidget *target = window->childAt(pos);
    while (target) {
        auto *area = qobject_cast<QAbstractScrollArea *>(target->parentWidget());
        if (area && area->viewport() == target)
            break;
        target = target->parentWidget();
    }
    if (!target)
        target = window;
    const QPointF local = target->mapFrom(window, pos);
    QWheelEvent event(local, window->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    event.setTimestamp(timestampMs);
    QApplication::sendEvent(target, &event);
}

// One mouse drag: presses at from, moves through each point (window coordinates) stepMs apart,
// and releases at the last point holdMs after the last move.
struct MouseDrag {
    QWidget *window;
    QWidget *target = nullptr;
    ulong clock = 1000;

    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF local = target->mapFrom(window, pos);
        QMouseEvent event(type, local, local, window->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
        event.setTimestamp(clock);
        QApplication::sendEvent(target, &event);
    }
    void press(QPoint pos)
    {
        target = window->childAt(pos);
        if (!target)
            target = window;
        send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    }
    void move(QPoint pos, ulong afterMs = 16)
    {
        clock += afterMs;
        send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
    }
    void release(QPoint pos, ulong afterMs = 16)
    {
        clock += afterMs;
        send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
};

} // namespace testsupport
