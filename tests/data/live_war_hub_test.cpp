/*
 * Tests the hub without network or real time: a fake factory hands it fake sockets, and a manual
 * clock and scheduler move only when a test advances them. The test plays the server, raising
 * events through the newest socket and reading back what the hub sent. Those events run the hub's
 * code at once, so results can be checked on the next line. An event that ends a connection may
 * have destroyed its socket by then, so tests compare the old pointer but do not read through it.
 * Retries show as new entries in the list of attempts.
 */
#include "data/live/live_war_hub.h"

#include "core/app_config.h"
#include "core/app_info.h"
#include "core/time/clock.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace live_war_hub_test {

namespace {

constexpr char kRs = '\x1e';
const QString kHandshake = QStringLiteral(R"({"protocol":"json","version":1})");
const QString kPing = QStringLiteral(R"({"type":6})");

// The template holds only the outer quotes, so the join adds those between two tags: #2PQ8 and
// #9YV8 give [["#2PQ8","#9YV8"]]. An empty list would give one empty tag.
QString subscribe(const QStringList &tags)
{
    return QStringLiteral(R"({"type":1,"target":"Subscribe","arguments":[["%1"]]})")
        .arg(tags.join(QStringLiteral("\",\"")));
}

QString unsubscribe(const QString &tag)
{
    return QStringLiteral(R"({"type":1,"target":"Unsubscribe","arguments":[["%1"]]})").arg(tag);
}

// A war push as the service sends it, message separator included.
QByteArray warPush(const QString &tag, const QString &clanName)
{
    // The first argument is the tag the hub routes by. The clan's own tag inside the war is fixed,
    // so a push for #QQ88 still carries #2PQ0 there. Both placeholders are filled in one call, so
    // a percent sign in the tag cannot be taken for the second one.
    return QStringLiteral(
               R"({"type":1,"target":"LiveWar","arguments":["%1",{"clan":{"tag":"#2PQ0","name":"%2",)"
               R"("stars":12,"members":[]},"opponent":{"tag":"#9YV8","name":"Clash Kings"},)"
               R"("state":"inWar","teamSize":15,"attacksPerMember":2}]})")
               .arg(tag, clanName)
               .toUtf8() +
           kRs;
}

struct FakeNet;

// One connection as the hub sees it; the test plays the server through it.
class FakeSocket final : public HubSocket {
public:
    FakeSocket(FakeNet &net, const QUrl &address);
    ~FakeSocket() override;

    void send(const QString &text) override { sent.append(text); }
    // Only records the call and raises no closed event, so the hub has to drop the socket without
    // waiting for one.
    void close() override { closed = true; }

    void ready() { notifyReady(); }
    void fail() { notifyFailed(); }
    void end() { notifyClosed(); }
    // Decodes each frame alone, so a cut inside a multi-byte character would be damaged here; such
    // cuts go through binary().
    void text(const QByteArray &utf8) { notifyText(QString::fromUtf8(utf8)); }
    void binary(const QByteArray &data) { notifyBinary(data); }
    void handshake() { text(QByteArrayLiteral("{}") + kRs); }

    // The messages sent, each checked to end with the separator and stripped of it.
    QStringList messages() const
    {
        QStringList out;
        for (const QString &s : sent) {
            EXPECT_TRUE(s.endsWith(QChar(kRs))) << s.toStdString();
            out.append(s.chopped(1));
        }
        return out;
    }

    FakeNet &net;
    QUrl address;
    QStringList sent;
    bool closed = false;
};

// The sockets the hub opened, and when.
struct FakeNet {
    bool refuse = false; // the factory fails at once
    QList<qint64> attemptsAt;
    QList<FakeSocket *> alive;
    FakeSocket *last = nullptr; // the newest socket, null once the hub destroyed it

    HubSocketFactory factory()
    {
        return [this](const QUrl &address) -> std::unique_ptr<HubSocket> {
            // Taken from the overridden clock and before the refusal, so refused attempts are
            // counted as well, in the test's own time.
            attemptsAt.append(Clock::current().msecsSinceEpoch());
            if (refuse)
                return nullptr;
            auto socket = std::make_unique<FakeSocket>(*this, address);
            last = socket.get();
            return socket;
        };
    }
};

FakeSocket::FakeSocket(FakeNet &n, const QUrl &a) : net(n), address(a)
{
    net.alive.append(this);
}

FakeSocket::~FakeSocket()
{
    net.alive.removeOne(this);
    // Cleared only for the newest socket: if a newer one already exists when this one goes, last
    // has to keep pointing to it.
    if (net.last == this)
        net.last = nullptr;
}

class LiveWarHubTest : public ::testing::Test {
protected:
    // Declaration order matters: the scheduler needs the clock, and both overrides have to be in
    // force before SetUp builds the hub. Members are destroyed in reverse, so the hub goes first,
    // while the scheduler and net that it uses still exist.
    ManualClock clock{1'800'000'000'000};
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    FakeNet net;
    QStringList onWarTags;
    QStringList onWarNames;
    std::unique_ptr<LiveWarHub> hub;

    void SetUp() override
    {
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:8080/api"));
        AppInfo::setForTesting(QStringLiteral("2.0.2"), QStringLiteral("7"));
        makeHub(LiveWarHubTimings{});
    }

    void makeHub(const LiveWarHubTimings &timings)
    {
        hub.reset();
        hub = std::make_unique<LiveWarHub>(
            [this](const QString &tag, const LiveWar &war) {
                onWarTags.append(tag);
                onWarNames.append(war.clan.name);
            },
            net.factory(), timings);
    }

    // The newest socket; ends the test when the hub holds none.
    FakeSocket &socket()
    {
        // ASSERT_ macros work only in functions that return void, so this throws; GoogleTest
        // reports the exception as a failure of the running test.
        if (!net.last)
            throw std::runtime_error("the hub holds no socket");
        return *net.last;
    }

    // Listens to the tag and brings the first connection through its handshake.
    std::function<void()> listenConnected(
        const QString &tag, LiveWarHub::Callback callback = [](const LiveWar &) {})
    {
        // Needs a hub without a connection, as it drives the socket that this first listen opens.
        // The clock does not move here, so listen, ready and handshake fall at the same moment and
        // later timings can be counted from it.
        auto stop = hub->listen(tag, std::move(callback));
        socket().ready();
        socket().handshake();
        EXPECT_TRUE(hub->connected().value());
        return stop;
    }

    // Gaps between the hub's connection attempts, in seconds.
    QList<qint64> attemptGapsS() const
    {
        QList<qint64> gaps;
        // n attempts give n - 1 gaps, and none for an empty list. The division drops parts of a
        // second, so 2999 ms would read as 2.
        for (qsizetype i = 1; i < net.attemptsAt.size(); ++i)
            gaps.append((net.attemptsAt[i] - net.attemptsAt[i - 1]) / 1000);
        return gaps;
    }
};

TEST_F(LiveWarHubTest, OpensNothingUntilTheFirstListenerAndBuildsItsAddressAtConstruction)
{
    EXPECT_TRUE(net.attemptsAt.isEmpty());
    EXPECT_FALSE(hub->connected().value());
    EXPECT_EQ(hub->address().toString(QUrl::FullyEncoded),
              QStringLiteral("ws://127.0.0.1:8080/api/hubs/live-war?v=2.0.2%2B7"));

    hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
    ASSERT_EQ(net.attemptsAt.size(), 1);
    EXPECT_EQ(socket().address, hub->address());
    EXPECT_TRUE(socket().sent.isEmpty()) << "nothing is sent before the connection is ready";
}

TEST_F(LiveWarHubTest, TagsListenedWhileConnectingAreSubscribedByTheHandshakeInOneMessage)
{
    hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
    hub->listen(QStringLiteral("#9yv8"), [](const LiveWar &) {});
    socket().ready();
    EXPECT_EQ(socket().messages(), QStringList{kHandshake});
    // The connection is ready but the handshake is unanswered, so this tag is only kept; the reply
    // then sends all three in the order of listening.
    hub->listen(QStringLiteral("#LQ2R"), [](const LiveWar &) {});
    EXPECT_EQ(socket().messages(), QStringList{kHandshake});
    EXPECT_FALSE(hub->connected().value());

    bool announced = false;
    QObject::connect(&hub->connected(), &BoolNotifier::changed, [&](bool v) { announced = v; });
    socket().handshake();
    EXPECT_TRUE(announced);
    EXPECT_EQ(socket().messages(), (QStringList{kHandshake, subscribe({"#2PQ8", "#9YV8", "#LQ2R"})}));
    EXPECT_EQ(net.attemptsAt.size(), 1);
}

TEST_F(LiveWarHubTest, TwoListenersOfOneClanShareOneSubscription)
{
    auto first = listenConnected(QStringLiteral("#2PQ8"));
    auto second = hub->listen(QStringLiteral("2pq8"), [](const LiveWar &) {});
    EXPECT_EQ(socket().messages(), (QStringList{kHandshake, subscribe({"#2PQ8"})}));

    first();
    EXPECT_EQ(socket().messages().size(), 2) << "the other listener still wants the clan";
    // Were this call counted, it would take away the listener that remains and unsubscribe the
    // clan too early.
    first(); // a second call changes nothing
    EXPECT_EQ(socket().messages().size(), 2);
    second();
    EXPECT_EQ(socket().messages().last(), unsubscribe(QStringLiteral("#2PQ8")));
    second();
    EXPECT_EQ(socket().messages().size(), 3);
}

TEST_F(LiveWarHubTest, ANewClanWhileConnectedIsSubscribedAlone)
{
    listenConnected(QStringLiteral("#2PQ8"));
    hub->listen(QStringLiteral("#9YV8"), [](const LiveWar &) {});
    EXPECT_EQ(socket().messages().last(), subscribe({"#9YV8"}));
}

TEST_F(LiveWarHubTest, TheConnectionStaysForTenSecondsAfterTheLastListenerLeft)
{
    auto stop = listenConnected(QStringLiteral("#2PQ8"));
    FakeSocket *first = &socket();
    stop();
    scheduler.advance(9999);
    ASSERT_EQ(net.last, first);
    EXPECT_FALSE(first->closed);

    // Coming back within the delay keeps the connection and cancels the shutdown.
    stop = hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
    // stop() unsubscribed the clan at once and only the socket lived on, so coming back has to
    // send the subscription again.
    EXPECT_EQ(socket().messages().last(), subscribe({"#2PQ8"}));
    scheduler.advance(20000);
    EXPECT_EQ(net.last, first);
    EXPECT_EQ(net.attemptsAt.size(), 1);

    stop();
    // The server sends no data after the handshake, but 9999 + 20000 + 10000 = 39999 ms stays
    // short of the tick at 45 s that would close for silence, so the idle delay alone explains the
    // end.
    scheduler.advance(10000);
    EXPECT_EQ(net.last, nullptr) << "the socket was closed and released";
    EXPECT_FALSE(hub->connected().value());
    scheduler.advance(120000);
    EXPECT_EQ(net.attemptsAt.size(), 1) << "a shutdown is not retried";

    hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
    EXPECT_EQ(net.attemptsAt.size(), 2);
}

TEST_F(LiveWarHubTest, MessagesAreCutAtSeparatorsWhateverTheFrames)
{
    struct Case {
        const char *name;
        QList<QByteArray> frames;
        QStringList namesAfterEachFrame; // clan names dispatched so far
    };
    const QByteArray a = warPush(QStringLiteral("#2PQ0"), QStringLiteral("Alpha"));
    const QByteArray b = warPush(QStringLiteral("#2PQ0"), QStringLiteral("Bravo"));
    const QByteArray c = warPush(QStringLiteral("#2PQ0"), QStringLiteral("Charlie"));
    // The first case leaves 20 bytes of its third push buffered until the next frame. In the third
    // case the JSON is complete but waits for its separator. The last case holds an empty record
    // and one of two spaces, both passed over without closing the connection.
    const QList<Case> cases = {
        {"two and the start of a third",
         {a + b + c.left(20), c.mid(20)},
         {"Alpha|Bravo", "Alpha|Bravo|Charlie"}},
        {"one over three frames", {a.left(5), a.mid(5, 30), a.mid(35)}, {"", "", "Alpha"}},
        {"separator alone in the next frame", {a.chopped(1), QByteArray(1, kRs)}, {"", "Alpha"}},
        {"empty and blank records between", {QByteArray(1, kRs) + "  " + kRs + a}, {"Alpha"}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        makeHub(LiveWarHubTimings{});
        QStringList names;
        listenConnected(QStringLiteral("#2PQ0"), [&](const LiveWar &w) { names.append(w.clan.name); });
        for (qsizetype i = 0; i < tc.frames.size(); ++i) {
            socket().text(tc.frames[i]);
            EXPECT_EQ(names.join(u'|'), tc.namesAfterEachFrame[i]) << "after frame " << i;
        }
        EXPECT_FALSE(socket().closed);
    }
}

TEST_F(LiveWarHubTest, PushesGoToTheOnWarCallbackFirstThenToTheTagsListenersInOrder)
{
    QStringList calls;
    hub = std::make_unique<LiveWarHub>(
        [&](const QString &tag, const LiveWar &) { calls.append(QStringLiteral("onWar ") + tag); },
        net.factory(), LiveWarHubTimings{});
    listenConnected(QStringLiteral("#2PQ0"), [&](const LiveWar &) { calls.append(QStringLiteral("first")); });
    hub->listen(QStringLiteral("#9YV8"),
                [&](const LiveWar &) { calls.append(QStringLiteral("other clan")); });
    hub->listen(QStringLiteral("#2pq0"), [&](const LiveWar &) { calls.append(QStringLiteral("second")); });

    // Lower case without "#", letter O for the digit 0.
    socket().text(warPush(QStringLiteral("2pqo"), QStringLiteral("Tropa do Trovão")));
    EXPECT_EQ(calls, (QStringList{"onWar #2PQ0", "first", "second"}));

    calls.clear();
    socket().text(warPush(QStringLiteral("#QQ88"), QStringLiteral("Nobody listens")));
    EXPECT_EQ(calls, QStringList{"onWar #QQ88"});
}

TEST_F(LiveWarHubTest, MessagesThatAreNotWarPushesAreSkippedOneByOne)
{
    listenConnected(QStringLiteral("#2PQ0"));
    // The hub reads past each of these and stays connected. The last one has the text "7" as its
    // type, not the number 7 that closes the connection, so the type must not be converted from
    // text.
    const QList<QByteArray> skipped = {
        "not json",
        "[1,2]",
        R"({"type":1,"target":"LiveWar","arguments":["#2PQ0"]})",
        R"({"type":1,"target":"LiveWar","arguments":["#2PQ0",[]]})",
        R"({"type":1,"target":"Other","arguments":["#2PQ0",{}]})",
        R"({"type":1,"target":"LiveWar","arguments":["#2PQ0",{"clan":[]}]})", // unreadable war
        R"({"type":3,"invocationId":"1","result":null})",
        R"({"type":"7"})",
    };
    for (const QByteArray &m : skipped)
        socket().text(m + kRs);
    EXPECT_TRUE(onWarTags.isEmpty());
    EXPECT_FALSE(socket().closed);
    socket().text(warPush(QStringLiteral("#2PQ0"), QStringLiteral("Alpha")));
    EXPECT_EQ(onWarNames, QStringList{"Alpha"});
}

TEST_F(LiveWarHubTest, ACloseMessageOrAHandshakeErrorClosesAndRetries)
{
    struct Case {
        const char *name;
        bool handshaken;
        QByteArray message;
    };
    const QList<Case> cases = {
        {"handshake error", false, R"({"error":"Handshake was rejected."})"},
        {"close", true, R"({"type":7,"error":"Server is shutting down."})"},
        {"close without error", true, R"({"type":7})"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Counts start again for each case. The new hub also starts at the first delay, so 2 s are
        // enough for the second attempt.
        net.attemptsAt.clear();
        makeHub(LiveWarHubTimings{});
        hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
        socket().ready();
        if (tc.handshaken)
            socket().handshake();
        FakeSocket *first = &socket();
        socket().text(tc.message + kRs);
        EXPECT_NE(net.last, first) << "the socket was released";
        EXPECT_FALSE(hub->connected().value());
        scheduler.advance(2000);
        EXPECT_EQ(net.attemptsAt.size(), 2);
    }
}

TEST_F(LiveWarHubTest, AHandshakeReplyWithANullErrorIsAccepted)
{
    hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
    socket().ready();
    // The mere presence of the error member must not reject the handshake; a text in it does.
    socket().text(QByteArrayLiteral(R"({"error":null})") + kRs);
    EXPECT_TRUE(hub->connected().value());
}

TEST_F(LiveWarHubTest, AnUnreachableServerIsRetriedAfterTwoFiveTenThenEveryThirtySeconds)
{
    net.refuse = true;
    hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
    // 2 + 5 + 10 = 17 s, then six times 30 s, puts the tenth attempt at 197 s; the next would come
    // at 227 s. That makes nine gaps within 200 s.
    scheduler.advance(200000);
    EXPECT_EQ(attemptGapsS(), (QList<qint64>{2, 5, 10, 30, 30, 30, 30, 30, 30}));

    // Listening again while a retry is pending opens nothing of its own.
    const qsizetype before = net.attemptsAt.size();
    hub->listen(QStringLiteral("#9YV8"), [](const LiveWar &) {});
    EXPECT_EQ(net.attemptsAt.size(), before);
}

TEST_F(LiveWarHubTest, FailedAndEndedConnectionsGrowTheDelayUntilAHandshakeSucceeds)
{
    hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
    // Attempts fall at 0, 2, 7 and 9 s. The failed connect and the drop before the handshake move
    // the delay from 2 to 5 s; reaching ready() does not start it over, the handshake does.
    socket().fail(); // could not connect
    scheduler.advance(2000);
    socket().ready();
    socket().end(); // dropped before the handshake
    scheduler.advance(5000);
    socket().ready();
    socket().handshake();
    socket().end(); // dropped after a handshake: the delays start over
    scheduler.advance(2000);
    EXPECT_EQ(attemptGapsS(), (QList<qint64>{2, 5, 2}));
    EXPECT_EQ(socket().messages(), QStringList{}) << "the new socket is not ready yet";
}

TEST_F(LiveWarHubTest, PingsKeepTheConnectionAndSilenceClosesItAtTheNextTick)
{
    listenConnected(QStringLiteral("#2PQ8"));
    FakeSocket *first = &socket();
    // Server pings every 10 s for two minutes.
    for (int i = 0; i < 12; ++i) {
        // Data comes after each 10 s step, so the silence stays far below the limit. Ticks at 15,
        // 30 and so on up to 120 s give 120 / 15 = 8 pings.
        scheduler.advance(10000);
        first->text(kPing.toUtf8() + kRs);
    }
    ASSERT_EQ(net.last, first);
    EXPECT_EQ(first->messages().count(kPing), 8) << "one ping every 15 s";

    // The last data arrived at 120 s after the handshake; ticks follow at 135 and 150 s (30 s
    // without data), then at 165 s (45 s): only that one closes.
    scheduler.advance(30000);
    ASSERT_EQ(net.last, first);
    EXPECT_EQ(first->messages().count(kPing), 10);
    scheduler.advance(15000);
    EXPECT_NE(net.last, first);
    EXPECT_FALSE(hub->connected().value());
    scheduler.advance(2000);
    EXPECT_EQ(net.attemptsAt.size(), 2);
}

TEST_F(LiveWarHubTest, BeforeTheHandshakeReplyNoPingIsSentAndSilenceIsNoReason)
{
    hub->listen(QStringLiteral("#2PQ8"), [](const LiveWar &) {});
    socket().ready();
    // These 600 s hold 40 keep-alive periods of 15 s, yet nothing is sent, closed or retried; here
    // only the end of the socket leads to a new attempt.
    scheduler.advance(10 * 60 * 1000);
    ASSERT_NE(net.last, nullptr);
    EXPECT_EQ(socket().messages(), QStringList{kHandshake});
    EXPECT_EQ(net.attemptsAt.size(), 1);
    socket().end();
    scheduler.advance(2000);
    EXPECT_EQ(net.attemptsAt.size(), 2);
}

TEST_F(LiveWarHubTest, ARecordLongerThanTheBoundClosesTheConnection)
{
    LiveWarHubTimings small;
    small.maxRecordBytes = 64;
    makeHub(small);
    listenConnected(QStringLiteral("#2PQ8"));
    FakeSocket *first = &socket();

    // 64 bytes ending in a separator are fine, even over two frames.
    const QByteArray fits = QByteArrayLiteral(R"({"type":6,"pad":")") + QByteArray(64 - 19, 'x') + "\"}";
    ASSERT_EQ(fits.size(), 64);
    first->text(fits.left(40));
    first->text(fits.mid(40) + kRs);
    ASSERT_EQ(net.last, first);

    // 65 bytes without a separator yet: closed and retried like any drop.
    first->text(fits.left(40));
    // 40 + 24 + 1 = 65 bytes: the hub gives up at once instead of waiting for a separator.
    first->text(fits.mid(40) + "x");
    EXPECT_NE(net.last, first);
    scheduler.advance(2000);
    EXPECT_EQ(net.attemptsAt.size(), 2);

    // A complete record past the bound is refused as well.
    socket().ready();
    socket().handshake();
    FakeSocket *second = &socket();
    // Two trailing spaces make 66 bytes. They are harmless in JSON, so the length alone gets the
    // record refused.
    second->text(fits + "  " + kRs);
    EXPECT_NE(net.last, second);
}

TEST_F(LiveWarHubTest, ACharacterSplitAcrossBinaryFramesIsDecodedAndInvalidFramesAreDiscarded)
{
    QStringList names;
    listenConnected(QStringLiteral("#2PQ0"), [&](const LiveWar &w) { names.append(w.clan.name); });
    const QByteArray push = warPush(QStringLiteral("#2PQ0"), QStringLiteral("Tropa do Trovão"));
    // Without a match indexOf gives -1 and cut becomes 0, which the check below catches. Otherwise
    // cut falls after the first of the character's two bytes, so the first frame ends in a lead
    // byte and the last one starts with its continuation.
    const qsizetype cut = push.indexOf("\xc3\xa3") + 1; // inside "ã"
    ASSERT_GT(cut, 0);

    socket().binary(push.left(cut));
    socket().binary(QByteArray("\xc0\xaf", 2));     // an overlong form: discarded, the pending byte kept
    socket().binary(QByteArray("\xed\xa0\x80", 3)); // a surrogate: discarded
    socket().binary(push.mid(cut));
    EXPECT_EQ(names, QStringList{"Tropa do Trovão"});

    // A frame with a bad byte in the middle leaves the buffered text unchanged.
    names.clear();
    socket().binary(push.left(30));
    // The whole frame is dropped, its good bytes too. Byte 30 falls just after the opening quote
    // of "arguments", so a kept abc would turn the key into "abcarguments" and the push would be
    // skipped.
    socket().binary(QByteArray("abc\xff", 4));
    socket().binary(push.mid(30));
    EXPECT_EQ(names, QStringList{"Tropa do Trovão"});
    EXPECT_FALSE(socket().closed);
}

TEST_F(LiveWarHubTest, ListenersChangedDuringADispatchAreNotCalledForIt)
{
    QStringList calls;
    // Still empty when the first listener captures it by reference, but set before the push, so
    // the call inside that listener finds a function.
    std::function<void()> stopSecond;
    std::function<void()> stopLate;
    listenConnected(QStringLiteral("#2PQ0"), [&](const LiveWar &) {
        calls.append(QStringLiteral("first"));
        stopSecond();
        stopLate = hub->listen(QStringLiteral("#2PQ0"), [&](const LiveWar &) { calls.append("late"); });
    });
    stopSecond = hub->listen(QStringLiteral("#2PQ0"), [&](const LiveWar &) { calls.append("second"); });
    hub->listen(QStringLiteral("#2PQ0"), [&](const LiveWar &) { calls.append(QStringLiteral("third")); });

    // The first listener removes the second and adds a late one while the push goes out. The third
    // is still called, so neither change may disturb the walk over the remaining listeners.
    socket().text(warPush(QStringLiteral("#2PQ0"), QStringLiteral("Alpha")));
    EXPECT_EQ(calls, (QStringList{"first", "third"}));
}

TEST_F(LiveWarHubTest, TheUnsubscribeFunctionOutlivesTheHub)
{
    auto stop = listenConnected(QStringLiteral("#2PQ8"));
    hub.reset();
    EXPECT_EQ(net.last, nullptr) << "the hub closed and released its socket";
    stop(); // nothing to do, nothing to crash
    // Zero pending tasks shows that the hub left no timer behind when it went, and that the late
    // call started no idle delay.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(LiveWarHubUri, FollowsTheBaseAddressAndTheVersion)
{
    struct Case {
        const char *base;
        const char *version;
        const char *expected;
    };
    // http becomes ws, while the https and ftp rows become wss. Port and path are kept and the
    // hub's path is added. The version is escaped, so & and = in it cannot add parameters. A
    // version replaces the base's own query; an empty one leaves that query in place.
    const Case cases[] = {
        {"http://127.0.0.1:8080/api", "2.0.2+7", "ws://127.0.0.1:8080/api/hubs/live-war?v=2.0.2%2B7"},
        {"https://velloran.app/api", "2.0.2+7", "wss://velloran.app/api/hubs/live-war?v=2.0.2%2B7"},
        {"https://velloran.app:8443/api", "2.1 beta&x=1",
         "wss://velloran.app:8443/api/hubs/live-war?v=2.1%20beta%26x%3D1"},
        {"ftp://host/api", "1", "wss://host/api/hubs/live-war?v=1"},
        {"https://velloran.app/api?region=br", "", "wss://velloran.app/api/hubs/live-war?region=br"},
        {"https://velloran.app/api?region=br", "3", "wss://velloran.app/api/hubs/live-war?v=3"},
        {"http://localhost:5000", "", "ws://localhost:5000/hubs/live-war"},
    };
    for (const Case &c : cases) {
        // Compared fully encoded, because the default form of toString decodes escapes such as
        // %20.
        EXPECT_EQ(LiveWarHub::hubUri(QString::fromUtf8(c.base), QString::fromUtf8(c.version))
                      .toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.expected))
            << c.base << " " << c.version;
    }
}

} // namespace

} // namespace live_war_hub_test
