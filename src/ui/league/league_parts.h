#pragma once

// The layout pieces the league screen's sections and sheets share: the centred message with its
// retry button, the section title row, the pill tabs, the frame of the league sheets, the result
// square of the table and its legend, and small builders for painted labels and tappable rows.

#include "data/league/cwl_model.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class Pressable;
class QBoxLayout;
class QVBoxLayout;
class TextLabel;
struct TextStyle;

namespace clan_war_league_screen {

using StyleFn = std::function<const TextStyle &()>;

// The colour with its opacity scaled by alpha.
QColor tinted(QColor color, qreal alpha);
// A painted label of fixed text, at most maxLines lines (0: any), elided.
TextLabel *label(const QString &text, StyleFn style, int maxLines = 1, QWidget *parent = nullptr);
// A plain row or column with no margins and the spacing.
QBoxLayout *row(QWidget *host, int spacing = 0);
QVBoxLayout *column(QWidget *host, int spacing = 0);
// The content made tappable as a whole: the click, Space and Return run onTap, keyboard focus
// shows the ring. scale 1 keeps the content still while pressed.
Pressable *tappable(QWidget *content, std::function<void()> onTap, const QString &objectName = {},
                    qreal scale = 1.0, qreal focusRadius = 14);
// A widget that paints with `paint` and asks for `size`.
QWidget *painted(QSize size, std::function<void(QPainter &, const QRectF &)> paint, QWidget *parent = nullptr);
// A 1-px rule across the width in Hub::outline at `alpha`, left free for `indent` px.
QWidget *hairline(int indent = 0, qreal alpha = 1.0);
// A rounded surface card (Hub::card of radius) around the content with the padding.
QWidget *card(QWidget *content, QMargins padding, qreal radius = 18, std::function<QColor()> fill = {});

// A button of an icon and a label: filled in the colour with Hub::onAccent ink, or flat (ink in the
// colour, no fill).
class LeagueButton : public QWidget {
    Q_OBJECT

public:
    LeagueButton(const QString &icon, const QString &label, bool filled, std::function<void()> onTap,
                 const QString &objectName = {}, QWidget *parent = nullptr);
    QString text() const { return m_label; }
    Pressable *pressable() const { return m_press; }
    QSize sizeHint() const override;

private:
    Pressable *m_press;
    QString m_label;
};

// The centred message: a large icon in Hub::textDim, the title, the detail (at most 4 lines) and,
// with an action, a filled accent "Try again" button running it.
class Message : public QWidget {
    Q_OBJECT

public:
    Message(const QString &icon, const QString &title, const QString &detail, std::function<void()> action,
            QWidget *parent = nullptr);
    LeagueButton *retryButton() const { return m_retry; }

private:
    LeagueButton *m_retry = nullptr;
};

// A section's title row: the title in AppText::title taking the width, the trailing view after it.
class Section : public QWidget {
    Q_OBJECT

public:
    explicit Section(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
    TextLabel *titleLabel() const { return m_title; }

private:
    TextLabel *m_title;
};

// Tabs of equal width; the selected one filled Hub::accent at 16 % and bordered in it, the others
// on Hub::surface bordered Hub::outline. Each label is centred on one line with its sub-label (when
// not empty) under it in Hub::textDim; colours move over 160 ms. Tab i is named "<prefix>-<i>";
// tapping it (also when selected) calls onSelect(i), and the caller answers with setSelected.
class PillTabs : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnimMs = 160;

    PillTabs(QStringList labels, QStringList subLabels, int selected, std::function<void(int)> onSelect,
             const QString &keyPrefix, QWidget *parent = nullptr);
    ~PillTabs() override;

    int selected() const { return m_selected; }
    void setSelected(int index);
    Pressable *tab(int index) const;
    int count() const { return int(m_tabs.size()); }

private:
    class Tab;
    QList<Tab *> m_tabs;
    QList<Pressable *> m_presses;
    int m_selected;
};

// The frame of the league sheets: a grip bar over a shrink-wrapped scrolling column of the
// children, on the docked sheet decoration, at most 90 % of the window's height.
QWidget *sheetFrame(const QList<QWidget *> &children, QVBoxLayout **columnOut = nullptr);

// The result square of a round: 13 × 13 with a 1.4-px border in resultColor (Hub::outline for
// pending), filled for win, loss and draw, a centred 4-px dot for live. Its accessible name is the
// result word.
class ResultSquare : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 13;
    explicit ResultSquare(std::optional<CwlResult> result, QWidget *parent = nullptr);
    std::optional<CwlResult> result() const { return m_result; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<CwlResult> m_result;
};

} // namespace clan_war_league_screen
