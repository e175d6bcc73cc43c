#include "nav_fixture.h"

#include "support/await_task.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/snack_bar.h"

namespace overlay_host_test {

using namespace navtest;

namespace {

using OverlayHostTest = NavFixture;

SheetOptions blockSheet()
{
    SheetOptions options;
    options.builder = [] { return new Block(Qt::green, 200); };
    options.backgroundColor = Qt::white;
    return options;
}

DialogSpec okDialog()
{
    DialogSpec spec;
    spec.title = QStringLiteral("Title");
    spec.buttons = {{QStringLiteral("OK"), {}, QStringLiteral("ok"), 1, {}}};
    return spec;
}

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
    late->show();
    EXPECT_EQ(window->children().last(), host);
}

TEST_F(OverlayHostTest, StacksPagesThenSheetsThenDialogsWhateverTheOrderTheyOpen)
{
    open(1000);
    auto dialog = showHubDialog(content, okDialog());
    auto sheet = showHubSheet(content, blockSheet());
    auto page = HubPage::push(content, [] { return new HubPage(QStringLiteral("P"), new QWidget); });
    advance(300);
    const QList<OverlayLayer *> layers = host->layers();
    ASSERT_EQ(layers.size(), 3);
    EXPECT_EQ(layers[0]->kind(), OverlayLayer::Kind::page);
    EXPECT_EQ(layers[1]->kind(), OverlayLayer::Kind::sheet);
    EXPECT_EQ(layers[2]->kind(), OverlayLayer::Kind::dialog);
    // Widget stacking matches: the dialog's barrier takes the click.
    EXPECT_EQ(window->childAt(QPoint(5, 5)), layers[2]);

    // Esc closes from the top down.
    pressEscape();
    EXPECT_FALSE(testsupport::await(std::move(dialog)).isValid());
    advance(300);
    settle();
    EXPECT_EQ(host->topLayer()->kind(), OverlayLayer::Kind::sheet);
    pressEscape();
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
    advance(300);
    settle();
    pressEscape();
    EXPECT_FALSE(testsupport::await(std::move(page)).isValid());
}

TEST_F(OverlayHostTest, DestroyingTheHostResolvesEverythingPendingAsDismissed)
{
    open(1000);
    auto page = HubPage::push(content, [] { return new HubPage(QStringLiteral("P"), new QWidget); });
    auto sheet = showHubSheet(content, blockSheet());
    auto dialog = showHubDialog(content, okDialog());
    advance(100); // mid-transition
    showSnackBar(content, QStringLiteral("hello"));
    delete host;
    host = nullptr;
    EXPECT_FALSE(testsupport::await(std::move(page)).isValid());
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
    EXPECT_FALSE(testsupport::await(std::move(dialog)).isValid());
    advance(1000);
    EXPECT_EQ(OverlayHost::of(content), nullptr);
}

TEST_F(OverlayHostTest, DestroyingTheWholeWindowResolvesPendingResults)
{
    open(400);
    auto sheet = showHubSheet(content, blockSheet());
    auto dialog = showHubDialog(content, okDialog());
    window.reset();
    host = nullptr;
    content = nullptr;
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
    EXPECT_FALSE(testsupport::await(std::move(dialog)).isValid());
}

TEST_F(OverlayHostTest, AnUnawaitedSheetStillClosesCleanly)
{
    open(400);
    QPointer<OverlayLayer> layer;
    {
        auto dropped = showHubSheet(content, blockSheet());
        layer = host->topLayer();
    }
    advance(300);
    ASSERT_FALSE(layer.isNull());
    closeHubSheet(qobject_cast<HubSheetLayer *>(layer.data())->content(), 5);
    advance(300);
    settle();
    EXPECT_TRUE(layer.isNull());
}

TEST_F(OverlayHostTest, UnderReducedMotionLayersOpenAndCloseAtOnce)
{
    motion::setReducedOverride(true);
    open(1000);
    auto sheet = showHubSheet(content, blockSheet());
    auto *layer = qobject_cast<HubSheetLayer *>(host->topLayer());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->progress(), 1);
    EXPECT_FALSE(layer->isShowingSnapshot());
    QPointer<HubSheetLayer> guard(layer);
    pressEscape();
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(testsupport::await(std::move(sheet)).isValid());
}

} // namespace

} // namespace overlay_host_test
