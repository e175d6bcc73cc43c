#pragma once

// BandScaffold: how a data screen assembles its folding band, in the two arrangements the fold
// decides between at every sync.
//
// Normal windows:                        Short landscape windows:
//   ┌ BandDragArea(IdentityBand) ┐         ┌ BandRoom(BandSheet flat) ───────┐
//   ├ BandRoom(BandSheet) ───────┤         │ list: IdentityBand              │
//   │ list: SheetGrip            │         │       BandSheet(SheetGrip)      │
//   │       content …            │         │       content …                 │
//   └────────────────────────────┘         └─────────────────────────────────┘
//
// The list is a BandScrollArea bound to the fold (wheelListener); the band scrolls away with the
// content in a short landscape window.

#include "ui/design/band_style.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

class BandDragArea;
class BandFold;
class BandRoom;
class BandScrollArea;
class BandSheet;
class IdentityBand;
class QVBoxLayout;

class BandScaffold : public QWidget {
    Q_OBJECT

public:
    // Owns bandContent and content.
    BandScaffold(BandFold *fold, QWidget *bandContent, QMargins bandPadding, QWidget *content,
                 const BandStyle &st = BandStyle::standard(), QWidget *parent = nullptr);

    BandFold *fold() const;
    IdentityBand *band() const { return m_band; }
    BandDragArea *bandDrag() const { return m_drag; }
    BandRoom *room() const { return m_room; }
    BandSheet *sheet() const { return m_sheet; }
    BandScrollArea *list() const { return m_list; }
    QWidget *content() const { return m_content; }
    // Whether the band sits inside the list (short landscape).
    bool bandInList() const { return m_bandInList; }

    // Syncs the fold with the window and arranges for its answer.
    void sync();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange(bool bandInList);

    const BandStyle &m_st;
    QPointer<BandFold> m_fold;
    IdentityBand *m_band;
    BandDragArea *m_drag;
    BandRoom *m_room;
    BandSheet *m_sheet;
    BandScrollArea *m_list;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QWidget *m_listTop;      // short landscape: the band and a sheet holding a grip
    QWidget *m_grip;         // normal: the grip first in the list
    QWidget *m_content;
    bool m_bandInList = false;
};
