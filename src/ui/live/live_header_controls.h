#pragma once

// The controls the clan tab hands to the shell's live header, in one painted row, each item after
// the first 8 px from the one before:
//
//   [alerts] [floating window]? [focus mode]? ( [dot dot dot ▶|] )?
//
// the floating-window tile only where the platform offers it, the focus tile from two wars on and
// the focus pill (a dot per focus war, the current one wide, then "Next war") while focus mode is
// on. The row keeps its natural width and is scaled down as a whole when its place is narrower.
// One object lives as long as the tab; it reads its model again on every rebuild.

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>

class AnimationController;
class RegionFocus;

struct LiveHeaderModel {
    bool alertsOn = true;
    bool pipSupported = false;
    // The board has at least two wars.
    bool multi = false;
    bool focusOn = false;
    // The live keys of the focus wars, in order, and the current one's index.
    QStringList focusKeys;
    int currentIndex = 0;
};

struct LiveHeaderActions {
    std::function<LiveHeaderModel()> read;
    std::function<void()> toggleAlerts;
    std::function<void()> enterPip;
    std::function<void()> toggleFocus;
    // A dot: its index, and the direction the war comes from (-1 before the current one, else +1).
    std::function<void(int index, int direction)> showFocus;
    std::function<void()> nextWar;
};

class LiveHeaderControls : public QWidget {
    Q_OBJECT

public:
    enum class Item { alerts, pip, focus, dot, next };
    struct Hit {
        Item item;
        int index = 0; // the dot's
        QRectF rect;   // natural coordinates (before the fit scale)
        QString tooltip;
    };

    static constexpr qreal kTile = 34;
    static constexpr qreal kGap = 8;
    static constexpr qreal kIcon = 18;
    static constexpr int kDotMs = 280;

    explicit LiveHeaderControls(LiveHeaderActions actions, QWidget *parent = nullptr);
    ~LiveHeaderControls() override;

    // Reads the model again and lays the row out.
    void rebuild();
    int rebuildCount() const { return m_rebuilds; }
    const LiveHeaderModel &model() const { return m_model; }
    const QList<Hit> &hits() const { return m_hits; }
    // Where an item is drawn, in widget coordinates; empty when absent.
    QRectF rectOf(Item item, int index = 0) const;
    qreal fitScale() const;
    // The width a dot is drawn at now (gliding over 280 ms).
    qreal dotWidth(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layoutRow();
    const Hit *hitAt(const QPointF &pos) const;
    void runHit(const Hit &hit);

    LiveHeaderActions m_actions;
    LiveHeaderModel m_model;
    QList<Hit> m_hits;
    QRectF m_pill;
    qreal m_naturalWidth = 0;
    int m_rebuilds = 0;
    QList<qreal> m_dotFrom;
    QList<qreal> m_dotTo;
    AnimationController *m_dots;
    AnimationController *m_ink;
    int m_pressed = -1;
    QPointF m_pressAt;
    RegionFocus *m_keys = nullptr;
};
