// Compare mode in the Clan tab as the home shell builds it, against the sample service: the home
// page's Compare action opens the selector, a war opponent's tag typed there starts the comparison,
// the compare page shows both clans, and "End" leaves it. The page is drawn to PNG in both themes,
// the three languages and three widths.

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/cache/stats_cache.h"
#include "platform/app_paths.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/tag_adder.h"
#include "support/live_control.h"
#include "support/sample_service.h"
#include "ui/design/app_palette.h"
#include "ui/hub/compare_page.h"
#include "ui/hub/compare_selector_sheet.h"
#include "ui/hub/hub_segmented.h"
#include "ui/widgets/pressable.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/hub/profile_content.h"
#include "ui/hub/profile_home.h"
#include "ui/widgets/text_label.h"

#include "shell_fixture.h"

#include <QDir>
#include <QScrollBar>
#include <QLineEdit>
#include <QTemporaryDir>

namespace hub_compare_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

const QString kClan = QStringLiteral("#2PQ8");

class HubCompareFlowTest : public ServiceShellFixture {
protected:
    void SetUp() override
    {
        ServiceShellFixture::SetUp();
        // The sample clan's war is under way on every route of the service.
        testsupport::freezeClockAtWar(kClan);
    }

    void TearDown() override
    {
        AppPalette::setPaintOverride(nullptr);
        ServiceShellFixture::TearDown();
    }

    HubProfileTab *clanTab() const
    {
        return qobject_cast<HubProfileTab *>(shell->tabContent(HomeShellState::kClanTab));
    }

    ComparePage *comparePage() const
    {
        HubProfileTab *t = clanTab();
        if (!t || t->body()->view() != HubProfileBody::View::comparison)
            return nullptr;
        return t->body()->findChild<ComparePage *>();
    }

    LabeledAction *action(QWidget *in, const QString &label) const
    {
        for (LabeledAction *a : in->findChildren<LabeledAction *>()) {
            if (a->isVisibleTo(window.get()) && a->label()->text() == label)
                return a;
        }
        return nullptr;
    }

};

} // namespace

TEST_F(HubCompareFlowTest, AComparisonWithAWarOpponentStartsFromTheHomePageAndEnds)
{
    open(1000, 900, true);
    session.clanTags->add(kClan);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    HubProfileTab *tab = clanTab();
    ASSERT_NE(tab, nullptr);
    ProfileContent *home = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return tab->body()->view() == HubProfileBody::View::content &&
               (home = tab->body()->findChild<ProfileContent *>());
    }));
    const HomeData own = home->data();
    QString opponent;
    for (const WarLine &line : own.warLines) {
        if (line.clanWar && !line.clanWar->opponentTag.trimmed().isEmpty()) {
            opponent = tag_form::request(line.clanWar->opponentTag);
            break;
        }
    }
    ASSERT_FALSE(opponent.isEmpty());

    // Compare → the selector; the opponent's tag typed and submitted registers it and compares.
    advanceAnimations(1000);
    LabeledAction *compare = action(home, QStringLiteral("Compare"));
    ASSERT_NE(compare, nullptr);
    click(compare);
    advanceAnimations(600);
    auto *sheet = host->findChild<CompareSelectorSheet *>();
    ASSERT_NE(sheet, nullptr);
    click(sheet->field());
    QTest::keyClicks(sheet->field(), opponent);
    scheduler.advance(CompareSelectorSheetState::kDebounceMs);
    // The service lists the opponent (its row) or not (the compare-by-tag button).
    QWidget *choice = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        choice = sheet->findChild<QWidget *>(QStringLiteral("hit_") + opponent);
        if (!choice)
            choice = sheet->findChild<QWidget *>(QStringLiteral("compare_submit"));
        return choice != nullptr;
    }));
    click(choice);
    ASSERT_TRUE(spinUntil([&] { return tab->state().compareTag() == opponent; }));
    advanceAnimations(600);
    ASSERT_TRUE(spinUntil([&] { return comparePage() != nullptr; }));
    EXPECT_EQ(comparePage()->mainSide().tag, kClan);
    EXPECT_EQ(comparePage()->comparedSide().tag, opponent);
    // The compared clan is saved for the selector, the main clan stays the shown one.
    EXPECT_EQ(session.clanTags->activeTag(), kClan);
    EXPECT_FALSE(comparePage()->warRows().isEmpty());

    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-compare"));
    QDir().mkpath(dir);
    for (const char *lang : {"pt", "en", "es"}) {
        L10n::setLang(QString::fromLatin1(lang));
        // A new language is a new key on both sides: the comparison loads again in it.
        tab->state().applyCompareChoice(opponent);
        ASSERT_TRUE(spinUntil([&] { return comparePage() != nullptr; })) << lang;
        for (const int width : {500, 1000, 1500}) {
            resize(width, 900);
            advanceAnimations(1000);
            settle();
            ASSERT_NE(comparePage(), nullptr);
            for (const bool dark : {false, true}) {
                AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
                window->update();
                settle();
                EXPECT_TRUE(window->grab().save(
                    QStringLiteral("%1/compare_%2_%3_%4.png").arg(dir, QString::fromLatin1(lang), dark ? "dark" : "light")
                        .arg(width)));
            }
            AppPalette::setPaintOverride(nullptr);
        }
    }
    L10n::setLang(QStringLiteral("en"));
    tab->state().applyCompareChoice(opponent);
    ASSERT_TRUE(spinUntil([&] { return comparePage() != nullptr; }));
    resize(1000, 900);
    advanceAnimations(1000);
    // The page starts below the shell's header.
    ASSERT_TRUE(shell->header()->isVisible());
    EXPECT_GE(comparePage()->mapTo(window.get(), QPoint(0, 0)).y(),
              shell->header()->mapTo(window.get(), QPoint(0, shell->header()->height())).y());
    // The war history at the end of the page, of either side.
    for (const int side : {0, 1}) {
        click(comparePage()->sidePicker()->segment(side));
        advanceAnimations(600);
        comparePage()->verticalScrollBar()->setValue(comparePage()->verticalScrollBar()->maximum());
        settle();
        EXPECT_EQ(tab->state().compareSide(), side);
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/compare_en_history_%2.png").arg(dir).arg(side)));
    }
    comparePage()->verticalScrollBar()->setValue(0);
    settle();

    // "End" leaves compare mode: the home page again.
    LabeledAction *end = action(comparePage(), QStringLiteral("End"));
    ASSERT_NE(end, nullptr);
    click(end);
    ASSERT_TRUE(spinUntil([&] { return tab->body()->view() == HubProfileBody::View::content; }));
    EXPECT_FALSE(tab->state().compareTag());
    settle();
    EXPECT_EQ(tab->body()->findChild<ComparePage *>(), nullptr);
}

} // namespace hub_compare_flow_test
