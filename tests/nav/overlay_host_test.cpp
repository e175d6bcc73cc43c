/*
 * The tests open pages, sheets and dialogs over one window and check their stacking, how they
 * close and where the keyboard focus goes. Opening a layer returns a task, and awaiting it gives
 * an invalid value when the layer was dismissed. A close has up to three stages: the result
 * arrives, advance() plays the transition, and settle() runs the deferred deletion. Tests that
 * look at what remains afterwards need the last two in that order.
 */
#include "nav_fixture.h"

#include "support/await_task.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/snack_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace overlay_host_test {

using namespace navtest;

namespace {

using OverlayHostTest = NavFixture;

// The builder makes a new block on each call, so every sheet opened with these options gets its
// own content.
SheetOptions blockSheet()
{
    SheetOptions options;
    options.builder = [] { return new Block(Qt::green, 200); };
    options.backgroundColor = Qt::white;
    return options;
}

// The tests never press its one button, so the dialog's result stays invalid.
DialogSpec okDialog()
{
    DialogSpec spec;
    spec.title = QStringLiteral("Title");
    spec.buttons = {{QStringLiteral("OK"), {}, QStringLiteral("ok"), 1, {}}};
    return spec;
}

// The lookup starts two levels below the content, at the window and at the host itself. A widget
// of another window and a null pointer both give null.
TEST_F(OverlayHostTest, IsFoundFromTheContentFromItsOwnLayersAndNotFromOtherWindows)
{
    open(800);
    auto *deep = new QWidget(new QWidget(content));
    EXPECT_EQ(OverlayHost::of(deep), host);
    EXPECT_EQ(OverlayHost::of(window.get()), host);
    EXPECT_EQ(OverlayHost::of(host), host);
    QWidget other;
    EXPECT_EQ(OverlayHost::of(&other), nullptr);
    EXPECT_EQ(OverlayHost::of(nullptr), nullptr);
}

TEST_F(OverlayHostTest, CoversItsParentAndStaysAboveLaterSiblings)
{
    open(800, 600);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 800, 600));
    window->resize(500, 400);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 500, 400));
    auto *late = new QWidget(window.get());
    // Qt puts a new child on top of its siblings, so the host has to raise itself again to stay
    // above it.
    late->show();
    // Qt keeps siblings in stacking order, so the last child is the topmost one.
    EXPECT_EQ(window->children().last(), host);
}

// The layers open in the reverse of their stacking order, so a host that merely put each new one
// on top would fail.
TEST_F(OverlayHostTest, StacksPagesThenSheetsThenDialogsWhateverTheOrderTheyOpen)
{
    open(1000);
    auto dialog = showHubDialog(content, okDialog());
    auto sheet = showHubSheet(content, blockSheet());
    auto page = HubPage::push(content, [] { return new HubPage(QStringLiteral("P"), new QWidget); });
    advance(300);
    // The list runs from the bottom layer to the top one.
    const QList<OverlayLayer *> layers = host->layers();
    ASSERT_EQ(layers.size(), 3);
    EXPECT_EQ(layers[0]->kind(), OverlayLayer::Kind::page);
    EXPECT_EQ(layers[1]->kind(), OverlayLayer::Kind::sheet);
    EXPECT_EQ(layers[2]->kind(), OverlayLayer::Kind::dialog);
    // Widget stacking matches: the dialog's barrier takes the click.
    EXPECT_EQ(window->childAt(QPoint(5, 5)), layers[2]);

    // Esc closes from the top down.
    pressEscape();
    // The result is awaited before time is advanced, so it mustn't depend on the closing
    // transition having played.
    EXPECT_FALSE(testsupport::await(std::move(dialog)).isValid());
    advance(300);
    // The dismissed layer's deletion is deferred. Running it here leaves the sheet as the top
    // layer for the next Escape.
    settle();
    EXPECT_EQ(host->topLayer()->kind(), OverlayLayer::Kind::sheet);
    pressEscape();
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
    advance(300);
    settle();
    pressEscape();
    EXPECT_FALSE(testsupport::await(std::move(page)).isValid());
}

// Three layers and a snack bar are open when the host goes. Each pending task must still resolve,
// or its await would have nothing to receive.
TEST_F(OverlayHostTest, DestroyingTheHostResolvesEverythingPendingAsDismissed)
{
    open(1000);
    auto page = HubPage::push(content, [] { return new HubPage(QStringLiteral("P"), new QWidget); });
    auto sheet = showHubSheet(content, blockSheet());
    auto dialog = showHubDialog(content, okDialog());
    advance(100); // mid-transition
    showSnackBar(content, QStringLiteral("hello"));
    delete host;
    // The fixture's pointer would dangle otherwise.
    host = nullptr;
    EXPECT_FALSE(testsupport::await(std::move(page)).isValid());
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
    EXPECT_FALSE(testsupport::await(std::move(dialog)).isValid());
    // Time runs on after the host is gone, so an animation still registered for a deleted layer
    // would show up here.
    advance(1000);
    EXPECT_EQ(OverlayHost::of(content), nullptr);
}

// Here the host is destroyed as a child of the window, along with the content the layers were
// opened from.
TEST_F(OverlayHostTest, DestroyingTheWholeWindowResolvesPendingResults)
{
    open(400);
    auto sheet = showHubSheet(content, blockSheet());
    auto dialog = showHubDialog(content, okDialog());
    window.reset();
    // Both were children of the window and are gone. TearDown may still reset the window, as it is
    // already empty.
    host = nullptr;
    content = nullptr;
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
    EXPECT_FALSE(testsupport::await(std::move(dialog)).isValid());
}

TEST_F(OverlayHostTest, AnUnawaitedSheetStillClosesCleanly)
{
    open(400);
    // A QPointer turns null when the layer is deleted, so the test can watch it without owning it.
    QPointer<OverlayLayer> layer;
    {
        // The task is destroyed at the end of this block while the sheet is still open. Dropping
        // it must neither close the sheet nor break a later close.
        auto dropped = showHubSheet(content, blockSheet());
        layer = host->topLayer();
    }
    advance(300);
    ASSERT_FALSE(layer.isNull());
    // The sheet is closed through its content widget with a value that nobody is waiting for.
    closeHubSheet(qobject_cast<HubSheetLayer *>(layer.data())->content(), 5);
    advance(300);
    settle();
    EXPECT_TRUE(layer.isNull());
}

TEST_F(OverlayHostTest, UnderReducedMotionLayersOpenAndCloseAtOnce)
{
    // This replaces the fixture's setting before anything opens, and TearDown clears it.
    motion::setReducedOverride(true);
    open(1000);
    auto sheet = showHubSheet(content, blockSheet());
    auto *layer = qobject_cast<HubSheetLayer *>(host->topLayer());
    ASSERT_NE(layer, nullptr);
    // No time has been advanced, so the sheet must be fully open as soon as it is shown.
    EXPECT_EQ(layer->progress(), 1);
    EXPECT_FALSE(layer->isShowingSnapshot());
    QPointer<HubSheetLayer> guard(layer);
    pressEscape();
    // Even without a transition the deletion is deferred, so settle() is still needed.
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
}

} // namespace

} // namespace overlay_host_test

namespace overlay_host_keys_test {

using namespace navtest;

// A sheet body with a password field between two buttons; a field that keeps Esc to itself.
class KeyBody : public QWidget {
public:
    KeyBody()
    {
        // The layout makes the three widgets children of this body, which then deletes them.
        auto *column = new QVBoxLayout(this);
        first = new QPushButton(QStringLiteral("first"));
        field = new QLineEdit;
        field->setEchoMode(QLineEdit::Password);
        last = new QPushButton(QStringLiteral("last"));
        column->addWidget(first);
        column->addWidget(field);
        column->addWidget(last);
    }
    QSize sizeHint() const override { return {300, 200}; }

    QPushButton *first;
    QLineEdit *field;
    QPushButton *last;
};

class EscapeEater : public QLineEdit {
protected:
    // An accepted key event isn't passed on to the parent widgets, so a layer that waited for
    // Escape to come up from its child would never see it.
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }
};

using OverlayKeysTest = NavFixture;

TEST_F(OverlayKeysTest, TabStaysInsideTheTopSheetAndReturnNeverReachesWhatLiesBelow)
{
    auto *below = new QPushButton(QStringLiteral("below"), content);
    below->setGeometry(0, 650, 100, 40);
    int belowRuns = 0;
    QObject::connect(below, &QPushButton::clicked, [&belowRuns] { ++belowRuns; });
    open(1000);
    // Qt gives keyboard focus only to widgets of the active window. Without this, focusWidget()
    // could be null in the loops below.
    QApplication::setActiveWindow(window.get());
    // Focus starts below the sheet, so there is a place for it to return to after the close.
    below->setFocus(Qt::TabFocusReason);
    KeyBody *body = nullptr;
    SheetOptions options;
    // The builder also hands the body out, so the test can reach its widgets.
    options.builder = [&body] { return body = new KeyBody; };
    options.backgroundColor = Qt::white;
    auto sheet = showHubSheet(content, options);
    advance(300);
    ASSERT_NE(body, nullptr);
    body->first->setFocus(Qt::TabFocusReason);
    QList<QWidget *> visited;
    // Focus starts on the first button, which is not recorded. It can appear in visited only if
    // Tab leaves it and comes round again.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
        // The assertion ends the test at the first step that leaves the sheet, as each later key
        // goes to whichever widget has the focus.
        ASSERT_TRUE(host->topLayer()->isAncestorOf(QApplication::focusWidget())) << "step " << i;
    }
    EXPECT_TRUE(visited.contains(body->field));
    EXPECT_TRUE(visited.contains(body->last));
    EXPECT_TRUE(visited.contains(body->first)) << "Tab wraps around inside the sheet";
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_TRUE(host->topLayer()->isAncestorOf(QApplication::focusWidget())) << "back step " << i;
    }
    // Return goes to whatever Backtab reached. Only the button below the sheet is watched, and it
    // mustn't run.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(belowRuns, 0);

    // Esc closes the sheet from inside its password field, and the focus goes back below.
    body->field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(body->field, Qt::Key_Escape);
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
    advance(300);
    // The focus is checked only after the transition and the layer's deletion are through.
    settle();
    EXPECT_TRUE(below->hasFocus());
}

// The field accepts Escape without acting on it, so the close can't rely on the key reaching the
// page through its parents.
TEST_F(OverlayKeysTest, EscapeClosesTheTopPageEvenFromAFieldThatKeepsTheKey)
{
    open(1000);
    QApplication::setActiveWindow(window.get());
    EscapeEater *field = nullptr;
    auto page = HubPage::push(content, [&field] {
        auto *body = new QWidget;
        field = new EscapeEater;
        (new QVBoxLayout(body))->addWidget(field);
        return new HubPage(QStringLiteral("P"), body);
    });
    advance(300);
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(testsupport::await(std::move(page)).isValid());
}

} // namespace overlay_host_keys_test
