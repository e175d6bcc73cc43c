#pragma once

// The frame that every tactical card shares and the colours of its rates, sample sizes and findings.
//
//   TacticalCardShell   12 above; Hub::card (radius 20), padding 20:
//                       [icon 20 accent] 8 title (Hub::title 15)
//                       4 subtitle (Hub::body 11 textDim) 12 children, left-aligned
//   TacticalSubTitle    6 | text Hub::title 12 accent | 6
//   TacticalValueLine   3 | label (body 12.5 text 500, one line) ..... value (body 12 500, its colour) | 3
//   TacticalNote        4 | text Hub::body 11, line height 1.3, colour or textDim | 4
//   TacticalResultRow   5 | label (body 12.5 text, …) ........ "t/n 3★ · p%" (body 12, rate colour)
//                         4 | bar 8 high, radius 4: triples good, two stars warn, under two bad
//                         [2 | caption body 10.5 textDim] | 5      nothing at all without attacks

#include "data/engines/tactical_insights.h"
#include "ui/widgets/text_label.h"

#include <QColor>
#include <QLayoutItem>
#include <QList>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace tactical_frame {

using TextFn = std::function<QString()>;

// good from a triple rate of 0.5, warn from 0.25, bad below (and without attacks).
QColor tacticalRateColor(const tactical_insights::TacticStat &stat);
// high good, medium info, low warn.
QColor confidenceColor(tactical_insights::SampleConfidence confidence);

struct FindingStyle {
    QColor color;
    QString icon;
};
FindingStyle findingStyle(tactical_insights::FindingKind kind);

} // namespace tactical_frame

class TacticalCardShell : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpaceAbove = 12;
    static constexpr int kPadding = 20;

    // The shell takes the children.
    TacticalCardShell(const QString &icon, tactical_frame::TextFn title, tactical_frame::TextFn subtitle,
                      QList<QWidget *> children, QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }
    // The card's own box, under the space above it.
    QRect cardRect() const;
    // Puts the shell as the card's whole content, in a wrapper that takes no space while the shell
    // has no content.
    static void placeIn(QWidget *card, TacticalCardShell *shell);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_title;
    TextLabel *m_subtitle;
};

class TacticalSubTitle : public QWidget {
    Q_OBJECT

public:
    explicit TacticalSubTitle(tactical_frame::TextFn text, QWidget *parent = nullptr);
    TextLabel *label() const { return m_label; }

private:
    TextLabel *m_label;
};

class TacticalNote : public QWidget {
    Q_OBJECT

public:
    // Without a colour the note is textDim.
    explicit TacticalNote(tactical_frame::TextFn text, std::function<QColor()> color = {},
                          QWidget *parent = nullptr);
    TextLabel *label() const { return m_label; }

private:
    TextLabel *m_label;
};

// A caption (Hub::caption, textDim) over a value (Hub::title 14) in a box with 10-px corners, filled
// with the colour at 10 % and bordered with it at 40 %; without a colour textDim at 10 %, the
// outline at 40 % and the value in Hub::text.
class TacticalTile : public QWidget {
    Q_OBJECT

public:
    TacticalTile(tactical_frame::TextFn label, QString value, std::function<QColor()> color = {},
                 QWidget *parent = nullptr);
    QString value() const { return m_value; }
    bool hasColor() const { return bool(m_color); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
    std::function<QColor()> m_color;
};

// Texts painted into items that a layout places as it would place TextLabels: a card with dozens
// of texts costs far less to make, show and delete than with a label widget each. An item sizes as
// a label with the same width settings would (height for width, at most maxLines lines, elided);
// a text given by a function is read again on a language change, and the style is read at each
// layout and paint. The layout that takes an item owns it.
class SlotTexts {
public:
    // As a label of the Preferred policy, one of Fixed policy (its text's width), or one given a
    // fixed width.
    enum class Width { preferred, natural, fixed };
    QLayoutItem *add(QString text, TextLabel::StyleFn style, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
                     int maxLines = 0, Width width = Width::preferred, int fixedWidth = 0);
    QLayoutItem *add(TextLabel::TextFn text, TextLabel::StyleFn style,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, int maxLines = 0,
                     Width width = Width::preferred, int fixedWidth = 0);
    // A GlyphIcon's place: its fixed square, centred in what the layout gives it.
    QLayoutItem *addIcon(QString name, qreal size, std::function<QColor()> color);
    void paint(QPainter &p) const;
    void retranslate();

private:
    class Item;
    class IconItem;
    std::vector<Item *> m_items;
    std::vector<IconItem *> m_icons;
};

// Lays the widget out again after a text scale change, and has its painted texts read again after a
// language change.
void watchSlotTexts(QWidget *widget, SlotTexts *texts);

// Its label, result, bar and caption are painted into its layout's slots.
class TacticalResultRow : public QWidget {
    Q_OBJECT

public:
    TacticalResultRow(tactical_frame::TextFn label, tactical_insights::TacticStat stat,
                      tactical_frame::TextFn caption = {}, QWidget *parent = nullptr);

    // "3/7 3★ · 43%".
    static QString resultText(const tactical_insights::TacticStat &stat);
    // The bar's segments in order, counts of 0 left out: (count, colour).
    static QList<std::pair<qint64, QColor>> segments(const tactical_insights::TacticStat &stat);

    const tactical_insights::TacticStat &stat() const { return m_stat; }
    bool isEmpty() const { return m_stat.attacks == 0; }
    // The label in the current language.
    QString label() const { return m_label ? m_label() : QString(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    tactical_insights::TacticStat m_stat;
    tactical_frame::TextFn m_label;
    SlotTexts m_texts;
    QLayoutItem *m_bar = nullptr;
};

// A line of a label filling the width (body 12.5 text, one line) and a value at its right (body 12),
// 3 px above and below; both painted into the layout's slots.
class TacticalValueLine : public QWidget {
    Q_OBJECT

public:
    TacticalValueLine(tactical_frame::TextFn label, tactical_frame::TextFn value, std::function<QColor()> valueColor,
                      QWidget *parent = nullptr);
    // The value in the current language.
    QString value() const { return m_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    tactical_frame::TextFn m_value;
    SlotTexts m_texts;
};

// A widget whose texts are painted in its layouts' slots, over what the base paints.
template <typename Base>
class SlotTextHost : public Base {
public:
    template <typename... Args>
    explicit SlotTextHost(Args &&...args) : Base(std::forward<Args>(args)...)
    {
        watchSlotTexts(this, &m_texts);
    }
    SlotTexts &texts() { return m_texts; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        paintBase(event);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_texts.paint(p);
    }
    virtual void paintBase(QPaintEvent *event) { Base::paintEvent(event); }

private:
    SlotTexts m_texts;
};

