/*
 * Exercises the state behind a share sheet: the texts and link it builds, and what its copy and
 * share actions do to the clipboard, the URL launcher and its copied flags. The fixture replaces
 * the process-wide clipboard, and the tests that launch or wait also replace the launcher or the
 * scheduler. The state reaches these services through globals, so an override must stand before
 * the action under test runs. Time then moves only by scheduler.advance, which lets the flags be
 * checked to the millisecond.
 */
#include "core/app_config.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "core/uri_component.h"
#include "platform/clipboard.h"
#include "platform/text_share.h"
#include "platform/url_launcher.h"
#include "services/share_modal_state.h"

#include <gtest/gtest.h>

namespace share_modal_state_test {

namespace {

ShareModalState::Fields clanFields(const char *name = "Os Lobos", const char *tag = "#2PP0", bool league = false)
{
    return {true, league, QString::fromUtf8(name), QString::fromUtf8(tag)};
}

// Copies go to a clipboard of the test's own.
class ShareModalStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global points at a member of this fixture, so TearDown has to reset it before the
        // fixture is destroyed.
        Clipboard::setCurrent(&m_clipboard);
        // A known starting text, so that a test can tell when an action left the clipboard alone.
        m_clipboard.setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        Clipboard::setCurrent(nullptr);
        L10n::setLang(QStringLiteral("pt"));
    }

private:
    MemoryClipboard m_clipboard;
};

} // namespace

TEST_F(ShareModalStateTest, ABlankNameShowsTheTagAloneAndTheLinkNeverHoldsAHash)
{
    L10n::setLang(QStringLiteral("en"));
    for (const char *name : {"", "   "}) {
        ShareModalState state(clanFields(name, "#2pp0o"));
        EXPECT_EQ(state.displayName(), QStringLiteral("#2pp0o"));
        EXPECT_EQ(state.subject(), QStringLiteral("Clan Stats for #2pp0o - Velloran"));
    }
    // Four spellings of one tag: with a hash, with an escaped hash, in lower case, and with blanks
    // and a letter o for the zero. Each must end as clan=2PP0, because a raw hash would start the
    // URL's fragment and cut off the rest of the query.
    for (const char *tag : {"#2PP0", "%232PP0", "2pp0", " #2ppo "}) {
        SCOPED_TRACE(tag);
        ShareModalState state(clanFields("X", tag));
        EXPECT_FALSE(state.url().contains(QLatin1Char('#')));
        EXPECT_TRUE(state.url().contains(QStringLiteral("?clan=2PP0&lang=en"))) << state.url().toStdString();
    }
}

TEST_F(ShareModalStateTest, TheMessengerLinkCarriesTheMessageEncodedAsAComponent)
{
    L10n::setLang(QStringLiteral("pt"));
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride scoped(launcher);
    ShareModalState state(clanFields("A&B's (1)", "#2PP0", true));
    const QString expected = AppConfig::messengerShareUrl() + QStringLiteral("/send?text=") +
                             uri_component::encode(state.shareText());
    // The ampersand becomes %26 and the space %20, while the apostrophe and the parentheses stay
    // as they are.
    EXPECT_TRUE(expected.contains(QStringLiteral("A%26B's%20(1)")));
    // The link inside the message has its own & and = escaped; otherwise screen and lang would be
    // read as keys of the messenger's link.
    EXPECT_TRUE(expected.contains(QStringLiteral("%26screen%3Dleague%26lang%3Dpt")));
    state.shareWhatsApp();
    ASSERT_EQ(launcher.opened().size(), 1);
    EXPECT_EQ(QString::fromLatin1(launcher.opened().first().toEncoded()), expected);

    // A refusal asks once more, then gives up without a word.
    launcher.clear();
    launcher.setAnswer(false);
    state.shareWhatsApp();
    EXPECT_EQ(launcher.opened().size(), 2);
}

TEST_F(ShareModalStateTest, TheSystemShareSendsTheMessageAndFallsBackToCopyingTheLink)
{
    L10n::setLang(QStringLiteral("en"));
    ManualClock clock;
    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride scopedScheduler(scheduler);
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride scoped(launcher);
    ShareModalState state(clanFields());
    state.shareNative();
    ASSERT_EQ(launcher.opened().size(), 1);
    EXPECT_EQ(launcher.opened().first(), MailTextShare::mailLink(state.shareText(), state.subject()));
    EXPECT_FALSE(state.linkCopied());
    EXPECT_EQ(Clipboard::current().text(), QStringLiteral("before"));

    // From here the launcher refuses, so the state has to copy the link instead.
    launcher.setAnswer(false);
    state.shareNative();
    EXPECT_TRUE(state.linkCopied());
    EXPECT_EQ(Clipboard::current().text(), state.url());
}

TEST_F(ShareModalStateTest, CopiedFlagsHoldForTheirTimeAndTheFirstTimerClears)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride scopedScheduler(scheduler);
    ShareModalState state(clanFields());
    state.opened();
    EXPECT_EQ(Clipboard::current().text(), state.url());
    EXPECT_TRUE(state.linkCopied());
    scheduler.advance(2999);
    EXPECT_TRUE(state.linkCopied());
    scheduler.advance(1);
    EXPECT_FALSE(state.linkCopied());

    // A copy at 2 s: the opening's timer still ends at 3 s and clears the flag the copy set.
    state.opened();
    scheduler.advance(2000);
    state.copyUrl();
    // 2000 + 999 puts this 2999 ms after the opening, one short of its timer, while the copy is
    // only 999 ms old.
    scheduler.advance(999);
    EXPECT_TRUE(state.linkCopied());
    scheduler.advance(1);
    EXPECT_FALSE(state.linkCopied());
    scheduler.advance(1000); // the copy's own timer finds nothing to clear

    state.copyFullMessage();
    EXPECT_EQ(Clipboard::current().text(), state.shareText());
    EXPECT_TRUE(state.textCopied());
    EXPECT_FALSE(state.linkCopied());
    scheduler.advance(1999);
    EXPECT_TRUE(state.textCopied());
    scheduler.advance(1);
    EXPECT_FALSE(state.textCopied());

    // Timers outliving the sheet run out without touching it (AddressSanitizer watches this run).
    auto *gone = new ShareModalState(clanFields());
    gone->copyUrl();
    gone->copyFullMessage();
    delete gone;
    // One timer for each of the two copies outlives the deleted state, so both callbacks have to
    // cope with its absence when they fire.
    EXPECT_EQ(scheduler.pendingCount(), 2);
    scheduler.advance(5000);
}

} // namespace share_modal_state_test
