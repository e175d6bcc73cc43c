/*
 * Drives the sheet that picks a clan to compare with, from the typed query to the tag it closes
 * with, against a fake search and a fake registration. The fixture's fields() builds the inputs,
 * sheet() shows a widget made from them and records its answer in m_result, and type() sends key
 * clicks to the search field. A search goes out when the manual scheduler is advanced past the
 * debounce, and its coroutine then stays suspended in a PendingSearch. So a test types, advances
 * the clock, answers the search and runs the Qt event loop before it looks at the rows.
 */
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "platform/memory_preferences_store.h"
#include "services/hub/compare_selector_state.h"
#include "state/saved_tags_state.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/hub/compare_selector_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <coroutine>
#include <memory>

namespace compare_selector_test {

namespace {

// One remote search that stays pending until the test answers it.
struct PendingSearch {
    QString query;
    // Null until a coroutine suspends here, and null again once answer() has taken the handle out.
    std::coroutine_handle<> waiter;
    QList<SearchHit> result;
    // Makes await_resume() throw inside the awaiting coroutine, so the failure leaves onSearch as
    // an ApiException with status 500.
    bool fail = false;
    bool done = false;

    // Once the search is answered, awaiting it goes straight on without suspending.
    bool await_ready() const noexcept { return done; }
    void await_suspend(std::coroutine_handle<> h) { waiter = h; }
    void await_resume() const
    {
        if (fail)
            throw ApiException(QStringLiteral("falhou"), 500);
    }
    // Stores the outcome before resuming, because resume() runs the coroutine on the spot and that
    // reads fail and result. With nobody waiting yet, it just leaves done set.
    void answer(QList<SearchHit> hits, bool failing = false)
    {
        result = std::move(hits);
        fail = failing;
        done = true;
        // The handle leaves waiter before the resume, so a second answer() cannot resume the same
        // suspension again.
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
};

// Awaits the search itself (an awaitable may be taken by copy).
struct Wait {
    // Not owned: the shared pointers in m_searches and in the coroutine frame keep the search
    // alive across the suspension.
    PendingSearch *search;
    bool await_ready() const noexcept { return search->await_ready(); }
    void await_suspend(std::coroutine_handle<> h) { search->await_suspend(h); }
    void await_resume() const { search->await_resume(); }
};

SearchHit hit(const QString &tag, const QString &name)
{
    SearchHit h;
    h.tag = tag;
    h.name = name;
    return h;
}

class CompareSelector : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Animations and the debounce move by explicit calls here, so the millisecond limits below
        // can be tested exactly.
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(true);
        Scheduler::setCurrent(&m_scheduler);
        L10n::setLang(QStringLiteral("en"));
        m_saved = std::make_unique<SavedTagsState>(m_store, QStringLiteral("saved_clan_tags"));
        m_saved->add(QStringLiteral("#2PQ8"), QStringLiteral("Norte"));
        // The last argument is a clan name; the item's own name, Sul, does not contain "abc", so a
        // match on that query comes from the clan name.
        m_saved->add(QStringLiteral("#9GY2"), QStringLiteral("Sul"), 0, QStringLiteral("Liga abc"));
        m_saved->add(QStringLiteral("#LQC0"), QStringLiteral("Leste"));
        // The false marks this one as not shown: it is missing from the listed matches but is
        // still known as saved.
        m_saved->add(QStringLiteral("#RRR2"), QStringLiteral("Oculto"), 0, {}, false);
    }
    void TearDown() override
    {
        // The sheet goes first, while the scheduler and the saved tags it was built over still
        // exist. After that the process-wide settings are put back for the next test.
        m_sheet.reset();
        Scheduler::setCurrent(nullptr);
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // By default #2PQ8 is the clan on screen and nothing is being compared. The callbacks capture
    // the fixture, so the sheet must not outlive it.
    CompareSelectorSheetState::Fields fields(std::optional<QString> active = QStringLiteral("#2PQ8"),
                                             std::optional<QString> compare = std::nullopt)
    {
        CompareSelectorSheetState::Fields f;
        f.savedTags = m_saved.get();
        f.isClan = true;
        f.activeTag = active;
        f.compareTag = compare;
        // The search is recorded before the suspension, so the size of m_searches is the number of
        // searches sent. After the co_await the body uses just pending, a local in the coroutine
        // frame, and not the captured this, which lives in the lambda object.
        f.onSearch = [this](QString q) -> QCoro::Task<QList<SearchHit>> {
            auto pending = std::make_shared<PendingSearch>();
            pending->query = q;
            m_searches.append(pending);
            co_await Wait{pending.get()};
            co_return pending->result;
        };
        // The tag is noted before the error is thrown, so refused attempts are counted too.
        f.onRegister = [this](QString tag) -> QCoro::Task<void> {
            m_registered.append(tag);
            if (m_registerError)
                std::rethrow_exception(m_registerError);
            co_return;
        };
        return f;
    }

    // The assignment destroys the sheet of an earlier call, so pointers into that one are dangling
    // afterwards. m_result is not reset here; a test that opens several sheets has to do that
    // itself.
    CompareSelectorSheet *sheet(CompareSelectorSheetState::Fields f)
    {
        m_sheet = std::make_unique<CompareSelectorSheet>(std::move(f));
        m_sheet->resize(420, 640);
        m_sheet->show();
        QObject::connect(m_sheet.get(), &CompareSelectorSheet::finished, [this](const QString &r) { m_result = r; });
        QCoreApplication::processEvents();
        return m_sheet.get();
    }

    // Key clicks add to the text already in the field: "zzz" and then "t" give the query "zzzt".
    void type(const QString &text)
    {
        QTest::keyClicks(m_sheet->field(), text);
        QCoreApplication::processEvents();
    }

    // Collects the hints by object name in the results area, so an unexpected extra hint makes the
    // comparison fail as well.
    QStringList hintTexts() const
    {
        QStringList out;
        for (auto *l : m_sheet->results()->findChildren<TextLabel *>(QStringLiteral("compare_hint")))
            out.append(l->text());
        return out;
    }

    MemoryPreferencesStore m_store;
    std::unique_ptr<SavedTagsState> m_saved;
    // Declared before m_scheduler, which refers to it and so has to be destroyed first.
    ManualClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    QList<std::shared_ptr<PendingSearch>> m_searches;
    QStringList m_registered;
    std::exception_ptr m_registerError;
    std::unique_ptr<CompareSelectorSheet> m_sheet;
    // Empty until the sheet emits finished, so an empty value also shows that it has not closed
    // with an answer.
    std::optional<QString> m_result;
};

} // namespace

// Four clans are saved. #2PQ8 is the one on screen and #RRR2 is not shown, which leaves #9GY2 and
// #LQC0, in the order they were added.
TEST_F(CompareSelector, AnEmptyQueryListsEveryShownSavedItemButTheOneOnScreen)
{
    CompareSelectorSheet *s = sheet(fields());
    QStringList tags;
    for (const TagItem &i : s->state()->localMatches())
        tags.append(i.tag);
    EXPECT_EQ(tags, (QStringList{QStringLiteral("#9GY2"), QStringLiteral("#LQC0")}));
    EXPECT_NE(s->results()->findChild<QWidget *>(QStringLiteral("saved_#9GY2")), nullptr);

    // The change is made in the store alone; the sheet has to notice it and replace the rows with
    // the hint.
    m_saved->remove(QStringLiteral("#9GY2"));
    m_saved->remove(QStringLiteral("#LQC0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(hintTexts(), QStringList{QStringLiteral("No other saved clan. Search by name or tag above.")})
        << "the results follow the store";
}

// "#xz" is three characters long but still gets the hint, so the leading # does not count. The
// wait of 1000 ms is well past the debounce of 450 ms.
TEST_F(CompareSelector, AShortQueryNeverSearchesAndAClanNameMatchSendsNoSearch)
{
    CompareSelectorSheet *s = sheet(fields());
    type(QStringLiteral("#xz"));
    m_scheduler.advance(1000);
    EXPECT_TRUE(m_searches.isEmpty());
    EXPECT_EQ(hintTexts(), QStringList{QStringLiteral("Type at least 3 characters to search.")});

    s->field()->clear();
    // QLineEdit::clear() emits textChanged but not textEdited, so the state is given the empty
    // query directly before the next text is typed.
    s->state()->onQueryChanged(QString());
    type(QStringLiteral("abc"));
    m_scheduler.advance(1000);
    EXPECT_TRUE(m_searches.isEmpty()) << "a saved clan name contains abc";
    ASSERT_EQ(s->state()->localMatches().size(), 1);
    EXPECT_EQ(s->state()->localMatches()[0].tag, QStringLiteral("#9GY2"));
}

// "zzz" is typed at 0 ms and "t" at 300 ms. At 749 ms nothing has been sent, and at 750 ms, which
// is 300 + 450, one search goes out with "zzzt". If the second keystroke did not restart the wait,
// "zzz" would have gone out at 450 ms.
TEST_F(CompareSelector, TypingQuicklySendsOneSearchAfterTheDebounceAndAStaleAnswerIsDropped)
{
    CompareSelectorSheet *s = sheet(fields());
    type(QStringLiteral("zzz"));
    m_scheduler.advance(300);
    type(QStringLiteral("t"));
    m_scheduler.advance(449);
    EXPECT_TRUE(m_searches.isEmpty()) << "450 ms after the last keystroke";
    // The state counts as searching during the debounce too, before a request exists.
    EXPECT_TRUE(s->state()->searching());
    EXPECT_NE(s->results()->findChild<QWidget *>(QStringLiteral("compare_searching")), nullptr);
    m_scheduler.advance(1);
    ASSERT_EQ(m_searches.size(), 1);
    EXPECT_EQ(m_searches[0]->query, QStringLiteral("zzzt"));

    // A newer query is typed while the first search runs; the first answer comes last.
    type(QStringLiteral("x"));
    m_scheduler.advance(450);
    ASSERT_EQ(m_searches.size(), 2);
    // The second hit is the active clan in lower case, so dropping it takes a comparison of
    // normalised tags. Two hits come in and one is left.
    m_searches[1]->answer({hit(QStringLiteral("#PPP2"), QStringLiteral("Novo")),
                           hit(QStringLiteral("#2pq8"), QStringLiteral("Eu mesmo"))});
    QCoreApplication::processEvents();
    ASSERT_TRUE(s->state()->hits());
    ASSERT_EQ(s->state()->hits()->size(), 1) << "the clan on screen is never offered";
    // This resumes the older coroutine when the newer hits are already in place; taking its result
    // would replace Novo with Velho.
    m_searches[0]->answer({hit(QStringLiteral("#QQQ2"), QStringLiteral("Velho"))});
    QCoreApplication::processEvents();
    ASSERT_EQ(s->state()->hits()->size(), 1);
    EXPECT_EQ(s->state()->hits()->at(0).tag, QStringLiteral("#PPP2")) << "the stale answer was dropped";
    EXPECT_NE(s->results()->findChild<QWidget *>(QStringLiteral("hit_#PPP2")), nullptr);
}

// The sheet takes the height of its results as they arrive: the hit row shows whole, unscrolled.
TEST_F(CompareSelector, TheHostedSheetGrowsToShowTheHitRowWhole)
{
    QWidget window;
    window.resize(900, 700);
    auto *host = new OverlayHost(&window);
    window.show();
    // This sheet is made by open() and belongs to the overlay, so it is looked up through the
    // host, and neither m_sheet nor m_result is set.
    auto open = CompareSelectorSheet::open(&window, fields());
    QCoreApplication::processEvents();
    auto *s = host->findChild<CompareSelectorSheet *>();
    ASSERT_NE(s, nullptr);
    // type() cannot be used here, as it writes to m_sheet, which is null in this test.
    QTest::keyClicks(s->field(), QStringLiteral("Night"));
    m_scheduler.advance(450);
    ASSERT_EQ(m_searches.size(), 1);
    m_searches[0]->answer({hit(QStringLiteral("#V0UU8"), QStringLiteral("Night Raiders"))});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents(); // the layout requests posted by the first round

    auto *row = s->results()->findChild<QWidget *>(QStringLiteral("hit_#V0UU8"));
    ASSERT_NE(row, nullptr);
    // visibleRegion() is clipped by the parents of the row, so it has the full size just when no
    // edge is cut off.
    EXPECT_EQ(row->visibleRegion().boundingRect().size(), row->size()) << "the row is cut at the sheet's edge";
    for (QScrollArea *area : s->findChildren<QScrollArea *>())
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << qPrintable(area->objectName());
    // Closes the overlay while the window and the saved tags still exist.
    host->dismissTop();
    QCoreApplication::processEvents();
}

// A failed search found nothing out: it says why (never "not found") and still offers the tag.
TEST_F(CompareSelector, AFailingSearchSaysWhyAndOffersTheTag)
{
    CompareSelectorSheet *s = sheet(fields());
    type(QStringLiteral("#ppg2"));
    m_scheduler.advance(450);
    ASSERT_EQ(m_searches.size(), 1);
    m_searches[0]->answer({}, true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->state()->searching());
    EXPECT_EQ(hintTexts(), QStringList{QStringLiteral("falhou")});
    auto *submit = s->results()->findChild<QWidget *>(QStringLiteral("compare_submit"));
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(submit, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Registration receives the tag in the case it was typed in, while the sheet closes with the
    // upper-case form.
    EXPECT_EQ(m_registered, QStringList{QStringLiteral("#ppg2")});
    EXPECT_EQ(m_result, QStringLiteral("#PPG2")) << "closed with the normalised tag";
}

// "  2pqo " is trimmed, put in upper case, given its # and has the letter O read as a zero, which
// makes it #2PQ0, the clan on screen. The check comes before the registration, so nothing is sent.
TEST_F(CompareSelector, TheTagOnScreenInAnyFormGivesTheSelfComparisonError)
{
    CompareSelectorSheet *s = sheet(fields(QStringLiteral("#2PQ0")));
    auto task = s->state()->submitNewTag(QStringLiteral("  2pqo "));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_registered.isEmpty());
    EXPECT_EQ(s->state()->error(), QStringLiteral("Pick another clan: you cannot compare it with itself."));
    EXPECT_FALSE(m_result);
}

TEST_F(CompareSelector, ARefusedRegistrationShowsThePrivateWarLogTextAndTryAgain)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
        // Null stands for the private war log text.
        const char *expected;
    };
    const QString privateLog = QStringLiteral("This clan war log is private in-game. Must be public to collect data.");
    // The first case is recognised by its status, as its text does not say forbidden. The second
    // is recognised by the word in its text, in any case, despite status 400. The third keeps its
    // message but loses the "Exception: " prefix.
    const Case cases[] = {
        {"status 403", std::make_exception_ptr(ApiException(QStringLiteral("Acesso negado"), 403)), nullptr},
        {"forbidden in the text", std::make_exception_ptr(ApiException(QStringLiteral("Request FORBIDDEN"), 400)),
         nullptr},
        {"another failure keeps its text",
         std::make_exception_ptr(ApiException(QStringLiteral("Exception: Limit of 50 tracked clans"), 400)),
         "Limit of 50 tracked clans"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_registered.clear();
        m_registerError = c.error;
        CompareSelectorSheet *s = sheet(fields());
        auto task = s->state()->submitNewTag(QStringLiteral("#UUV2"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(s->state()->busy());
        EXPECT_EQ(s->state()->error(), c.expected ? QString::fromUtf8(c.expected) : privateLog);
        EXPECT_FALSE(m_result) << "the sheet stays open";
        // The same tag is searched and answered with no hits, then refused a second time, which
        // brings the page to the state that carries the retry button.
        s->state()->onQueryChanged(QStringLiteral("#UUV2"));
        m_scheduler.advance(450);
        ASSERT_FALSE(m_searches.isEmpty());
        // m_searches keeps growing over the cases, so the search of the current sheet is the last
        // one.
        m_searches.last()->answer({});
        auto resubmit = s->state()->submitNewTag(QStringLiteral("#UUV2"));
        QCoreApplication::processEvents();
        auto *retry = s->results()->findChild<QWidget *>(QStringLiteral("compare_retry"));
        ASSERT_NE(retry, nullptr);
        EXPECT_TRUE(retry->isEnabled());
        m_registerError = nullptr;
        QTest::mouseClick(retry, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The first submit, the second submit and the click on retry make 3 calls, the two refused
        // ones included.
        EXPECT_EQ(m_registered.size(), 3);
        EXPECT_EQ(m_result, QStringLiteral("#UUV2"));
        // Without this the next case would start with an answer and fail its check that the sheet
        // stays open.
        m_result.reset();
    }
}

// The hit comes as "rrr2" and still matches the hidden #RRR2. No event loop runs before the
// checks, so the sheet finishes within the call itself.
TEST_F(CompareSelector, AHitAlreadySavedEvenHiddenClosesWithItWithoutRegistering)
{
    CompareSelectorSheet *s = sheet(fields());
    auto task = s->state()->addHit(hit(QStringLiteral("rrr2"), QStringLiteral("Oculto")));
    EXPECT_TRUE(m_registered.isEmpty());
    EXPECT_EQ(m_result, QStringLiteral("#RRR2"));
}

TEST_F(CompareSelector, WhileComparingTheExitRowClearsAndTheComparedRowIsActive)
{
    CompareSelectorSheet *s = sheet(fields(QStringLiteral("#2PQ8"), QStringLiteral("#9GY2")));
    QWidget *row = s->results()->findChild<QWidget *>(QStringLiteral("saved_#9GY2"));
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->findChild<QWidget *>(QStringLiteral("compare_active_badge")), nullptr);
    QWidget *other = s->results()->findChild<QWidget *>(QStringLiteral("saved_#LQC0"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->findChild<QWidget *>(QStringLiteral("compare_active_badge")), nullptr);
    auto *exit = s->findChild<QWidget *>(QStringLiteral("compare_exit"));
    ASSERT_NE(exit, nullptr);
    QTest::mouseClick(exit, Qt::LeftButton);
    // Leaving the comparison has a result value of its own, which sets it apart from a chosen tag.
    EXPECT_EQ(m_result, CompareSelectorSheetState::kClear);

    // Opening this sheet destroys the first one, so row, other and exit must not be used from here
    // on.
    CompareSelectorSheet *plain = sheet(fields());
    EXPECT_EQ(plain->findChild<QWidget *>(QStringLiteral("compare_exit")), nullptr);
}

// "2pqo" passes because its O becomes a zero, and "abc" fails on letters outside the alphabet.
// After the #, two characters are too few, eleven are accepted and thirteen are too many. A second
// # is not stripped.
TEST_F(CompareSelector, TheTagPatternIsTheGamesAlphabetAfterNormalising)
{
    struct Case {
        const char *text;
        bool tag;
    } cases[] = {{"#2PQ", true},      {"2pq", true},      {" #ppgyl ", true}, {"2pqo", true},  {"#2P", false},
                 {"abc", false},      {"#2PQ8UVJCRGLYQ", false}, {"#2PQ8UVJCRGL", true}, {"##2PQ", false},
                 {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(tag_form::looksLikeTag(QString::fromUtf8(c.text)), c.tag) << c.text;
}

TEST_F(CompareSelector, SpanishTextsOfTheSheet)
{
    // The language is set before the sheet is built, so the placeholder is already Spanish when it
    // is first read.
    L10n::setLang(QStringLiteral("es"));
    CompareSelectorSheet *s = sheet(fields());
    EXPECT_EQ(s->field()->placeholderText(), QStringLiteral("Buscar clan por nombre o #tag..."));
    type(QStringLiteral("#x"));
    EXPECT_EQ(hintTexts(), QStringList{QStringLiteral("Escribe al menos 3 caracteres para buscar.")});
}

} // namespace compare_selector_test
