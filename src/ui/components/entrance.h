#pragma once

// A child that fades in and rises 16 px into place over 320 ms (ease-out cubic) the first time it is
// shown, starting index × 55 ms late, so that the items of a list arrive one after the other.
// Under reduced motion the child is in place at once.

#include <QString>
#include <QWidget>

class AnimationController;
class QGraphicsOpacityEffect;

class Entrance : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDurationMs = 320;
    static constexpr int kStaggerMs = 55;
    static constexpr qreal kRise = 16;

    // Takes ownership of child; `key` names the entrance (its object name).
    Entrance(int index, QWidget *child, const QString &key = {}, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    int delayMs() const { return m_index * kStaggerMs; }
    // 0 before the entrance, 1 once in place.
    qreal progress() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    int m_index;
    QWidget *m_child;
    AnimationController *m_enter;
    QGraphicsOpacityEffect *m_fade = nullptr;
    bool m_started = false;
};
