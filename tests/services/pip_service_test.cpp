/*
 * Drives PipService through a fake channel and checks which calls go out, in what order and with
 * what arguments. The service keeps its channel, flags and last sent values in static state, so
 * the fixture installs the fake before each of its tests and afterwards restores the channel, the
 * portrait flag and the language. A test sets the fake's answer or failure, awaits a service call
 * and then reads the recorded list. The last test begins without a channel and later installs one
 * of its own.
 */
#include "core/l10n.h"
#include "services/live/pip_service.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QList>
#include <QVariantMap>

#include <stdexcept>

namespace pip_service_test {

namespace {

// Records every call and answers "enter" as told.
class RecordingPipChannel final : public PipChannel {
public:
    struct Call {
        QString method;
        QVariant argument;
    };

    QCoro::Task<QVariant> invoke(QString method, QVariant argument) override
    {
        // Recorded before the failure is raised, so a call that fails still shows up in the list.
        calls.append({method, argument});
        // Inside a coroutine the exception is stored in the task and reaches the service when it
        // awaits the result, not when it makes the call.
        if (fail)
            throw std::runtime_error("channel closed");
        co_return method == QLatin1String("enter") ? enterAnswer : QVariant();
    }

    QStringList methods() const
    {
        QStringList out;
        for (const Call &c : calls)
            out.append(c.method);
        return out;
    }

    QList<Call> calls;
    QVariant enterAnswer;
    bool fail = false;
};

class PipServiceTest : public ::testing::Test {
protected:
    void SetUp() override { PipService::setChannel(&channel); }
    void TearDown() override
    {
        // The channel is a member of the fixture and dies with it, so the service must let go of
        // the pointer first.
        PipService::setChannel(nullptr);
        PipService::portrait().setValue(false);
        L10n::setLang(QStringLiteral("pt"));
    }

    RecordingPipChannel channel;
};

TEST_F(PipServiceTest, FitToSendsTheClampedRatioOnlyWhenItMovesByOneAndAHalfPercent)
{
    // The steps build on each other, since each ratio is compared with the last one sent. 1000 by
    // 300 is 3.33 and is sent as 2.38. After 1.0 has been sent, 1.014 is skipped and 1.02 goes
    // out: it is 2 % from 1.0 but only 0.6 % from 1.014, so a skipped ratio does not become the
    // new reference. Sizes of zero or less send nothing.
    const struct {
        double width;
        double height;
        int sentWidth; // 0: nothing sent
    } steps[] = {
        {1000, 300, 2380}, // clamped to 2.38
        {1000, 301, 0},    // still 2.38
        {0, 300, 0},        {300, 0, 0},      {-5, 300, 0}, {1000, 1000, 1000}, {1014, 1000, 0}, // 1.4 %
        {1020, 1000, 1020}, {100, 1000, 420}, // clamped to 0.42
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(testing::Message() << step.width << "x" << step.height);
        // Clears only the record; the service still remembers the last ratio it sent.
        channel.calls.clear();
        testsupport::await(PipService::fitTo(step.width, step.height));
        if (step.sentWidth == 0) {
            EXPECT_TRUE(channel.calls.isEmpty());
            continue;
        }
        ASSERT_EQ(channel.calls.size(), 1);
        EXPECT_EQ(channel.calls[0].method, QStringLiteral("setAspectRatio"));
        const QVariantMap argument = channel.calls[0].argument.toMap();
        EXPECT_EQ(argument.value(QStringLiteral("width")).toInt(), step.sentWidth);
        // The height is fixed at 1000, so the width carries the ratio to three decimals.
        EXPECT_EQ(argument.value(QStringLiteral("height")).toInt(), 1000);
    }
}

TEST_F(PipServiceTest, AutoEnterIsSentOncePerValueWithTheOrientationActionBeforeTurningItOn)
{
    L10n::setLang(QStringLiteral("en"));
    testsupport::await(PipService::setAutoEnter(true));
    // The same value again sends nothing, neither the flag nor the orientation action.
    testsupport::await(PipService::setAutoEnter(true));
    ASSERT_EQ(channel.methods(),
              (QStringList{QStringLiteral("setOrientationAction"), QStringLiteral("setAutoEnter")}));
    EXPECT_EQ(channel.calls[0].argument.toMap(),
              (QVariantMap{{QStringLiteral("portrait"), false},
                           {QStringLiteral("title"), QStringLiteral("Portrait mode")}}));
    EXPECT_EQ(channel.calls[1].argument, QVariant(true));

    channel.calls.clear();
    channel.fail = true; // failures are ignored, the value counts as sent
    testsupport::await(PipService::setAutoEnter(false));
    testsupport::await(PipService::setAutoEnter(false));
    // One call for two requests: turning it off needs no orientation action, and the failed first
    // attempt is not repeated.
    EXPECT_EQ(channel.methods(), QStringList{QStringLiteral("setAutoEnter")});
}

TEST_F(PipServiceTest, EnterSendsTheOrientationActionThenEnterAndReadsOnlyATrueAnswer)
{
    // The text case matters because QVariant would convert "yes" to true; only a real boolean true
    // counts as entered. In the last case the answer would be true, but the failure wins.
    const struct {
        QVariant answer;
        bool fail;
        bool entered;
    } cases[] = {
        {QVariant(true), false, true}, {QVariant(false), false, false},
        {QVariant(), false, false},    {QVariant(QStringLiteral("yes")), false, false},
        {QVariant(true), true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toString().toStdString());
        channel.calls.clear();
        channel.enterAnswer = c.answer;
        channel.fail = c.fail;
        EXPECT_EQ(testsupport::await(PipService::enter()), c.entered);
        // Holds for the failing case as well: an orientation action that fails does not keep enter
        // from being sent.
        EXPECT_EQ(channel.methods(),
                  (QStringList{QStringLiteral("setOrientationAction"), QStringLiteral("enter")}));
    }
}

TEST_F(PipServiceTest, TheOrientationActionOffersTheOtherOrientationInEachLanguage)
{
    const struct {
        const char *lang;
        bool portrait;
        const char *title;
    } cases[] = {
        {"pt", false, "Modo retrato"}, {"en", false, "Portrait mode"}, {"es", false, "Modo vertical"},
        {"pt", true, "Modo paisagem"}, {"en", true, "Landscape mode"}, {"es", true, "Modo horizontal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // Language and flag are changed before each call, so the title has to be worked out when
        // the action is sent and not once at the start.
        L10n::setLang(QString::fromUtf8(c.lang));
        PipService::portrait().setValue(c.portrait);
        channel.calls.clear();
        testsupport::await(PipService::enter());
        ASSERT_FALSE(channel.calls.isEmpty());
        const QVariantMap argument = channel.calls[0].argument.toMap();
        // The argument carries the present orientation, while the title names the one to change
        // to.
        EXPECT_EQ(argument.value(QStringLiteral("portrait")).toBool(), c.portrait);
        EXPECT_EQ(argument.value(QStringLiteral("title")).toString(), QString::fromUtf8(c.title));
    }
}

TEST(PipServiceUnsupported, OnThisBuildEnterIsFalseAndTheFlagsStayOff)
{
    // This test does not use the fixture, so it sets and clears the channel itself.
    PipService::setChannel(nullptr);
    testsupport::await(PipService::init());
    EXPECT_FALSE(PipService::supported());
    EXPECT_FALSE(testsupport::await(PipService::enter()));
    testsupport::await(PipService::fitTo(1000, 300));
    testsupport::await(PipService::setAutoEnter(true));
    EXPECT_FALSE(PipService::active().value());
    EXPECT_FALSE(PipService::portrait().value());

    // What was refused while unsupported was not remembered as sent.
    RecordingPipChannel channel;
    PipService::setChannel(&channel);
    testsupport::await(PipService::setAutoEnter(true));
    // Auto-enter was already requested above with the same value. Had that been remembered as
    // sent, this call would be dropped as a repeat. It comes last because the orientation action
    // goes first.
    EXPECT_EQ(channel.methods().last(), QStringLiteral("setAutoEnter"));
    // The channel is a local object, so it is removed before it goes out of scope.
    PipService::setChannel(nullptr);
}

} // namespace

} // namespace pip_service_test
