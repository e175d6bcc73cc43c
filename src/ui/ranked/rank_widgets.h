#pragma once

// Ranked rows of an army list and their parts, shared with the community screen.
//
//   ArmyRankCard  ┌12──────────────────────────────────────────────12┐  10 above and below
//                 │ (medal 28) 10 title (14, 2 lines)   8  value (15) [chevron 20]
//                 │               summary (11, n lines)    unit
//                 │ 8 ShareBar (5 px)                                 │
//                 │ details while open (height 220 ms ease-out-cubic) │
//                 └───────────────────────────────────────────────────┘ 10 below the card
//   RankMedal     28 × 28 circle, the rank in title 12; podium colours for 1 … 3
//   ShareBar      5-px track, the fraction filled from the left (600 ms ease-out-cubic)

#include "ui/design/text_style.h"
#include "ui/widgets/keyboard_focus.h"

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class AnimationController;

namespace rank_widgets {

// The medal colours of the podium, the same in both themes; none past 3.
std::optional<QColor> medalColor(qint64 rank);
// The ink of a podium medal's number (shared with the community chrome).
QColor communityMedalInk(qint64 rank);
// The size of the text on one line in the style, with the text scale in force.
QSizeF hubTextSize(const QWidget *context, const QString &text, const TextStyle &style);

class RankMedal : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 28;
    explicit RankMedal(qint64 rank, QWidget *parent = nullptr);
    qint64 rank() const { return m_rank; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_rank;
};

class ShareBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 5;
    static constexpr int kGrowMs = 600;

    ShareBar(double fraction, QColor color, QWidget *parent = nullptr);
    void setFraction(double fraction);
    void setColor(const QColor &color);
    // The clamped target, and the part drawn now.
    double fraction() const { return m_fraction; }
    double shown() const;
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    double m_fraction;
    double m_from = 0;
    QColor m_color;
    bool m_shownOnce = false;
    AnimationController *m_grow;
};

class ArmyRankCard : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString key;
        std::optional<qint64> rank;
        QString title;
        QString summary;
        QString value;
        QString unit;
        double share = 0;
        bool embedded = false;
        int summaryLines = 1;
    };
    static constexpr int kOpenMs = 220;
    static constexpr int kChevronMs = 200;

    // Takes ownership of details (may be null: the card then ignores taps).
    ArmyRankCard(Fields fields, QWidget *details = nullptr, QWidget *parent = nullptr);

    const Fields &fields() const { return m_fields; }
    bool isOpen() const { return m_open; }
    void toggle();
    QColor accent() const;
    ShareBar *shareBar() const { return m_bar; }
    QWidget *details() const { return m_details; }
    // The tap area: the top row and the bar.
    QRect tapArea() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

signals:
    void toggled(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Height of the row (medal, texts, value) at a width.
    qreal rowHeight(int width) const;
    void relayout();

    Fields m_fields;
    QWidget *m_details;
    QWidget *m_clip = nullptr;
    RankMedal *m_medal = nullptr;
    ShareBar *m_bar;
    AnimationController *m_height;
    AnimationController *m_turn;
    bool m_open = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    // The last row height, for its width and the title font in force (the text scale).
    mutable int m_rowWidth = -1;
    mutable QFont m_rowFont;
    mutable qreal m_row = 0;
};

} // namespace rank_widgets
