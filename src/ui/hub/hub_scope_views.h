#pragma once

// The small elements the profile page places near its top: the stale notice (data served
// offline) and, in the player hub, the clan scope selector and the clan-scope mismatch banner.
//
//   staleNotice          ╭ [cloud_off warn] Updated at 09:05 · offline ........ [refresh accent] ╮
//   scopeSelector        ╭ [🛡 Clan: Name ─────────── (free width)] [🌐 All] ╮   one rounded panel
//   mismatch banner      ╭ [info warn] Stats only from wars in A. This player is in B.          ╮
//                        │            View full career   Adjust filters                        │
//                        ╰  Hub::warn at 12 %                                                   ╯

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

class AnimationController;
class KeyboardFocus;
class HubProfileTabState;

// A scope choice: icon and label (at most two lines), filled with Hub::accent when selected, the
// fill fading in kFadeMs.
class ClanScopeFilterButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kFadeMs = 180;
    static constexpr qreal kHeight = 44;
    static constexpr qreal kRadius = 12;
    static constexpr qreal kIconSize = 18;

    ClanScopeFilterButton(const QString &icon, const QString &label, bool selected, std::function<void()> onTap,
                          QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QString icon() const { return m_icon; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    bool m_selected;
    AnimationController *m_fill;
    KeyboardFocus *m_focus;
};

namespace hub_scope_views {

// A full-width row: tapping it retries the current load.
QWidget *staleNotice(HubProfileTabState &state, const QDateTime &time, QWidget *parent = nullptr);
// The two scope buttons in one panel.
QWidget *scopeSelector(HubProfileTabState &state, QWidget *parent = nullptr);
// Empty, or a 10-px gap and the banner. onOpenFilters opens the global filter sheet.
QList<QWidget *> clanScopeMismatchBanner(HubProfileTabState &state, std::function<void()> onOpenFilters,
                                         QWidget *parent = nullptr);

} // namespace hub_scope_views
