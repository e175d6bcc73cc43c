/*
 * Opens a dialog over the fixture's window and checks its place, its entry and the result its task
 * delivers for a button, Escape or a click on the barrier. openDialog starts the dialog, remembers
 * its layer and runs the entry to its end, after which the tests act on real widgets in window
 * coordinates. Time moves only when a test advances it. The task must be kept until the dialog is
 * closed, since the result comes through it.
 */
#include "nav_fixture.h"

#include "support/await_task.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_dialog.h"

#include <QPointer>

namespace hub_dialog_test {

using namespace navtest;

namespace {

// The two buttons carry the results false and true, so a test can tell from the result alone which
// one was pressed.
DialogSpec resetSpec()
{
    DialogSpec spec;
    spec.title = QStringLiteral("Reset filters?");
    spec.text = QStringLiteral("You switched clans and there are active filters. Reset them?");
    spec.buttons = {
        {QStringLiteral("Keep"), {}, QStringLiteral("dialog_keep"), false, {}},
        {QStringLiteral("Reset"), [] { return Hub::bad(); }, QStringLiteral("dialog_reset"), true, {}},
    };
    return spec;
}

class HubDialogTest : public NavFixture {
protected:
    QCoro::Task<QVariant> openDialog(DialogSpec spec = resetSpec())
    {
        auto task = showHubDialog(content, std::move(spec));
        // The layer is already on the host while the task is still open. The cast gives null if
        // the top layer is of another kind.
        layer = qobject_cast<HubDialogLayer *>(host->topLayer());
        // The entry takes 150 ms; stopping earlier would leave a snapshot in place of the buttons.
        advance(150);
        return task;
    }

    // Maps the box to window coordinates, the ones in which clicks are given and margins are
    // compared.
    QRect boxInWindow() const
    {
        QWidget *box = layer->panel();
        return QRect(box->mapTo(window.get(), QPoint(0, 0)), box->size());
    }

    QWidget *button(const QString &name) const { return layer->findChild<QWidget *>(name); }

    HubDialogLayer *layer = nullptr;
};

TEST_F(HubDialogTest, PressingAButtonResolvesItsResult)
{
    for (const bool reset : {false, true}) {
        open(1000, 700);
        auto task = openDialog();
        QWidget *b = button(reset ? QStringLiteral("dialog_reset") : QStringLiteral("dialog_keep"));
        ASSERT_NE(b, nullptr);
        click(b->mapTo(window.get(), b->rect().center()));
        // The result is there before the clock moves on: it does not wait for the closing fade.
        EXPECT_EQ(testsupport::await(std::move(task)), QVariant(reset));
        // Lets the fade run out and the layer be removed before the host is expected to be empty.
        advance(150);
        settle();
        EXPECT_EQ(host->topLayer(), nullptr);
    }
}

TEST_F(HubDialogTest, EscapeAndBarrierClickDismissWithNoResult)
{
    for (const bool useEscape : {false, true}) {
        SCOPED_TRACE(useEscape ? "escape" : "barrier");
        open(1000, 700);
        auto task = openDialog();
        if (useEscape)
            pressEscape();
        else
            click({10, 10});
        // An invalid value sets a dismissal apart from "Keep", whose result is a valid false.
        EXPECT_FALSE(testsupport::await(std::move(task)).isValid());
        advance(150);
        settle();
    }
}

TEST_F(HubDialogTest, ButtonsSitRightAlignedInTheirOrderAtTheBottom)
{
    open(1000, 700);
    auto task = openDialog();
    const QRect box = boxInWindow();
    QWidget *keep = button(QStringLiteral("dialog_keep"));
    QWidget *reset = button(QStringLiteral("dialog_reset"));
    const QRect keepRect(keep->mapTo(window.get(), QPoint(0, 0)), keep->size());
    const QRect resetRect(reset->mapTo(window.get(), QPoint(0, 0)), reset->size());
    // Both right edges are the last pixel inside their rectangles, so the difference is the 24 px
    // padding without a correction by one.
    EXPECT_EQ(resetRect.right(), box.right() - 24);
    EXPECT_EQ(resetRect.bottom(), box.bottom() - 24);
    EXPECT_LT(keepRect.right(), resetRect.left());
    EXPECT_EQ(keepRect.top(), resetRect.top());
    pressEscape();
    testsupport::await(std::move(task));
}

TEST_F(HubDialogTest, WidthFollowsTheContentBetween400And560WithinTheWindow)
{
    DialogSpec shortSpec;
    shortSpec.title = QStringLiteral("Ok?");
    shortSpec.buttons = {{QStringLiteral("OK"), {}, QStringLiteral("ok"), 1, {}}};
    DialogSpec longSpec = resetSpec();
    longSpec.text =
        QStringLiteral("Everything the app saved on this device will be erased: saved players and clans, "
                       "filters, theme, language and the cached history.");
    struct Case {
        const char *name;
        DialogSpec spec;
        int windowWidth;
        int width;
    };
    // A short text is held at the minimum of 400 and a long one at the maximum of 560. In a 300 px
    // window the margins win over the minimum: 300 - 2 * 24 = 252.
    const Case cases[] = {
        {"short text", shortSpec, 1000, 400},
        {"long text", longSpec, 1000, 560},
        {"narrow window", longSpec, 300, 252},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.windowWidth, 700);
        auto task = openDialog(c.spec);
        const QRect box = boxInWindow();
        EXPECT_EQ(box.width(), c.width);
        EXPECT_EQ(box.center().x(), QRect(0, 0, c.windowWidth, 700).center().x());
        pressEscape();
        testsupport::await(std::move(task));
        advance(150);
        settle();
    }
}

TEST_F(HubDialogTest, OpensWithAFadeAndAScaleFromNinetyPercent)
{
    open(1000, 700);
    // Opened directly, because openDialog would run the entry to its end and leave nothing to
    // measure midway.
    auto task = showHubDialog(content, resetSpec());
    layer = qobject_cast<HubDialogLayer *>(host->topLayer());
    // Half of the 150 ms entry, where scale and opacity must lie strictly between their end
    // values.
    advance(75);
    EXPECT_TRUE(layer->isShowingSnapshot());
    EXPECT_GT(layer->panelScale(), 0.9);
    EXPECT_LT(layer->panelScale(), 1);
    EXPECT_GT(layer->panelOpacity(), 0);
    EXPECT_LT(layer->panelOpacity(), 1);
    advance(75);
    // At full time the real panel takes the place of the snapshot.
    EXPECT_FALSE(layer->isShowingSnapshot());
    EXPECT_EQ(layer->panelOpacity(), 1);
    pressEscape();
    testsupport::await(std::move(task));
}

} // namespace

} // namespace hub_dialog_test
