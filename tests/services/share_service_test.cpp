/*
 * Checks the path of a share from tag to link to message, and the step that opens the share sheet.
 * The link tests compare whole URLs and feed some back through DeepLinkService, so the builder and
 * the parser are held to the same format. The sheet tests install an opener that only notes its
 * arguments, then compare these and the recorded usage actions with the calls made. Language and
 * opener are process-wide state, which the fixture puts back after each test.
 */
#include "core/app_config.h"
#include "core/l10n.h"
#include "services/links/deep_link_service.h"
#include "services/links/share_service.h"
#include "support/await_task.h"
#include "support/recorded_usage.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace share_service_test {

namespace {

class ShareServiceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        L10n::setLang(QStringLiteral("pt"));
        // The openers installed by the tests capture locals of the test body by reference, so none
        // may stay installed once that body has returned.
        ShareService::setSheetOpener({});
    }

    // The share actions recorded since the test began.
    QStringList newShares() const
    {
        // Other parts of the app may record actions too; only those starting with "share" are
        // kept, in the order they were recorded.
        QStringList out;
        for (const QString &action : m_before.since()) {
            if (action.startsWith(QLatin1String("share")))
                out.append(action);
        }
        return out;
    }

    // Built with the fixture, before the test body starts, so since() covers what the body records
    // and leaves out earlier tests.
    const testsupport::ActionMark m_before;
};

TEST_F(ShareServiceTest, BuildsSiteLinksWithTheCleanedTagLeagueFlagAndLanguage)
{
    const QString site = AppConfig::siteUrl();
    // The expected paths below begin with a slash and are appended directly, so a site ending in
    // one would give a double slash, and an empty site would hide a missing host.
    ASSERT_FALSE(site.isEmpty());
    ASSERT_FALSE(site.endsWith(QLatin1Char('/')));
    // "lang" is the language asked for and "current" the one the app is set to. An empty "lang"
    // falls back to "current": "%23qrst" with "" and "es" gives lang=es, while "#abcd" with "es"
    // and "en" keeps the es it asked for.
    const struct {
        bool isClan;
        const char *tag;
        const char *lang;
        bool league;
        const char *current;
        const char *path;
    } cases[] = {
        {true, "#2pp0o", "en", true, "pt", "/link/?clan=2PP00&screen=league&lang=en"},
        {false, "#abcd", "es", false, "en", "/link/?player=ABCD&lang=es"},
        {false, "abcd", "", false, "en", "/link/?player=ABCD&lang=en"},
        {false, "%23qrst", "", true, "es", "/link/?player=QRST&screen=league&lang=es"},
        {true, "##yl9", "pt", false, "en", "/link/?clan=YL9&lang=pt"},
        // Characters that would end the value or add keys are encoded.
        {true, "#ab&screen=league", "en", false, "pt", "/link/?clan=AB%26SCREEN%3DLEAGUE&lang=en"},
        {false, "#ab c#d", "en", false, "pt", "/link/?player=AB%20C%23D&lang=en"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        L10n::setLang(QString::fromUtf8(c.current));
        // For the first row, "#2pp0o" loses its hash, turns to upper case and has its letter O
        // read as zero, giving 2PP00. The league key comes between the tag and the language, and
        // is left out altogether when the flag is false.
        EXPECT_EQ(ShareService::buildWebUrl(c.isClan, QString::fromUtf8(c.tag), QString::fromUtf8(c.lang),
                                            c.league),
                  site + QString::fromUtf8(c.path));
    }
}

TEST_F(ShareServiceTest, TheLandingLinkTakesTheCurrentLanguageWhenNoneIsGiven)
{
    L10n::setLang(QStringLiteral("es"));
    // Here a missing language is nullopt rather than an empty string; the result is the same
    // fallback to the current language.
    EXPECT_EQ(ShareService::buildLandingUrl(true, std::nullopt, true, QStringLiteral("#abcd")),
              AppConfig::siteUrl() + QStringLiteral("/link/?clan=ABCD&screen=league&lang=es"));
    EXPECT_EQ(ShareService::buildLandingUrl(false, QStringLiteral("en"), false, QStringLiteral("#abcd")),
              AppConfig::siteUrl() + QStringLiteral("/link/?player=ABCD&lang=en"));
}

TEST_F(ShareServiceTest, AShareLinkParsesBackToItsTargetAndAnEncodedTagCannotInjectTheLeagueKey)
{
    const auto league = DeepLinkService::parse(
        QUrl(ShareService::buildWebUrl(true, QStringLiteral("#2pp0o"), QStringLiteral("en"), true)));
    // Dereferencing an empty optional is undefined, so the test has to stop here when the link is
    // not recognised.
    ASSERT_TRUE(league.has_value());
    EXPECT_EQ(league->toString(),
              QStringLiteral("DeepLinkTarget(tag: #2PP00, isClan: true, name: null, league: true)"));

    const auto injected = DeepLinkService::parse(QUrl(ShareService::buildWebUrl(
        false, QStringLiteral("#abcd&screen=league"), QStringLiteral("en"), false)));
    ASSERT_TRUE(injected.has_value());
    // The link carries %26 and %3D, which are decoded only after the query has been split into
    // keys. The text therefore stays part of the tag and league remains false.
    EXPECT_EQ(injected->tag, QStringLiteral("#ABCD&SCREEN=LEAGUE"));
    EXPECT_FALSE(injected->isClan);
    EXPECT_FALSE(injected->league);
}

TEST_F(ShareServiceTest, LeagueTextsNameTheViewInEachLanguageAndEndWithTheLink)
{
    const QString link = QStringLiteral("https://site/link/?clan=ABCD&lang=pt");
    // Clans and players have different sentences in each language, so both values of isClan are
    // needed for each of the three languages.
    const struct {
        const char *lang;
        bool isClan;
        const char *sentence;
    } cases[] = {
        {"pt", true, "Confira a Liga de Guerras de Clãs de Alfa no Velloran:"},
        {"en", true, "Check out the Clan War League of Alfa on Velloran:"},
        {"es", true, "Consulta la Liga de Guerras de Clanes de Alfa en Velloran:"},
        {"pt", false, "Confira a liga ranqueada de Alfa no Velloran:"},
        {"en", false, "Check out the ranked league of Alfa on Velloran:"},
        {"es", false, "Consulta las batallas competitivas de Alfa en Velloran:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sentence);
        L10n::setLang(QString::fromUtf8(c.lang));
        EXPECT_EQ(ShareService::leagueShareText(QStringLiteral("Alfa"), c.isClan, link),
                  QString::fromUtf8(c.sentence) + QLatin1Char('\n') + link);
    }
}

TEST_F(ShareServiceTest, RecordsTheShareKindAndOpensTheSheetForALiveView)
{
    struct Opened {
        QObject *context;
        bool isClan;
        bool league;
        QString name;
        QString tag;
    };
    QList<Opened> opened;
    // The opener is a coroutine taking its strings by value, so they live in the coroutine's own
    // frame. It finishes without waiting, and awaiting share() is enough for the entry to be in
    // the list.
    ShareService::setSheetOpener(
        [&](QObject *context, bool isClan, bool league, QString name, QString tag) -> QCoro::Task<void> {
            opened.append({context, isClan, league, name, tag});
            co_return;
        });
    QObject view;
    testsupport::await(
        ShareService::share(&view, true, QStringLiteral("Alfa"), QStringLiteral("#ABCD"), true));
    testsupport::await(
        ShareService::share(&view, false, QStringLiteral("Ana"), QStringLiteral("#QRST"), true));
    // Without the last argument the league flag is false, so these two calls record the plain
    // kinds, clan and player, instead of cwl and ranked.
    testsupport::await(ShareService::share(&view, true, QStringLiteral("Alfa"), QStringLiteral("#ABCD")));
    testsupport::await(ShareService::share(&view, false, QStringLiteral("Ana"), QStringLiteral("#QRST")));

    EXPECT_EQ(newShares(), (QStringList{QStringLiteral("share:cwl"), QStringLiteral("share:ranked"),
                                        QStringLiteral("share:clan"), QStringLiteral("share:player")}));
    // The indexing below needs all four entries, so a wrong size has to end the test.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0].context, &view);
    EXPECT_TRUE(opened[0].isClan);
    EXPECT_TRUE(opened[0].league);
    EXPECT_EQ(opened[0].name, QStringLiteral("Alfa"));
    EXPECT_EQ(opened[0].tag, QStringLiteral("#ABCD"));
    EXPECT_FALSE(opened[3].isClan);
    EXPECT_FALSE(opened[3].league);
}

TEST_F(ShareServiceTest, AGoneViewOrAMissingSheetOpensNothingButTheShareIsRecorded)
{
    int opened = 0;
    ShareService::setSheetOpener([&](QObject *, bool, bool, QString, QString) -> QCoro::Task<void> {
        ++opened;
        co_return;
    });
    auto view = std::make_unique<QObject>();
    // QPointer turns null when its object is destroyed, so share() receives the same null context
    // as it would for a view closed in the meantime.
    QPointer<QObject> context(view.get());
    view.reset();
    testsupport::await(
        ShareService::share(context, true, QStringLiteral("Alfa"), QStringLiteral("#ABCD"), true));
    EXPECT_EQ(opened, 0);

    // Now the view is alive but there is no opener, and the call has to complete without one.
    ShareService::setSheetOpener({});
    QObject live;
    testsupport::await(ShareService::share(&live, false, QStringLiteral("Ana"), QStringLiteral("#QRST")));
    // Both shares are recorded although no sheet opened, so the recording does not depend on the
    // view or the opener.
    EXPECT_EQ(newShares(), (QStringList{QStringLiteral("share:cwl"), QStringLiteral("share:player")}));
}

} // namespace

} // namespace share_service_test
