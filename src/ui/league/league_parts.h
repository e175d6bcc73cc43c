#pragma once

// The layout pieces the league screen's sections and sheets share: the centred message with its
// retry button, the section title row, the pill tabs, the frame of the league sheets, the result
// square of the table and its legend, and small builders for painted labels and tappable rows.

#include "data/league/cwl_model.h"
#include "ui/widgets/tap_surface.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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
// A widget that paints with `paint` and asks for `size`.
QWidget *painted(QSize size, std::function<void(QPainter &, const QRectF &)> paint, QWidget *parent = nullptr);
// A widget of the height that takes the width given to it and paints with `paint`.
QWidget *paintedStrip(int height, std::function<void(QPainter &, const QRectF &)> paint, QWidget *parent = nullptr);
// A 1-px rule across the width in Hub::outline at `alpha`, left free for `indent` px.
QWidget *hairline(int indent = 0, qreal alpha = 1.0);
// A rounded surface card (Hub::card of radius) around the content with the padding.
QWidget *card(QWidget *content, QMargins padding, qreal radius = 18, std::function<QColor()> fill = {});

// A tappable surface that paints its whole content itself, with no child views: the cheap form of a
// table row, a card or a chip. A Tab stop; a click, Space or Return runs onTap with the selection
// click; keyboard focus draws the ring with corners of radius. It repaints with the palette. While
// pressed it stays still, or shows the ink splash.
class PaintedTap : public TapSurface {
    Q_OBJECT

public:
    using PaintFn = std::function<void(QPainter &, const QRectF &)>;
    enum class Press { still, ink };

    PaintedTap(QSize hint, PaintFn paint, std::function<void()> onTap, const QString &objectName = {},
               qreal radius = 14, QWidget *parent = nullptr, Press press = Press::still);

    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return {0, m_hint.height()}; }
    // A new content in the same surface: repainted, and laid out again when the height changes.
    void setPaint(PaintFn paint);
    void setHint(QSize hint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_hint;
    PaintFn m_paint;
};

// A network picture that a painted view draws itself: looked up in the shared image cache at once,
// else fetched once through it; the owner repaints when it arrives. Copies share the picture.
class PictureSlot {
public:
    PictureSlot() = default;
    // box: the logical size the picture is fitted into. A blank address is a failed picture.
    PictureSlot(QWidget *owner, const QString &url, QSizeF box);

    // The picture, null while it loads and after a failure.
    QImage image() const;
    // No address, or the picture could not be had.
    bool failed() const;
    // Draws the picture fitted and centred in box; nothing while it loads or after a failure.
    void paint(QPainter &p, const QRectF &box) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// A clan badge painted into box: the picture, the shield of 0.8 × the box in Hub::textDim without
// one, and with a level above 0 the level chip over the bottom-right corner.
void paintBadge(QPainter &p, const QRectF &box, const PictureSlot &picture, qint64 level);
// The text elided to the width of box, drawn with the style at the alignment.
void drawText(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Up to maxLines lines of text wrapped between words from the top of box, the last one (and a word
// wider than the box) elided; gives the height used.
qreal drawWrapped(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, int maxLines,
                  Qt::Alignment align = Qt::AlignLeft);

// A button of an icon and a label: filled in the colour with Hub::onAccent ink, or flat (ink in the
// colour, no fill). It shrinks a little while pressed.
class LeagueButton : public QWidget {
    Q_OBJECT

public:
    LeagueButton(const QString &icon, const QString &label, bool filled, std::function<void()> onTap,
                 const QString &objectName = {}, QWidget *parent = nullptr);
    QString text() const { return m_label; }
    // The tappable surface, named as given.
    TapSurface *tap() const { return m_press; }
    QSize sizeHint() const override;

private:
    TapSurface *m_press;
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
// tapping it (also when selected) calls onSelect(i), and the caller answers with setSelected. A
// pressed tab shrinks a little.
class PillTabs : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnimMs = 160;

    PillTabs(QStringList labels, QStringList subLabels, int selected, std::function<void(int)> onSelect,
             const QString &keyPrefix, QWidget *parent = nullptr);
    ~PillTabs() override;

    int selected() const { return m_selected; }
    void setSelected(int index);
    TapSurface *tab(int index) const;
    int count() const { return int(m_tabs.size()); }

private:
    class Tab;
    QList<Tab *> m_tabs;
    int m_selected;
};

// The frame of the league sheets: a grip bar over a shrink-wrapped scrolling column of the
// children, on the docked sheet decoration, at most 90 % of the window's height.
QWidget *sheetFrame(const QList<QWidget *> &children, QVBoxLayout **columnOut = nullptr);

// Paints the result square of paintResultSquare into box (13 × 13).
void paintResultSquare(QPainter &p, const QRectF &box, std::optional<CwlResult> result);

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
