#pragma once

// A chart widget painted in two layers: the static layer (axes, grid, series) is kept in a
// LayerCache and painted again only after invalidateLayer(), a resize, a change of the pixel ratio,
// the palette or the language; the overlay (hover, tooltip) is painted over it on every frame.

#include "ui/charts/layer_cache.h"

#include <QWidget>

class CachedChart : public QWidget {
    Q_OBJECT

public:
    explicit CachedChart(QWidget *parent = nullptr);

    // How many times the static layer was painted (not drawn from the cache).
    int layerPaints() const { return m_layer.paints(); }

protected:
    // The static layer, from (0, 0) over size.
    virtual void paintLayer(QPainter &p, QSizeF size) const = 0;
    // What moves with the pointer; nothing by default.
    virtual void paintOverlay(QPainter &p, QSizeF size) const;
    // The opacity the static layer is drawn at (a dimmed layer under a highlight).
    virtual qreal layerOpacity() const { return 1; }
    // The data or a transition changed what the static layer shows.
    void invalidateLayer();
    // Grows with every invalidateLayer(): a key for pictures kept beside the layer.
    int layerGeneration() const { return m_generation; }
    // The pixel ratio of what p paints on: the backing store, or a picture the widget is rendered into.
    qreal paintRatio(const QPainter &p) const;
    // On a turn of its own: makes the static layer's picture for the current size and runs
    // prepareLayer(), so that the first paint does not pay for them (for a resize).
    void prepareLayerSoon();
    // What a subclass makes ahead of the first paint of the layer.
    virtual void prepareLayer() {}

    void paintEvent(QPaintEvent *event) override;

private:
    chart_kit::LayerCache<int> m_layer;
    int m_generation = 0;
    bool m_preparing = false;
};
