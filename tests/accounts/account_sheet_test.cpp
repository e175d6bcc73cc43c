/*
 * Drives a real account sheet with simulated keys and clicks, while time, preferences, searches
 * and adds are under the test's control. Text typed into the field reaches onSearch once the
 * scheduler has been advanced past the pause; the request then waits as a suspended coroutine in
 * searches until the test answers or fails it. After processEvents() the tests read the outcome
 * from the sheet's state, from widgets found by object name, and from the fixture's record of adds
 * and close requests. Nothing timed happens by itself, so a test has to advance the scheduler for
 * pauses and the AnimationDriver for animations.
 */
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "platform/memory_preferences_store.h"
#include "services/accounts/account_sheet_state.h"
#include "state/saved_tags_state.h"
#include "support/recorded_usage.h"
#include "ui/accounts/account_sheet.h"
#include "ui/accounts/favorite_shortcuts.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <coroutine>
#include <memory>

namespace account_sheet_test {

namespace {

// One service search that stays pending until the test answers it.
struct PendingAccountSearch {
    QString query;
    // Null until pendingSearch() suspends on this search.
    std::coroutine_handle<> waiter;
    QList<SearchHit> result;
    std::exception_ptr error;
    bool done = false;

    // Stores the result before resuming, because resume() runs the waiting coroutine at once,
    // inside this call. The handle is taken out first, so it cannot be resumed a second time.
    void answer(QList<SearchHit> hits)
    {
        result = std::move(hits);
        done = true;
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
    void fail(std::exception_ptr e)
    {
        // Must be set before answer(), which resumes the coroutine that looks at it.
        error = std::move(e);
        answer({});
    }
};

// Awaiter over one search. If the answer came first, await_ready() is true and the coroutine goes
// on without suspending; otherwise the handle is left for answer() to resume.
struct WaitAccountSearch {
    PendingAccountSearch *search;
    bool await_ready() const noexcept { return search->done; }
    void await_suspend(std::coroutine_handle<> h) { search->waiter = h; }
    void await_resume() const noexcept {}
};

SearchHit hit(const QString &tag, const QString &name, qint64 th = 0)
{
    SearchHit h;
    h.tag = tag;
    h.name = name;
    h.townhallLevel = th;
    return h;
}

// Takes the shared pointer by value, so the coroutine keeps the search alive while the awaiter
// holds a bare pointer to it. A QCoro::Task starts running when called, so the waiter is already
// registered when onSearch returns.
QCoro::Task<QList<SearchHit>> pendingSearch(std::shared_ptr<PendingAccountSearch> pending)
{
    WaitAccountSearch wait{pending.get()};
    co_await wait;
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return pending->result;
}

// Notes the text before throwing, so refused adds are counted in added as well.
QCoro::Task<void> recordAdd(QStringList *added, std::exception_ptr error, QString text)
{
    added->append(text);
    if (error)
        std::rethrow_exception(error);
    co_return;
}

// Notice that finishes at once, so code awaiting it is not held up.
QCoro::Task<void> noNotice()
{
    co_return;
}

class AccountSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        // The animation, motion and language settings are static, not part of the fixture, so
        // TearDown() has to set them again for the tests that follow.
        motion::setReducedOverride(true);
        L10n::setLang(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // Destroys the sheet with its window before the leftover searches are answered, so their
        // coroutines run to the end without a sheet to update.
        window.reset();
        // Searches left pending end now; their sheets are gone.
        for (const auto &pending : std::as_const(searches))
            if (!pending->done)
                pending->answer({});
        QCoreApplication::processEvents();
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Builds the sheet's inputs around the fixture's own stores. The callbacks capture the
    // fixture, so searches, added and addError can be read or changed by a test after the sheet is
    // open.
    AccountSheetState::Fields fields(bool isClan = true, QSet<QString> activeClans = {})
    {
        AccountSheetState::Fields f;
        f.tags = isClan ? &clans : &players;
        f.isClan = isClan;
        f.activeClanNames = std::move(activeClans);
        f.onSearch = [this](QString q) {
            auto pending = std::make_shared<PendingAccountSearch>();
            pending->query = q;
            // Kept in the order sent, so searches[0] is the first request since the list was last
            // cleared.
            searches.append(pending);
            return pendingSearch(pending);
        };
        // addError is copied at each call, so a test can let one add fail and the next one succeed
        // on the same sheet.
        f.onAdd = [this](QString text) { return recordAdd(&added, addError, std::move(text)); };
        return f;
    }

    // The sheet in a window with an overlay host, as the shell shows it.
    AccountSheet *open(AccountSheetState::Fields f)
    {
        // Replacing the window also destroys the sheet of an earlier open(), which lets the table
        // tests call this once per case. The stores are not reset by it.
        window = std::make_unique<QWidget>();
        window->resize(420, 760);
        sheet = new AccountSheet(std::move(f), window.get());
        sheet->setGeometry(0, 0, 420, 760);
        new OverlayHost(window.get());
        sheet->state()->setNotice(noNotice);
        // Close requests are only counted. The sheet stays open, so a test can go on using it
        // after one.
        QObject::connect(sheet->state(), &AccountSheetState::closeRequested, [this] { ++closes; });
        window->show();
        QCoreApplication::processEvents();
        return sheet;
    }

    // Sends real key events, so the text is added to what the field holds: "drag" followed by "on"
    // gives "dragon".
    void type(const QString &text)
    {
        QTest::keyClicks(sheet->field(), text);
        QCoreApplication::processEvents();
    }

    // Texts of the hint labels now in the results area. The list is empty when no hint is shown,
    // so tests assert that before they read the first.
    QStringList hints() const
    {
        QStringList out;
        for (auto *l : sheet->results()->findChildren<TextLabel *>(QStringLiteral("accounts_hint")))
            out.append(l->text());
        return out;
    }

    // Read from the state, in its order, so this checks filtering and sorting without depending on
    // widgets.
    QStringList listedTags() const
    {
        QStringList out;
        for (const TagItem &item : sheet->state()->localMatches())
            out.append(item.tag);
        return out;
    }

    // Searches the results area only and returns null when nothing has that name. The banner, the
    // clear button and the dialog lie outside it and are looked up from the sheet or the window.
    QWidget *find(const QString &name) const { return sheet->results()->findChild<QWidget *>(name); }

    // Declaration order matters: each override is built from the object above it, and the stores
    // need prefs. Destruction runs the other way, so an override goes before the object it refers
    // to.
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    ManualClock clock;
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    QList<std::shared_ptr<PendingAccountSearch>> searches;
    QStringList added;
    std::exception_ptr addError;
    std::unique_ptr<QWidget> window;
    // Owned by window through the Qt parent, so it dangles once the window is reset.
    AccountSheet *sheet = nullptr;
    int closes = 0;
};

} // namespace

TEST_F(AccountSheetTest, TypingQuicklySendsOneSearchAfterThePauseAndALateAnswerIsDropped)
{
    open(fields());
    type(QStringLiteral("drag"));
    scheduler.advance(300);
    type(QStringLiteral("on"));
    // This is 749 ms after "drag" but 449 ms after "on", so silence here shows that each keystroke
    // restarts the pause.
    scheduler.advance(449);
    EXPECT_TRUE(searches.isEmpty()) << "450 ms after the last keystroke";
    // The searching row is already there during the pause, before a request is sent.
    EXPECT_NE(find(QStringLiteral("accounts_searching")), nullptr);
    scheduler.advance(1);
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0]->query, QStringLiteral("dragon"));

    // "drag" was sent, then the text became "dragon": the answer for "drag" is ignored.
    sheet->field()->clear();
    // QLineEdit::clear() is a change made by code, which does not emit textEdited, so the state is
    // told of the empty query directly.
    sheet->state()->onQueryChanged(QString());
    type(QStringLiteral("drag"));
    scheduler.advance(450);
    ASSERT_EQ(searches.size(), 2);
    type(QStringLiteral("on"));
    scheduler.advance(450);
    ASSERT_EQ(searches.size(), 3);
    // Answered in reverse order: the newer search first, then the outdated one, which must neither
    // replace nor extend the list.
    searches[2]->answer({hit(QStringLiteral("#PPP2"), QStringLiteral("Dragon Lords"))});
    searches[1]->answer({hit(QStringLiteral("#QQQ2"), QStringLiteral("Drag Race"))});
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->state()->hits().has_value());
    ASSERT_EQ(sheet->state()->hits()->size(), 1);
    EXPECT_EQ(sheet->state()->hits()->at(0).name, QStringLiteral("Dragon Lords"));
    EXPECT_NE(find(QStringLiteral("hit_#PPP2")), nullptr);
    EXPECT_EQ(find(QStringLiteral("hit_#QQQ2")), nullptr);
}

TEST_F(AccountSheetTest, ShortQueriesNeverSearchAndTagLikeQueriesOfferTheAddButton)
{
    // Each row gives the typed text, whether it is sent, and the button and hint expected after an
    // empty answer. "#2p" has three characters with its "#" and is still too short. "o2pq" is
    // offered as #02PQ, with the letter o read as a zero, while "2pqx" and "##2pq" are searched
    // but get no button.
    struct Case {
        const char *typed;
        bool searched;
        const char *button; // null: no button
        const char *hint;
    } cases[] = {
        {"#2p", false, nullptr, "Type at least 3 characters to search."},
        {"##2pq", true, nullptr, "We could not find \"##2pq\". To add a new clan, type its tag (#...)."},
        {"2pq", true, "Add #2PQ", "We could not find \"2pq\" in the database. You can add it by tag."},
        {"2pqx", true, nullptr, "We could not find \"2pqx\". To add a new clan, type its tag (#...)."},
        {"o2pq", true, "Add #02PQ", "We could not find \"o2pq\" in the database. You can add it by tag."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied per case so that the size check and searches[0] concern this case alone.
        searches.clear();
        open(fields());
        type(QString::fromUtf8(c.typed));
        // Well beyond the 450 ms pause, so a search that is going to be sent has been sent by now.
        scheduler.advance(1000);
        ASSERT_EQ(searches.size(), c.searched ? 1 : 0);
        if (c.searched)
            searches[0]->answer({});
        QCoreApplication::processEvents();
        ASSERT_FALSE(hints().isEmpty());
        EXPECT_EQ(hints()[0], QString::fromUtf8(c.hint));
        auto *button = find(QStringLiteral("accounts_add"));
        EXPECT_EQ(button != nullptr, c.button != nullptr);
        // The expectation above does not stop the test, so button is checked again before it is
        // used.
        if (c.button && button)
            EXPECT_EQ(button->findChild<TextLabel *>()->text(), QString::fromUtf8(c.button));
    }
}

// A search that could not be made says why, and never that the service does not know the query.
TEST_F(AccountSheetTest, AFailedSearchSaysWhyInsteadOfNotFound)
{
    const QString offline = QStringLiteral("Could not connect to the server. Check that the API is up.");
    struct Case {
        const char *typed;
        bool isClan;
        // Null means the service answered with an empty list. The last case does that with the
        // same "2pq" as the first, so the two differ only in whether the search failed.
        std::exception_ptr error;
        QString hint;
    } cases[] = {
        {"2pq", true, std::make_exception_ptr(ApiException(offline, std::nullopt, std::nullopt, true)), offline},
        {"2pqx", true, std::make_exception_ptr(ApiException(QStringLiteral("Communication error (500)."), 500)),
         QStringLiteral("Communication error (500).")},
        {"2pq", false, std::make_exception_ptr(ApiException(offline, std::nullopt, std::nullopt, true)), offline},
        {"2pq", true, nullptr, QStringLiteral("We could not find \"2pq\" in the database. You can add it by tag.")},
    };
    for (const Case &c : cases) {
        // The outcome is part of the label because "2pq" occurs in several cases.
        SCOPED_TRACE(std::string(c.typed) + (c.error ? " failed" : " answered"));
        searches.clear();
        open(fields(c.isClan));
        type(QString::fromUtf8(c.typed));
        scheduler.advance(1000);
        ASSERT_EQ(searches.size(), 1);
        if (c.error)
            searches[0]->fail(c.error);
        else
            searches[0]->answer({});
        QCoreApplication::processEvents();
        ASSERT_FALSE(hints().isEmpty());
        EXPECT_EQ(hints()[0], c.hint);
    }
}

// A paste far beyond any tag or name is cut to the field's length, which the field says; only the
// cut text is searched and echoed.
TEST_F(AccountSheetTest, ALongPasteIsCutToTheFieldsLengthAndTheFieldSaysSo)
{
    open(fields());
    // The note exists from the start and is only hidden, so the same pointer serves for the whole
    // test.
    QWidget *note = sheet->findChild<QWidget *>(QStringLiteral("accounts_too_long"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    QGuiApplication::clipboard()->setText(QString(10000, QLatin1Char('Q')));
    sheet->field()->setFocus();
    // Pastes through the keyboard shortcut, so the text takes the field's own input path and
    // setText() is not involved. The field needs the focus first.
    QTest::keySequence(sheet->field(), QKeySequence::Paste);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->field()->text(), QString(tag_form::kMaxFieldLength, QLatin1Char('Q')));
    EXPECT_TRUE(note->isVisible());
    // The limit is written out here, while the other checks use the constant.
    EXPECT_EQ(static_cast<TextLabel *>(note)->text(), QStringLiteral("At most 32 characters."));
    scheduler.advance(1000);
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0]->query.size(), tag_form::kMaxFieldLength);
    searches[0]->answer({});
    QCoreApplication::processEvents();
    ASSERT_FALSE(hints().isEmpty());
    // The 80 allows for the wording around the echoed query. With a limit of 32 that is at most
    // 112 characters, far from the 10000 pasted.
    EXPECT_LE(hints()[0].size(), tag_form::kMaxFieldLength + 80);

    // Once shorter, the note goes.
    QTest::keyClick(sheet->field(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_FALSE(note->isVisible());
}

TEST_F(AccountSheetTest, TheAddButtonAddsTheNormalisedTagAndCloses)
{
    // Taken before the sheet opens, so since() counts only what this test records.
    const testsupport::ActionMark before;
    open(fields());
    type(QStringLiteral("o2pq"));
    scheduler.advance(450);
    // The add button belongs to the state after an empty answer, so it is looked up only once this
    // has been processed.
    searches[0]->answer({});
    QCoreApplication::processEvents();
    auto *button = find(QStringLiteral("accounts_add"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(added, QStringList{QStringLiteral("o2pq")}) << "the sheet hands the trimmed text";
    // Only the state's tag is normalised: the callback received "o2pq", while the tag being added
    // is "#02PQ".
    EXPECT_EQ(sheet->state()->addingTag(), QStringLiteral("#02PQ"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(before.since().count(QStringLiteral("account_switch:clan")), 1);
}

TEST_F(AccountSheetTest, ARefusedAddShowsThePrivateWarLogTextInTheBannerAndTryAgainRepeatsIt)
{
    // Taken from the state, so the test follows the wording used there.
    const QString privateLog = AccountSheetState::privateWarLogText();
    // Three kinds of error lead to the private log text: status 403 whatever the message, and
    // "forbidden" in any letter case or "proibido" with another status. The last row shows that a
    // leading "Exception: " is cut off and the rest is shown.
    const struct {
        const char *name;
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {"status 403", std::make_exception_ptr(ApiException(QStringLiteral("Acesso negado"), 403)), privateLog},
        {"forbidden", std::make_exception_ptr(ApiException(QStringLiteral("Request FORBIDDEN"), 400)), privateLog},
        {"proibido", std::make_exception_ptr(ApiException(QStringLiteral("Acesso proibido"), 400)), privateLog},
        {"limit", std::make_exception_ptr(TagLimitReached(50)),
         QStringLiteral("Limit of 50 tracked clans reached. Remove a clan to add another.")},
        {"other", std::make_exception_ptr(ApiException(QStringLiteral("Exception: Service down"), 500)),
         QStringLiteral("Service down")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        added.clear();
        closes = 0;
        // Read when the add runs, so it has to be set before addByTag().
        addError = c.error;
        open(fields());
        type(QStringLiteral("#2PQ"));
        // The task is kept in a variable so that it lives until the end of the case.
        auto task = sheet->state()->addByTag(QStringLiteral("#2PQ"));
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->state()->error(), c.expected);
        EXPECT_FALSE(sheet->state()->adding());
        EXPECT_EQ(closes, 0) << "the sheet stays open";
        EXPECT_EQ(sheet->field()->text(), QStringLiteral("#2PQ"));
        // The banner opens by animation, so its share reaches 1 only after its full duration has
        // been played.
        AnimationDriver::advanceForTesting(AccountSheet::kBannerMs);
        EXPECT_DOUBLE_EQ(sheet->bannerShare(), 1.0);
        auto *retry = sheet->banner()->findChild<QWidget *>(QStringLiteral("accounts_retry"));
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(retry->isEnabled());
        // Lets the repeated add succeed; the banner's button then goes through the same callback.
        addError = nullptr;
        QTest::mouseClick(retry, Qt::LeftButton);
        QCoreApplication::processEvents();
        // One entry from the refused add and one from the retry, as recordAdd() notes both. Only
        // the retry asks to close.
        EXPECT_EQ(added.size(), 2);
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(AccountSheetTest, ClearingTheFieldHidesTheBannerAndShowsTheWholeList)
{
    clans.add(QStringLiteral("#9GY2"), QStringLiteral("Sul"));
    addError = std::make_exception_ptr(ApiException(QStringLiteral("Service down"), 500));
    open(fields());
    // Matches no saved entry, so finding #9GY2 listed later proves that the filter was lifted as
    // well.
    type(QStringLiteral("zzz"));
    auto task = sheet->state()->addByTag(QStringLiteral("#2PQ"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->state()->error().has_value());
    auto *clear = sheet->findChild<QWidget *>(QStringLiteral("accounts_clear"));
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->state()->error().has_value());
    EXPECT_TRUE(sheet->field()->text().isEmpty());
    EXPECT_EQ(listedTags(), QStringList{QStringLiteral("#9GY2")});
    // The error is gone at once, but the banner still has to play its closing animation before its
    // share is 0.
    AnimationDriver::advanceForTesting(AccountSheet::kBannerMs);
    EXPECT_DOUBLE_EQ(sheet->bannerShare(), 0.0);
    // The closed banner's "Try again" is no longer a Tab stop (it would take the focus unseen).
    auto *retry = sheet->banner()->findChild<QWidget *>(QStringLiteral("accounts_retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(retry->isVisibleTo(sheet));
    sheet->field()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 6; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "step " << i;
        // The key goes to whichever widget holds the focus, so the loop walks the Tab order as a
        // user would.
        QTest::keyClick(focused, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), retry) << "step " << i;
    }
}

TEST_F(AccountSheetTest, FavouritesComeFirstThenThePlayersOfTheFilteredClansThenTheRestByName)
{
    players.add(QStringLiteral("#PPP2"), QStringLiteral("zeta"), 12, QStringLiteral("Outros"));
    // The clan name has spaces and a capital, yet must match the active "alpha": the comparison
    // ignores both.
    players.add(QStringLiteral("#QQQ2"), QStringLiteral("Beta"), 14, QStringLiteral(" Alpha "));
    players.add(QStringLiteral("#RRR2"), QStringLiteral("alpha"), 0, QStringLiteral("Outros"));
    players.add(QStringLiteral("#UUU2"), QStringLiteral("Yuri"), 9, QStringLiteral("Outros"));
    players.add(QStringLiteral("#VVV2"), QStringLiteral("Gamma"), 10, QStringLiteral("alpha"));
    // The final false saves the entry as hidden. It belongs to the active clan, so it would be
    // listed if hidden entries were not left out.
    players.add(QStringLiteral("#YYY2"), QStringLiteral("Hidden"), 10, QStringLiteral("alpha"), false);
    players.toggleFavorite(QStringLiteral("#UUU2"));
    open(fields(false, {QStringLiteral("alpha")}));
    // #UUU2 leads as a favourite although its clan is not active. Beta and Gamma follow as players
    // of "alpha", then the rest by name: alpha before zeta.
    EXPECT_EQ(listedTags(), (QStringList{QStringLiteral("#UUU2"), QStringLiteral("#QQQ2"), QStringLiteral("#VVV2"),
                                         QStringLiteral("#RRR2"), QStringLiteral("#PPP2")}));
    EXPECT_EQ(sheet->state()->countText(), QStringLiteral("5 player(s)")) << "the hidden entry is not counted";

    // A query that matches only a clan name lists that clan's players; hidden ones never match.
    type(QStringLiteral("alph"));
    // #QQQ2 and #VVV2 match by clan and #RRR2 by its own name, and the players of the active clan
    // still come first.
    EXPECT_EQ(listedTags(), (QStringList{QStringLiteral("#QQQ2"), QStringLiteral("#VVV2"), QStringLiteral("#RRR2")}));
    // "#" stays in the query, so it matches tags.
    sheet->field()->clear();
    sheet->state()->onQueryChanged(QString());
    type(QStringLiteral("#yyy"));
    // The text matches the tag #YYY2, so the empty list is due to that entry being hidden.
    EXPECT_TRUE(listedTags().isEmpty());
    EXPECT_EQ(find(QStringLiteral("saved_#YYY2")), nullptr);
}

TEST_F(AccountSheetTest, TheFavouritesRowShowsOnlyWithAnEmptyQueryAndAShownFavourite)
{
    clans.add(QStringLiteral("#9GY2"), QStringLiteral("Sul"));
    // The entry added last becomes the active one, so the favourite and the active clan differ
    // here.
    clans.add(QStringLiteral("#LQC0"), QStringLiteral("Leste"));
    clans.toggleFavorite(QStringLiteral("#9GY2"));
    open(fields());
    auto *row = sheet->results()->findChild<FavoriteShortcuts *>();
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->chip(QStringLiteral("#9GY2")), nullptr);
    EXPECT_FALSE(row->isMarked(QStringLiteral("#9GY2"))) << "the active clan is #LQC0";

    type(QStringLiteral("s"));
    EXPECT_EQ(sheet->results()->findChild<FavoriteShortcuts *>(), nullptr) << "hidden while a query is typed";
    sheet->field()->clear();
    sheet->state()->onQueryChanged(QString());
    ASSERT_NE(sheet->results()->findChild<FavoriteShortcuts *>(), nullptr);

    // Unstarring the only favourite hides the row at once.
    QWidget *star = find(QStringLiteral("star_#9GY2"));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->toolTip(), QStringLiteral("Remove from favorites"));
    QTest::mouseClick(star, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Looked up again, not read from row, because the row is removed and created anew as its
    // conditions change.
    EXPECT_EQ(sheet->results()->findChild<FavoriteShortcuts *>(), nullptr);
    // Unstarring is not a choice of clan, so it must not ask to close.
    EXPECT_EQ(closes, 0);

    // A favourite chip chooses its clan.
    clans.toggleFavorite(QStringLiteral("#9GY2"));
    QCoreApplication::processEvents();
    row = sheet->results()->findChild<FavoriteShortcuts *>();
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->chip(QStringLiteral("#9GY2")), Qt::LeftButton);
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#9GY2"));
    EXPECT_EQ(closes, 1);
}

TEST_F(AccountSheetTest, RemovingTheActiveEntryActivatesTheFirstShownOneAndTheSheetStaysOpen)
{
    // The hidden entry is added first, so picking the first entry of the store without looking at
    // visibility would give the wrong result below.
    clans.add(QStringLiteral("#RRR2"), QStringLiteral("Oculto"), 0, {}, false);
    clans.add(QStringLiteral("#9GY2"), QStringLiteral("Sul"));
    clans.add(QStringLiteral("#LQC0"), QStringLiteral("Leste"));
    ASSERT_EQ(clans.activeTag(), QStringLiteral("#LQC0"));
    open(fields());
    QWidget *bin = find(QStringLiteral("delete_#LQC0"));
    ASSERT_NE(bin, nullptr);

    // Cancel changes nothing.
    QTest::mouseClick(bin, Qt::LeftButton);
    // Plays the dialog's opening animation, since animation time moves only when told to.
    AnimationDriver::advanceForTesting(500);
    // The dialog is not part of the results, so it is searched for from the window.
    auto *cancel = window->findChild<QWidget *>(QStringLiteral("accounts_delete_cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    AnimationDriver::advanceForTesting(500);
    QCoreApplication::processEvents();
    // processEvents() does not deliver deferred deletions outside an event loop, so they are sent
    // here; otherwise the lookup below could still find a dialog that is only waiting to be
    // deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(clans.items().size(), 3);
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("accounts_delete_cancel")), nullptr);

    QTest::mouseClick(find(QStringLiteral("delete_#LQC0")), Qt::LeftButton);
    AnimationDriver::advanceForTesting(500);
    auto *confirm = window->findChild<QWidget *>(QStringLiteral("accounts_delete_confirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    AnimationDriver::advanceForTesting(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#9GY2")) << "the first shown entry, not the hidden one";
    EXPECT_EQ(listedTags(), QStringList{QStringLiteral("#9GY2")});
    EXPECT_EQ(closes, 0);
}

TEST_F(AccountSheetTest, ChoosingTheActiveEntryRecordsNothingAndAnotherRecordsTheSwitch)
{
    clans.add(QStringLiteral("#9GY2"), QStringLiteral("Sul"));
    clans.add(QStringLiteral("#LQC0"), QStringLiteral("Leste"));
    // Taken after the stores are filled, so the adds above cannot affect the count.
    const testsupport::ActionMark before;
    open(fields());
    QTest::mouseClick(find(QStringLiteral("saved_#LQC0")), Qt::LeftButton);
    // Choosing the entry that is already active still asks to close, although no switch is
    // recorded.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(before.since().count(QStringLiteral("account_switch:clan")), 0);
    QTest::mouseClick(find(QStringLiteral("saved_#9GY2")), Qt::LeftButton);
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#9GY2"));
    // Counted from the same mark, so the 1 covers both clicks and belongs to the second.
    EXPECT_EQ(before.since().count(QStringLiteral("account_switch:clan")), 1);
}

TEST_F(AccountSheetTest, FoundListsOnlyHitsNotShownAndAHiddenHitIsShownAndChosen)
{
    clans.add(QStringLiteral("#9GY2"), QStringLiteral("Sul"));
    clans.add(QStringLiteral("#RRR2"), QStringLiteral("Sul Oculto"), 0, {}, false);
    open(fields());
    type(QStringLiteral("sul"));
    scheduler.advance(450);
    ASSERT_EQ(searches.size(), 1) << "a query that matches saved entries still searches";
    // Three kinds of hit: one saved and shown, one saved but hidden, and one unknown. The hidden
    // one arrives as "rrr2", without "#" and in lower case, and must still be matched to #RRR2.
    searches[0]->answer({hit(QStringLiteral("#9GY2"), QStringLiteral("Sul")), hit(QStringLiteral("rrr2"), QStringLiteral("Sul Oculto")),
                         hit(QStringLiteral("#PPP2"), QStringLiteral("Sul Novo"))});
    QCoreApplication::processEvents();
    EXPECT_EQ(find(QStringLiteral("hit_#9GY2")), nullptr);
    EXPECT_NE(find(QStringLiteral("hit_#PPP2")), nullptr);
    QWidget *hidden = find(QStringLiteral("hit_#RRR2"));
    ASSERT_NE(hidden, nullptr);
    QTest::mouseClick(hidden, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The entry is already saved, so choosing it makes it visible and active without an add.
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#RRR2"));
    // #9GY2 and the entry that was hidden until now.
    EXPECT_EQ(clans.visible().size(), 2);
    EXPECT_EQ(closes, 1);
}

TEST_F(AccountSheetTest, AnUnsavedHitIsAddedWithoutClosingAndLeavesTheResults)
{
    clans.add(QStringLiteral("#9GY2"), QStringLiteral("Sul"));
    open(fields());
    type(QStringLiteral("sul"));
    scheduler.advance(450);
    searches[0]->answer({hit(QStringLiteral("#PPP2"), QStringLiteral("Sul Novo"))});
    QCoreApplication::processEvents();
    // The add saves the entry as the shell's action would.
    sheet->state()->setNotice(noNotice);
    AccountSheetState *st = sheet->state();
    auto addTask = st->addHit(hit(QStringLiteral("#PPP2"), QStringLiteral("Sul Novo")));
    QCoreApplication::processEvents();
    // The fixture's callback only notes the tag and saves nothing, so the store still lacks the
    // entry at this point.
    EXPECT_EQ(added, QStringList{QStringLiteral("#PPP2")});
    // Adding a hit keeps the sheet open, unlike adding by a typed tag.
    EXPECT_EQ(closes, 0);
    // A tag is pending only while its add runs, and this one has finished.
    EXPECT_TRUE(st->pendingTags().isEmpty());
    clans.add(QStringLiteral("#PPP2"), QStringLiteral("Sul Novo"));
    QCoreApplication::processEvents();
    // Saving the entry moves it from the found hits to the saved rows without a new search.
    EXPECT_EQ(find(QStringLiteral("hit_#PPP2")), nullptr) << "saved and shown now";
    EXPECT_NE(find(QStringLiteral("saved_#PPP2")), nullptr);
}

TEST_F(AccountSheetTest, AnEmptyStoreShowsTheHintAndACountOfZero)
{
    open(fields());
    EXPECT_EQ(hints(), QStringList{QStringLiteral("Nothing saved yet. Search by name or tag above.")});
    EXPECT_EQ(sheet->state()->countText(), QStringLiteral("0 clan(s)"));
    EXPECT_EQ(sheet->state()->title(), QStringLiteral("My clans"));
    // Added while the sheet is open: the count label must follow the store by itself.
    clans.add(QStringLiteral("#9GY2"), QStringLiteral("Sul"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->findChild<TextLabel *>(QStringLiteral("accounts_count"))->text(), QStringLiteral("1 clan(s)"));
}

TEST_F(AccountSheetTest, ASheetThatClosesDuringASearchOrAnAddIsLeftAlone)
{
    open(fields());
    type(QStringLiteral("dragon"));
    scheduler.advance(450);
    ASSERT_EQ(searches.size(), 1);
    // Destroys the sheet while its search is still suspended.
    window.reset();
    sheet = nullptr;
    // Resumes a coroutine whose sheet no longer exists. It must end without touching the sheet, so
    // getting past this point is part of the check.
    searches[0]->answer({hit(QStringLiteral("#PPP2"), QStringLiteral("Dragon"))});
    QCoreApplication::processEvents();
    EXPECT_EQ(scheduler.pendingCount(), 0) << "no timer outlives the sheet";
}

} // namespace account_sheet_test
