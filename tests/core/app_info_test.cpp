/*
 * Checks how the app's version and build number are read, parsed and shown, and how the base URL
 * is normalized. A load takes a package record from a source that a test can replace, keeps its
 * version and works out the build, and the display texts are made from those two fields. The
 * fields, the source, the URL and Qt's message handler belong to the whole process, so the tests
 * put them back.
 */
#include "core/app_config.h"
#include "core/app_info.h"
#include "services/store_update.h"
#include "core/version.h"
#include "platform/package_info.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <stdexcept>

namespace app_info_test {

namespace {

// Collects the debug console lines written while it lives.
class DebugCapture {
public:
    // Qt takes a plain function as its message handler, so the lines are kept in a static list.
    // Each capture clears that list, so only one may live at a time. Messages don't reach the
    // former handler until the destructor puts it back.
    DebugCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DebugCapture::handle);
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class AppInfoTest : public ::testing::Test {
protected:
    void SetUp() override { AppInfo::setForTesting(QString(), QString()); }
    void TearDown() override
    {
        package_info::setSourceForTesting({});
        AppInfo::setForTesting(QString(), QString());
    }
};

} // namespace

// Surrounding spaces and a suffix that starts with '-' or '+' are ignored, and parts left out
// count as 0, so "3.1-beta" gives 3, 1, 0. An empty part, a fourth part, a letter within a part or
// a number too large for the integer type makes the whole text invalid.
TEST(StoreUpdate, ParseVersionReadsOneToThreeIntegerParts)
{
    struct Case {
        const char *text;
        std::optional<ParsedVersion> expected;
    } cases[] = {
        {" 3.1 ", ParsedVersion{3, 1, 0}},
        {"3.1-beta", ParsedVersion{3, 1, 0}},
        {"2.0", ParsedVersion{2, 0, 0}},
        {"2.0.2+15", ParsedVersion{2, 0, 2}},
        {"2.0.2-rc.1+7", ParsedVersion{2, 0, 2}},
        {"1.2.3+build-5", ParsedVersion{1, 2, 3}},
        {"7", ParsedVersion{7, 0, 0}},
        {"10.20.30", ParsedVersion{10, 20, 30}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"2.x", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"2.", std::nullopt},
        {".2", std::nullopt},
        {"v2.0", std::nullopt},
        {"-2.0", std::nullopt},
        {"99999999999.0", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(version::parse(QLatin1String(c.text)), c.expected) << '"' << c.text << '"';
}

// A derived build is major * 1000000 + minor * 10000 + patch * 100: 12.34.56 gives 12000000 +
// 340000 + 5600 = 12345600. The given build number is kept when the version can't be parsed, and
// for android even when it can.
TEST(AppInfoBuild, BuildForDerivesTheCodeFromAWellFormedVersion)
{
    struct Case {
        const char *platform;
        const char *buildNumber;
        const char *version;
        const char *expected;
    } cases[] = {
        {"windows", "77", "2.0.2", "2000200"},    {"windows", "1", "2.0.2", "2000200"},
        {"windows", "77", "2.1", "2010000"},      {"linux", "5", "3.1-beta", "3010000"},
        {"windows", "77", "2.0.2+15", "2000200"}, {"windows", "77", "2.x", "77"},
        {"windows", "77", "1.2.3.4", "77"},       {"windows", "77", "", "77"},
        {"android", "77", "2.0.2", "77"},         {"ios", "9", "12.34.56", "12345600"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppInfo::buildFor(QLatin1String(c.platform), QLatin1String(c.buildNumber),
                                    QLatin1String(c.version)),
                  QLatin1String(c.expected))
            << c.platform << " " << c.version;
    }
}

// Both texts hang on the version: a build without one gives empty texts, and a version without a
// build stands alone.
TEST_F(AppInfoTest, FullAndDisplayDependOnWhatIsKnown)
{
    EXPECT_EQ(AppInfo::full(), QString());
    EXPECT_EQ(AppInfo::display(), QString());
    AppInfo::setForTesting(QString(), QStringLiteral("77"));
    EXPECT_EQ(AppInfo::full(), QString());
    EXPECT_EQ(AppInfo::display(), QString());
    AppInfo::setForTesting(QStringLiteral("2.0.2"), QString());
    EXPECT_EQ(AppInfo::full(), QStringLiteral("2.0.2"));
    EXPECT_EQ(AppInfo::display(), QStringLiteral("2.0.2"));
    AppInfo::setForTesting(QStringLiteral("2.0.2"), QStringLiteral("2000200"));
    EXPECT_EQ(AppInfo::full(), QStringLiteral("2.0.2+2000200"));
    EXPECT_EQ(AppInfo::display(), QStringLiteral("2.0.2 (2000200)"));
}

TEST_F(AppInfoTest, PlatformIsTheLowerCaseSystemName)
{
#if defined(_WIN32)
    EXPECT_EQ(AppInfo::platform(), QStringLiteral("windows"));
#elif defined(__linux__)
    EXPECT_EQ(AppInfo::platform(), QStringLiteral("linux"));
#else
    EXPECT_EQ(AppInfo::platform(), AppInfo::platform().toLower());
#endif
}

TEST_F(AppInfoTest, LoadStoresTheVersionAndTheDerivedBuild)
{
    int reads = 0;
    package_info::setSourceForTesting([&] {
        ++reads;
        return PackageInfo{QStringLiteral("2.0.2"), QStringLiteral("77")};
    });
    testsupport::await(AppInfo::load());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(AppInfo::version(), QStringLiteral("2.0.2"));
    EXPECT_EQ(AppInfo::build(), QStringLiteral("2000200"));
    EXPECT_EQ(AppInfo::full(), QStringLiteral("2.0.2+2000200"));
    EXPECT_EQ(AppInfo::display(), QStringLiteral("2.0.2 (2000200)"));
}

TEST_F(AppInfoTest, LoadKeepsThePlatformBuildNumberForAMalformedVersion)
{
    package_info::setSourceForTesting([] {
        return PackageInfo{QStringLiteral("2.0.2.1"), QStringLiteral("77")};
    });
    testsupport::await(AppInfo::load());
    EXPECT_EQ(AppInfo::version(), QStringLiteral("2.0.2.1"));
    EXPECT_EQ(AppInfo::build(), QStringLiteral("77"));
    EXPECT_EQ(AppInfo::full(), QStringLiteral("2.0.2.1+77"));
}

// The error must not leave load, or the await would throw here; it ends as one log line that
// carries the exception's message.
TEST_F(AppInfoTest, FailedLoadLogsAndKeepsTheFields)
{
    package_info::setSourceForTesting([]() -> PackageInfo { throw std::runtime_error("sem registro"); });
    {
        DebugCapture capture;
        testsupport::await(AppInfo::load());
        EXPECT_EQ(capture.lines(),
                  QStringList{QStringLiteral("AppInfo: versão indisponível (sem registro)")});
    }
    EXPECT_EQ(AppInfo::full(), QString());
    EXPECT_EQ(AppInfo::display(), QString());

    // With fields already set, a failed load must leave both as they were and not empty them.
    AppInfo::setForTesting(QStringLiteral("1.9.0"), QStringLiteral("1090000"));
    {
        DebugCapture capture;
        testsupport::await(AppInfo::load());
        EXPECT_EQ(capture.lines().size(), 1);
    }
    EXPECT_EQ(AppInfo::full(), QStringLiteral("1.9.0+1090000"));
}

TEST_F(AppInfoTest, TheBuildsOwnRecordCarriesAWellFormedVersion)
{
    // No source is set here, so the record comes from the build itself. The expected build goes
    // through buildFor with the same inputs, which keeps the check valid on each platform.
    const PackageInfo info = package_info::installed();
    ASSERT_TRUE(version::parse(info.version).has_value()) << info.version.toStdString();
    testsupport::await(AppInfo::load());
    EXPECT_EQ(AppInfo::version(), info.version);
    EXPECT_EQ(AppInfo::build(), AppInfo::buildFor(AppInfo::platform(), info.buildNumber, info.version));
}

// Trimming has to come before the slash is taken off, otherwise the space after "/api/ " would
// hide it. Just one slash goes, so "api//" keeps one and "/" becomes empty. The setter must
// normalize too, so each case is checked both ways.
TEST(AppConfig, BaseUrlIsTrimmedAndLosesOneTrailingSlash)
{
    struct Case {
        const char *raw;
        const char *expected;
    } cases[] = {
        {"https://velloran.app/api", "https://velloran.app/api"},
        {"https://velloran.app/api/ ", "https://velloran.app/api"},
        {"  https://velloran.app/api//", "https://velloran.app/api/"},
        {"\thttp://127.0.0.1:8080/api/\n", "http://127.0.0.1:8080/api"},
        {"/", ""},
        {"", ""},
    };
    const QString before = AppConfig::apiBaseUrl();
    for (const auto &c : cases) {
        EXPECT_EQ(AppConfig::normalizeBaseUrl(QLatin1String(c.raw)), QLatin1String(c.expected)) << c.raw;
        AppConfig::setApiBaseUrl(QLatin1String(c.raw));
        EXPECT_EQ(AppConfig::apiBaseUrl(), QLatin1String(c.expected)) << c.raw;
    }
    // Puts back the URL from before the cases, and the last check is on that value.
    AppConfig::setApiBaseUrl(before);
    EXPECT_TRUE(AppConfig::apiBaseUrl().endsWith(QLatin1String("/api"))) << before.toStdString();
}

} // namespace app_info_test
