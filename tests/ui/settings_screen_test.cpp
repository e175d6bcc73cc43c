// The settings page as the shell pushes it, inside the application view that applies the settings,
// against the sample service.

#include "settings_fixture.h"

#include "core/app_info.h"
#include "main/app_start.h"
#include "main/velloran_root.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"
#include "ui/accounts/account_sheet.h"
#include "ui/design/hub.h"
#include "ui/intro/intro_splash.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/snack_bar.h"
#include "ui/settings/settings_parts.h"
#include "ui/settings/settings_screen.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/sheets/donation_screen.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/text_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>

#include <cmath>

namespace settings_screen_test {

namespace {

using settingstest::AppShellFixture;
using testsupport::spinUntil;

// Adds a fixed app version and page helpers to the shell fixture. The helpers find widgets by
// object name at the moment of the call, because the page rebuilds itself after a choice and a
// pointer kept from before may be gone.
class SettingsPageTest : public AppShellFixture {
protected:
    void SetUp() override
    {
        AppShellFixture::SetUp();
        // AppInfo belongs to the whole process, so its values are kept here and put back in
        // TearDown; otherwise later tests would see 2.0.2 and 7.
        m_version = AppInfo::version();
        m_build = AppInfo::build();
        AppInfo::setForTesting(QStringLiteral("2.0.2"), QStringLiteral("7"));
    }
    void TearDown() override
    {
        // A health check still running would outlive the page and the repository that the base
        // TearDown destroys, so it is waited for first. The result of the wait is ignored: a
        // timeout does not stop the clean-up. find gives null when the app or the page is already
        // closed, and then there is nothing to wait for.
        if (SettingsScreen *page = find<SettingsScreen>())
            spinUntil([page] { return page->health()->status() != SettingsHealthCheck::Status::checking; });
        AppShellFixture::TearDown();
        AppInfo::setForTesting(m_version, m_build);
    }

    // Goes through the shell's state, as the app does, and then moves the manual animation time
    // past the page's entrance. Gives null when no page came up. A test that opens a second page
    // pops the first one before, since find stops at the first match.
    SettingsScreen *openPage()
    {
        state().openSettings();
        advanceAnimations(500);
        return find<SettingsScreen>();
    }

    QWidget *named(const QString &name) const { return find<QWidget>(name); }

    // The label inside the page whose text is exactly this one.
    TextLabel *labelWithText(const QString &text) const
    {
        // Searches the whole application view. isVisibleTo passes over a label with a hidden
        // parent anywhere below the app, so a text that is built but not shown does not count.
        for (TextLabel *l : app->findChildren<TextLabel *>())
            if (l->text() == text && l->isVisibleTo(app.get()))
                return l;
        return nullptr;
    }

    // The assertion leaves only this helper: when the card is missing the test itself goes on and
    // fails at its next check. The closing settle also runs deferred deletions, so that the next
    // lookup does not meet a card of the page's former build.
    void tapCard(const QString &name)
    {
        auto *card = find<ChoiceCard>(name);
        ASSERT_NE(card, nullptr) << name.toStdString();
        click(card);
        settle();
    }

    QString healthText() const { return find<TextLabel>(QStringLiteral("settings_health_text"))->text(); }
    // Draws the health line off screen and reads one pixel, 18 from the left at half height, where
    // the dot lies. The position counts image pixels, which match widget pixels at a device pixel
    // ratio of 1.
    QColor healthDot() const
    {
        QWidget *line = named(QStringLiteral("settings_health"));
        return line->grab().toImage().pixelColor(18, line->height() / 2);
    }

    QString m_version;
    QString m_build;
};

// Each channel may differ by up to 7, and alpha is not compared. For a green of 193, anything from
// 186 to 200 passes.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

} // namespace

// Takes the threshold from both sides, 899 and 900, and one clearly narrow width. First a page is
// opened at each width, then one open page is resized across the border.
TEST_F(SettingsPageTest, TheColumnsAndTheWidestContentSwitchAt900Px)
{
    struct Case {
        int width;
        // The cap on the content's width, not the width it gets: a window of 900 px reports 1180.
        qreal maxWidth;
        bool wide;
    };
    for (const Case c : {Case{899, 720, false}, Case{900, 1180, true}, Case{480, 720, false}}) {
        SCOPED_TRACE(c.width);
        open(c.width, 800);
        SettingsScreen *page = openPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->maxWidth(), c.maxWidth);
        SettingsColumns *columns = page->columns();
        EXPECT_EQ(columns->isWide(), c.wide);
        const QRect left = columns->leftColumn()->geometry();
        const QRect right = columns->rightColumn()->geometry();
        if (c.wide) {
            EXPECT_EQ(right.top(), left.top());
            // QRect::right() is the last column inside the rectangle, hence the minus one. A left
            // column from 0 to 399 and a right one starting at 420 are 20 apart: 420 - 399 - 1.
            EXPECT_EQ(right.left() - left.right() - 1, SettingsColumns::kColumnGap);
            EXPECT_EQ(left.width(), right.width());
        } else {
            EXPECT_EQ(right.left(), left.left());
            // Stacked: both columns start at the same x and the right one lies below. bottom() is
            // the last row inside the rectangle, so columns that touch pass as well.
            EXPECT_GE(right.top(), left.bottom());
        }
        // The view goes before the next round opens another over the same session. Until that
        // open() the fixture's shell pointer refers to a destroyed widget, so state() must not be
        // called in between.
        app.reset();
        settle();
    }

    // The open page follows the window across the threshold.
    open(1000, 800);
    SettingsScreen *page = openPage();
    // The page pointer is kept over both resizes on purpose: the same page has to change its
    // layout without being opened again.
    resize(899, 800);
    EXPECT_EQ(page->maxWidth(), 720);
    EXPECT_FALSE(page->columns()->isWide());
    resize(900, 800);
    EXPECT_EQ(page->maxWidth(), 1180);
    EXPECT_TRUE(page->columns()->isWide());
}

// The steps build on one another: the text size is measured on an English caption, so the language
// must have changed first, and the list of recorded actions at the end covers the whole sequence.
TEST_F(SettingsPageTest, LanguageThemeAndTextSizeChangeTheOpenPageAtOnce)
{
    open(1000, 800);
    SettingsScreen *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(labelWithText(QStringLiteral("Aparência & Idioma")), nullptr);

    tapCard(QStringLiteral("settings_language_en"));
    EXPECT_EQ(page->title(), QStringLiteral("Settings"));
    EXPECT_NE(labelWithText(QStringLiteral("Appearance & Language")), nullptr);
    EXPECT_EQ(labelWithText(QStringLiteral("Aparência & Idioma")), nullptr);
    EXPECT_TRUE(find<ChoiceCard>(QStringLiteral("settings_language_en"))->isSelected());
    // The choice must reach the preferences as well as the screen, or it would be lost at the next
    // start.
    EXPECT_EQ(prefs.getString(AppSettingsState::kLanguageKey), QStringLiteral("en"));
    // The chosen language again records and changes nothing.
    const int builds = page->buildCount();
    tapCard(QStringLiteral("settings_language_en"));
    // An equal count means that the second tap did not even rebuild the page.
    EXPECT_EQ(page->buildCount(), builds);

    TextLabel *caption = labelWithText(QStringLiteral("Live war alerts"));
    ASSERT_NE(caption, nullptr);
    const qreal mediumWidth = caption->sizeHint().width();
    tapCard(QStringLiteral("settings_font_large"));
    // Looked up again because the rebuild may have replaced the label measured before.
    caption = labelWithText(QStringLiteral("Live war alerts"));
    ASSERT_NE(caption, nullptr);
    // Text widths do not grow exactly with the font size, so the ratio has some room: a caption of
    // 100 px may become 112 to 120. The scale itself is checked exactly on the next line.
    EXPECT_NEAR(caption->sizeHint().width() / mediumWidth, 1.16, 0.04);
    EXPECT_DOUBLE_EQ(AppText::textScale(), 1.16);
    tapCard(QStringLiteral("settings_font_large"));

    // Hub::bg() follows the current palette, so the dark colour has to be read before the theme
    // changes.
    const QColor darkBg = Hub::bg();
    tapCard(QStringLiteral("settings_theme_light"));
    EXPECT_TRUE(PaletteFlag::isLight());
    EXPECT_NE(Hub::bg(), darkBg);
    EXPECT_TRUE(find<ChoiceCard>(QStringLiteral("settings_theme_light"))->isSelected());
    // The selected theme again is stored again but records nothing.
    testsupport::await(prefs.remove(AppSettingsState::kThemeModeKey));
    // The key was just removed, so finding "light" afterwards proves that this tap wrote it.
    tapCard(QStringLiteral("settings_theme_light"));
    EXPECT_EQ(prefs.getString(AppSettingsState::kThemeModeKey), QStringLiteral("light"));

    tapCard(QStringLiteral("settings_alerts_off"));
    EXPECT_FALSE(AppSettingsState::liveInsights().value());
    EXPECT_TRUE(find<ChoiceCard>(QStringLiteral("settings_alerts_off"))->isSelected());
    // Put back on, because the value is reached through the class and not through this test's
    // session.
    tapCard(QStringLiteral("settings_alerts_on"));

    // Six taps on language, size and theme leave three records, in the order of the first taps;
    // each repeated choice adds none. The filter leaves out the taps on the alerts cards.
    EXPECT_EQ(actions().filter(QRegularExpression(QStringLiteral("^(theme|language|font_size)"))),
              (QStringList{"language:en", "font_size:large", "theme:light"}));
}

// The page builds itself again after every choice; a choice made with Return keeps the keyboard on
// the chosen card, and Tab goes on to its neighbour.
TEST_F(SettingsPageTest, AChoiceMadeWithTheKeyboardKeepsTheFocusOnTheChosenCard)
{
    open(500, 800);
    // Qt reports a focus widget only for the active window, and showing the view does not make
    // sure that it becomes active.
    QApplication::setActiveWindow(app.get());
    ASSERT_NE(openPage(), nullptr);
    // The card to choose and the one Tab should reach from it. A null neighbour skips the Tab
    // step.
    const struct {
        const char *card;
        const char *next;
    } cases[] = {{"settings_language_en", "settings_language_es"},
                 {"settings_theme_dark", "settings_theme_light"},
                 {"settings_font_small", "settings_font_medium"},
                 {"settings_alerts_off", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.card);
        auto *card = find<ChoiceCard>(QLatin1String(c.card));
        ASSERT_NE(card, nullptr);
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        advanceAnimations(300);
        settle();
        // The focus is compared with the card that now bears the name. The one that received the
        // key may have been deleted by the rebuild, and its pointer is not used again.
        auto *chosen = find<ChoiceCard>(QLatin1String(c.card));
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->isSelected());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), chosen) << QApplication::focusWidget()->objectName().toStdString();
        if (c.next) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.next);
        }
    }
}

TEST_F(SettingsPageTest, GroupsOpenAsTheyStartAndKeepTheirStateAcrossRebuilds)
{
    open(1000, 800);
    SettingsScreen *page = openPage();
    ASSERT_NE(page, nullptr);
    // Finds the group at each call, so the checks after the language change look at the rebuilt
    // page and not at an old pointer.
    auto group = [this](const char *key) {
        return find<CollapsibleGroup>(QStringLiteral("settings_group_") + QLatin1String(key));
    };
    EXPECT_TRUE(group("appearance")->isExpanded());
    EXPECT_FALSE(group("tools")->isExpanded());
    EXPECT_TRUE(group("usage")->isExpanded());
    EXPECT_FALSE(group("data")->isExpanded());
    const int closedHeight = group("data")->height();
    click(group("data")->header());
    advanceAnimations(300);
    EXPECT_TRUE(group("data")->isExpanded());
    // The 40 px margin asks for real content below the header, not a change of a pixel or two. The
    // 300 ms before it have to cover the whole opening, since height and arrow are read at their
    // end values.
    EXPECT_GT(group("data")->height(), closedHeight + 40);
    EXPECT_TRUE(group("data")->findChild<QWidget *>(QStringLiteral("settings_clear_data"))->isVisible());
    EXPECT_DOUBLE_EQ(group("data")->arrowTurn(), 0.5);

    // Changing the language rebuilds the page. "data" starts closed and was opened by hand, so
    // finding it open shows that its state was carried over and not set afresh; "tools" shows that
    // the others were not opened with it.
    tapCard(QStringLiteral("settings_language_es"));
    EXPECT_TRUE(group("data")->isExpanded());
    EXPECT_FALSE(group("tools")->isExpanded());
}

// The row takes its wording from the tab selected when the page opens: the clan tab gives the clan
// text, the More tab the player text. The tab therefore has to be selected before openPage().
TEST_F(SettingsPageTest, TheSwitchRowNamesTheOpeningTabAndHandsOverToTheAccountsSheet)
{
    open(1000, 800);
    state().selectTab(HomeShellState::kClanTab);
    SettingsScreen *page = openPage();
    ASSERT_NE(page, nullptr);
    auto *tile = find<SettingsTile>(QStringLiteral("settings_switch"));
    EXPECT_EQ(tile->titleLabel()->text(), QStringLiteral("Trocar Clã"));
    // The first page must be gone completely, or the lookup after the second opening could find
    // its row.
    HubPage::pop(page);
    advanceAnimations(500);

    state().selectTab(HomeShellState::kMoreTab);
    page = openPage();
    ASSERT_NE(page, nullptr);
    tile = find<SettingsTile>(QStringLiteral("settings_switch"));
    EXPECT_EQ(tile->titleLabel()->text(), QStringLiteral("Trocar Jogador"));
    // The tools group starts closed. Its row's title can be read in that state, but the click
    // needs the row laid out and showing.
    click(find<CollapsibleGroup>(QStringLiteral("settings_group_tools"))->header());
    advanceAnimations(300);
    click(tile);
    advanceAnimations(600);
    // The page gives way to the sheet and does not stay beneath it. The sheet opens for players,
    // in line with the row's text.
    EXPECT_EQ(find<SettingsScreen>(), nullptr);
    AccountSheet *sheet = find<AccountSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->state()->fields().isClan);
}

TEST_F(SettingsPageTest, TheSupportCardAccountsAndBackupRowsOpenTheirSheets)
{
    open(1000, 800);
    SettingsScreen *page = openPage();
    ASSERT_NE(page, nullptr);
    click(find<CollapsibleGroup>(QStringLiteral("settings_group_tools"))->header());
    click(find<CollapsibleGroup>(QStringLiteral("settings_group_data"))->header());
    advanceAnimations(300);
    struct Case {
        const char *entry;
        std::function<bool()> opened;
    };
    const Case cases[] = {
        {"settings_support", [this] { return find<DonationScreen>() != nullptr; }},
        {"settings_accounts", [this] { return find<VerifiedAccountsSheet>() != nullptr; }},
        {"settings_backup", [this] { return find<BackupRestoreModal>() != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // The settings page is the only open layer at the start of each round. This also catches a
        // row that opened nothing: the dismiss below would then have closed the page itself, and
        // the count would be 0.
        ASSERT_EQ(openLayers(), 1);
        QWidget *entry = named(QString::fromLatin1(c.entry));
        ASSERT_NE(entry, nullptr);
        // The rows lie in a scroll area, and the click goes to the centre of the row, so it is
        // scrolled into view first.
        page->findChild<QScrollArea *>()->ensureWidgetVisible(entry);
        settle();
        click(entry);
        advanceAnimations(600);
        EXPECT_TRUE(c.opened());
        host()->topLayer()->dismiss();
        advanceAnimations(600);
    }
}

TEST_F(SettingsPageTest, TheAccountsRowListsTheUnexpiredVerifiedTagsOrTheValidationHint)
{
    open(1000, 800);
    SettingsScreen *page = openPage();
    ASSERT_NE(page, nullptr);
    auto subtitle = [this] { return find<SettingsTile>(QStringLiteral("settings_accounts"))->subtitleLabel()->text(); };
    EXPECT_EQ(subtitle(), QStringLiteral("Valide sua tag para editar e ver a Inteligência Tática"));
    // Expiry is set from the fixture's manual clock, which stands at 10 March 2026: two tags last
    // until 30 March, and the third ran out on 9 March and must not be listed.
    const QDateTime later = clock.now().addDays(20);
    testsupport::await(VerifiedAccounts::instance().upsert(QStringLiteral("#P2Q9"), QStringLiteral("p-1"), later));
    testsupport::await(VerifiedAccounts::instance().upsert(QStringLiteral("#Y8CV"), QStringLiteral("p-2"), later));
    testsupport::await(VerifiedAccounts::instance().upsert(QStringLiteral("#QQ20"), QStringLiteral("p-3"),
                                                           clock.now().addDays(-1)));
    settle();
    const QStringList tags = subtitle().split(QStringLiteral(", "));
    // Compared as sets, since the order of the tags is not part of what is tested.
    EXPECT_EQ(QSet<QString>(tags.begin(), tags.end()), (QSet<QString>{QStringLiteral("#P2Q9"), QStringLiteral("#Y8CV")}));
    // VerifiedAccounts is one instance for the process, so the tags are taken out again for the
    // tests that follow.
    for (const QString &tag : {QStringLiteral("#P2Q9"), QStringLiteral("#Y8CV"), QStringLiteral("#QQ20")})
        testsupport::await(VerifiedAccounts::instance().remove(tag));
}

// Drives the line through a normal answer, a slow one, a failing status and a healthy status with
// an unhealthy body. Each scenario is added before the click that sends the request it is meant
// for.
TEST_F(SettingsPageTest, TheHealthLineShowsCheckingOnlineAndUnavailable)
{
    open(1000, 800);
    SettingsScreen *page = openPage();
    ASSERT_NE(page, nullptr);
    // The check the page starts on opening; on a crowded machine it may be over already.
    ASSERT_TRUE(spinUntil([page] { return page->health()->status() != SettingsHealthCheck::Status::checking; }));
    EXPECT_EQ(page->health()->status(), SettingsHealthCheck::Status::online);

    // A slow answer: the line says it is checking from the click until the answer comes.
    testsupport::addScenario({{"path", "/api/health"}, {"delayMs", 4000}, {"count", 1}});
    click(named(QStringLiteral("settings_health_refresh")));
    // Read straight after the click, with no wait between: the text has to change at once, not
    // when the answer comes.
    EXPECT_EQ(healthText(), QStringLiteral("Verificando servidor…"));
    // The page may still be fading in on a loaded machine.
    const QColor checking(0xFF, 0xC1, 0x07);
    // This wait and the check after it have to fit into the 4 seconds of the delayed answer;
    // afterwards the line would no longer be checking.
    EXPECT_TRUE(spinUntil([&] { return near(healthDot(), checking); })) << healthDot().name().toStdString();
    EXPECT_EQ(page->health()->status(), SettingsHealthCheck::Status::checking);
    ASSERT_TRUE(spinUntil([page] { return page->health()->status() != SettingsHealthCheck::Status::checking; }));
    EXPECT_EQ(page->health()->status(), SettingsHealthCheck::Status::online);
    // A second below the delay set for the answer, so small differences in timing do not matter,
    // while an answer that skipped the delay would fail.
    EXPECT_GE(page->health()->elapsedMs(), 3000);
    EXPECT_EQ(healthText(), QStringLiteral("Servidor Online · %1 ms").arg(page->health()->elapsedMs()));
    EXPECT_TRUE(near(healthDot(), Hub::good()));

    testsupport::addScenario({{"path", "/api/health"}, {"status", 503}, {"count", 3}});
    click(named(QStringLiteral("settings_health_refresh")));
    EXPECT_EQ(healthText(), QStringLiteral("Verificando servidor…"));
    ASSERT_TRUE(spinUntil([page] { return page->health()->status() != SettingsHealthCheck::Status::checking; }));
    EXPECT_EQ(healthText(), QStringLiteral("Servidor Indisponível"));
    EXPECT_TRUE(near(healthDot(), Hub::bad()));

    // A service that says it is not healthy is unavailable too.
    testsupport::addScenario({{"path", "/api/health"}, {"status", 200}, {"body", "raw"},
                              {"rawBody", R"({"status":"DOWN"})"}});
    click(named(QStringLiteral("settings_health_refresh")));
    // The answer has status 200, so only its body can make the line unavailable.
    ASSERT_TRUE(spinUntil([page] { return page->health()->status() != SettingsHealthCheck::Status::checking; }));
    EXPECT_EQ(page->health()->status(), SettingsHealthCheck::Status::unavailable);
    EXPECT_GE(testsupport::requestsTo(QStringLiteral("/api/health")), 3);
}

TEST_F(SettingsPageTest, TappingTheVersionCopiesTheFullVersionWithATwoSecondSnack)
{
    open(1000, 800);
    SettingsScreen *page = openPage();
    ASSERT_NE(page, nullptr);
    QWidget *version = named(QStringLiteral("app_version_label"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(version->findChild<TextLabel *>(), nullptr);
    EXPECT_EQ(version->findChild<TextLabel *>()->text(), QStringLiteral("Versão 2.0.2 (7)"));
    // The clipboard is shared and may hold the same text from before; emptied first, it can only
    // match through the click.
    QGuiApplication::clipboard()->clear();
    page->findChild<QScrollArea *>()->ensureWidgetVisible(version);
    settle();
    click(version);
    settle();
    // The label and the clipboard use different forms of the same values: "2.0.2 (7)" to read,
    // "2.0.2+7" to copy.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2.0.2+7"));
    SnackBar *snack = host()->currentSnack();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Versão copiada"));
    EXPECT_EQ(snack->durationMs(), 2000);
    HubPage::pop(page);
    advanceAnimations(500);

    // Set while no page is open, so that the next one is built without a version. It then has no
    // label at all, rather than an empty one.
    AppInfo::setForTesting(QString(), QString());
    page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(named(QStringLiteral("app_version_label")), nullptr);
}

TEST_F(SettingsPageTest, WithoutAStartedRecorderTheUsageGroupIsAbsent)
{
    MemoryPreferencesStore store;
    // The fixture's own recorder is started in SetUp, so a second one is made here and left as it
    // is. Declared before the page, it is also destroyed after it.
    Usage unstarted(store);
    // Built directly, with no shell or application view around it, because the shell would hand
    // over the fixture's started recorder.
    SettingsScreen page(false, *session.repository, *session.settings, *session.clanTags, *session.playerTags, {},
                        nullptr, &unstarted);
    page.resize(1000, 800);
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("settings_group_usage")), nullptr);
    // Only direct children, in the order they were added: with the usage group absent, the tools
    // group comes first.
    const QList<QWidget *> right = page.columns()->rightColumn()->findChildren<QWidget *>(
        QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(right.size(), 2);
    EXPECT_EQ(right[0]->objectName(), QStringLiteral("settings_group_tools"));
    EXPECT_EQ(right[1]->objectName(), QStringLiteral("settings_group_data"));
    // TearDown looks for a page inside the app, and there is none here, so this test has to wait
    // for the page's health check itself before the page goes out of scope.
    spinUntil([&page] { return page.health()->status() != SettingsHealthCheck::Status::checking; });
}

TEST_F(SettingsPageTest, ALabelThatDoesNotFitBesideItsIconStacksAndShrinks)
{
    // Set before the view opens: the large text makes the label need more room than the narrow
    // card has beside its icon.
    testsupport::await(session.settings->setFontSize(QStringLiteral("large")));
    struct Case {
        int width;
        bool stacked;
    };
    for (const Case c : {Case{320, true}, Case{1200, false}}) {
        SCOPED_TRACE(c.width);
        open(c.width, 800);
        ASSERT_NE(openPage(), nullptr);
        auto *card = find<ChoiceCard>(QStringLiteral("settings_language_pt"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->isStacked(), c.stacked);
        if (c.stacked) {
            EXPECT_LT(card->labelScaleAt(card->width()), 1.0);
            // Icon, gap and the padding above and below make up the height without any text; the
            // card must be taller, which leaves room for the label under the icon.
            EXPECT_GT(card->height(), ChoiceCard::kIconSize + ChoiceCard::kStackGap + 2 * ChoiceCard::kPadV);
        }
        app.reset();
        settle();
    }
}

// --- Clear data, through the application as the program starts it ---

class ClearDataTest : public ::testing::Test {
protected:
    // Everything that the wipe should remove is stored before the app starts, so the app comes up
    // with it loaded: a clan, a filter preset and a verified account with its proof.
    void SetUp() override
    {
        m_wasLight = PaletteFlag::isLight();
        AnimationDriver::setManualTimeForTesting(true);
        app_paths::setAppSupportDirForTesting(m_dir.path());
        StatsCacheManager::resetForTesting();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        testsupport::await(prefs.setStringList(
            SavedTagsState::kClanStorageKey,
            QStringList{R"({"tag":"#2PQ8","name":"Night Owls","shown":true})"}));
        testsupport::await(prefs.setString(FilterState::kPresetKey, QStringLiteral("7")));
        // This fixture does not replace the clock, so the expiry is counted from the real time.
        testsupport::await(VerifiedAccounts::instance().upsert(QStringLiteral("#P2Q9"), QStringLiteral("proof-8c1d"),
                                                               QDateTime::currentDateTime().addDays(30)));
        // Makes sure that the proof really reached the protected store; otherwise finding it empty
        // after the wipe would prove nothing.
        ASSERT_FALSE(secrets.entries().isEmpty());
        AppStartOptions options;
        options.loadSplash = []() -> QCoro::Task<std::shared_ptr<IntroSplash>> {
            co_return std::make_shared<IntroSplash>();
        };
        // The returned window is owned by the fixture, while root is a plain pointer into it and
        // is valid only as long as the window lives.
        m_window = testsupport::await(AppStart::run(options));
        ASSERT_TRUE(m_window);
        root = qobject_cast<VelloranRoot *>(m_window->content());
        ASSERT_TRUE(root);
        m_window->resize(1000, 800);
        settle();
    }

    void TearDown() override
    {
        // The window goes first, while the stores it uses are still in place, and its deferred
        // deletions run before the process-wide settings are put back.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        AnimationDriver::setManualTimeForTesting(false);
        L10n::setLang(QStringLiteral("pt"));
        PaletteFlag::setLight(m_wasLight);
        AppText::setTextScale(1);
        testsupport::await(TacticalCatalog::instance().reload());
        testsupport::await(VerifiedAccounts::instance().load());
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Moves in steps of 50 ms and handles events after each, so that work started by an animation
    // can go on. A time between steps is rounded up: 120 ms becomes 150.
    static void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 50) {
            AnimationDriver::advanceForTesting(50);
            QCoreApplication::processEvents();
        }
        settle();
    }

    QWidget *named(const QString &name) const { return m_window->findChild<QWidget *>(name); }

    // Opens the settings page and asks to clear; the dialog is showing.
    SettingsScreen *askToClear()
    {
        auto *shell = m_window->findChild<HomeShell *>();
        // An ASSERT cannot be used in a function that returns a value. A missing page is returned
        // as null instead, and the callers stop on that.
        EXPECT_NE(shell, nullptr);
        shell->state().openSettings();
        advance(500);
        auto *page = m_window->findChild<SettingsScreen *>();
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        auto *data = m_window->findChild<CollapsibleGroup *>(QStringLiteral("settings_group_data"));
        QTest::mouseClick(data->header(), Qt::LeftButton, {}, data->header()->rect().center());
        advance(300);
        QWidget *clear = named(QStringLiteral("settings_clear_data"));
        page->findChild<QScrollArea *>()->ensureWidgetVisible(clear);
        settle();
        QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
        advance(300);
        EXPECT_NE(named(QStringLiteral("clear_data_confirm")), nullptr);
        return page;
    }

    // Looks at each place the wipe would reach: the preferences, the protected store and the
    // accounts held in memory. A generation still at 0 means that the app was not restarted.
    void expectUntouched()
    {
        EXPECT_EQ(root->generation(), 0);
        EXPECT_TRUE(prefs.contains(SavedTagsState::kClanStorageKey));
        EXPECT_EQ(prefs.getString(FilterState::kPresetKey), QStringLiteral("7"));
        EXPECT_FALSE(secrets.entries().isEmpty());
        EXPECT_TRUE(VerifiedAccounts::instance().hasActive());
    }

    // Each override is declared after its store and the window after both, so members are
    // destroyed in the reverse order and nothing is left pointing at a store that is gone.
    QTemporaryDir m_dir;
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    std::unique_ptr<MainWindow> m_window;
    VelloranRoot *root = nullptr;
    bool m_wasLight = false;
};

TEST_F(ClearDataTest, CancelOrDismissingTheDialogLeavesEverythingAsItWas)
{
    ASSERT_NE(askToClear(), nullptr);
    QWidget *cancel = named(QStringLiteral("clear_data_cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    advance(400);
    EXPECT_EQ(named(QStringLiteral("clear_data_confirm")), nullptr);
    expectUntouched();

    ASSERT_NE(askToClear(), nullptr);
    auto *dialog = m_window->findChild<HubDialogLayer *>();
    ASSERT_NE(dialog, nullptr);
    // A point in the corner of the layer, outside the dialog's box, which counts as dismissing it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
    advance(400);
    EXPECT_EQ(named(QStringLiteral("clear_data_confirm")), nullptr);
    expectUntouched();
}

TEST_F(ClearDataTest, ConfirmingAfterThePageClosedBehindTheDialogDoesNothing)
{
    SettingsScreen *page = askToClear();
    ASSERT_NE(page, nullptr);
    // The page closes while the dialog stays up, and from here on the page pointer must not be
    // used. The confirm button can still be clicked, but without its page the answer has to be
    // dropped.
    HubPage::pop(page);
    advance(500);
    ASSERT_EQ(m_window->findChild<SettingsScreen *>(), nullptr);
    QWidget *confirm = named(QStringLiteral("clear_data_confirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    advance(400);
    expectUntouched();
}

TEST_F(ClearDataTest, ConfirmingWipesEverythingDeletesTheProofsAndRestartsTheApp)
{
    ASSERT_NE(askToClear(), nullptr);
    QWidget *confirm = named(QStringLiteral("clear_data_confirm"));
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    // The wipe and the restart finish on the event loop, so the test waits for the generation to
    // go from 0 to 1 and moves the manual animation time along in the meantime.
    ASSERT_TRUE(spinUntil([this] {
        AnimationDriver::advanceForTesting(50);
        return root->generation() == 1;
    }));
    settle();
    EXPECT_TRUE(secrets.entries().isEmpty());
    EXPECT_FALSE(VerifiedAccounts::instance().hasActive());
    EXPECT_FALSE(prefs.contains(SavedTagsState::kClanStorageKey));
    EXPECT_FALSE(prefs.contains(FilterState::kPresetKey));
    // Read through root again, because the restart gives it a new session; its clan list must come
    // up empty from the wiped preferences.
    ASSERT_TRUE(root->session());
    EXPECT_TRUE(root->session()->clanTags->items().isEmpty());
    // The page went with the old tree; the new one starts without it.
    EXPECT_EQ(m_window->findChild<SettingsScreen *>(), nullptr);
}

} // namespace settings_screen_test
