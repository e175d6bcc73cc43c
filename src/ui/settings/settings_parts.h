#pragma once

// The pieces the settings page is built from.
//
//   ChoiceCard      ┌ 8 ─ [icon 17] 8 label (Hub::title 12) ─ 8 ┐  11 above and below, radius 14;
//                   └───────────────────────────────────────────┘  when the label does not fit beside
//                   the icon: icon above, 4, the label shrunk to one line.
//   ChoiceRow       cards sharing the width equally, kGap between, all as tall as the tallest.
//   CollapsibleGroup╭ 14 [icon 18] 10 title (Hub::title 13)   [arrow] ╮ 12 above and below
//                   ├ 1-px outline / 10 / children, 14 at the sides and bottom ┤  surface, radius 18
//   SettingsColumns two equal columns kColumnGap apart when wide, else left list over right list.
//   SettingsTile    [tile 7 pad, 10 radius, icon 18] 12 title / subtitle (3 lines) 8 [chevron 18]

#include "ui/widgets/tap_surface.h"

#include <QWidget>

#include <functional>

class AnimationController;
class QVBoxLayout;
class TextLabel;

class ChoiceCard : public TapSurface {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using SelectedFn = std::function<bool()>;

    static constexpr int kPadH = 8;
    static constexpr int kPadV = 11;
    static constexpr qreal kRadius = 14;
    static constexpr qreal kIconSize = 17;
    static constexpr int kIconGap = 8;
    static constexpr int kStackGap = 4;
    // Room kept beside the label and icon before the card stacks them.
    static constexpr int kSlack = 6;
    static constexpr int kFadeMs = 150;

    ChoiceCard(const QString &icon, TextFn label, SelectedFn selected, TapFn onTap, QWidget *parent = nullptr);

    QString label() const { return m_label(); }
    bool isSelected() const { return m_selected; }
    void sync();
    // Whether the card at this width puts the icon above the label.
    bool stacksAt(int width) const;
    bool isStacked() const { return stacksAt(width()); }
    // The label's scale when stacked at this width (1 when it fits).
    qreal labelScaleAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF labelSize() const;

    QString m_icon;
    TextFn m_label;
    SelectedFn m_selectedFn;
    bool m_selected;
    AnimationController *m_fade;
};

class ChoiceRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;

    explicit ChoiceRow(QWidget *parent = nullptr);
    void addCard(ChoiceCard *card);
    QList<ChoiceCard *> cards() const { return m_cards; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int cardWidth(int width) const;

    QList<ChoiceCard *> m_cards;
};

class CollapsibleGroup : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kRadius = 18;
    static constexpr int kBottomMargin = 10;
    static constexpr int kToggleMs = 200;

    // Takes the children; expanded is read once.
    CollapsibleGroup(std::function<QString()> title, const QString &icon, QList<QWidget *> children,
                     bool expanded, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void toggle();
    QWidget *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    // The arrow's turn now: 0 at rest, 0.5 when expanded.
    qreal arrowTurn() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void toggled(bool expanded);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int bodyHeight(int width) const;
    void relayout();

    QWidget *m_header;
    QWidget *m_body;
    bool m_expanded;
    AnimationController *m_anim;
};

class SettingsColumns : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumnGap = 20;

    SettingsColumns(QList<QWidget *> left, QList<QWidget *> right, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    void setWide(bool wide);
    QWidget *leftColumn() const { return m_left; }
    QWidget *rightColumn() const { return m_right; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void relayout();

    QWidget *m_left;
    QWidget *m_right;
    bool m_wide = false;
};

class SettingsTile : public TapSurface {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using ColorFn = std::function<QColor()>;

    SettingsTile(const QString &icon, TextFn title, TextFn subtitle, TapFn onTap, ColorFn iconColor = {},
                 QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }

private:
    TextLabel *m_title;
    TextLabel *m_subtitle;
};

// A QVBoxLayout column of the given widgets with no margins; spacing as given between them.
QWidget *settingsStack(QList<QWidget *> widgets, QWidget *parent = nullptr);
