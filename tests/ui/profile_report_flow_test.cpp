// The clan hub's Report action against the sample service: a new user follows a clan, taps Report
// on its home page, sees the progress while the report renders with the window still answering,
// and gets the named PDF handed to the share sheet. With VELLORAN_REPORT_OUT set to a folder, the
// clan report is kept there in the three languages, for looking at its pages.

#include "core/l10n.h"
#include "core/time/clock.h"
#include "support/loop_gap_probe.h"
#include "support/recorded_usage.h"
#include "support/sample_accounts.h"
#include "state/verified_accounts.h"
#include "ui/design/hub.h"
#include "ui/capture/file_share.h"
#include "core/tag_form.h"
#include "ui/hub/compare_page.h"
#include "ui/hub/compare_selector_sheet.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/hub/profile_content.h"
#include "ui/hub/profile_report.h"
#include "ui/report/report_export.h"
#include "ui/widgets/text_label.h"

#include "../report/pdf_tools.h"
#include "shell_fixture.h"

#include <QDir>
#include <QLineEdit>

namespace profile_report_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

const QString kClan = QStringLiteral("#2PQ8");

// Keeps what it is handed.
class KeptShare : public FileShare {
public:
    QList<File> files;
    // Finishes without suspending or showing anything, so the file is in the list by the time the
    // export goes on. The tests wait for the list to grow to know that an export has ended.
    QCoro::Task<Outcome> share(QWidget *, File file, std::optional<QRect>) override
    {
        files.append(std::move(file));
        co_return Outcome::saved;
    }
};

// The tests press the real buttons of the shell and read the result from share, which stands in as
// the current FileShare. Pages and actions are looked up anew on each call and may be null, so the
// lookups can be polled with spinUntil while the service answers. An export from a clan or player
// page goes through click, the tactical question when it is asked, and the wait for a file.
class ProfileReportFlowTest : public ServiceShellFixture {
protected:
    void SetUp() override
    {
        ServiceShellFixture::SetUp();
        // Only a pointer is handed over, to a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        FileShare::setCurrent(&share);
        // The service's wars are of the last weeks of the real calendar: the month is today's.
        clock.set(QDateTime::currentDateTime());
    }
    void TearDown() override
    {
        // Cleared before the shell is taken down, so nothing can reach the share object after
        // this.
        FileShare::setCurrent(nullptr);
        ServiceShellFixture::TearDown();
    }

    // Null when the tab's content is missing or is another kind of widget, because qobject_cast
    // passes null through.
    HubProfileTab *clanTab() const
    {
        return qobject_cast<HubProfileTab *>(shell->tabContent(HomeShellState::kClanTab));
    }
    // Null until the body shows its content view, so a page is not picked up while the body is in
    // another view.
    ProfileContent *page() const
    {
        HubProfileTab *t = clanTab();
        if (!t || t->body()->view() != HubProfileBody::View::content)
            return nullptr;
        return t->body()->findChild<ProfileContent *>();
    }
    // Null as long as there is no page or no button on it. Waiting for a non-null result is how
    // the tests know that the page has loaded.
    profile_report::ReportAction *action() const
    {
        ProfileContent *p = page();
        return p ? p->findChild<profile_report::ReportAction *>(QStringLiteral("profile_report_action")) : nullptr;
    }

    // The tactical question's button of this name, once the dialog shows.
    QWidget *questionButton(const QString &name) const
    {
        // Stays null if no visible button turns up before spinUntil gives up, so callers check the
        // result before they click.
        QWidget *found = nullptr;
        spinUntil([&] {
            advanceAnimations(50);
            // A dialog answered before may not be deleted yet: the shown one is the one to press.
            found = nullptr;
            for (QWidget *w : host->findChildren<QWidget *>(name))
                if (w->isVisible())
                    found = w;
            return found != nullptr;
        });
        // The dialog has come in fully before it is answered.
        advanceAnimations(400);
        return found;
    }
    // A new user has no validated account: the report asks, and goes without the tactical section.
    void exportWithout()
    {
        // ASSERT_NE returns from this helper alone. The calling test carries on, and then fails in
        // its own wait for a file that does not come.
        QWidget *without = questionButton(QStringLiteral("tactical_question_without"));
        ASSERT_NE(without, nullptr);
        click(without);
        // The answer is given once the dialog has gone.
        advanceAnimations(400);
    }

    // Follows the clan, shows its page and exports its report; the PDF handed to the share sheet.
    KeptShare::File exportReport()
    {
        // The list keeps growing when a test exports several times, so a new file is recognised by
        // the count going past this one and not by the list being filled.
        const qsizetype before = share.files.size();
        profile_report::ReportAction *button = nullptr;
        // ASSERT macros need a function that returns void, so a failure is recorded with EXPECT
        // and an empty file is returned by hand.
        EXPECT_TRUE(spinUntil([&] { return (button = action()) != nullptr; }));
        if (!button)
            return {};
        const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT");
        QWidget *row = button->parentWidget();
        if (!out.isEmpty() && row)
            row->grab().save(out + QStringLiteral("/actions-%1.png").arg(L10n::lang()));
        click(button);
        // Checked with no wait after the click: the button has to turn busy at once, since that is
        // what holds off the second tap below.
        EXPECT_TRUE(button->busy());
        EXPECT_NE(button->findChild<QWidget *>(QStringLiteral("profile_report_spinner")), nullptr);
        if (!out.isEmpty() && row) {
            advanceAnimations(200);
            row->grab().save(out + QStringLiteral("/actions-busy-%1.png").arg(L10n::lang()));
        }
        // A second tap while it asks or renders starts nothing.
        click(button);
        exportWithout();
        // Watched from the answer on, while the test only waits: the series request, the picture,
        // the render and the hand-off.
        testsupport::LoopGapProbe gaps;
        gaps.start();
        // Rendering takes far longer than a page load, so this wait has a limit of its own.
        // Nothing but waiting happens between start() and stop(), which leaves the measured gaps
        // to the export.
        EXPECT_TRUE(spinUntil([&] { return share.files.size() > before; }, 60000));
        gaps.stop();
        // The page stays answering while the report renders on a worker (the sanitised debug build
        // is slow; the benchmark holds the 16 ms figure).
        EXPECT_LT(gaps.longestGapMs(), 1000);
        // The action is looked up again instead of using the pointer from before the export, so
        // the wait also holds if the page was rebuilt meanwhile.
        EXPECT_TRUE(spinUntil([&] { return action() && !action()->busy(); }));
        // Exactly one file more, although the button was clicked twice. Checked after the button
        // is free again, when a second export would have had time to show.
        EXPECT_EQ(share.files.size(), before + 1);
        return share.files.isEmpty() ? KeptShare::File{} : share.files.last();
    }

    KeptShare share;
};

} // namespace

TEST_F(ProfileReportFlowTest, TheReportActionExportsTheClanReportAndSharesIt)
{
    // The clan is followed before the shell opens, so its tab has a clan to load when it is
    // selected.
    ASSERT_TRUE(session.clanTags->add(kClan, QStringLiteral("Clan")));
    open(1000, 1300, true);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    ASSERT_TRUE(spinUntil([&] { return action() != nullptr; }));
    EXPECT_EQ(action()->toolTip(), QStringLiteral("Export PDF report"));
    EXPECT_EQ(action()->label()->text(), QStringLiteral("Report"));
    // A copy, so the name can be compared after the export whatever has become of the page.
    const HomeData data = page()->data();

    // Marks the point from which since() reports, so usage recorded while the page opened cannot
    // satisfy the check.
    const testsupport::ActionMark mark;
    const KeptShare::File file = exportReport();
    EXPECT_TRUE(mark.since().contains(QStringLiteral("pdf_export:clan"))) << mark.since().join(u' ').toStdString();
    const QString day = Clock::current().now().date().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(file.name, QStringLiteral("velloran-%1-%2.pdf").arg(report_export::slug(data.name), day));
    EXPECT_EQ(file.mimeType, QStringLiteral("application/pdf"));
    // Fatal, because the PDF tools below have no use for bytes that are not a PDF.
    ASSERT_TRUE(file.bytes.startsWith("%PDF-"));

    const pdftools::Pdf pdf(file.bytes);
    EXPECT_GE(pdf.pages(), 3);
    EXPECT_EQ(pdf.info(QStringLiteral("Title")), data.name + QStringLiteral(" · #2PQ8 · Clan report"));
    // Pages are numbered from 1. Their text is joined so that a heading is found on whichever page
    // it falls.
    QString text;
    for (int i = 1; i <= pdf.pages(); ++i)
        text += pdf.page(i);
    // Each search starts after the previous heading, so this checks the order as well as the
    // presence. If "Period summary" is found at 40, "Trend" is looked for from 41. A missing
    // heading gives -1, which fails the comparison, and the next search then starts from 0.
    qsizetype last = -1;
    for (const char *heading : {"Period summary", "Trend", "Defense", "Roster", "Wars in the period"}) {
        const qsizetype at = text.indexOf(QString::fromLatin1(heading), last + 1);
        EXPECT_GT(at, last) << heading;
        last = at;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Mode: ")));
    EXPECT_TRUE(text.contains(data.name));

    // VELLORAN_REPORT_OUT=<folder> keeps the report in the three languages.
    if (const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT"); !out.isEmpty()) {
        QDir().mkpath(out);
        for (const char *lang : {"en", "pt", "es"}) {
            L10n::setLang(QString::fromLatin1(lang));
            // Comparing with QLatin1String compares the letters, not the pointers. The English
            // file is already at hand, so only Portuguese and Spanish are exported again, each
            // with its own question to answer.
            const KeptShare::File kept = lang == QLatin1String("en") ? file : exportReport();
            QFile saved(out + QStringLiteral("/clan-2pq8-%1.pdf").arg(QLatin1String(lang)));
            if (saved.open(QIODevice::WriteOnly))
                saved.write(kept.bytes);
        }
        L10n::setLang(QStringLiteral("en"));
    }
}

TEST_F(ProfileReportFlowTest, ThePlayerHubExportsThePlayerReport)
{
    ASSERT_TRUE(session.clanTags->add(kClan, QStringLiteral("Clan")));
    open(1000, 1300, true);
    state().selectTab(HomeShellState::kClanTab);
    ASSERT_TRUE(spinUntil([&] { return action() != nullptr; }));
    // Read while the clan page is still the one shown; the next line leaves it for the player tab.
    const QString member = page()->data().clanSummary->scouting.first().tag;
    state().selectPlayerFromClan(member);
    settle();
    auto *playerTab = qobject_cast<HubProfileTab *>(shell->tabContent(HomeShellState::kPlayerTab));
    ASSERT_NE(playerTab, nullptr);
    profile_report::ReportAction *button = nullptr;
    // The player tab loads on its own, so the wait asks for the content view first and for the
    // button after it. The pointer found is used for the rest of the test.
    ASSERT_TRUE(spinUntil([&] {
        if (playerTab->body()->view() != HubProfileBody::View::content)
            return false;
        button = playerTab->body()->findChild<profile_report::ReportAction *>(QStringLiteral("profile_report_action"));
        return button != nullptr;
    }));
    const HomeData data = playerTab->body()->findChild<ProfileContent *>()->data();
    const testsupport::ActionMark mark;
    click(button);
    EXPECT_TRUE(button->busy());
    exportWithout();
    // This is the first export of a fresh fixture, so a list that is no longer empty is enough to
    // show that it has finished.
    ASSERT_TRUE(spinUntil([&] { return !share.files.isEmpty(); }, 60000));
    EXPECT_TRUE(mark.since().contains(QStringLiteral("pdf_export:player"))) << mark.since().join(u' ').toStdString();
    const KeptShare::File file = share.files.last();
    EXPECT_EQ(file.name, QStringLiteral("velloran-%1-%2.pdf")
                             .arg(report_export::slug(data.name),
                                  Clock::current().now().date().toString(QStringLiteral("yyyyMMdd"))));
    const pdftools::Pdf pdf(file.bytes);
    EXPECT_EQ(pdf.info(QStringLiteral("Title")), data.name + QStringLiteral(" · ") + member + QStringLiteral(" · Player report"));
    QString text;
    for (int i = 1; i <= pdf.pages(); ++i)
        text += pdf.page(i);
    for (const char *heading : {"Period summary", "Defense", "Wars in the period"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(heading))) << heading;
    // The last page is the one whose number equals the page count. The comparison test checks that
    // its own last page has no such line.
    EXPECT_TRUE(pdf.page(pdf.pages()).contains(QStringLiteral("This player on Velloran:")));
    if (const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT"); !out.isEmpty()) {
        for (const char *lang : {"en", "pt", "es"}) {
            L10n::setLang(QString::fromLatin1(lang));
            // Taken before the click for the same reason as in exportReport(). In the English
            // round nothing is exported, and last() is still the file checked above.
            const qsizetype before = share.files.size();
            if (lang != QLatin1String("en")) {
                click(button);
                exportWithout();
                // Waits for the button too, not just for the file: a click in the next round would
                // start nothing while it is still busy.
                ASSERT_TRUE(spinUntil([&] { return share.files.size() > before && !button->busy(); }, 60000));
            }
            QFile saved(out + QStringLiteral("/player-%1.pdf").arg(QLatin1String(lang)));
            if (saved.open(QIODevice::WriteOnly))
                saved.write(share.files.last().bytes);
        }
        L10n::setLang(QStringLiteral("en"));
    }
}

TEST_F(ProfileReportFlowTest, TheComparePageExportsTheComparisonReport)
{
    ASSERT_TRUE(session.clanTags->add(kClan, QStringLiteral("Clan")));
    open(1000, 1300, true);
    state().selectTab(HomeShellState::kClanTab);
    ASSERT_TRUE(spinUntil([&] { return action() != nullptr; }));
    // The first war with a usable opponent tag decides who is compared. Lines without a clan war
    // are skipped before the pointer is followed, and so are blank tags. The tag is put in its
    // request form because it is later matched exactly against compareTag() and the compared side.
    QString opponent;
    for (const WarLine &line : page()->data().warLines) {
        if (line.clanWar && !line.clanWar->opponentTag.trimmed().isEmpty()) {
            opponent = tag_form::request(line.clanWar->opponentTag);
            break;
        }
    }
    ASSERT_FALSE(opponent.isEmpty());
    HubProfileTab *tab = clanTab();
    // Compare → the selector; the opponent's tag typed and submitted compares.
    advanceAnimations(1000);
    LabeledAction *compareAction = nullptr;
    // The action is found by its English label, which works because the language has not been
    // switched yet.
    for (LabeledAction *a : page()->findChildren<LabeledAction *>())
        if (a->label()->text() == QStringLiteral("Compare"))
            compareAction = a;
    ASSERT_NE(compareAction, nullptr);
    click(compareAction);
    advanceAnimations(600);
    auto *sheet = host->findChild<CompareSelectorSheet *>();
    ASSERT_NE(sheet, nullptr);
    click(sheet->field());
    QTest::keyClicks(sheet->field(), opponent);
    // Typing is debounced on the test's scheduler, so moving it on by that delay lets the typed
    // text take effect without waiting in real time.
    scheduler.advance(CompareSelectorSheetState::kDebounceMs);
    QWidget *choice = nullptr;
    // Either the search result for this very tag or the submit button will do, with the result
    // preferred when both are there. Which one appears depends on how the search goes.
    ASSERT_TRUE(spinUntil([&] {
        choice = sheet->findChild<QWidget *>(QStringLiteral("hit_") + opponent);
        if (!choice)
            choice = sheet->findChild<QWidget *>(QStringLiteral("compare_submit"));
        return choice != nullptr;
    }));
    click(choice);
    ASSERT_TRUE(spinUntil([&] { return tab->state().compareTag() == opponent; }));
    advanceAnimations(600);
    const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT");
    for (const char *lang : {"en", "pt", "es"}) {
        L10n::setLang(QString::fromLatin1(lang));
        // A new language is a new key on both sides: the comparison loads again in it.
        if (lang != QLatin1String("en"))
            tab->state().applyCompareChoice(opponent);
        ComparePage *compare = nullptr;
        profile_report::ReportAction *button = nullptr;
        // Both pointers are looked up on every pass, since changing the language loads the
        // comparison again. Asking for the opponent's tag as well keeps a page that has not loaded
        // its compared side from being accepted.
        const bool shown = spinUntil([&] {
            advanceAnimations(100);
            compare = tab->body()->findChild<ComparePage *>();
            button = compare ? compare->findChild<profile_report::ReportAction *>() : nullptr;
            return button != nullptr && compare->comparedSide().tag == opponent;
        });
        ASSERT_TRUE(shown) << lang;
        // The report stands before "End", the last action.
        const QList<QWidget *> actions = compare->actions();
        // Guards the index below: with two actions the report must be at 0, with three at 1.
        ASSERT_GE(actions.size(), 2);
        EXPECT_EQ(actions[actions.size() - 2], button);
        const QString names = compare->mainSide().name + QStringLiteral(" x ") + compare->comparedSide().name;
        const qsizetype before = share.files.size();
        // A new mark in each round, so every language has to record its own export instead of
        // passing on an earlier one.
        const testsupport::ActionMark mark;
        // No tactical question is answered here: after the click the test goes straight to waiting
        // for the file.
        click(button);
        EXPECT_TRUE(button->busy());
        ASSERT_TRUE(spinUntil([&] { return share.files.size() > before; }, 60000)) << lang;
        EXPECT_TRUE(mark.since().contains(QStringLiteral("pdf_export:compare"))) << mark.since().join(u' ').toStdString();
        const KeptShare::File file = share.files.last();
        EXPECT_EQ(file.name, report_export::fileName(names, Clock::current().now().date()));
        const pdftools::Pdf pdf(file.bytes);
        // The names are the same in every language, so they are checked in each round. The
        // translated words after them are compared in English alone, below.
        EXPECT_TRUE(pdf.info(QStringLiteral("Title")).startsWith(names + QStringLiteral(" · "))) << lang;
        EXPECT_FALSE(pdf.page(pdf.pages()).contains(QStringLiteral("Velloran:")));
        if (lang == QLatin1String("en")) {
            EXPECT_EQ(pdf.info(QStringLiteral("Title")), names + QStringLiteral(" · Clan comparison"));
            EXPECT_TRUE(pdf.page(1).contains(QStringLiteral("Head to head")));
        }
        if (!out.isEmpty()) {
            QFile saved(out + QStringLiteral("/compare-%1.pdf").arg(QLatin1String(lang)));
            if (saved.open(QIODevice::WriteOnly))
                saved.write(file.bytes);
        }
    }
    L10n::setLang(QStringLiteral("en"));
}

TEST_F(ProfileReportFlowTest, CancellingTheTacticalQuestionExportsNothing)
{
    ASSERT_TRUE(session.clanTags->add(kClan, QStringLiteral("Clan")));
    open(1000, 1300, true);
    state().selectTab(HomeShellState::kClanTab);
    ASSERT_TRUE(spinUntil([&] { return action() != nullptr; }));
    // Kept across the whole test, so the button that was clicked is also the one that must become
    // free again.
    profile_report::ReportAction *button = action();

    // Cancel: no file, no message, the button is free again.
    click(button);
    QWidget *cancel = questionButton(QStringLiteral("tactical_question_cancel"));
    ASSERT_NE(cancel, nullptr);
    // Taken between finding the button and clicking it, while the dialog is still fully shown.
    const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT");
    if (!out.isEmpty())
        window->grab().save(out + QStringLiteral("/tactical-question-%1.png").arg(L10n::lang()));
    click(cancel);
    advanceAnimations(400);
    // The button being free again marks the end of the cancelled export. Checking the list any
    // earlier could pass simply because a file had not arrived yet.
    ASSERT_TRUE(spinUntil([&] { return !button->busy(); }));
    EXPECT_TRUE(share.files.isEmpty());
}

TEST_F(ProfileReportFlowTest, TheTacticalQuestionHasItsTwoFormsAndThreeAnswers)
{
    // The first argument picks the wording for a clan or a player, the second the form: false for
    // the first question, true for when the validated tags give no access. Nothing is shown here,
    // only the description of the dialog is read.
    const DialogSpec first = profile_report::tacticalQuestion(true, false);
    EXPECT_EQ(first.title, QStringLiteral("Tactical Intelligence"));
    EXPECT_TRUE(first.text.startsWith(QStringLiteral("For the report to include Tactical Intelligence (army x base layout)")));
    EXPECT_FALSE(first.textStyle) << "the first form is in the normal text colour";
    // Fatal, since the buttons are then read by index. Their order counts: cancel, go without,
    // validate.
    ASSERT_EQ(first.buttons.size(), 3);
    EXPECT_EQ(first.buttons[0].label, QStringLiteral("Cancel"));
    EXPECT_EQ(first.buttons[1].label, QStringLiteral("Export without"));
    EXPECT_EQ(first.buttons[2].label, QStringLiteral("Validate account"));
    const DialogSpec clan = profile_report::tacticalQuestion(true, true);
    EXPECT_TRUE(clan.text.startsWith(QStringLiteral("None of your validated tags has access to this clan's Tactical Intelligence.")));
    // The style is a function that may be unset, as it is in the first form, so it is checked
    // before it is called.
    ASSERT_TRUE(clan.textStyle);
    EXPECT_EQ(clan.textStyle().color, Hub::bad());
    EXPECT_TRUE(profile_report::tacticalQuestion(false, true)
                    .text.startsWith(QStringLiteral("None of your validated tags has access to this player's")));
}

TEST_F(ProfileReportFlowTest, AValidatedMemberGetsTheTacticalSectionWithoutBeingAsked)
{
    testsupport::await(VerifiedAccounts::instance().load());
    ASSERT_TRUE(session.clanTags->add(kClan, QStringLiteral("Clan")));
    open(1000, 1300, true);
    state().selectTab(HomeShellState::kClanTab);
    ASSERT_TRUE(spinUntil([&] { return action() != nullptr; }));
    // The account to validate must belong to a member of this clan, which is what gives access to
    // its tactical section.
    const QString member = page()->data().clanSummary->scouting.first().tag;
    testsupport::await(session.repository->verifyAccount(member, testsupport::sampleTokenOf(member)));
    ASSERT_TRUE(VerifiedAccounts::instance().hasActive());

    profile_report::ReportAction *button = action();
    // Watched during the whole wait instead of looked at once at the end, because a question that
    // came and went would leave no trace. Hidden buttons do not count.
    bool asked = false;
    click(button);
    ASSERT_TRUE(spinUntil([&] {
        advanceAnimations(50);
        for (QWidget *w : host->findChildren<QWidget *>(QStringLiteral("tactical_question_without")))
            asked |= w->isVisible();
        return !share.files.isEmpty() && !button->busy();
    }, 60000));
    EXPECT_FALSE(asked);
    const pdftools::Pdf pdf(share.files.last().bytes);
    QString text;
    for (int i = 1; i <= pdf.pages(); ++i)
        text += pdf.page(i);
    // The same words are absent from the report in the test that ends without access, so the two
    // together show that the section depends on the validated account.
    EXPECT_TRUE(text.contains(QStringLiteral("Tactical Intelligence")));
    // The accounts are a single instance shared by the process. Left in place, this member would
    // keep later tests from being asked the question they expect.
    testsupport::await(VerifiedAccounts::instance().remove(member));
}

TEST_F(ProfileReportFlowTest, ValidatingWithoutAccessAsksAgainInItsSecondFormThenExportsWithout)
{
    testsupport::await(VerifiedAccounts::instance().load());
    ASSERT_TRUE(session.clanTags->add(kClan, QStringLiteral("Clan")));
    open(1000, 1300, true);
    state().selectTab(HomeShellState::kClanTab);
    ASSERT_TRUE(spinUntil([&] { return action() != nullptr; }));
    profile_report::ReportAction *button = action();
    click(button);
    QWidget *validate = questionButton(QStringLiteral("tactical_question_validate"));
    ASSERT_NE(validate, nullptr);
    click(validate);
    QWidget *sheet = nullptr;
    // The sheet comes in after the question has been answered, so animations are moved on at each
    // pass until it exists and is visible.
    ASSERT_TRUE(spinUntil([&] {
        advanceAnimations(50);
        sheet = host->findChild<QWidget *>(QStringLiteral("verified_accounts_sheet"));
        return sheet && sheet->isVisible();
    }));
    advanceAnimations(400);
    // Closed without validating anything: still no access, so the question comes again.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : static_cast<QWidget *>(host), Qt::Key_Escape);
    // The first question's button may still be among the host's children. questionButton() takes a
    // visible one, so this is the button of the second question.
    QWidget *without = questionButton(QStringLiteral("tactical_question_without"));
    ASSERT_NE(without, nullptr);
    // Any visible label with this opening is enough. Hidden ones are left out, so a dialog on its
    // way to deletion cannot pass for the one on screen.
    bool secondForm = false;
    for (TextLabel *label : host->findChildren<TextLabel *>())
        secondForm |= label->isVisible()
                      && label->text().startsWith(QStringLiteral("None of your validated tags has access to this clan's"));
    EXPECT_TRUE(secondForm);
    const QString out = qEnvironmentVariable("VELLORAN_REPORT_OUT");
    if (!out.isEmpty())
        window->grab().save(out + QStringLiteral("/tactical-question-again-%1.png").arg(L10n::lang()));
    // Still the same export: the button has stayed busy through the first question, the sheet and
    // the second question.
    EXPECT_TRUE(button->busy());
    click(without);
    advanceAnimations(400);
    ASSERT_TRUE(spinUntil([&] { return !share.files.isEmpty() && !button->busy(); }, 60000));
    const pdftools::Pdf pdf(share.files.last().bytes);
    QString text;
    for (int i = 1; i <= pdf.pages(); ++i)
        text += pdf.page(i);
    // Finding a regular section first shows that the text was really read. Without it, an empty
    // text would satisfy the check for the missing tactical section.
    EXPECT_TRUE(text.contains(QStringLiteral("Wars in the period")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tactical Intelligence")));
}

} // namespace profile_report_flow_test
