#pragma once

// Small painted views of the league screen: the star row of an attack, a coloured chip, the star
// balance of a war, the chevron of a tappable row and a clan badge with its level. They repaint
// with the palette and read their texts in the current language.

#include "ui/components/identity_marks.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class NetworkImage;
class QPainter;

namespace clan_war_league_screen {

// Three stars of `size` px: the first `count` (clamped to 0..3) filled in starColor of it (or, of
// stars conceded, concededStarColor), the rest outlined in Hub::textDim at 40 %. Its accessible
// name is the count and "★".
class Stars : public QWidget {
    Q_OBJECT

public:
    Stars(qint64 count, qreal size = 14, bool conceded = false, QWidget *parent = nullptr);

    int count() const { return m_count; }
    QColor fillColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    qreal m_size;
    bool m_conceded;
};

// One line of bold text in `color` on the same colour at 14 %, rounded, elided to the width.
class Chip : public QWidget {
    Q_OBJECT

public:
    Chip(const QString &text, const QColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

// A thin bar in two parts split by balanceFlex of the stars: the left in Hub::accent for the own
// clan, else Hub::info; the right in Hub::textDim at 55 %.
class BalanceBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kThickness = 6;
    static constexpr qreal kGap = 3;

    BalanceBar(qint64 leftStars, qint64 rightStars, bool own, QWidget *parent = nullptr);

    // The widths of the two parts at the current width.
    std::pair<qreal, qreal> partWidths() const;
    QColor leftColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_left;
    qint64 m_right;
    bool m_own;
};

// The right chevron in Hub::textDim at the end of a tappable row.
class OpenArrow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 20;

    explicit OpenArrow(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An S × S clan badge: the picture of the address fitted inside (nothing while it loads), a shield of
// 0.8 × S in Hub::textDim without an address or when the picture fails; with a level above 0 a
// small chip with it over the bottom-right corner.
class Badge : public QWidget {
    Q_OBJECT

public:
    Badge(const QString &imageUrl, qint64 level, qreal size, QWidget *parent = nullptr);

    bool showsLevel() const { return m_level > 0; }
    // Whether the shield shows (no address, or the picture failed).
    bool showsShield() const;
    NetworkImage *imageView() const { return m_image; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_level;
    qreal m_size;
    NetworkImage *m_image = nullptr;
};

// The war league icon with its fallback (ui/components/identity_marks.h).
using WarLeagueIcon = ::WarLeagueIcon;

// The league icon with a trophy outline of `size` in Hub::info as the fallback.
WarLeagueIcon *leagueIcon(const QString &imageUrl, qreal size = 20, QWidget *parent = nullptr);

} // namespace clan_war_league_screen
