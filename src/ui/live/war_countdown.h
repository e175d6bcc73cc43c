#pragma once

// WarCountdown: the time left until a war instant (the start of a war in preparation, the end of a
// war in progress) as hours:minutes:seconds, hours not wrapped; the done text (by default "Waiting
// for results…") once the instant has passed. Hub::title at the given size in Hub::accent. Ticks
// with the wall-clock-aligned one-second ticker while shown.

#include "ui/widgets/ticking_text.h"

#include <QDateTime>

#include <optional>

class WarCountdown : public TickingText {
    Q_OBJECT

public:
    WarCountdown(QDateTime target, qreal size, std::optional<QString> doneText = std::nullopt,
                 QWidget *parent = nullptr);

    QString text() const override;

protected:
    TextStyle style() const override;

private:
    QDateTime m_target;
    qreal m_size;
    std::optional<QString> m_doneText;
};
