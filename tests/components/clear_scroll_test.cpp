#include "ui/components/clear_scroll.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace clear_scroll_test {

namespace {

// A wheel turned over `target` at its centre; true when some widget took it.
bool wheel(QWidget *target, QPoint angle)
{
    const QPointF local = QRectF(target->rect()).center();
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

} // namespace

// A sideways row inside a page: an up or down wheel over the row scrolls the page, a sideways one
// the row, and the row is no Tab stop of its own.
TEST(ClearScrollTest, ASidewaysRowPassesUpAndDownWheelsToThePage)
{
    QScrollArea page;
    page.resize(300, 300);
    auto *column = new QWidget;
    auto *box = new QVBoxLayout(column);
    QScrollArea *row = clear_scroll::sideways();
    auto *wide = new QWidget;
    wide->setFixedSize(1200, 80);
    row->setWidget(wide);
    row->setFixedHeight(100);
    box->addWidget(row);
    auto *tall = new QWidget;
    tall->setFixedSize(200, 1500);
    box->addWidget(tall);
    page.setWidget(column);
    page.setWidgetResizable(true);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
    ASSERT_GT(row->horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(page.verticalScrollBar()->maximum(), 0);

    EXPECT_TRUE(wheel(row->viewport(), QPoint(0, -120)));
    EXPECT_EQ(row->horizontalScrollBar()->value(), 0);
    EXPECT_GT(page.verticalScrollBar()->value(), 0);

    const int pageAt = page.verticalScrollBar()->value();
    wheel(row->viewport(), QPoint(-120, 0));
    EXPECT_GT(row->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(page.verticalScrollBar()->value(), pageAt);
}

} // namespace clear_scroll_test
