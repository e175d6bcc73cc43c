#pragma once

// WarCountdown: the time left until a war instant (the start of a war in preparation, the end of a
// war in progress) as hours:minutes:seconds, hours not wrapped; the done text (by default "Waiting
// for results…") once the instant has passed. Hub::title at the given size in Hub::accent. Ticks
// with the wall-clock-aligned one-second ticker while shown; a hidden or deleted countdown leaves no
// listener behind.

#include <QDateTime>
#include <QWidget>

#include <optional>

class WarCountdown : public QWidget {
    Q_OBJECT

public:
    WarCountdown(QDateTime target, qreal size, std::optional<QString> doneText = std::nullopt,
                 QWidget *parent = nullptr);
    ~WarCountdown() override;

    // The text for the clock's current time.
    QString text() const;
    // The text painted now: it changes on the ticks.
    QString shown() const { return m_shown; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();

    QDateTime m_target;
    qreal m_size;
    std::optional<QString> m_doneText;
    QString m_shown;
};
