#pragma once

// The war row widgets of the profile hub, painting war_row_model: the row itself (a ListRow with
// its badge, score and menu or chevron), the star badge of a player's war, the three-dot actions
// menu of a clan war and the card shown when the filters leave no wars.
//
//   ListRow  [badge 36] 12 title / subtitle 12 [score | destruction] [⋮ | chevron]

#include "services/hub/war_row_model.h"
#include "ui/widgets/painted_widget.h"

#include <QWidget>

#include <functional>

class FilterState;

// What the tab can do for a row; an empty function means the screen behind it is not there, and
// the row offers nothing that would lead to it.
struct WarRowHooks {
    std::function<WarLiveView()> live;
    std::function<void(const WarLine &line)> openWarDetail;
    // The live board on the clan's war.
    std::function<void(const QString &clanTag)> openLiveWarOf;
    std::function<void(const QString &opponentTag, const QString &opponentName, const QString &clanTag,
                       const QString &modality, qint64 teamSize)>
        compareWithOpponent;
    std::function<void(const QString &opponentTag, const QString &opponentName)> viewOpponent;
};

namespace war_row {

// The row model with the hooks applied: a tap (and its chevron) only where its screen exists.
WarRowModel modelFor(const HomeData &data, const WarLine &line, const WarRowOptions &options,
                     const WarRowHooks &hooks);
// The menu items that have a handler, in menu order.
QList<WarAction> actionsFor(const RecentClanWar &war, bool inWar, const WarRowHooks &hooks);
// Runs the item's effect for the line.
void runAction(const QString &value, const WarLine &line, const WarRowHooks &hooks);

// options.hasLiveMode is taken from the hooks.
QWidget *build(const HomeData &data, const WarLine &line, WarRowOptions options, const WarRowHooks &hooks,
               QWidget *parent = nullptr);

// The card for an empty war list; the clear-filters button only outside compare mode while a
// global filter is active.
QWidget *buildEmptyList(FilterState *filters, bool isCompare = false, QWidget *parent = nullptr);

} // namespace war_row

// A 36 × 36 square, corners 12, with the stars and "★" in the tone's colours.
class StarBadge : public PaintedWidget {
    Q_OBJECT

public:
    StarBadge(qint64 stars, StarBadgeTone tone, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    StarBadgeTone tone() const { return m_tone; }
    QColor fill() const;
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    StarBadgeTone m_tone;
};

// Three vertical dots in Hub::textDim; a tap opens a popup of 48-px items, each an icon (accent)
// and a label (text), both dim when disabled.
class WarActionsButton : public PaintedWidget {
    Q_OBJECT

public:
    static constexpr int kItemHeight = 48;

    using ChooseFn = std::function<void(const QString &value)>;
    WarActionsButton(QList<WarAction> actions, ChooseFn onChoose, QWidget *parent = nullptr);

    const QList<WarAction> &actions() const { return m_actions; }
    // The popup shown now, or nullptr.
    QWidget *popup() const { return m_popup; }
    void openMenu();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<WarAction> m_actions;
    ChooseFn m_onChoose;
    QWidget *m_popup = nullptr;
};
