#pragma once

// What a tab shows until its own screen is built: a hub card with the tab's icon and label as its
// title, a line on what the tab will hold and, where the tab belongs to one, the active clan or
// player. It follows the stores, the language and the palette.
//
//   headerInset
//   kMargin ┌ Hub::card, at most kMaxWidth, centred ───────────┐
//           │ kPad  [icon kIcon, gold]  label (Hub::title 18)   │
//           │       what the tab holds (Hub::body 14)           │
//           │       active clan / player (Hub::body 13, w700)   │
//           └───────────────────────────────────────────────────┘

#include "ui/nav/header_inset_aware.h"

#include <QWidget>

class SavedTagsState;

class TabPlaceholder : public QWidget, public HeaderInsetAware {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kMargin = 16;
    static constexpr int kPad = 20;
    static constexpr int kIcon = 28;
    static constexpr int kGap = 8;

    // tab is the shell's tab index; the stores must outlive the view.
    TabPlaceholder(int tab, SavedTagsState &playerTags, SavedTagsState &clanTags, QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    // The space the header covers at the top.
    void setHeaderInset(int inset) override;
    int headerInset() const { return m_headerInset; }

    // The texts shown now: title, what the tab holds, and the active-account lines.
    QString title() const;
    QString description() const;
    QStringList accountLines() const;

    // The card's rectangle in the view.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal cardHeight(qreal width) const;

    int m_tab;
    SavedTagsState &m_playerTags;
    SavedTagsState &m_clanTags;
    int m_headerInset = 0;
};

namespace shell_tabs {
// The tab's label and icon name, by index.
QString label(int tab);
QString icon(int tab);
} // namespace shell_tabs
