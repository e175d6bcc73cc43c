#pragma once

// TarvokRefresh: pull-to-refresh around a scrollable page, with the application's own badge (a
// black disc holding a small gold loader) instead of a spinner. It hears the ScrollNotes of the
// scroll areas inside it (by default only the outermost, depth 0): pulling the content past its top
// shows the badge growing with the pull; releasing it at fullPull or more starts onRefresh. The
// badge stays full while the refresh runs and, after it, until its loader finishes the lap under
// way (under reduced motion it goes at once).
//
//   ┌──────────────── child ─────────────────┐
//   │ top                                     │
//   │ ┌─────────── badge layer ─────────────┐ │  no mouse input
//   │ │              (●)  ← disc: padding + loaderSize, scaled minScale + (1 − minScale)·p,
//   │ │                       opacity p, moved down travel·easeOut(p) − lift
//   └─┴─────────────────────────────────────┴─┘

#include "ui/design/band_style.h"
#include "ui/widgets/scroll_note.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <exception>
#include <functional>

class VelloranLoader;

class TarvokRefresh : public QWidget, public ScrollNoteListener {
    Q_OBJECT

public:
    using RefreshFn = std::function<QCoro::Task<void>()>;
    using Predicate = std::function<bool(const ScrollNote &)>;

    // Owns child.
    TarvokRefresh(RefreshFn onRefresh, QWidget *child, qreal top = 0, Predicate notificationPredicate = {},
                  const RefreshStyle &st = RefreshStyle::standard(), QWidget *parent = nullptr);
    ~TarvokRefresh() override;

    QWidget *child() const { return m_child; }
    qreal pull() const { return m_pull; }
    bool refreshing() const { return m_refreshing; }
    bool finishing() const { return m_finishing; }

    // The badge now: p (0 hidden … 1 full), its opacity, scale and downward shift from the layer's
    // top; the loader while the badge shows.
    qreal badgeProgress() const;
    qreal badgeOpacity() const { return badgeProgress(); }
    qreal badgeScale() const;
    qreal badgeShift() const;
    VelloranLoader *badgeLoader() const;
    QWidget *badgeLayer() const { return m_layer; }

    // Runs the refresh: the badge full while onRefresh runs, then holding to the end of the lap.
    // A failure of onRefresh ends the refresh the same way and is rethrown.
    QCoro::Task<void> refresh();

    bool onScrollNote(const ScrollNote &note) override;

signals:
    // A refresh started by the gesture failed; the error of onRefresh, unchanged.
    void refreshFailed(std::exception_ptr error);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setPull(qreal pull);
    void setRefreshing(bool refreshing);
    void setFinishing(bool finishing);
    void updateBadge();
    void onLap();

    const RefreshStyle &m_st;
    RefreshFn m_onRefresh;
    QWidget *m_child;
    qreal m_top;
    Predicate m_predicate;
    QWidget *m_layer;
    QPointer<VelloranLoader> m_loader;
    qreal m_pull = 0;
    bool m_refreshing = false;
    bool m_finishing = false;
    bool m_armed = false;
};
