#pragma once

// Countdown: the time left until a moment, rebuilt on every tick of the wall-clock-aligned
// one-second ticker while the widget is shown. At 0 it stays at 0m 00s or 00:00:00.
//
//   compact   under an hour "7m 05s", else "26h 04m" (one line)
//   full      "02:07:05", each part at least two digits ("100:00:00")

#include "ui/design/text_style.h"
#include "ui/widgets/ticking_text.h"

#include <QDateTime>

#include <functional>

namespace countdown {
// The whole seconds from now until the moment, 0 once it has passed.
qint64 remainingSecs(const QDateTime &until, const QDateTime &now);
QString text(qint64 remainingSecs, bool compact);
} // namespace countdown

class Countdown : public TickingText {
    Q_OBJECT

public:
    using StyleFn = std::function<const TextStyle &()>;

    Countdown(QDateTime until, StyleFn style, bool compact, QWidget *parent = nullptr);

    QString text() const override;

protected:
    TextStyle style() const override { return m_style(); }

private:
    QDateTime m_until;
    StyleFn m_style;
    bool m_compact;
};
