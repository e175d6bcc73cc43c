#pragma once

// The controls of the community screen's band and body:
//
//   CommunitySeasonToggle  ( [ Current ] Previous )   Hub.surface pill, 18 corners, 2 inside;
//                          segments 16 corners, 12 × 6 inside, the selected one gold with
//                          0xFF111114 ink; title 12; 150 ms. Scaled down when given less than
//                          widthFor. Left/Right move the choice, Tab reaches it.
//   CommunityTabBar        | Clans | Attack | Defense |  title 14, the selected label in Hub.text
//                          over the gold indicator, a divider line in Hub.outline; the tabs share
//                          the width, or scroll from the left (12 around each label) when three
//                          of the widest do not fit.
//   BandIconButton         a 48-px icon button on the black band (back, refresh).

#include "ui/widgets/tap_surface.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class AnimationController;
class KeyboardFocus;

class CommunitySeasonToggle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFadeMs = 150;

    CommunitySeasonToggle(bool previous, std::function<void(bool previous)> onChanged, QWidget *parent = nullptr);

    bool previous() const { return m_previous; }
    void setPrevious(bool previous);
    // The natural width: both labels in title 12 and 54 px.
    static qreal widthFor(const QWidget *context);
    // The segment of a value, in the widget's coordinates.
    QRectF segmentRect(bool previous) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qreal fitScale() const;

    bool m_previous;
    std::function<void(bool)> m_onChanged;
    AnimationController *m_fade;
    KeyboardFocus *m_focus;
};

class CommunityTabBar : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kLabelSize = 14;
    static constexpr int kMinHeight = 40;

    CommunityTabBar(QStringList labels, int current, std::function<void(int)> onSelected, QWidget *parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int index);
    const QStringList &labels() const { return m_labels; }
    // Whether the tabs scroll (their labels never cut) at the current width.
    bool scrolls() const;
    QRectF tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal widest() const;
    qreal contentWidth() const;
    void clampScroll();

    QStringList m_labels;
    int m_current;
    std::function<void(int)> m_onSelected;
    qreal m_scroll = 0;
    KeyboardFocus *m_focus;
};

class BandIconButton : public TapSurface {
    Q_OBJECT

public:
    static constexpr int kSide = 48;

    BandIconButton(const QString &icon, TapFn onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};
