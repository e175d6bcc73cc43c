/*
 * Paints the two halves of the screen and reports the sheet's height to the fold. The band colour
 * lies behind the sheet and, through an overlay above the child, also in its top corners, so both
 * layers must use the same radius and switch together in setFlat(). A palette change repaints
 * both. BandRoom passes its new size to ensureRoom() on a resize, as long as the fold exists.
 */
#include "ui/band/band_sheet.h"

#include "ui/band/band_fold.h"
#include "ui/design/decoration.h"
#include "ui/design/ui_events.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <QVBoxLayout>

namespace {
QVBoxLayout *singleChildLayout(QWidget *owner, QWidget *child, QMargins margins)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    return layout;
}
// The band's colour in the sheet's two top corners, over the content: children are clipped to
// rectangles only, so content scrolled under the corners would otherwise show square.
class SheetCorners : public QWidget {
public:
    SheetCorners(const BandStyle &st, QWidget *parent) : QWidget(parent), m_st(st)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        // Taller than the overlay by the radius, so that the shape's lower edge falls outside and
        // only the two arcs leave band colour.
        const QRectF sheet(0, 0, width(), height() + m_st.sheetRadius);
        p.fillPath(outside.subtracted(roundedPath(sheet, CornerRadii::top(m_st.sheetRadius))), m_st.band());
    }

private:
    // Held by reference: the style passed in must outlive the widget.
    const BandStyle &m_st;
};

} // namespace

IdentityBand::IdentityBand(QWidget *child, QMargins padding, const BandStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_child(child)
{
    singleChildLayout(this, child, padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void IdentityBand::paintEvent(QPaintEvent *)
{
    band_fold::FrameScope frame;
    QPainter p(this);
    p.fillRect(rect(), m_st.band());
}

BandSheet::BandSheet(QWidget *child, bool flat, const BandStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_child(child), m_flat(flat)
{
    singleChildLayout(this, child, {});
    m_corners = new SheetCorners(st, this);
    m_corners->setVisible(!flat);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        update();
        m_corners->update();
    });
}

void BandSheet::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    m_corners->setVisible(!flat);
    update();
}

void BandSheet::resizeEvent(QResizeEvent *)
{
    // The overlay is in no layout, so its place is set by hand; a radius of 12.5 gives a height of
    // 13. Raising it keeps it above the child.
    m_corners->setGeometry(0, 0, width(), int(std::ceil(m_st.sheetRadius)));
    m_corners->raise();
}

void BandSheet::paintEvent(QPaintEvent *)
{
    band_fold::FrameScope frame;
    QPainter p(this);
    if (m_flat) {
        p.fillRect(rect(), m_st.sheet());
        return;
    }
    // Band colour goes first: the rounded sheet painted over it leaves that colour showing in the
    // corners.
    p.fillRect(rect(), m_st.band());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(QRectF(rect()), CornerRadii::top(m_st.sheetRadius)), m_st.sheet());
}

BandRoom::BandRoom(BandFold *fold, BandSheet *sheet, QWidget *parent)
    : QWidget(parent), m_fold(fold), m_sheet(sheet)
{
    singleChildLayout(this, sheet, {});
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void BandRoom::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    band_fold::FrameScope frame;
    if (m_fold)
        m_fold->ensureRoom(QSizeF(window()->size()), height());
}
