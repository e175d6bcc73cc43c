#pragma once

// The snack bar: a short message floating at the bottom of the window, 16 px from the edges,
// centred and at most 560 px wide. It slides up and fades in, stays for its duration (timed
// through Scheduler::current()), then fades out. The window's host shows one at a time: a new
// one replaces the current at once.

#include "ui/design/text_style.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;

class SnackBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultDurationMs = 4000;

    explicit SnackBar(const QString &text, int durationMs = kDefaultDurationMs, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    int durationMs() const { return m_durationMs; }
    // The text's style, read at every layout and paint; AppText::body in the theme's snack text colour
    // when none is set.
    void setTextStyle(std::function<const TextStyle &()> style) { m_style = std::move(style); }
    // A material icon before the text (size px, then iconGap px of space), read at every paint.
    void setLeadingIcon(const QString &name, int size, int iconGap, std::function<QColor()> color);
    // The bar's fill instead of the theme's snack background, read at every paint.
    void setBackground(std::function<QColor()> color) { m_background = std::move(color); }
    // Corners of that radius instead of the theme's, and a border of that width around them.
    void setFrame(qreal radius, std::function<QColor()> border, qreal borderWidth = 1);
    // Whether the leaving fade has begun.
    bool isLeaving() const { return m_leaving; }
    // Shown share of the entry (0..1) times the share left of the exit fade.
    qreal opacity() const;

    // Where the bar rests in a host of that size, above the bottom inset.
    QRect targetGeometry(const QSize &hostSize) const;
    // What the window keeps at its bottom edge (the bottom bar and its notices): the bar rests above it.
    void setBottomInset(int inset);
    // Starts the entry and the hide timer; called by the host when it shows the bar.
    void start();
    // Fades out, then deletes itself.
    void leave();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int contentHeight(int width) const;
    const TextStyle &textStyle() const;
    void follow();

    QString m_text;
    int m_durationMs;
    std::function<const TextStyle &()> m_style;
    QString m_icon;
    int m_iconSize = 0;
    int m_iconGap = 0;
    std::function<QColor()> m_iconColor;
    std::function<QColor()> m_background;
    std::optional<qreal> m_radius;
    std::function<QColor()> m_border;
    qreal m_borderWidth = 1;
    bool m_started = false;
    int m_bottomInset = 0;
    bool m_leaving = false;
    AnimationController *m_enter;
    AnimationController *m_exit;
};

// Shows a snack bar in the context's window; does nothing when the context is in no host's window.
void showSnackBar(QWidget *context, const QString &text, int durationMs = SnackBar::kDefaultDurationMs);
