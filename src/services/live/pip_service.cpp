/*
 * Turns calls on the floating window into messages on a native channel that is held with the last
 * sent values in one process-wide state. Each message goes through one helper that swallows
 * exceptions, so callers only see an answer or an invalid value. The orientation action goes out
 * before enter and before auto-enter is switched on, so the native side has its title first.
 */
#include "services/live/pip_service.h"

#include "core/l10n.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

struct PipState {
    PipChannel *channel = nullptr;
    std::optional<bool> lastAutoEnter;
    std::optional<double> lastRatio;
};

PipState &pipState()
{
    static PipState s;
    return s;
}

// One call; a failure reads as no answer.
QCoro::Task<QVariant> send(QString method, QVariant argument)
{
    PipChannel *channel = pipState().channel;
    if (!channel)
        co_return QVariant();
    QVariant answer;
    try {
        answer = co_await channel->invoke(method, argument);
    } catch (...) {
        answer = QVariant();
    }
    co_return answer;
}

QCoro::Task<void> sendOrientationAction()
{
    const bool portrait = PipService::portrait().value();
    // The title names the orientation to switch to, so a portrait window gets the landscape text.
    const QString title = portrait ? L10n::tr("Modo paisagem", "Landscape mode", "Modo horizontal")
                                   : L10n::tr("Modo retrato", "Portrait mode", "Modo vertical");
    const QVariantMap argument{{QStringLiteral("portrait"), portrait}, {QStringLiteral("title"), title}};
    co_await send(QStringLiteral("setOrientationAction"), argument);
}

} // namespace

BoolNotifier &PipService::active()
{
    static BoolNotifier active(false);
    return active;
}

BoolNotifier &PipService::portrait()
{
    static BoolNotifier portrait(false);
    return portrait;
}

bool PipService::supported()
{
    return pipState().channel != nullptr;
}

QCoro::Task<void> PipService::init()
{
    co_return;
}

QCoro::Task<bool> PipService::enter()
{
    if (!supported())
        co_return false;
    co_await sendOrientationAction();
    const QVariant answer = co_await send(QStringLiteral("enter"), QVariant());
    // An invalid answer, left by a failure, or one of another type counts as false.
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

QCoro::Task<void> PipService::fitTo(double width, double height)
{
    // Written as negated comparisons so that NaN is refused as well.
    if (!supported() || !(width > 0) || !(height > 0))
        co_return;
    const double ratio = std::clamp(width / height, kMinRatio, kMaxRatio);
    PipState &s = pipState();
    // After 1920 x 1080 (1.778), a ratio less than about 0.027 away is skipped.
    if (s.lastRatio && std::abs(ratio - *s.lastRatio) < *s.lastRatio * kRatioTolerance)
        co_return;
    // Recorded before the send, so a call arriving during the wait compares with this ratio, and a
    // failed send is not repeated for it.
    s.lastRatio = ratio;
    // The ratio travels as whole thousandths: 1.778 becomes 1778 by 1000.
    const QVariantMap argument{{QStringLiteral("width"), int(std::round(ratio * 1000))},
                               {QStringLiteral("height"), 1000}};
    co_await send(QStringLiteral("setAspectRatio"), argument);
}

QCoro::Task<void> PipService::setAutoEnter(bool enabled)
{
    PipState &s = pipState();
    // An empty lastAutoEnter equals neither value, so the first call is sent even for false.
    if (!supported() || s.lastAutoEnter == enabled)
        co_return;
    s.lastAutoEnter = enabled;
    if (enabled)
        co_await sendOrientationAction();
    co_await send(QStringLiteral("setAutoEnter"), enabled);
}

void PipService::setChannel(PipChannel *channel)
{
    PipState &s = pipState();
    s.channel = channel;
    // A new channel has received nothing yet, so the next values must not be skipped as repeats.
    s.lastAutoEnter.reset();
    s.lastRatio.reset();
}
