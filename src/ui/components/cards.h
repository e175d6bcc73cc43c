#pragma once

// The shared cards of the data screens: the rounded card surface, its title row, the title between
// groups of cards, the link line at the bottom of a card, a square entry tile and a muted note for
// missing content. None keeps state; colours and text styles are read from the palette in force
// at every paint (through Hub and AppText).
//
//   AppCard        ╭────────────────────────╮   Hub::surface, radius 20, flat
//                  │ padding ┌──child──┐    │   content cards 20/18/20/16, lists of rows 20/4/20/4
//                  ╰────────────────────────╯
//   CardHeader     [leading | icon 20] 10 title (15 w700, one line …) 8 [trailing] 4 [chevron 22]

#include "ui/design/surface_look.h"
#include "ui/widgets/tap_surface.h"

#include <QMargins>
#include <QWidget>

#include <functional>

class FitText;
class GlyphIcon;
class WordFitText;
class TextLabel;

namespace components {

using TextFn = std::function<QString()>;
using ColorFn = std::function<QColor()>;

// The paddings the screens pass to AppCard.
QMargins contentCardPadding(); // 20, 18, 20, 16
QMargins listCardPadding();    // 20, 4, 20, 4

} // namespace components

class AppCard : public TapSurface, public SurfaceLookSource {
    Q_OBJECT

public:
    static constexpr qreal kRadius = 20;

    // Takes ownership of child; with onTap the whole card is the ink area.
    AppCard(QWidget *child, QMargins padding, TapFn onTap = {}, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    QMargins padding() const { return m_padding; }
    std::optional<SurfaceLook> surfaceLook() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
    QMargins m_padding;
};

class CardHeader : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString icon;                 // empty: none
        components::ColorFn iconColor; // empty: Hub::textDim
        QWidget *leading = nullptr;   // wins over icon
        components::TextFn title;
        QWidget *trailing = nullptr;
        bool chevron = false;
    };

    explicit CardHeader(Fields fields, QWidget *parent = nullptr);

    GlyphIcon *iconView() const { return m_icon; }
    GlyphIcon *chevronView() const { return m_chevron; }
    TextLabel *titleLabel() const { return m_title; }

private:
    GlyphIcon *m_icon = nullptr;
    GlyphIcon *m_chevron = nullptr;
    TextLabel *m_title;
};

// The title between groups of cards: 32 px above (none when first), 12 below.
class SectionHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpaceAbove = 32;
    static constexpr int kSpaceBelow = 12;

    SectionHeader(components::TextFn title, QWidget *trailing = nullptr, bool first = false,
                  QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }

private:
    TextLabel *m_title;
};

// The link line at the bottom of a card: a top hairline, the label and a 22-px chevron, all of it
// the ink area.
class CardLink : public TapSurface {
    Q_OBJECT

public:
    CardLink(components::TextFn label, TapFn onTap, QWidget *parent = nullptr);

    TextLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_label;
};

// A square entry tile of an analysis module, at least 116 px tall; a locked tile shows a lock in
// its corner (unless its icon is the lock) and stays tappable.
class ExploreTile : public TapSurface, public SurfaceLookSource {
    Q_OBJECT

public:
    static constexpr qreal kRadius = 20;
    static constexpr int kMinHeight = 116;

    ExploreTile(const QString &icon, components::TextFn title, TapFn onTap, bool locked = false,
                QWidget *parent = nullptr);

    // The lock of the corner; nullptr when none is shown.
    GlyphIcon *lockView() const { return m_lock; }
    GlyphIcon *iconView() const { return m_icon; }
    // The title: wrapped at spaces only, a word too wide for the tile shrinks the title to fit.
    WordFitText *titleView() const { return m_title; }
    std::optional<SurfaceLook> surfaceLook() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GlyphIcon *m_icon;
    GlyphIcon *m_lock = nullptr;
    WordFitText *m_title;
};

// A muted note standing in for missing content: a 22-px icon, 12 px, the text wrapping freely.
class EmptyNote : public QWidget {
    Q_OBJECT

public:
    EmptyNote(const QString &icon, components::TextFn text, QWidget *parent = nullptr);

    TextLabel *label() const { return m_text; }

private:
    TextLabel *m_text;
};
