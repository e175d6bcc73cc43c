#pragma once

// The unofficial-content notice that ends the profile content and sits in the settings page: a
// full-width surface box with a gavel icon beside one plain text, the opening sentence followed by
// the address of the game maker's fan-content policy (a build setting, not a link).
//
//   ┌ Hub::surface, radius 14 ──────────────────────────────────────────────┐
//   │ kPadH  gavel(15, accent)  kIconGap  text (Hub::body 10 w700, textDim)   kPadH
//   └ padding kPadVCompact (compact) or kPadV above and below ────────────────┘

#include <QWidget>

class FanContentDisclaimer : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kRadius = 14;
    static constexpr int kPadH = 16;
    static constexpr int kPadV = 16;
    static constexpr int kPadVCompact = 10;
    static constexpr qreal kIconSize = 15;
    static constexpr int kIconGap = 10;

    explicit FanContentDisclaimer(bool compact = false, QWidget *parent = nullptr);

    bool isCompact() const { return m_compact; }
    // The whole text in the language in force.
    static QString text();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int padV() const { return m_compact ? kPadVCompact : kPadV; }
    qreal textWidth(int width) const;

    bool m_compact;
};
