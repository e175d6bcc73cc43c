/*
 * Tests the clan and player chips of ShellAccount, both its static text helpers and live widgets
 * that look up profiles through a StatsRepository. The fixture points the app at a local test
 * service and replaces the clock, preferences and support folder, so a test fills a saved-tags
 * store, builds a chip on it and spins the event loop until the lookup and the image end. Image
 * addresses already found are remembered by the class, not by one widget, and several tests rely
 * on that. Others compare the service's request counts to tell a new lookup from a plain redraw.
 */
#include "core/app_config.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/sample_service.h"
#include "ui/design/hub.h"
#include "ui/shell/shell_account.h"
#include "ui/widgets/network_image.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace shell_account_test {

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));
const QString kClan = QStringLiteral("#2PQ8");

using testsupport::requestsTo;
using testsupport::spinUntil;

// Builds the path as the service logs it, with the tag's # percent-encoded: clans and #2PQ8 give
// /api/clans/%232PQ8/profile. The tag is joined on after arg() has run, because arg() would take
// the %23 for a place marker.
QString profilePath(const char *kind, const QString &tag)
{
    return QStringLiteral("/api/%1/").arg(QLatin1String(kind)) +
           QString::fromLatin1(QUrl::toPercentEncoding(tag)) + QStringLiteral("/profile");
}

// Level 0 and an empty clan name stand for details that are not known. The tag is fixed, and the
// letter test depends on its first character after the #.
TagItem player(int level, const QString &clanName, const QString &name = QStringLiteral("Rui"))
{
    TagItem item;
    item.tag = QStringLiteral("#P2Y9");
    item.name = name;
    item.thLevel = level;
    item.clanName = clanName;
    return item;
}

// Members are built in the order written and destroyed in reverse, so the clock and the
// preferences must stay above the overrides and stores that refer to them. Each test gets a new
// fixture, so the stores and the tap count don't carry over.
class ShellAccountTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    ManualClock clock{kNow};
    ScopedClockOverride clockOverride{clock};
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    StatsRepository repo;
    int taps = 0;

    void SetUp() override
    {
        testsupport::resetService();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        app_paths::setAppSupportDirForTesting(root.path());
        StatsCacheManager::resetForTesting();
        L10n::setLang(QStringLiteral("en"));
    }
    // The chips are locals of the test body and are gone by now, so the count is asked of the
    // class, while repo is still alive. The wait is an EXPECT, so the resets below it run even if
    // it times out.
    void TearDown() override
    {
        // The lookups end here, not in the next test's request log.
        EXPECT_TRUE(spinUntil([] { return ShellAccount::lookupsInFlight() == 0; }));
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
        L10n::setLang(QStringLiteral("pt"));
    }

    // The tap callback writes to the fixture, so a chip must not outlive it. The fixed width of
    // 320 gives the click positions their meaning: x = 315 is 5 px from the right edge.
    std::unique_ptr<ShellAccount> chip(bool isClan)
    {
        auto c = std::make_unique<ShellAccount>(isClan, isClan ? clans : players, repo, [this] { ++taps; });
        c->resize(320, 50);
        return c;
    }

    // The lookup has to end first, since it supplies the address the image is then loaded from.
    // Not loading is weaker than ready, so tests that need the picture check for ready as well.
    static bool loaded(const ShellAccount &c)
    {
        return !c.lookupPending() && c.avatarImage()->status() != NetworkImage::Status::loading;
    }
};

} // namespace

TEST_F(ShellAccountTest, TextsFollowTheEntryAndTheLanguage)
{
    TagItem clan;
    clan.tag = kClan;
    clan.name = QStringLiteral("Tropa do Trovão");
    TagItem unnamed = clan;
    unnamed.name.clear();
    struct Case {
        std::optional<TagItem> item;
        bool isClan;
        const char *lang;
        QString title;
        QString second;
    };
    // A missing part takes its separator with it: level 14 with Alpha gives "TH 14 · Alpha", level
    // 0 leaves "Alpha", and neither leaves an empty line. A clan without a name shows its tag on
    // both lines.
    const Case cases[] = {
        {std::nullopt, true, "en", "Choose a clan", "Tap to add"},
        {std::nullopt, false, "en", "Choose a player", "Tap to add"},
        {std::nullopt, true, "pt", "Escolher clã", "Toque para adicionar"},
        {std::nullopt, false, "es", "Elegir jugador", "Toca para añadir"},
        {clan, true, "en", "Tropa do Trovão", "#2PQ8"},
        {unnamed, true, "en", "#2PQ8", "#2PQ8"},
        {player(0, QString()), false, "en", "Rui", ""},
        {player(14, QStringLiteral("Alpha")), false, "en", "Rui", "TH 14 · Alpha"},
        {player(14, QStringLiteral("Alpha")), false, "es", "Rui", "AY 14 · Alpha"},
        {player(14, QStringLiteral("Alpha")), false, "pt", "Rui", "CV 14 · Alpha"},
        {player(9, QString()), false, "en", "Rui", "TH 9"},
        {player(0, QStringLiteral("Alpha")), false, "en", "Rui", "Alpha"},
    };
    for (const Case &c : cases) {
        // The helpers read the current language when called, so it must be set before them.
        L10n::setLang(QLatin1String(c.lang));
        SCOPED_TRACE(c.title.toStdString() + " / " + c.lang);
        EXPECT_EQ(ShellAccount::titleFor(c.item, c.isClan), c.title);
        EXPECT_EQ(ShellAccount::secondLineFor(c.item, c.isClan), c.second);
    }
}

TEST_F(ShellAccountTest, LetterIsTheFirstWholeCharacterWithoutHashInUpperCase)
{
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7"); // two regional indicators
    const QString eAcute = QStringLiteral("e") + QChar(0x0301);                 // e and a combining accent
    struct Case {
        QString name;
        QString letter;
    };
    // A character here is what a reader sees as one, not one QChar: the flag is four UTF-16 units
    // and must stay whole, and the accent must stay on its letter when that turns to upper case.
    // For "###" the name is used up, so #P2Y9 gives P.
    const Case cases[] = {
        {QStringLiteral("alpha"), QStringLiteral("A")},
        {QStringLiteral("#beta"), QStringLiteral("B")},
        {QStringLiteral("##ômega"), QString::fromUtf8("Ô")},
        {eAcute + QStringLiteral("lan"), QStringLiteral("E") + QChar(0x0301)},
        {flag + QStringLiteral(" Brasil"), flag},
        {QStringLiteral("###"), QStringLiteral("P")}, // nothing left: the tag's first character
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ShellAccount::letterFor(player(0, QString(), c.name)), c.letter);
    }
    EXPECT_EQ(ShellAccount::letterFor(std::nullopt), QStringLiteral("+"));
}

TEST_F(ShellAccountTest, EmptyStoreShowsThePlusBoxAndIsOneButtonThatTaps)
{
    auto c = chip(true);
    c->show();
    EXPECT_EQ(c->letter(), QStringLiteral("+"));
    EXPECT_EQ(c->title(), QStringLiteral("Choose a clan"));
    EXPECT_EQ(c->secondLine(), QStringLiteral("Tap to add"));
    EXPECT_EQ(c->shownImageUrl(), QString());
    EXPECT_FALSE(c->lookupPending());
    EXPECT_EQ(c->toolTip(), QStringLiteral("Switch clan"));

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Choose a clan. Switch clan"));
    // No children means a screen reader meets one button, not a separate image and texts.
    EXPECT_EQ(a->childCount(), 0);

    // The gold box fills the avatar's middle.
    const QImage shot = c->grab().toImage();
    const QPoint avatarMiddle = c->avatarImage()->geometry().topLeft() + QPoint(6, 6);
    EXPECT_EQ(shot.pixelColor(avatarMiddle).rgb(), Hub::gold().rgb());

    QTest::mouseClick(c.get(), Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_EQ(taps, 1);
    // Beyond the texts and the chevron the row takes no taps.
    QTest::mouseClick(c.get(), Qt::LeftButton, {}, QPoint(315, 25));
    EXPECT_EQ(taps, 1);
}

TEST_F(ShellAccountTest, ClanChipShowsTheBadgeAndAnotherActiveEntryChangesTheTextsAtOnce)
{
    const auto hits = testsupport::sendToApi("GET", QStringLiteral("/clans/search?q=a"));
    const json::Document list = json::Document::parseOrNull(hits.body.toStdString());
    const auto found = json::objects(list.root());
    // The second result is read below, so fewer than two must stop the test here.
    ASSERT_GE(found.size(), 2u);
    const QString otherTag = json::readText(found[1], "tag");
    const QString otherName = json::readText(found[1], "name");
    clans.add(kClan, QStringLiteral("Tropa do Trovão"));
    clans.add(otherTag, otherName);
    // Selecting explicitly keeps the test independent of which entry is active after two adds.
    clans.select(kClan);

    auto c = chip(true);
    c->show();
    EXPECT_EQ(c->loadedTag(), kClan);
    ASSERT_TRUE(spinUntil([&] { return loaded(*c); }));
    EXPECT_EQ(c->shownImageUrl(),
              testsupport::serviceUrl() + QStringLiteral("/api/assets/badges/512/2PQ8.png"));
    EXPECT_EQ(ShellAccount::seen(QStringLiteral("c#2PQ8")), c->shownImageUrl());
    EXPECT_EQ(c->avatarImage()->status(), NetworkImage::Status::ready);
    EXPECT_EQ(c->accessibleName(), QStringLiteral("Tropa do Trovão. Switch clan"));

    // No events are processed between this call and the checks after it, so the chip must react
    // within select() itself.
    clans.select(otherTag);
    // The texts and the letter change before the new lookup ends.
    EXPECT_TRUE(c->lookupPending());
    EXPECT_EQ(c->title(), otherName);
    EXPECT_EQ(c->secondLine(), otherTag);
    // The name comes from the service, so the expected letter is worked out from the entry rather
    // than written down.
    EXPECT_EQ(c->letter(), ShellAccount::letterFor(c->item()));
    ASSERT_TRUE(spinUntil([&] { return loaded(*c); }));
    EXPECT_TRUE(c->shownImageUrl().endsWith(otherTag.mid(1) + QStringLiteral(".png")));

    // Back to a clan whose address is known: the image shows at once.
    clans.select(kClan);
    // There is no wait here on purpose: the address was remembered during the first lookup, and
    // the image must be ready without the event loop running.
    EXPECT_EQ(c->shownImageUrl(), *ShellAccount::seen(QStringLiteral("c#2PQ8")));
    EXPECT_EQ(c->avatarImage()->status(), NetworkImage::Status::ready);
}

TEST_F(ShellAccountTest, RenameRedrawsTheTitleWithoutANewLookup)
{
    clans.add(kClan, QStringLiteral("Tropa do Trovão"));
    auto c = chip(true);
    ASSERT_TRUE(spinUntil([&] { return loaded(*c); }));
    const QString path = profilePath("clans", kClan);
    // The count is taken once the first lookup has ended, so a later rise could only come from the
    // rename.
    const int before = requestsTo(path);
    EXPECT_EQ(before, 1);
    // The stored profile is stale by now, so any new lookup would reach the service.
    clock.advance(10 * 60 * 1000);

    clans.updateMetadata(kClan, QStringLiteral("Tropa Renomeada"));
    ASSERT_TRUE(spinUntil([&] { return c->title() == QStringLiteral("Tropa Renomeada"); }));
    EXPECT_FALSE(c->lookupPending());
    EXPECT_EQ(c->letter(), QStringLiteral("T"));
    EXPECT_EQ(requestsTo(path), before);
}

TEST_F(ShellAccountTest, FailedLookupAfterASuccessKeepsTheEarlierImage)
{
    clans.add(kClan, QStringLiteral("Tropa do Trovão"));
    QString earlier;
    {
        auto first = chip(true);
        ASSERT_TRUE(spinUntil([&] { return loaded(*first); }));
        earlier = first->shownImageUrl();
        ASSERT_FALSE(earlier.isEmpty());
    }
    // With the stored profile gone, the second chip has to ask the service, which now answers 500.
    // The remembered image address survives this reset.
    StatsCacheManager::resetForTesting();
    testsupport::addScenario({{"method", "GET"},
                              {"path", profilePath("clans", kClan).toStdString()},
                              {"count", 5},
                              {"status", 500}});
    const int before = requestsTo(profilePath("clans", kClan));

    auto again = chip(true);
    // Checked before the lookup ends and again after it, so the earlier image must show at once
    // and also outlast the failure.
    EXPECT_EQ(again->shownImageUrl(), earlier);
    EXPECT_EQ(again->avatarImage()->status(), NetworkImage::Status::ready);
    ASSERT_TRUE(spinUntil([&] { return !again->lookupPending(); }));
    // Proves that the failing request was really sent; without it the test could pass on a cached
    // profile.
    EXPECT_GT(requestsTo(profilePath("clans", kClan)), before);
    EXPECT_EQ(again->shownImageUrl(), earlier);
    EXPECT_EQ(again->avatarImage()->status(), NetworkImage::Status::ready);
}

TEST_F(ShellAccountTest, PlayerChipShowsTheLeagueIcon)
{
    const auto clan = testsupport::sendToApi("GET", QStringLiteral("/clans/%232PQ8/profile"));
    const json::Document doc = json::Document::parseOrNull(clan.body.toStdString());
    const auto members = json::objects(json::member(doc.root(), "memberList"));
    ASSERT_FALSE(members.empty());
    // A member of the sample clan is used because the service must know the player for the lookup
    // to find a league.
    const QString tag = json::readText(members[0], "tag");
    players.add(tag, json::readText(members[0], "name"), 14, QStringLiteral("Tropa do Trovão"));

    auto c = chip(false);
    // This line comes from the stored entry, so it is right before any lookup has ended.
    EXPECT_EQ(c->secondLine(), QStringLiteral("TH 14 · Tropa do Trovão"));
    EXPECT_EQ(c->toolTip(), QStringLiteral("Switch player"));
    ASSERT_TRUE(spinUntil([&] { return loaded(*c); }));
    // The middle of the address depends on the member's league, so only its two ends are checked.
    EXPECT_TRUE(
        c->shownImageUrl().startsWith(testsupport::serviceUrl() + QStringLiteral("/api/assets/leagues/")));
    EXPECT_TRUE(c->shownImageUrl().endsWith(QStringLiteral("-288.png")));
    EXPECT_EQ(ShellAccount::seen(ShellAccount::seenKey(false, tag)), c->shownImageUrl());
}

} // namespace shell_account_test
