/*
 * Checks that a visibility mark set on a parentless widget opens no window and takes effect once a
 * layout adopts the widget.
 */
#include "ui/widgets/show_in_parent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace show_in_parent_test {

namespace {

// Visible top-level windows other than the host.
int otherWindows(const QWidget *host)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w != host && w->isVisible();
    return n;
}

} // namespace

TEST(ShowInParent, AWidgetWithoutAParentIsNeverAWindowAndTheLayoutThatTakesItObeysTheMark)
{
    QWidget host;
    auto *box = new QVBoxLayout(&host);
    host.resize(200, 200);
    host.show();
    const int before = otherWindows(&host);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        auto *child = new QWidget;
        // Marks the opposite first, so the last call has to win.
        showInParent(child, !shown);
        showInParent(child, shown);
        EXPECT_FALSE(child->isVisible());
        EXPECT_EQ(otherWindows(&host), before);
        box->addWidget(child);
        // Qt's layout shows an adopted child through a queued call, so events must run before
        // visibility is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(child->isVisible(), shown);
        // With a parent in place, the change is immediate.
        showInParent(child, !shown);
        EXPECT_EQ(child->isVisible(), !shown);
    }
}

} // namespace show_in_parent_test
