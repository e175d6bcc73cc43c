/*
 * Paints one shared rounded bar for three widgets, reading the colours at paint time and
 * repainting when the palette changes. SheetGrip and GamerDragHandle paint the bar themselves.
 * SheetTop only reserves space in its layout: the visible part is a separate strip, a sibling
 * under the same parent, and follow() keeps the strip's parent, geometry, visibility and stacking
 * in step with it.
 */
#include "ui/band/sheet_grip.h"

#include "ui/design/decoration.h"
#include "ui/design/ui_events.h"

#include <QEvent>
#include <QPainter>

namespace band_fold {

// topCentre is the middle of the bar's top edge: x = 100 with a bar 40 wide paints from 80 to 120.
// The painter keeps the changed hint, pen and brush, so a caller that paints on must set its own.
void paintGripBar(QPainter &p, const BandStyle &st, QPointF topCentre)
{
    const QRectF bar(topCentre.x() - st.gripBar.width() / 2, topCentre.y(), st.gripBar.width(),
                     st.gripBar.height());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(st.grip());
    p.drawRoundedRect(bar, st.gripRadius, st.gripRadius);
}

} // namespace band_fold

namespace {

void repaintOnTheme(QWidget *w)
{
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, w, qOverload<>(&QWidget::update));
}

// The drawn part of SheetTop, a sibling laid over the band.
class SheetTopStrip : public QWidget {
public:
    SheetTopStrip(const BandStyle &st, QWidget *parent) : QWidget(parent), m_st(st)
    {
        // The strip overlaps the band above, whose widgets must still get the presses made there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnTheme(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), CornerRadii::top(m_st.sheetRadius)), m_st.sheet());
        // Centred vertically: a strip 24 tall with a bar 4 high puts the bar's top at 10.
        band_fold::paintGripBar(p, m_st, QPointF(width() / 2.0, (height() - m_st.gripBar.height()) / 2));
    }

private:
    const BandStyle &m_st;
};

} // namespace

SheetGrip::SheetGrip(const BandStyle &st, QWidget *parent) : QWidget(parent), m_st(st)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(st.gripBoxHeight);
    repaintOnTheme(this);
}

QSize SheetGrip::sizeHint() const
{
    return {int(m_st.gripBar.width()), m_st.gripBoxHeight};
}

QRectF SheetGrip::barRect() const
{
    return {width() / 2.0 - m_st.gripBar.width() / 2, qreal(m_st.gripTop), m_st.gripBar.width(),
            m_st.gripBar.height()};
}

void SheetGrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    band_fold::paintGripBar(p, m_st, QPointF(width() / 2.0, m_st.gripTop));
}

SheetTop::SheetTop(const BandStyle &st, QWidget *parent) : QWidget(parent), m_st(st)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(st.sheetTopHeight);
    // Makes the strip at once when a parent is given; otherwise ParentChange does it later.
    follow();
}

SheetTop::~SheetTop()
{
    // The strip belongs to the parent, so it would outlive this widget. If the parent has already
    // deleted it, the QPointer is null and this does nothing.
    delete m_strip;
}

QSize SheetTop::sizeHint() const
{
    return {int(m_st.gripBar.width()), m_st.sheetTopHeight};
}

QRect SheetTop::stripGeometry() const
{
    // geometry() is already in the parent's coordinates, as the strip needs: laid out at y = 200
    // with an overlap of 20, the strip sits at 180.
    return geometry().translated(0, -m_st.sheetTopOverlap);
}

void SheetTop::follow()
{
    QWidget *parent = parentWidget();
    if (!parent) {
        delete m_strip;
        return;
    }
    // After a move to another parent the old strip is in the wrong widget, so a new one is made.
    if (!m_strip || m_strip->parentWidget() != parent) {
        delete m_strip;
        m_strip = new SheetTopStrip(m_st, parent);
    }
    m_strip->setGeometry(stripGeometry());
    // Visibility is asked relative to the parent: under a parent not shown yet, isVisible() would
    // be false and the strip would stay hidden when the parent appears.
    m_strip->setVisible(isVisibleTo(parent));
    // Siblings added later would otherwise cover the strip.
    m_strip->raise();
}

bool SheetTop::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        follow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

GamerDragHandle::GamerDragHandle(const BandStyle &st, QWidget *parent) : QWidget(parent), m_st(st)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repaintOnTheme(this);
}

QSize GamerDragHandle::sizeHint() const
{
    return m_st.gripBar.toSize();
}

QRectF GamerDragHandle::barRect() const
{
    return {width() / 2.0 - m_st.gripBar.width() / 2, height() / 2.0 - m_st.gripBar.height() / 2,
            m_st.gripBar.width(), m_st.gripBar.height()};
}

void GamerDragHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // barRect() gives the left corner while paintGripBar takes the centre, hence the half width
    // added back.
    band_fold::paintGripBar(p, m_st, barRect().topLeft() + QPointF(m_st.gripBar.width() / 2, 0));
}
