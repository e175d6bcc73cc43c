#pragma once

// SectionRail: the narrow rail at the left of a long screen in a short landscape window, one entry
// (the shell's NavItem) per section, the current one selected; a tap asks for its section.
//
//   ┌ width (+ left inset) ┐│ 1-px border
//   │ padV + top inset     ││
//   │   entryPadV          ││
//   │   [NavItem]          ││  entries spread evenly over the height,
//   │   entryPadV          ││  in a list that scrolls when they do not fit
//   │   …                  ││
//   │ padV + bottom inset  ││
//   └──────────────────────┘│

#include "ui/design/band_style.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class NavItem;
class QPainter;

struct RailSection {
    std::function<QString()> label;
    QString icon;                                                       // icon font name
    std::function<void(QPainter &, const QRectF &, const QColor &)> paintIcon; // optional, instead of icon
    QPointer<QWidget> key;                                              // the section's first view
};

class SectionRail : public QWidget {
    Q_OBJECT

public:
    SectionRail(QList<RailSection> sections, int active, std::function<void(int)> onSelect,
                QMargins insets = {}, const SectionRailStyle &st = SectionRailStyle::standard(),
                QWidget *parent = nullptr);

    int active() const { return m_active; }
    void setActive(int index);
    NavItem *item(int index) const { return m_items.value(index); }
    qsizetype count() const { return m_items.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const SectionRailStyle &m_st;
    QList<NavItem *> m_items;
    int m_active;
};
