#pragma once

// A chart's static layer kept between frames: a pixmap at the device pixel ratio, painted again
// only when the size, the ratio or the caller's key change, or after invalidate() (data, palette,
// language). Whatever moves with the pointer is painted over it every frame.
//
//   cache.paint(p, rect, dpr, key, [&](QPainter &bp, QSizeF size) { paintBackground(bp, size); });
//   paintPins(p, rect);

#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

namespace chart_kit {

template <typename Key = int>
class LayerCache {
public:
    // Draws the layer at rect's top left, painting it first with paintLayer(painter, size) (from
    // (0, 0), on a transparent background) when nothing is kept for this size, ratio and key.
    template <typename PaintFn>
    void paint(QPainter &p, const QRectF &rect, qreal dpr, const Key &key, PaintFn &&paintLayer)
    {
        if (!isCachedFor(rect.size(), dpr, key)) {
            reserve(rect.size(), dpr);
            m_pixmap.fill(Qt::transparent);
            {
                QPainter layer(&m_pixmap);
                std::forward<PaintFn>(paintLayer)(layer, rect.size());
            }
            m_size = rect.size();
            m_dpr = dpr;
            m_key = key;
            ++m_paints;
        }
        p.drawPixmap(rect.topLeft(), m_pixmap);
    }

    // Makes the picture for size and ratio now, unless the one kept has their pixels: its first write
    // costs the system's page faults (a few ms for a wide chart), which a turn before the first
    // paint can take.
    void reserve(QSizeF size, qreal dpr)
    {
        const QSize pixels = (size * dpr).toSize().expandedTo(QSize(1, 1));
        if (m_pixmap.size() == pixels && m_pixmap.devicePixelRatio() == dpr)
            return;
        m_pixmap = QPixmap(pixels);
        m_pixmap.setDevicePixelRatio(dpr);
        m_pixmap.fill(Qt::transparent);
    }

    void invalidate() { m_key.reset(); }
    bool isCached() const { return m_key.has_value(); }
    bool isCachedFor(QSizeF size, qreal dpr, const Key &key) const
    {
        return m_key && *m_key == key && m_size == size && m_dpr == dpr;
    }
    // How many times the layer was painted (not drawn from the cache).
    int paints() const { return m_paints; }

private:
    QPixmap m_pixmap;
    QSizeF m_size;
    qreal m_dpr = 0;
    std::optional<Key> m_key;
    int m_paints = 0;
};

} // namespace chart_kit
