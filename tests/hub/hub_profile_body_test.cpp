/*
 * Runs a HubProfileBody on a HubProfileTabState fed by a fake summary source, and checks which
 * view it ends up showing and what its buttons do. A test seeds the saved tags and filters, calls
 * makeBody to wire state and body together, then settle to let queued work run before it looks at
 * widgets. Delayed replies arrive when a test advances the scheduler, so loaders can be observed
 * between two steps. Compare mode goes through hooks with a separate fake load, and the scope
 * views are tested on a tab state of their own without a body.
 */
#include "ui/hub/hub_profile_body.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "services/hub/hub_profile_tab_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/hub_state_world.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/design/app_palette.h"
#include "ui/design/icons.h"
#include "ui/hub/hub_message.h"
#include "ui/hub/hub_scope_views.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace hub_profile_body_test {

using testsupport::FakeHubSource;

// The fake source names a clan after its tag, not after the saved name. A clan saved as "Alpha"
// with this tag therefore shows as "Clan #2PQ8|#2PQ8", which also proves the page came from a
// load.
const QString kClanA = QStringLiteral("#2PQ8");
const QString kClanB = QStringLiteral("#8YJU");

// The page a test builds: a label naming the home data it shows.
class TestPage : public QLabel {
public:
    TestPage(const HomeData &data) : QLabel(data.name + QLatin1Char('|') + data.tag) {}
};

// Returns an empty string both for no page and for more than one, so a leftover page beside the
// new one fails a comparison with the expected text. Checks for an empty result are paired with a
// check of view().
QString shownPage(HubProfileBody &body)
{
    const QList<TestPage *> pages = body.findChildren<TestPage *>();
    return pages.size() == 1 ? pages.first()->text() : QString();
}

// Keeps the order of m.buttons(). The tests click buttons by index, so a change of order has to
// fail here too.
QStringList buttonLabels(const Message &m)
{
    QStringList out;
    for (const MessageButton *b : m.buttons())
        out.append(b->text());
    return out;
}

// Owns the state and body of one test and counts the callbacks the body makes. The stores,
// scheduler and fake source come from the base class, so they outlive both members.
class HubProfileBodyTest : public ::testing::Test, protected testsupport::HubStateWorld {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }

    void TearDown() override
    {
        // Pending replies and timers run out while the body and state they may resume into still
        // exist.
        scheduler.advance(60'000);
        settle();
        // The body was built on *state, so it goes first.
        body.reset();
        state.reset();
        QCoreApplication::processEvents();
        // The language is set by a static call and outlasts the fixture, so English must not leak
        // into whatever runs next.
        L10n::setLang(QStringLiteral("pt"));
    }

    // May be called several times in one test. The counters are not reset, so tests with more than
    // one body compare against a value taken just before the action.
    HubProfileBody &makeBody(bool isClan = true, HubProfileBody::CompareHooks compare = {})
    {
        // The assignment to state below destroys the previous tab state, so the body that refers
        // to it must be gone by then.
        body.reset();
        // A clan hub uses the clans as its main store and gets no extra clan pointer. A player hub
        // uses the players for both store arguments and receives the clans through that pointer.
        HubProfileTabDeps deps{isClan, isClan ? clans : players, players, isClan ? nullptr : &clans, filters,
                               fake.source()};
        state = std::make_unique<HubProfileTabState>(std::move(deps));
        state->setActive(true);
        HubProfileBody::Deps bodyDeps;
        bodyDeps.content = [this](const HomeData &data, QWidget *parent) -> QWidget * {
            // This count is how tests tell a page that was kept from one that was built again with
            // equal text.
            ++pagesBuilt;
            auto *page = new TestPage(data);
            page->setParent(parent);
            return page;
        };
        bodyDeps.compare = std::move(compare);
        bodyDeps.onOpenAccounts = [this] { ++accountsOpened; };
        body = std::make_unique<HubProfileBody>(*state, std::move(bodyDeps));
        body->resize(420, 700);
        body->show();
        body->rebuild();
        return *body;
    }

    // Runs work that is due now without moving time, so a reply delayed by 500 ms stays pending.
    // Several rounds are needed because a resumed task can post a Qt event and handling that event
    // can queue another task.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            scheduler.advance(0);
            QCoreApplication::processEvents();
        }
    }

    // Null while no message is on view, so tests assert it before reading fields when the view
    // itself is in question.
    Message *shownMessage() const { return body->findChild<Message *>(); }

    std::unique_ptr<HubProfileTabState> state;
    std::unique_ptr<HubProfileBody> body;
    int accountsOpened = 0;
    int pagesBuilt = 0;
};

TEST_F(HubProfileBodyTest, ErrorViewsNameTheCaseAndOfferClearFiltersOnlyWhileAFilterIsActive)
{
    struct Case {
        const char *name;
        ApiException error;
        QString icon;
        QString title;
        QString text;
    };
    // Connection errors show their own text first and this general advice on the next line.
    const QString connectionBody = L10n::errorConnectionBody();
    // A 404 replaces the service's text entirely. The other cases keep it without a leading
    // "Exception: ", so "Exception: Bad gateway" becomes "Bad gateway". The third case has status
    // 502 and no transport flag, yet "CONNECTION refused" still selects the connection view
    // because the text is matched without regard to case.
    const QList<Case> cases = {
        {"not found, the service's own message hidden", ApiException(QStringLiteral("Clan not in the index"), 404),
         QStringLiteral("shield_outlined"), QStringLiteral("No war data found"),
         QStringLiteral("No wars recorded yet for this tag or filter. Try refreshing or selecting another record.")},
        {"transport failure", ApiException(QStringLiteral("Host unreachable"), std::nullopt, std::nullopt, true),
         QStringLiteral("wifi_off"), QStringLiteral("Could not connect to server"),
         QStringLiteral("Host unreachable\n") + connectionBody},
        {"a refused connection by its text, any case",
         ApiException(QStringLiteral("Exception: CONNECTION refused"), 502), QStringLiteral("wifi_off"),
         QStringLiteral("Could not connect to server"), QStringLiteral("CONNECTION refused\n") + connectionBody},
        {"anything else", ApiException(QStringLiteral("Exception: Bad gateway"), 502),
         QStringLiteral("error_outline"), QStringLiteral("An error occurred while loading data"),
         QStringLiteral("Bad gateway")},
    };
    for (const Case &c : cases) {
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (filtered ? ", one filter" : ", no filter"));
            clans.add(kClanA, QStringLiteral("Alpha"));
            // Set before the state is built, so the first load already runs under the filter. One
            // active filter is enough to add the third button.
            filters.teamSize = filtered ? std::optional<int>(15) : std::nullopt;
            fake.summaryError = c.error;
            makeBody();
            settle();
            ASSERT_EQ(body->view(), HubProfileBody::View::error);
            Message *m = shownMessage();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->fields().icon, c.icon);
            // Each icon name except shield_outlined must also resolve to a known glyph, which
            // catches a name that is wrong in both the code and the table above.
            EXPECT_TRUE(icons::has(icons::glyphName(m->fields().icon)) || c.icon == QStringLiteral("shield_outlined"));
            EXPECT_EQ(m->fields().title, c.title);
            EXPECT_EQ(m->fields().text, c.text);
            QStringList expected{QStringLiteral("Try again"), QStringLiteral("Switch Clan")};
            if (filtered)
                expected << QStringLiteral("Clear active filters");
            EXPECT_EQ(buttonLabels(*m), expected);
            // The next pass adds the clan again, so each of the eight combinations starts from an
            // empty store and a new state.
            clans.remove(kClanA);
        }
    }
}

TEST_F(HubProfileBodyTest, TryAgainForcesANewLoadAndSwitchOpensTheAccounts)
{
    clans.add(kClanA, QStringLiteral("Alpha"));
    fake.summaryError = ApiException(QStringLiteral("Bad gateway"), 502);
    makeBody();
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::error);
    // Counted after the first load has failed, so the click accounts for exactly one more call.
    const qsizetype before = fake.summaryCalls.size();

    // Cleared before the click so that the forced load can succeed and the error view gives way to
    // the page.
    fake.summaryError.reset();
    QTest::mouseClick(shownMessage()->buttons().at(0), Qt::LeftButton);
    settle();
    ASSERT_EQ(fake.summaryCalls.size(), before + 1);
    EXPECT_TRUE(fake.summaryCalls.last().forceRefresh);
    EXPECT_EQ(body->view(), HubProfileBody::View::content);
    EXPECT_EQ(shownPage(*body), QStringLiteral("Clan #2PQ8|#2PQ8"));

    fake.summaryError = ApiException(QStringLiteral("Bad gateway"), 502);
    // A new team size asks for different data, so this failure has no matching page to fall back
    // on and the error view appears. The active filter also brings back the third button, used
    // below.
    testsupport::await(filters.setTeamSize(10));
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::error);
    QTest::mouseClick(shownMessage()->buttons().at(1), Qt::LeftButton);
    EXPECT_EQ(accountsOpened, 1);
    // The source is still failing, so only the filter count is checked after clearing, not the
    // view.
    QTest::mouseClick(shownMessage()->buttons().at(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(filters.activeFilterCount(), 0);
}

TEST_F(HubProfileBodyTest, WithoutASavedClanOrPlayerTheEmptyMessageAsksToAddOne)
{
    struct Case {
        bool isClan;
        QString icon;
        QString title;
        QString action;
    };
    for (const Case &c : {Case{true, QStringLiteral("shield_outlined"), QStringLiteral("No clan selected"),
                               QStringLiteral("Add clan")},
                          Case{false, QStringLiteral("sports_esports"), QStringLiteral("No player selected"),
                               QStringLiteral("Add player")}}) {
        SCOPED_TRACE(c.isClan ? "clan hub" : "player hub");
        makeBody(c.isClan);
        settle();
        ASSERT_EQ(body->view(), HubProfileBody::View::empty);
        Message *m = shownMessage();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->fields().icon, c.icon);
        EXPECT_EQ(m->fields().title, c.title);
        EXPECT_EQ(buttonLabels(*m), QStringList{c.action});
        // The counter runs on across both hubs: the clan pass takes it from 0 to 1, the player
        // pass from 1 to 2.
        const int before = accountsOpened;
        QTest::mouseClick(m->buttons().at(0), Qt::LeftButton);
        EXPECT_EQ(accountsOpened, before + 1);
        // With no tag selected there is nothing to ask for, so no load may start.
        EXPECT_TRUE(fake.summaryCalls.isEmpty());
    }
}

TEST_F(HubProfileBodyTest, RemovingTheLastClanShowsTheEmptyMessage)
{
    clans.add(kClanA, QStringLiteral("Alpha"));
    makeBody();
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::content);
    // No rebuild is called after this. The body has to learn of the removal through the state.
    clans.remove(kClanA);
    settle();
    EXPECT_EQ(body->view(), HubProfileBody::View::empty);
    EXPECT_FALSE(state->shownData());
    EXPECT_EQ(shownMessage()->fields().title, QStringLiteral("No clan selected"));
}

TEST_F(HubProfileBodyTest, SwitchingFromAToBNeverShowsA)
{
    clans.add(kClanA, QStringLiteral("Alpha"));
    makeBody();
    settle();
    ASSERT_EQ(shownPage(*body), QStringLiteral("Clan #2PQ8|#2PQ8"));

    // B not in memory: the loader, not A's page, until B arrives.
    fake.summaryDelayMs = 500;
    // Adding a clan also selects it, so no select call is needed. The 500 ms delay keeps its reply
    // out while settle runs, which is what makes the loader visible.
    clans.add(kClanB, QStringLiteral("Bravo"));
    settle();
    EXPECT_EQ(body->view(), HubProfileBody::View::loader);
    EXPECT_EQ(shownPage(*body), QString());
    scheduler.advance(600);
    settle();
    EXPECT_EQ(body->view(), HubProfileBody::View::content);
    EXPECT_EQ(shownPage(*body), QStringLiteral("Clan #8YJU|#8YJU"));

    // Back to A with A's summary in memory: A at once, then refreshed.
    ClanSummary held = fake.clanSummaryOf(kClanA);
    // A name of its own tells the two stages apart: "Alpha held" appears at once, and "Clan #2PQ8"
    // replaces it when the 500 ms reply falls due within the 600 ms advance.
    held.name = QStringLiteral("Alpha held");
    fake.immediateClans.insert(kClanA, held);
    clans.select(kClanA);
    settle();
    EXPECT_EQ(body->view(), HubProfileBody::View::content);
    EXPECT_EQ(shownPage(*body), QStringLiteral("Alpha held|#2PQ8"));
    scheduler.advance(600);
    settle();
    EXPECT_EQ(shownPage(*body), QStringLiteral("Clan #2PQ8|#2PQ8"));
}

TEST_F(HubProfileBodyTest, AFailedRefreshKeepsThePageShown)
{
    clans.add(kClanA, QStringLiteral("Alpha"));
    makeBody();
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::content);
    // Covers both the failed refresh and the extra rebuild below: neither may build a page.
    const int built = pagesBuilt;
    fake.summaryError = ApiException(QStringLiteral("Bad gateway"), 502);
    // Same clan and same filters as the page on view, so the failure leaves usable data in place,
    // unlike a failure after a filter change.
    state->retryCurrent();
    settle();
    EXPECT_EQ(body->view(), HubProfileBody::View::content);
    EXPECT_EQ(shownPage(*body), QStringLiteral("Clan #2PQ8|#2PQ8"));
    // Rebuilds that change nothing keep the same page widget.
    body->rebuild();
    EXPECT_EQ(pagesBuilt, built);
}

TEST_F(HubProfileBodyTest, ASilentRefreshBuildsThePageAgainOnlyWhenItsDataChanged)
{
    clans.add(kClanA, QStringLiteral("Alpha"));
    makeBody();
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::content);
    // A silent refresh starts when the tab becomes active again after more than the gap has
    // passed, hence the extra millisecond. The later advance lets the state's wait for the series
    // run out, so a page that depends on it has been built before the checks.
    auto refreshSilently = [this] {
        state->setActive(false);
        scheduler.advance(HubProfileTabState::kSilentRefreshGapMs + 1);
        state->setActive(true);
        settle();
        scheduler.advance(HubProfileTabState::kSeriesWaitMs);
        settle();
    };
    const int built = pagesBuilt;
    // Kept only to compare addresses and never dereferenced, since a rebuild may delete the
    // widget.
    const QWidget *page = body->shownView();
    const qsizetype calls = fake.summaryCalls.size();

    // The same summary again: the page stays the very widget it was.
    refreshSilently();
    ASSERT_EQ(fake.summaryCalls.size(), calls + 1);
    EXPECT_EQ(pagesBuilt, built);
    EXPECT_EQ(body->shownView(), page);

    // A summary that differs in one text: a new page shows it.
    ClanSummary renamed = fake.clanSummaryOf(kClanA);
    renamed.name = QStringLiteral("Alpha renamed");
    // Changes what the next load returns. The immediateClans map used elsewhere instead supplies a
    // summary that is shown before the load finishes.
    fake.clanSummaries.insert(kClanA, renamed);
    refreshSilently();
    ASSERT_EQ(fake.summaryCalls.size(), calls + 2);
    EXPECT_EQ(pagesBuilt, built + 1);
    EXPECT_EQ(shownPage(*body), QStringLiteral("Alpha renamed|#2PQ8"));
}

TEST_F(HubProfileBodyTest, ThePageSitsInsideThePullToRefresh)
{
    clans.add(kClanA, QStringLiteral("Alpha"));
    makeBody();
    settle();
    auto *refresh = body->findChild<TarvokRefresh *>();
    ASSERT_NE(refresh, nullptr);
    const qsizetype before = fake.summaryCalls.size();
    // A QCoro task starts running when called, so the load is under way before settle. It is held
    // rather than awaited because this function has to move the scheduler itself.
    QCoro::Task<void> pull = refresh->refresh();
    settle();
    ASSERT_EQ(fake.summaryCalls.size(), before + 1);
    EXPECT_TRUE(fake.summaryCalls.last().forceRefresh);
    // Gives the remaining steps of the pull time to finish while the widget still exists.
    scheduler.advance(10'000);
    settle();
    EXPECT_EQ(body->view(), HubProfileBody::View::content);
}

// Compare mode through hooks: the compared side's load is a fake of its own.
struct CompareFake {
    // Copied into each load as it starts, so a change affects the next load and not one already
    // running.
    std::optional<ApiException> error;
    QList<bool> loads; // the force flag of each load started
    int ends = 0;
    // The one load shared by repeated unforced calls. A default-made task is not valid, so
    // assigning one makes the next call start afresh.
    SharedTask<HomeData> current;

    // Takes its arguments by value because they must live in the coroutine frame across the pause,
    // after the caller's references are gone.
    static QCoro::Task<HomeData> reply(std::optional<ApiException> error, QString tag)
    {
        // Leaves a window in which compareLoader can be seen. The test then advances 200 ms, well
        // past this pause.
        co_await testsupport::SchedulerPause{100};
        if (error)
            throw *error;
        HomeData d;
        d.name = QStringLiteral("Compared");
        d.tag = tag;
        co_return d;
    }

    // Takes the pointer by reference because the hooks are passed to makeBody, which creates the
    // state. The caller fills the pointer in afterwards, and it must be set before end can run.
    HubProfileBody::CompareHooks hooks(HubProfileTabState *&state)
    {
        HubProfileBody::CompareHooks h;
        h.loadCompare = [this](const QString &tag, bool force) {
            // A failed task is also handed out again unless the call is forced, so a retry without
            // the flag would only repeat the old error.
            if (current.isValid() && !force)
                return current;
            loads.append(force);
            current = SharedTask<HomeData>(reply(error, tag));
            return current;
        };
        h.content = [](const HomeData &a, const HomeData &b, QWidget *) -> QWidget * {
            return new QLabel(a.tag + QStringLiteral(" x ") + b.tag);
        };
        h.end = [this, &state] {
            ++ends;
            // Clearing the tag is what takes the body out of compare mode. The count alone would
            // leave it there.
            state->setCompareTag(std::nullopt);
        };
        return h;
    }
};

TEST_F(HubProfileBodyTest, AFailedComparisonOffersTryAgainForBothSidesAndEndingIt)
{
    clans.add(kClanA, QStringLiteral("Alpha"));
    CompareFake compare;
    compare.error = ApiException(QStringLiteral("Bad gateway"), 502);
    HubProfileTabState *statePtr = nullptr;
    makeBody(true, compare.hooks(statePtr));
    statePtr = state.get();
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::content);

    state->setCompareTag(kClanB);
    body->rebuild();
    EXPECT_EQ(body->view(), HubProfileBody::View::compareLoader);
    scheduler.advance(200);
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::error);
    Message *m = shownMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(buttonLabels(*m), (QStringList{QStringLiteral("Try again"), QStringLiteral("End the comparison")}));

    // Try again reloads the compared side too, forced.
    compare.error.reset();
    // Checked straight after the click with no settle, so both sides must start loading within the
    // click itself. The compared side goes from one load to two, the main side gains one.
    const qsizetype mainLoads = fake.summaryCalls.size();
    QTest::mouseClick(m->buttons().at(0), Qt::LeftButton);
    ASSERT_EQ(compare.loads.size(), 2);
    EXPECT_TRUE(compare.loads.last());
    EXPECT_EQ(fake.summaryCalls.size(), mainLoads + 1);
    scheduler.advance(200);
    settle();
    EXPECT_EQ(body->view(), HubProfileBody::View::comparison);

    // A failure again, then leaving compare mode from the error view.
    compare.error = ApiException(QStringLiteral("Bad gateway"), 502);
    // Without a held task the next load is a new one whatever force flag it gets, so it picks up
    // the error just set.
    compare.current = SharedTask<HomeData>();
    body->retry();
    scheduler.advance(200);
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::error);
    QTest::mouseClick(shownMessage()->buttons().at(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(compare.ends, 1);
    EXPECT_FALSE(state->compareTag());
    // Only the compared side failed, so the main clan's data is still there to show.
    EXPECT_EQ(body->view(), HubProfileBody::View::content);
}

// A fixed folder under the temp directory, created when missing, so later runs overwrite the same
// images.
QString pngDir()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-hub"));
    QDir().mkpath(dir);
    return dir;
}

TEST_F(HubProfileBodyTest, TheMessageCardIsCentredAndAtMost460Wide)
{
    clans.add(kClanA, QStringLiteral("Alpha"));
    // The filter adds the third button, which gives the card its fullest row of actions to fit at
    // 360 wide.
    filters.teamSize = 15;
    fake.summaryError = ApiException(QStringLiteral("Connection refused"), std::nullopt, std::nullopt, true);
    makeBody();
    for (const bool dark : {false, true}) {
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        for (const int width : {360, 500, 1000}) {
            SCOPED_TRACE(width);
            body->resize(width, 640);
            settle();
            Message *m = shownMessage();
            ASSERT_NE(m, nullptr);
            // geometry() is relative to the card's parent, so it is shifted by that parent's
            // origin within the body. The buttons get the same treatment below, which puts all
            // rectangles in body coordinates.
            const QRect card = m->card()->geometry().translated(m->card()->parentWidget()->mapTo(body.get(), QPoint()));
            EXPECT_LE(card.width(), Message::kMaxWidth);
            // The tolerance absorbs integer rounding. A card 460 wide in a body of 500 spans 20 to
            // 479, and QRect puts its centre at 249 rather than 250.
            EXPECT_NEAR(card.center().x(), width / 2, 2);
            // Every action fits inside the card, on one or more lines.
            for (MessageButton *b : m->buttons()) {
                const QRect r = b->geometry().translated(b->parentWidget()->mapTo(body.get(), QPoint()));
                EXPECT_TRUE(card.contains(r)) << b->text().toStdString();
            }
            EXPECT_TRUE(body->grab().save(
                pngDir() + QStringLiteral("/error_%1_%2.png").arg(width).arg(dark ? "dark" : "light")));
        }
    }
    // The override is static and would carry over into later tests. Null removes it.
    AppPalette::setPaintOverride(nullptr);
}

TEST_F(HubProfileBodyTest, TheScopeViewsRenderAndActOnTheFilters)
{
    HubProfileTabDeps deps{false, players, players, &clans, filters, fake.source()};
    HubProfileTabState hub(std::move(deps));
    // Added after the state was built, which still sees it. The player saved below belongs to
    // "Bravo" while the selected clan is "Alpha", and that mismatch is what produces the banner.
    clans.add(kClanA, QStringLiteral("Alpha"));
    int filtersOpened = 0;
    for (const bool dark : {false, true}) {
        // (The retry below stores the fetched player's clan, which the fake leaves empty.)
        players.add(QStringLiteral("#LQ9P2"), QStringLiteral("Zed"), 12, QStringLiteral("Bravo"));
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        // A fixed time keeps the notice the same in each run.
        layout->addWidget(hub_scope_views::staleNotice(hub, QDateTime(QDate(2026, 3, 14), QTime(9, 5))));
        QWidget *selector = hub_scope_views::scopeSelector(hub);
        layout->addWidget(selector);
        const QList<QWidget *> banner = hub_scope_views::clanScopeMismatchBanner(hub, [&] { ++filtersOpened; });
        // The banner comes as a 10 pixel spacer followed by the banner itself, and both get a
        // parent only when added to the layout.
        ASSERT_EQ(banner.size(), 2);
        EXPECT_EQ(banner[0]->height(), 10);
        for (QWidget *w : banner)
            layout->addWidget(w);
        column.resize(500, 300);
        column.show();
        settle();
        EXPECT_TRUE(column.grab().save(pngDir() + QStringLiteral("/scope_%1.png").arg(dark ? "dark" : "light")));
        auto *clanButton = column.findChild<ClanScopeFilterButton *>(QStringLiteral("clanScope"));
        auto *allButton = column.findChild<ClanScopeFilterButton *>(QStringLiteral("allScope"));
        ASSERT_TRUE(clanButton && allButton);
        EXPECT_TRUE(clanButton->isSelected());
        EXPECT_FALSE(allButton->isSelected());
        EXPECT_EQ(clanButton->text(), QStringLiteral("Clan: Alpha"));
        EXPECT_GT(clanButton->width(), allButton->width());
        QTest::mouseClick(column.findChild<TextButton *>(QStringLiteral("adjustFilters")), Qt::LeftButton);
        // The stale row retries: a forced load of the active player.
        const qsizetype before = fake.summaryCalls.size();
        QTest::mouseClick(column.findChild<QWidget *>(QStringLiteral("staleNotice")), Qt::LeftButton);
        ASSERT_EQ(fake.summaryCalls.size(), before + 1);
        EXPECT_TRUE(fake.summaryCalls.last().forceRefresh);
    }
    // One click on adjustFilters in each of the two palettes.
    EXPECT_EQ(filtersOpened, 2);
    // "View full career" turns every clan on; the banner then goes.
    players.add(QStringLiteral("#LQ9P2"), QStringLiteral("Zed"), 12, QStringLiteral("Bravo"));
    {
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        // The callback may be empty here because adjustFilters is not clicked.
        for (QWidget *w : hub_scope_views::clanScopeMismatchBanner(hub, {}))
            layout->addWidget(w);
        column.show();
        QTest::mouseClick(column.findChild<TextButton *>(QStringLiteral("viewFullCareer")), Qt::LeftButton);
        settle();
        EXPECT_TRUE(filters.allClans);
        // An empty list, not hidden widgets, is how the banner says there is nothing to show.
        EXPECT_TRUE(hub_scope_views::clanScopeMismatchBanner(hub, {}).isEmpty());
    }
    AppPalette::setPaintOverride(nullptr);
    // The tab state is local to this test and is gone before TearDown, so its pending loads have
    // to finish here.
    scheduler.advance(60'000);
    settle();
}

} // namespace hub_profile_body_test
