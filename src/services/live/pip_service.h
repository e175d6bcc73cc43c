#pragma once

// The floating (picture-in-picture) window of the live wars board, driven over the named channel
// "velloran/pip" to native code. This build has no native side: without a channel the service is
// unsupported, enter answers false and nothing is ever sent.

#include "core/bool_notifier.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <optional>

// The native side of "velloran/pip": one method call with one argument, answered with a value
// (an invalid QVariant when there is none). A call may fail by throwing.
class PipChannel {
public:
    virtual ~PipChannel() = default;
    virtual QCoro::Task<QVariant> invoke(QString method, QVariant argument) = 0;
};

class PipService {
public:
    static inline const QString kChannelName = QStringLiteral("velloran/pip");
    static constexpr double kMinRatio = 0.42;
    static constexpr double kMaxRatio = 2.38;
    // A new ratio is sent only when it differs from the last one sent by at least this share of it.
    static constexpr double kRatioTolerance = 0.015;

    // True while the application shows as a floating window.
    static BoolNotifier &active();
    // The floating window's orientation.
    static BoolNotifier &portrait();
    // Whether the platform offers the floating window: true only while a channel is set.
    static bool supported();

    // Nothing to set up on this build.
    static QCoro::Task<void> init();
    // Sends the orientation action, then "enter"; false when unsupported, on a failure or without a
    // boolean answer.
    static QCoro::Task<bool> enter();
    // Sends "setAspectRatio" for width / height clamped to 0.42 .. 2.38, unless a size is not above
    // 0 or the ratio is within 1.5 % of the last one sent. Failures are ignored.
    static QCoro::Task<void> fitTo(double width, double height);
    // Sends "setAutoEnter" when the value differs from the last one sent, the orientation action
    // first when it is true. Failures are ignored.
    static QCoro::Task<void> setAutoEnter(bool enabled);

    // Not owned; nullptr (the default) leaves the service unsupported. Setting a channel forgets the
    // values last sent.
    static void setChannel(PipChannel *channel);
};
