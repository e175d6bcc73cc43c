/*
 * Keeps a generation number that every invalidation raises and that paintEvent passes to the layer
 * cache as its key, so a repaint for hover alone leaves the key as it was.
 */
#include "ui/charts/cached_chart.h"

#include "ui/design/ui_events.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTimer>

CachedChart::CachedChart(QWidget *parent) : QWidget(parent)
{
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, &CachedChart::invalidateLayer);
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &CachedChart::invalidateLayer);
}

void CachedChart::paintOverlay(QPainter &, QSizeF) const {}

void CachedChart::invalidateLayer()
{
    ++m_generation;
    update();
}

qreal CachedChart::paintRatio(const QPainter &p) const
{
    // A widget rendered into a picture has another target than its own window, so the ratio comes
    // from the engine's device.
    const QPaintDevice *target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    return target ? target->devicePixelRatioF() : devicePixelRatioF();
}

void CachedChart::prepareLayerSoon()
{
    // Calls made before the timer fires fold into one, which reads the size only when it runs.
    if (m_preparing)
        return;
    m_preparing = true;
    QTimer::singleShot(0, this, [this] {
        m_preparing = false;
        if (width() <= 0 || height() <= 0)
            return;
        m_layer.reserve(QSizeF(size()), devicePixelRatioF());
        prepareLayer();
    });
}

void CachedChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF s(size());
    const qreal dpr = paintRatio(p);
    p.setOpacity(layerOpacity());
    m_layer.paint(p, QRectF(QPointF(0, 0), s), dpr, m_generation,
                  [this](QPainter &layer, QSizeF size) { paintLayer(layer, size); });
    // The overlay stays at full strength over a dimmed layer.
    p.setOpacity(1);
    paintOverlay(p, s);
}
