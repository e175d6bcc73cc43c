/*
 * Builds the band, its drag wrapper and the sheet with its scroll list, then moves the same
 * IdentityBand between the wrapper and the top of the list as the window's shape changes. Resize
 * and show events lead to sync(), which asks the fold and passes its answer to arrange().
 */
#include "ui/band/band_scaffold.h"

#include "ui/band/band_drag_area.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/band/band_sheet.h"
#include "ui/band/sheet_grip.h"

#include <QVBoxLayout>

BandScaffold::BandScaffold(BandFold *fold, QWidget *bandContent, QMargins bandPadding, QWidget *content,
                           const BandStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_fold(fold), m_content(content)
{
    m_band = new IdentityBand(bandContent, bandPadding, st);
    m_drag = fold->bandDrag(m_band);

    m_column = new QWidget;
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_listTop = new QWidget;
    auto *topLayout = new QVBoxLayout(m_listTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(new BandSheet(new SheetGrip(st), false, st));
    m_grip = new SheetGrip(st);
    m_columnLayout->addWidget(m_listTop);
    m_columnLayout->addWidget(m_grip);
    m_columnLayout->addWidget(content);
    // Takes up spare height so that short content stays at the top.
    m_columnLayout->addStretch(1);
    m_listTop->hide();

    m_list = fold->wheelListener(new BandScrollArea);
    m_list->setContent(m_column);
    m_sheet = new BandSheet(m_list, false, st);
    m_room = new BandRoom(fold, m_sheet);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_drag);
    layout->addWidget(m_room, 1);
}

BandFold *BandScaffold::fold() const
{
    return m_fold;
}

void BandScaffold::arrange(bool bandInList)
{
    if (bandInList == m_bandInList)
        return;
    m_bandInList = bandInList;
    // The casts rely on this constructor and BandDragArea's both installing a QVBoxLayout.
    auto *top = static_cast<QVBoxLayout *>(m_listTop->layout());
    auto *dragLayout = static_cast<QVBoxLayout *>(m_drag->layout());
    if (bandInList) {
        // The drag wrapper's event filter stays on the band here; its move() refuses to start
        // drags in short landscape.
        dragLayout->removeWidget(m_band);
        top->insertWidget(0, m_band);
    } else {
        top->removeWidget(m_band);
        dragLayout->addWidget(m_band);
    }
    // Changing a widget's parent hides it in Qt.
    m_band->show();
    m_listTop->setVisible(bandInList);
    m_grip->setVisible(!bandInList);
    m_drag->setVisible(!bandInList);
    m_sheet->setFlat(bandInList);
}

void BandScaffold::sync()
{
    if (!m_fold)
        return;
    // Must precede arrange(), because shortLandscape() holds the answer of the latest sync.
    m_fold->sync(this);
    arrange(m_fold->shortLandscape());
}

void BandScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sync();
}

void BandScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
}
