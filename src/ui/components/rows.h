#pragma once

// The shared rows of the cards: a label-and-value line, a big number with its label, and a
// two-line navigable row. Rows are padded 14 px above and below and not at all at the sides (the
// card gives the side padding); a divider is a 1-px Hub::outline line along the top edge, inside
// the row's box.
//
//   ValueRow   [leading] 10 label (2 lines … | narrow: 1 line shrunk, 8 free) [middle] 10 value
//              10 [trailing, box ≥ 46, right-aligned] 4 [chevron 20, only with onTap]
//   ListRow    [leading] 12 title (16 w700, 1 line …) / 2 subtitle (caption, 2 lines …) 12 trailing
//   KeyValue   label (body, dim) / 4 value (Lilita at size, shrunk to fit) 8 [suffix, 6 lifted]
//              / 12 bar / 8 caption

#include "ui/widgets/tap_surface.h"

#include <QWidget>

#include <functional>

class FitText;
class GlyphIcon;
class TextLabel;

class ValueRow : public TapSurface {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using ColorFn = std::function<QColor()>;

    static constexpr int kTrailingMinWidth = 46;

    struct Fields {
        TextFn label;
        QWidget *leading = nullptr;
        TextFn value;
        QWidget *middle = nullptr;
        QWidget *trailing = nullptr;
        TapFn onTap;
        bool divider = false;
        ColorFn valueColor; // empty: Hub::text
        bool narrow = false;
    };

    explicit ValueRow(Fields fields, QWidget *parent = nullptr);

    bool hasDivider() const { return m_divider; }
    // The wrapping label, or nullptr when narrow.
    TextLabel *label() const { return m_label; }
    // The shrinking label, or nullptr when not narrow.
    FitText *narrowLabel() const { return m_narrowLabel; }
    TextLabel *valueLabel() const { return m_value; }
    GlyphIcon *chevron() const { return m_chevron; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_divider;
    TextLabel *m_label = nullptr;
    FitText *m_narrowLabel = nullptr;
    TextLabel *m_value;
    GlyphIcon *m_chevron = nullptr;
};

class KeyValue : public QWidget {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using ColorFn = std::function<QColor()>;

    // The sizes the screens use.
    static constexpr qreal kHeadline = 40;
    static constexpr qreal kSecondary = 28;

    struct Fields {
        TextFn label; // empty text: no label and no gap
        TextFn value;
        TextFn caption; // empty or empty text: no caption and no gap
        QWidget *bar = nullptr;
        ColorFn valueColor; // empty: Hub::text
        QWidget *suffix = nullptr;
        qreal size = kHeadline;
    };

    explicit KeyValue(Fields fields, QWidget *parent = nullptr);

    TextLabel *label() const { return m_label; }
    FitText *valueText() const { return m_value; }
    TextLabel *caption() const { return m_caption; }

private:
    TextLabel *m_label = nullptr;
    FitText *m_value;
    TextLabel *m_caption = nullptr;
};

class ListRow : public TapSurface {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;

    struct Fields {
        QWidget *leading = nullptr;
        TextFn title;
        TextFn subtitle; // empty text: title alone
        QWidget *trailing = nullptr;
        TapFn onTap;
        bool divider = false;
    };

    explicit ListRow(Fields fields, QWidget *parent = nullptr);

    TextLabel *title() const { return m_title; }
    TextLabel *subtitle() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_divider;
    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
};
