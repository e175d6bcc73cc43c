#include "core/app_config.h"
#include "core/app_lifecycle.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "platform/url_launcher.h"
#include "services/usage/usage.h"
#include "support/await_task.h"
#include "support/fixed_moment.h"
#include "support/overlay_window.h"
#include "support/sample_service.h"
#include "ui/design/animation.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/settings/usage_settings_controls.h"
#include "ui/widgets/hub_switch.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/usage_notice_banner.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>

namespace usage_notice_test {

namespace {

using testsupport::kFixedMoment;

// A tiny HTTP service on 127.0.0.1 that answers every request with 200 and "{}", holding the
// answers back while told to.
class LocalService {
public:
    LocalService()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }

    QString apiBaseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort());
    }
    // Request lines ("POST /api/usage/forget") in arrival order.
    const QStringList &requests() const { return m_requests; }
    void setHolding(bool hold)
    {
        m_hold = hold;
        if (!hold) {
            for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {}))
                if (socket)
                    answer(socket);
        }
    }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : buffer.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        m_requests.append(QString::fromLatin1(buffer.left(buffer.indexOf(" HTTP/"))));
        m_buffers.remove(socket);
        if (m_hold)
            m_held.append(socket);
        else
            answer(socket);
    }
    static void answer(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                      "Connection: close\r\n\r\n{}");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
    QStringList m_requests;
    bool m_hold = false;
};

// A started recorder on a manual clock and scheduler, and a shown 420 x 720 window whose content
// lies under an overlay host, with a recording URL launcher and the service address pointed at a
// local service.
class UsageNoticeTest : public ::testing::Test, protected testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        m_previousLang = L10n::lang();
        L10n::setLang(QStringLiteral("pt"));
        m_previousBaseUrl = AppConfig::apiBaseUrl();
        AppConfig::setApiBaseUrl(service.apiBaseUrl());
        startUsage();
        showWindow({420, 720});
    }
    void TearDown() override
    {
        window.reset();
        usage.reset();
        QCoreApplication::processEvents();
        AppLifecycle::instance().setState(AppLifecycle::State::resumed);
        AppConfig::setApiBaseUrl(m_previousBaseUrl);
        L10n::setLang(m_previousLang);
        AnimationDriver::setManualTimeForTesting(false);
    }

    void startUsage()
    {
        usage = std::make_unique<Usage>(store);
        testsupport::await(usage->start(false));
    }
    // The process after a restart: a new recorder over what the store had persisted.
    void restart()
    {
        testsupport::await(usage->persist());
        usage.reset();
        store.restart();
        startUsage();
    }

    UsageNoticeBanner *banner(std::function<void()> openSettings = {})
    {
        auto *widget = new UsageNoticeBanner(std::move(openSettings), content, usage.get());
        widget->setGeometry(0, 0, 420, std::max(1, widget->heightForWidth(420)));
        widget->show();
        return widget;
    }
    UsageSettingsControls *controls()
    {
        auto *widget = new UsageSettingsControls(content, usage.get());
        widget->setGeometry(16, 300, 388, widget->heightForWidth(388));
        widget->show();
        return widget;
    }
    QWidget *find(const QString &name) const { return window->findChild<QWidget *>(name); }
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Lets opening and closing transitions end and awaited results arrive.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            AnimationDriver::advanceForTesting(200);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Opens the delete confirmation from the controls' delete button.
    QWidget *openDeleteDialog()
    {
        click(find(QStringLiteral("settings_usage_delete")));
        settle();
        return find(QStringLiteral("settings_usage_delete_confirm"));
    }
    QWidget *dialogButton(const QString &label) const
    {
        for (QWidget *widget : host->findChildren<QWidget *>())
            if (widget->accessibleName() == label && widget->isVisible())
                return widget;
        return nullptr;
    }
    // "noticeSeen" of the state the recorder writes.
    bool noticeSeen()
    {
        testsupport::await(usage->persist());
        const auto state =
            json::Ordered::parse(store.getString(Usage::kStateKey).value_or("{}").toStdString());
        return state.value("noticeSeen", false);
    }
    QString snackText() const { return host->currentSnack() ? host->currentSnack()->text() : QString(); }

    ManualClock clock{kFixedMoment};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride launcherOverride{launcher};
    LocalService service;
    MemoryPreferencesStore store;
    std::unique_ptr<Usage> usage;

private:
    QString m_previousLang;
    QString m_previousBaseUrl;
};

TEST_F(UsageNoticeTest, ShowsTheCardOnlyWhileTheNoticeIsVisible)
{
    UsageNoticeBanner *shown = banner();
    EXPECT_TRUE(shown->isShowingNotice());
    EXPECT_GT(shown->heightForWidth(420), 0);
    ASSERT_NE(find(QStringLiteral("usage_notice")), nullptr);
    // Centred and at most 560 wide in a wide window.
    window->resize(900, 720);
    shown->setGeometry(0, 0, 900, shown->heightForWidth(900));
    EXPECT_EQ(find(QStringLiteral("usage_notice"))->geometry(),
              QRect(170, 0, 560, shown->heightForWidth(900)));

    usage->noticeAcknowledged();
    EXPECT_FALSE(shown->isShowingNotice());
    EXPECT_EQ(shown->heightForWidth(420), 0);
    EXPECT_EQ(shown->sizeHint(), QSize(0, 0));
    EXPECT_FALSE(find(QStringLiteral("usage_notice"))->isVisible());
}

TEST_F(UsageNoticeTest, CollectionSwitchedOffBeforeAcknowledgingKeepsTheNoticeHiddenForGood)
{
    banner();
    controls();
    ASSERT_TRUE(usage->noticeVisible());
    click(find(QStringLiteral("settings_usage_enabled")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !usage->enabled(); }));
    EXPECT_FALSE(window->findChild<HubSwitch *>()->isChecked());
    EXPECT_FALSE(usage->noticeVisible());

    window.reset();
    host = nullptr;
    restart();
    window = std::make_unique<QWidget>();
    content = new QWidget(window.get());
    content->resize(420, 720);
    UsageNoticeBanner *next = banner();
    controls();
    window->show();
    EXPECT_FALSE(usage->enabled());
    EXPECT_FALSE(next->isShowingNotice());

    click(find(QStringLiteral("settings_usage_enabled")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return usage->enabled(); }));
    EXPECT_TRUE(window->findChild<HubSwitch *>()->isChecked());
    EXPECT_FALSE(next->isShowingNotice());
    EXPECT_EQ(next->heightForWidth(420), 0);
}

// A banner covered by a page, or in an app that went to the background, does not count those
// seconds; nine counted seconds and one more make the notice seen at that tenth second.
struct PauseCase {
    const char *name;
    std::function<void(UsageNoticeBanner &, bool away)> setAway;
};
void PrintTo(const PauseCase &c, std::ostream *os)
{
    *os << c.name;
}

class UsageNoticeSecondsTest : public UsageNoticeTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(UsageNoticeSecondsTest, CountsOnlyTheSecondsInFrontOfTheUser)
{
    UsageNoticeBanner *shown = banner();
    scheduler.advance(9000);
    EXPECT_EQ(shown->visibleMs(), 9000);
    EXPECT_FALSE(noticeSeen());

    GetParam().setAway(*shown, true);
    scheduler.advance(30000);
    EXPECT_EQ(shown->visibleMs(), 9000);
    EXPECT_FALSE(noticeSeen());

    GetParam().setAway(*shown, false);
    scheduler.advance(999);
    EXPECT_FALSE(noticeSeen());
    scheduler.advance(1);
    EXPECT_EQ(shown->visibleMs(), 10000);
    EXPECT_TRUE(noticeSeen());

    // The count is over: the timer is gone and no other replaces it.
    const int pending = scheduler.pendingCount();
    scheduler.advance(5000);
    EXPECT_EQ(shown->visibleMs(), 10000);
    EXPECT_TRUE(shown->isShowingNotice());
    EXPECT_LE(scheduler.pendingCount(), pending);
}

INSTANTIATE_TEST_SUITE_P(
    Usage, UsageNoticeSecondsTest,
    ::testing::Values(PauseCase{"covered_by_a_page",
                                [](UsageNoticeBanner &b, bool away) { b.setCurrentRoute(!away); }},
                      PauseCase{"app_paused",
                                [](UsageNoticeBanner &, bool away) {
                                    AppLifecycle::instance().setState(away ? AppLifecycle::State::paused
                                                                           : AppLifecycle::State::resumed);
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UsageNoticeTest, HidingTheNoticeForgetsTheTimerAndAWipeStartsCountingAgain)
{
    UsageNoticeBanner *shown = banner();
    scheduler.advance(4000);
    usage->noticeAcknowledged();
    scheduler.advance(20000);
    EXPECT_EQ(shown->visibleMs(), 4000);

    testsupport::await(usage->wipe());
    ASSERT_TRUE(shown->isShowingNotice());
    scheduler.advance(6000);
    EXPECT_EQ(shown->visibleMs(), 10000);
    EXPECT_TRUE(noticeSeen());
}

// Both acknowledging buttons hide every banner at once; only "settings" opens the settings page,
// after the notice is already acknowledged.
struct AcknowledgeCase {
    const char *button;
    bool opensSettings;
};
void PrintTo(const AcknowledgeCase &c, std::ostream *os)
{
    *os << c.button;
}

class UsageNoticeAcknowledgeTest : public UsageNoticeTest,
                                   public ::testing::WithParamInterface<AcknowledgeCase> {};

TEST_P(UsageNoticeAcknowledgeTest, HidesEveryBanner)
{
    int opened = 0;
    bool visibleWhenOpened = true;
    UsageNoticeBanner *first = banner([&] {
        ++opened;
        visibleWhenOpened = usage->noticeVisible();
    });
    auto *second = new UsageNoticeBanner({}, content, usage.get());
    click(first->findChild<QWidget *>(QString::fromLatin1(GetParam().button)));
    EXPECT_FALSE(usage->noticeVisible());
    EXPECT_FALSE(first->isShowingNotice());
    EXPECT_FALSE(second->isShowingNotice());
    EXPECT_EQ(opened, GetParam().opensSettings ? 1 : 0);
    if (GetParam().opensSettings) {
        EXPECT_FALSE(visibleWhenOpened);
    }
    EXPECT_TRUE(noticeSeen());
}

INSTANTIATE_TEST_SUITE_P(Usage, UsageNoticeAcknowledgeTest,
                         ::testing::Values(AcknowledgeCase{"usage_notice_settings", true},
                                           AcknowledgeCase{"usage_notice_ok", false}),
                         [](const auto &info) { return std::string(info.param.button); });

// Both privacy buttons record the action and open the page in the language in force, and the
// notice stays.
struct PrivacyCase {
    const char *button;
    const char *lang;
};
void PrintTo(const PrivacyCase &c, std::ostream *os)
{
    *os << c.button;
}

class UsagePrivacyTest : public UsageNoticeTest, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(UsagePrivacyTest, RecordsTheActionAndOpensThePrivacyPage)
{
    UsageNoticeBanner *shown = banner();
    controls();
    L10n::setLang(QString::fromLatin1(GetParam().lang));
    launcher.setAnswer(false); // a refused launch is not reported
    const size_t before = usage->queue().size();

    click(find(QString::fromLatin1(GetParam().button)));

    ASSERT_EQ(usage->queue().size(), before + 1);
    const auto &event = usage->queue().back()["e"];
    EXPECT_EQ(event["type"], "action");
    EXPECT_EQ(event["name"], "external_open");
    EXPECT_EQ(event["option"], "privacy");
    ASSERT_EQ(launcher.opened().size(), 1);
    EXPECT_EQ(launcher.opened()[0], QUrl(AppConfig::siteUrl() + QStringLiteral("/privacy/?lang=") +
                                         QString::fromLatin1(GetParam().lang)));
    EXPECT_TRUE(shown->isShowingNotice());
    EXPECT_TRUE(snackText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Usage, UsagePrivacyTest,
                         ::testing::Values(PrivacyCase{"usage_notice_privacy", "pt"},
                                           PrivacyCase{"usage_notice_privacy", "es"},
                                           PrivacyCase{"settings_usage_privacy", "en"}),
                         [](const auto &info) {
                             return std::string(info.param.button) + "_" + info.param.lang;
                         });

TEST_F(UsageNoticeTest, CancellingTheDeleteConfirmationChangesNothing)
{
    UsageSettingsControls *shown = controls();
    const QString installId = usage->installId();
    ASSERT_NE(openDeleteDialog(), nullptr);
    click(dialogButton(QStringLiteral("Cancelar")));
    settle();

    EXPECT_EQ(find(QStringLiteral("settings_usage_delete_confirm")), nullptr);
    EXPECT_EQ(usage->installId(), installId);
    EXPECT_TRUE(usage->forgetList().isEmpty());
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_FALSE(shown->isBusy());
    EXPECT_TRUE(find(QStringLiteral("settings_usage_delete"))->isEnabled());
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(UsageNoticeTest, DeleteButtonIsDisabledWhileADeletionRuns)
{
    UsageSettingsControls *shown = controls();
    QWidget *deleteButton = find(QStringLiteral("settings_usage_delete"));
    const QString old = usage->installId();
    service.setHolding(true);
    click(openDeleteDialog());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 1; }));
    EXPECT_EQ(service.requests()[0], QStringLiteral("POST /api/usage/forget"));
    EXPECT_TRUE(shown->isBusy());
    EXPECT_FALSE(deleteButton->isEnabled());

    // A second confirmation cannot be asked for while the first deletion runs.
    click(deleteButton);
    settle();
    EXPECT_EQ(find(QStringLiteral("settings_usage_delete_confirm")), nullptr);
    EXPECT_EQ(host->topLayer(), nullptr);

    service.setHolding(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isBusy(); }));
    EXPECT_TRUE(deleteButton->isEnabled());
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_NE(usage->installId(), old);
    EXPECT_TRUE(usage->forgetList().isEmpty());
}

TEST_F(UsageNoticeTest, DeletedControlsStillTellTheOutcomeInTheWindow)
{
    QPointer<UsageSettingsControls> shown = controls();
    service.setHolding(true);
    click(openDeleteDialog());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 1; }));
    delete shown.data();
    service.setHolding(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), QStringLiteral("Dados de uso apagados."));
}

// The snack bar tells whether the service took the request or it waits for the next send.
struct SnackCase {
    const char *name;
    const char *lang;
    bool serviceReachable;
    const char *text;
};
void PrintTo(const SnackCase &c, std::ostream *os)
{
    *os << c.name;
}

class UsageDeleteSnackTest : public UsageNoticeTest, public ::testing::WithParamInterface<SnackCase> {};

TEST_P(UsageDeleteSnackTest, TellsTheOutcomeOfTheDeletion)
{
    L10n::setLang(QString::fromLatin1(GetParam().lang));
    if (!GetParam().serviceReachable)
        AppConfig::setApiBaseUrl(
            QStringLiteral("http://127.0.0.1:%1/api").arg(testsupport::unusedLocalPort()));
    UsageSettingsControls *shown = controls();
    const QString old = usage->installId();
    click(openDeleteDialog());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isBusy() && !snackText().isEmpty(); }));

    EXPECT_EQ(snackText(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(host->currentSnack()->durationMs(), 4000);
    EXPECT_EQ(usage->forgetList().contains(old), !GetParam().serviceReachable);
}

INSTANTIATE_TEST_SUITE_P(Usage, UsageDeleteSnackTest,
                         ::testing::Values(SnackCase{"deleted_pt", "pt", true, "Dados de uso apagados."},
                                           SnackCase{"deleted_en", "en", true, "Usage data deleted."},
                                           SnackCase{"queued_pt", "pt", false,
                                                     "Pedido guardado: o app envia assim que conseguir."},
                                           SnackCase{
                                               "queued_es", "es", false,
                                               "Solicitud guardada: la app la enviará en cuanto pueda."}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace usage_notice_test
