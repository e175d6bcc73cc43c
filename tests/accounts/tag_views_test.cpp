// The small views other screens borrow: the tactical gate, the favourite button and the tag copy
// chip, each with real clicks in a window with an overlay host.

#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "services/usage/usage.h"
#include "services/usage/usage_probes.h"
#include "state/saved_tags_state.h"
#include "state/verified_accounts.h"
#include "support/await_task.h"
#include "ui/accounts/favorite_button.h"
#include "ui/accounts/tactical_gate.h"
#include "ui/accounts/tag_copy_chip.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_seen.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <coroutine>
#include <memory>

namespace tag_views_test {

namespace {

// A check or step that waits until the test answers it.
struct PendingAnswer {
    // Room for a single handle, so one PendingAnswer serves one waiting coroutine at a time.
    std::coroutine_handle<> waiter;
    bool value = false;
    bool fail = false;
    bool done = false;

    // Stores the outcome first and then resumes the waiter inside this very call, so when answer
    // returns the coroutine has already run on to its next suspension or its end. With no waiter
    // yet, done alone is enough: a later wait then does not suspend.
    void answer(bool v, bool failing = false)
    {
        value = v;
        fail = failing;
        done = true;
        // The handle is taken out before the resume, so the slot is free while the coroutine runs
        // and a second answer cannot resume a handle that has already been used.
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
};

// Awaiter over a PendingAnswer. It keeps a raw pointer, so the awaiting coroutine must hold the
// answer alive, as pendingBool does through its parameter.
struct WaitAnswer {
    PendingAnswer *pending;
    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> h) { pending->waiter = h; }
    void await_resume() const noexcept {}
};

// The shared pointer is taken by value and so lives in the coroutine frame. The answer therefore
// survives the suspension even when its creator drops its own reference.
QCoro::Task<bool> pendingBool(std::shared_ptr<PendingAnswer> pending)
{
    WaitAnswer wait{pending.get()};
    co_await wait;
    // Failure is looked at before the value, so answer(true, true) ends in an exception and not in
    // a yes.
    if (pending->fail)
        throw std::runtime_error("check failed");
    co_return pending->value;
}

// "name:step" of every queued flow event of the process-wide recorder, oldest first.
QStringList recordedFlows()
{
    // Starts the recorder on first use and waits for it, so the queue can be read whichever test
    // runs first.
    Usage &usage = Usage::instance();
    if (!usage.isStarted())
        testsupport::await(usage.start(false));
    QStringList out;
    for (const auto &entry : usage.queue()) {
        const auto &event = entry["e"];
        // Other kinds of events share the queue and are left out, so counts and indexes below
        // refer to flow events alone.
        if (event["type"] != "flow")
            continue;
        out.append(QString::fromStdString(event["name"].get<std::string>()) + QLatin1Char(':') +
                   QString::fromStdString(event["step"].get<std::string>()));
    }
    return out;
}

// Runs the views against in-memory stores and a manual clock. Answers to asynchronous checks are
// given by the tests, and the window with its overlay host is made anew for each test.
class TagViewsTest : public ::testing::Test {
protected:
    // The process-wide probes keep the scheduler current when they are first used: the event
    // loop's, not a test's manual one.
    static void SetUpTestSuite() { UsageProbes::instance(); }

    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(true);
        L10n::setLang(QStringLiteral("en"));
        window = std::make_unique<QWidget>();
        window->resize(480, 400);
        host = new OverlayHost(window.get());
        window->show();
        // The recorder outlives a single test, so the number of flows already queued is kept as
        // the starting point for newFlows.
        flowsBefore = recordedFlows().size();
    }
    // The order matters. The window goes first and takes the widgets parented to it along; then
    // each check left open gets a "no", so that its coroutine finishes instead of staying
    // suspended for good. The events that follow from this run while the stores and the scheduler
    // still exist.
    void TearDown() override
    {
        window.reset();
        for (const auto &p : std::as_const(pending))
            if (!p->done)
                p->answer(false);
        QCoreApplication::processEvents();
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Makes the check function handed to a gate. Each call appends one open answer to pending, so
    // the list size counts the checks started and the index gives their order.
    TacticalGateModel::CheckFn check()
    {
        return [this] {
            auto p = std::make_shared<PendingAnswer>();
            pending.append(p);
            return pendingBool(p);
        };
    }

    QStringList newFlows() const { return recordedFlows().mid(flowsBefore); }

    // Builds a gate whose content is a plain button: "gate_content" when unlocked, "gate_teaser"
    // when locked, with just the teaser wired to the unlock callback. The window owns the gate.
    // Events are processed before the return, so the first check already stands at pending[0].
    TacticalGate *gate(const QString &scope)
    {
        auto *g = new TacticalGate(
            scope, check(),
            [this](bool unlocked, std::function<void()> onUnlock) -> QWidget * {
                ++builds;
                auto *button = new QPushButton(unlocked ? QStringLiteral("content") : QStringLiteral("unlock"));
                button->setObjectName(unlocked ? QStringLiteral("gate_content") : QStringLiteral("gate_teaser"));
                if (!unlocked)
                    QObject::connect(button, &QPushButton::clicked, onUnlock);
                return button;
            },
            [this](QWidget *) { ++rulesOpened; }, window.get(), &accounts);
        g->setGeometry(0, 0, 480, 200);
        g->show();
        QCoreApplication::processEvents();
        return g;
    }

    // Declaration order is construction order, and destruction runs backwards. Stores, clock and
    // scheduler with their overrides therefore come before the states that use them and outlast
    // them.
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    ManualClock clock;
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    VerifiedAccounts accounts{prefs, secrets};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    std::unique_ptr<QWidget> window;
    // Child of the window, so the pointer is valid until TearDown resets the window.
    OverlayHost *host = nullptr;
    // Open and answered checks in the order they started; entries are not removed, so indexes stay
    // stable through a test.
    QList<std::shared_ptr<PendingAnswer>> pending;
    int builds = 0;
    int rulesOpened = 0;
    qsizetype flowsBefore = 0;
};

} // namespace

// --- Tactical gate ---

TEST_F(TagViewsTest, TheGateIsLockedUntilTheFirstCheckAndOnlyTheNewestAnswerApplies)
{
    TacticalGate *g = gate(QStringLiteral("clan|#2PQ8|10"));
    ASSERT_EQ(pending.size(), 1);
    // Not evaluated yet counts as locked, which is why the teaser is already there.
    EXPECT_FALSE(g->model()->evaluated());
    EXPECT_NE(g->findChild<QWidget *>(QStringLiteral("gate_teaser")), nullptr);
    EXPECT_FALSE(g->probe()->probeEnabled()) << "no gate_seen before the first answer";

    // Two quick scope changes: the older answers arrive last and change nothing.
    g->setScopeKey(QStringLiteral("clan|#2PQ8|11"));
    g->setScopeKey(QStringLiteral("clan|#2PQ8|12"));
    g->setScopeKey(QStringLiteral("clan|#2PQ8|12"));
    // One check from the construction, one for scope 11 and one for scope 12 make three.
    ASSERT_EQ(pending.size(), 3) << "the same scope starts no check";
    // The newest check is answered first, so the two older ones below arrive when their scopes are
    // no longer current.
    pending[2]->answer(true);
    EXPECT_TRUE(g->model()->unlocked());
    EXPECT_NE(g->findChild<QWidget *>(QStringLiteral("gate_content")), nullptr);
    pending[0]->answer(false);
    pending[1]->answer(false);
    EXPECT_TRUE(g->model()->unlocked());

    // A failing check locks, as a negative answer does.
    emit accounts.changed();
    ASSERT_EQ(pending.size(), 4);
    // The value is true but the check throws, so an exception must outweigh the yes it carries.
    pending[3]->answer(true, true);
    EXPECT_FALSE(g->model()->unlocked());
    EXPECT_TRUE(g->probe()->probeEnabled());
}

TEST_F(TagViewsTest, UnlockRecordsTheTapAndCompletedOnlyWhenATapCameBefore)
{
    TacticalGate *g = gate(QStringLiteral("order|clan|#2PQ8|3"));
    // The answers run no, yes, no: the gate opens and closes again without a click, and the teaser
    // is back for the tap below.
    pending[0]->answer(false);
    // Access that comes without a tap records no "completed".
    emit accounts.changed();
    pending[1]->answer(true);
    emit accounts.changed();
    pending[2]->answer(false);
    EXPECT_TRUE(newFlows().isEmpty());

    auto *teaser = g->findChild<QPushButton *>(QStringLiteral("gate_teaser"));
    ASSERT_NE(teaser, nullptr);
    // One click has two effects: the callback that opens the rules runs, and the tap is recorded.
    QTest::mouseClick(teaser, Qt::LeftButton);
    EXPECT_EQ(rulesOpened, 1);
    EXPECT_EQ(newFlows(), QStringList{QStringLiteral("unlock:unlock_tap")});
    // The user validates an account in the dialog: the accounts change and the check says yes.
    emit accounts.changed();
    pending[3]->answer(true);
    EXPECT_TRUE(g->model()->unlocked());
    EXPECT_EQ(newFlows(), (QStringList{QStringLiteral("unlock:unlock_tap"), QStringLiteral("unlock:completed")}));
    emit accounts.changed();
    // A further yes while the gate is already open must not record the step again, so the count
    // stays at one for the one tap.
    pending[4]->answer(true);
    EXPECT_EQ(newFlows().count(QStringLiteral("unlock:completed")), 1);
}

// --- Favourite button ---

TEST_F(TagViewsTest, TheStarOnAHiddenEntryMakesItAShownFavouriteWithoutTheStep)
{
    // The final false stores the entry as not shown, so the tag is known to the store before the
    // star is clicked.
    clans.add(QStringLiteral("#2PQ8"), QStringLiteral("Membro"), 0, {}, false);
    int steps = 0;
    // The step would count its run and agree. It stays at zero because it guards the adding of a
    // new tag, and this tag is already stored.
    auto *button = new FavoriteButton(clans, QStringLiteral("#2PQ8"), QStringLiteral("Lobos"),
                                      [&steps]() -> QCoro::Task<bool> { ++steps; co_return true; },
                                      [] { return QColor(Qt::white); }, window.get());
    button->show();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Add to favorites"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, 0);
    ASSERT_EQ(clans.favorites().size(), 1);
    EXPECT_TRUE(clans.items()[0].shown);
    EXPECT_TRUE(button->isFavorite());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Remove from favorites"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isFavorite());
}

TEST_F(TagViewsTest, ANewTagWaitsForTheStepWhichMayCancelIt)
{
    // The answer is also put in the pending list, so TearDown settles it if an assertion ends the
    // test early.
    auto step = std::make_shared<PendingAnswer>();
    pending.append(step);
    auto *button = new FavoriteButton(clans, QStringLiteral("#9GY2"), QStringLiteral("Sul"),
                                      [step] { return pendingBool(step); }, {}, window.get());
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    // While the step is open the button is disabled, so a second click cannot start another add.
    EXPECT_TRUE(button->busy());
    EXPECT_FALSE(button->isEnabled());
    step->answer(false);
    EXPECT_FALSE(button->busy());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(clans.items().isEmpty()) << "a cancelled step leaves the store unchanged";

    auto yes = std::make_shared<PendingAnswer>();
    pending.append(yes);
    auto *second = new FavoriteButton(clans, QStringLiteral("#9GY2"), QStringLiteral("Sul"),
                                      [yes] { return pendingBool(yes); }, {}, window.get());
    second->show();
    QTest::mouseClick(second, Qt::LeftButton);
    // The rest of the add runs inside this call, so the store can be checked on the next line
    // without processing events.
    yes->answer(true);
    ASSERT_EQ(clans.items().size(), 1);
    EXPECT_TRUE(clans.items()[0].favorite);
    EXPECT_EQ(clans.items()[0].name, QStringLiteral("Sul"));
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#9GY2"));
}

TEST_F(TagViewsTest, RefusedTagsShowTheLimitOrTheInvalidTagTextAndSkipTheStep)
{
    static const QString alphabet = QStringLiteral("0289PYLQGRJCUV");
    // Fills the clan list to its limit with distinct tags: the first letter is i % 14, the second
    // i / 14. For example, i = 15 gives #22YY and i = 49 gives #Q9YY. All end in YY, so #2PQ8
    // below is a new tag.
    for (int i = 0; i < SavedTagsState::kClanMaxItems; ++i)
        clans.add(QStringLiteral("#%1%2YY").arg(alphabet[i % 14]).arg(alphabet[i / 14]));
    int steps = 0;
    auto countStep = [&steps]() -> QCoro::Task<bool> {
        ++steps;
        co_return true;
    };
    struct Case {
        SavedTagsState *store;
        const char *tag;
        const char *lang;
        const char *text;
    } cases[] = {
        {&clans, "#2PQ8", "en", "Limit of 50 tracked clans reached. Remove a clan to add another."},
        {&players, "#2P", "en", "Invalid tag"},
        {&players, "#2P", "pt", "Tag inválida"},
        {&players, "#2P", "es", "Tag inválida"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        L10n::setLang(QString::fromLatin1(c.lang));
        // The full clan store gets the counting step, so a count of zero shows that the limit is
        // tested before the step. The player cases pass an empty function, which the button must
        // accept.
        auto *button = new FavoriteButton(*c.store, QString::fromLatin1(c.tag), std::nullopt,
                                          c.store == &clans ? FavoriteButton::BeforeAddFn(countStep)
                                                            : FavoriteButton::BeforeAddFn(),
                                          {}, window.get());
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_NE(host->currentSnack(), nullptr);
        EXPECT_EQ(host->currentSnack()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(host->currentSnack()->durationMs(), 4000);
        delete button;
    }
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(players.items().isEmpty());
}

// --- Tag copy chip ---

TEST_F(TagViewsTest, TheChipCopiesTheTagWithItsHashAndASecondCopyReplacesTheNotice)
{
    // Given without the hash, which the chip adds both to what it shows and to what it copies.
    auto *chip = new TagCopyChip(QStringLiteral("2PQ8"), std::nullopt, false, window.get());
    chip->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chip->shownTag(), QStringLiteral("#2PQ8"));
    EXPECT_EQ(chip->findChild<TextLabel *>(QStringLiteral("tag_copy_text"))->text(), QStringLiteral("#2PQ8"));
    EXPECT_EQ(chip->button()->toolTip(), QStringLiteral("Copy tag"));

    QTest::mouseClick(chip->button(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#2PQ8"));
    SnackBar *first = host->currentSnack();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("Tag copied: #2PQ8"));
    EXPECT_EQ(first->durationMs(), 2000);
    EXPECT_TRUE(chip->showsCheck());

    // The first copy is at 0 ms and the second at 1000 ms of the manual clock.
    scheduler.advance(1000);
    QTest::mouseClick(chip->button(), Qt::LeftButton);
    SnackBar *second = host->currentSnack();
    EXPECT_NE(second, first) << "replaced, not queued";
    // Now 2500 ms: the first copy's 2000 ms are over, while the second copy's run until 3000 ms. A
    // timer left from the first copy would have cleared the check by now.
    scheduler.advance(1500);
    EXPECT_TRUE(chip->showsCheck()) << "the second copy keeps the check for its own 2 s";
    scheduler.advance(500);
    EXPECT_FALSE(chip->showsCheck());

    // This tag already has its hash. The icon form leaves the text label out altogether, yet the
    // button keeps a width of at least 40 to click on.
    auto *iconOnly = new TagCopyChip(QStringLiteral("#9GY2"), QColor(Qt::white), true, window.get());
    EXPECT_EQ(iconOnly->findChild<TextLabel *>(QStringLiteral("tag_copy_text")), nullptr);
    EXPECT_GE(iconOnly->button()->sizeHint().width(), 40);
}

} // namespace tag_views_test
