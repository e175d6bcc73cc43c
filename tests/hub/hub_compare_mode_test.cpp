/*
 * Runs the clan hub's compare mode from the choice of a second clan, through its loading, to the
 * comparison page and back. A HubProfileTabState fed by the fake source holds the compared tag,
 * and the HubProfileBody built over it turns that state into one of its views. A test acts on the
 * state or clicks an action, calls settle() so that due work, animations and Qt events run, and
 * then reads body->view(). A delay on the fake source keeps the loader up until the scheduler is
 * advanced by that much.
 */
#include "ui/hub/compare_page.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "services/hub/hub_profile_tab_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/hub_state_world.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/hub/hub_message.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/hub/profile_content.h"
#include "ui/hub/profile_home.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace hub_compare_mode_test {

using testsupport::FakeHubSource;

const QString kOwn = QStringLiteral("#2PQ8");
const QString kOther = QStringLiteral("#90YL");

// The clan hub's body with the real page, the real compare page and a selector that answers with
// `choice`; the data come from the fake source.
class HubCompareModeTest : public ::testing::Test, protected testsupport::HubStateWorld {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(true);
        L10n::setLang(QStringLiteral("en"));
        clans.add(kOwn, QStringLiteral("Alpha"));
        // Takes the summary the fake has for this tag and changes the name, so that the two sides
        // can be told apart on the page.
        ClanSummary rivals = fake.clanSummaryOf(kOther);
        rivals.name = QStringLiteral("Rivals");
        fake.clanSummaries.insert(kOther, rivals);
        ClanSummary alpha = fake.clanSummaryOf(kOwn);
        alpha.name = QStringLiteral("Alpha");
        fake.clanSummaries.insert(kOwn, alpha);

        state = std::make_unique<HubProfileTabState>(
            HubProfileTabDeps{true, clans, players, nullptr, filters, fake.source()});
        state->setActive(true);
        state->setCompareSelectorOpener([this](CompareSelectorRequest request) -> QCoro::Task<std::optional<QString>> {
            // A missing own tag is noted as an empty text, so the length of the list is still the
            // number of times the selector was opened.
            selectorOwnTags.append(request.ownTag.value_or(QString()));
            co_return choice;
        });
        HubProfileBody::Deps deps;
        HubProfileTabState *s = state.get();
        deps.content = [this, s](const HomeData &data, QWidget *parent) -> QWidget * {
            ProfileEnv env;
            env.filters = &filters;
            return buildProfileContent(*s, data, env, parent);
        };
        deps.onOpenAccounts = [this] { ++accountsOpened; };
        // Has to come before deps is moved into the body, since it reads onOpenAccounts from it.
        deps.compare = compare_page::bodyHooks(*state, deps.onOpenAccounts);
        body = std::make_unique<HubProfileBody>(*state, std::move(deps));
        body->resize(1000, 900);
        body->show();
        body->rebuild();
        settle();
    }

    void TearDown() override
    {
        // Lets replies that are still delayed, by up to 60 s, arrive while the body and the state
        // exist.
        scheduler.advance(60'000);
        settle();
        // The body and its content callback refer to the state, so the body has to go first.
        body.reset();
        state.reset();
        QCoreApplication::processEvents();
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Several rounds are needed because one step can start the next, such as a reply that leads to
    // a rebuild. advance(0) runs what is due without moving the scheduler's clock, so a reply
    // delayed by 100 ms stays pending. The animations move on by 4 × 400 = 1600 ms.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            scheduler.advance(0);
            AnimationDriver::advanceForTesting(400);
            QCoreApplication::processEvents();
        }
    }

    // Returns void because ASSERT_NE needs that. For a null widget it records the failure and
    // skips the click, but the calling test goes on.
    static void click(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    // Finds an action by its label in the current language and passes over those hidden inside the
    // body. Gives null when none matches, which click() reports.
    LabeledAction *action(const QString &label) const
    {
        for (LabeledAction *a : body->findChildren<LabeledAction *>()) {
            if (a->isVisibleTo(body.get()) && a->label()->text() == label)
                return a;
        }
        return nullptr;
    }

    // An empty list means that the body shows no message, or one without buttons.
    QStringList messageButtons() const
    {
        QStringList out;
        if (auto *m = body->findChild<Message *>()) {
            for (const MessageButton *b : m->buttons())
                out.append(b->text());
        }
        return out;
    }

    std::unique_ptr<HubProfileTabState> state;
    std::unique_ptr<HubProfileBody> body;
    std::optional<QString> choice = kOther;
    QStringList selectorOwnTags;
    int accountsOpened = 0;
};

TEST_F(HubCompareModeTest, TheHomePagesCompareActionStartsAComparisonThatEndEnds)
{
    ASSERT_EQ(body->view(), HubProfileBody::View::content);
    // Set after the first load, so it holds back the compared side and not the home page.
    fake.summaryDelayMs = 100;
    click(action(QStringLiteral("Compare")));
    settle();
    EXPECT_EQ(selectorOwnTags, QStringList{kOwn});
    EXPECT_EQ(state->compareTag(), kOther);
    EXPECT_EQ(body->view(), HubProfileBody::View::compareLoader);

    // settle() alone left the loader up, as it does not move this clock; these 100 ms bring the
    // reply.
    scheduler.advance(100);
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::comparison);
    auto *page = body->findChild<ComparePage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mainSide().name, QStringLiteral("Alpha"));
    EXPECT_EQ(page->comparedSide().name, QStringLiteral("Rivals"));
    // The compared side was asked for alone.
    EXPECT_EQ(fake.summaryCalls.last().tag, kOther);
    EXPECT_EQ(fake.summaryCalls.last().clanTags, QStringList{kOther});

    click(action(QStringLiteral("End")));
    settle();
    EXPECT_FALSE(state->compareTag());
    EXPECT_EQ(body->view(), HubProfileBody::View::content);
    // The page is destroyed at the end of a comparison and not just hidden.
    EXPECT_EQ(body->findChild<ComparePage *>(), nullptr);
}

TEST_F(HubCompareModeTest, AFailedComparedSideOffersTryAgainWhichReloadsItForced)
{
    // Stays in force for later requests until it is reset, which has to happen before the retry is
    // clicked.
    fake.summaryError = ApiException(QStringLiteral("Bad gateway"), 502);
    state->applyCompareChoice(kOther);
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::error);
    EXPECT_EQ(messageButtons(), (QStringList{QStringLiteral("Try again"), QStringLiteral("End the comparison")}));

    fake.summaryError.reset();
    // Requests from this index on belong to the retry. Both tags are expected among the forced
    // ones, so trying again reloads the clan on screen as well as the compared one.
    const qsizetype before = fake.summaryCalls.size();
    click(body->findChild<Message *>()->buttons().first());
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::comparison);
    QStringList forcedTags;
    for (qsizetype i = before; i < fake.summaryCalls.size(); ++i) {
        if (fake.summaryCalls[i].forceRefresh)
            forcedTags.append(fake.summaryCalls[i].tag);
    }
    EXPECT_TRUE(forcedTags.contains(kOther));
    EXPECT_TRUE(forcedTags.contains(kOwn));
}

TEST_F(HubCompareModeTest, ChoosingAnotherComparedClanNeverShowsThePreviousOne)
{
    state->applyCompareChoice(kOther);
    settle();
    ASSERT_EQ(body->view(), HubProfileBody::View::comparison);
    // Holds the second choice at its loading step, where the page of #90YL must already have given
    // way to the loader. After 100 ms the page is back with #8YJU.
    fake.summaryDelayMs = 100;
    state->applyCompareChoice(QStringLiteral("#8YJU"));
    settle();
    EXPECT_EQ(body->view(), HubProfileBody::View::compareLoader);
    scheduler.advance(100);
    settle();
    auto *page = body->findChild<ComparePage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->comparedSide().tag, QStringLiteral("#8YJU"));
}

} // namespace hub_compare_mode_test
