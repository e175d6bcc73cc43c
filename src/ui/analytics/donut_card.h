#pragma once

// How a set of attacks splits into 3 stars, 2 stars and 1 star or a fail, as a donut with a centre
// label, legend chips and an explanation box. Hovering a slice shows it; tapping a slice or its
// chip pins it.
//
//   [◔] Star Distribution                                            76
//   donut 205 (full screen 260..440, scaled)                         12
//   (■ 3★ 12 40%) (■ 2★ 9 30%) (■ 1★/Fail 9 30%)                     8
//   ┌ 3★ rate: 40.0%  ·  Safe (2★+): 70.0% … ─────────────────────┐ 10

#include "ui/charts/cached_chart.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

class AnimationController;
class PillChip;

enum class StarSlice { three, two, fail };

namespace donut_model {

struct Counts {
    qint64 three = 0;
    qint64 two = 0;
    qint64 fail = 0;
    qint64 total() const { return three + two + fail; }
};

qint64 count(const Counts &c, StarSlice s);
// count / total × 100, 0 when the total is below 1.
double share(const Counts &c, StarSlice s);
QList<StarSlice> drawn(const Counts &c);
QString label(StarSlice s);
QString name(StarSlice s);
QColor color(StarSlice s);
QString description(StarSlice s);
// The share's ring title, only from 7 %.
std::optional<QString> ringTitle(const Counts &c, StarSlice s);
// The explanation without an active slice.
QString summary(const Counts &c);
// "3★: 12 (40%), …" over the drawn slices.
QString accessibleText(const Counts &c);
// hovered when set, else pinned.
std::optional<StarSlice> active(std::optional<StarSlice> hovered, std::optional<StarSlice> pinned);
// The chart box: 205, full screen the offered height less 200 in 260..440.
int chartHeight(bool fullscreen, std::optional<QSizeF> available);

} // namespace donut_model

class DonutChart : public CachedChart {
    Q_OBJECT

public:
    DonutChart(donut_model::Counts counts, bool fullscreen, qreal scale, QWidget *parent = nullptr);

    // New counts: the sections move from the old ones over 150 ms.
    void setCounts(donut_model::Counts counts);
    // Draws `from` first and moves to this chart's counts (a chart rebuilt over an older one).
    void animateFrom(donut_model::Counts from);
    const donut_model::Counts &counts() const { return m_counts; }
    // 0..1 through a change of the counts, and through a change of the active slice.
    qreal change() const;
    qreal switchProgress() const;

    void setActive(std::optional<StarSlice> active);
    // The drawn slice under a point, or none.
    std::optional<StarSlice> sliceAt(QPointF at) const;
    // The middle of a drawn slice's ring.
    QPointF pointIn(StarSlice s) const;

    std::function<void(std::optional<StarSlice>)> onHover;
    std::function<void(StarSlice)> onTap;

protected:
    // The slices; the active one, the ring titles and the centre label are painted over them.
    void paintLayer(QPainter &p, QSizeF size) const override;
    void paintOverlay(QPainter &p, QSizeF size) const override;
    qreal layerOpacity() const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // A drawn slice: start and sweep in degrees, clockwise from the top.
    struct Section {
        StarSlice slice;
        qreal start;
        qreal sweep;
    };
    QList<Section> sections() const;
    // grow 0..1: how far the active slice stands out.
    void paintSlice(QPainter &p, QPointF centre, const Section &section, qreal grow) const;
    void paintCentre(QPainter &p, QPointF centre, std::optional<StarSlice> active) const;
    void paintTitles(QPainter &p, const QList<Section> &sections) const;
    // The active slice at an opacity and grow; at rest (both 1) from its kept picture.
    void paintActiveSlice(QPainter &p, QPointF centre, const Section &section, qreal opacity, qreal grow) const;
    // A picture kept for the ring's box, painted again after a change of the layer, the box or the ratio.
    using Picture = chart_kit::LayerCache<std::pair<int, QPoint>>;
    template <typename PaintFn>
    void paintKept(QPainter &p, Picture &picture, const QRect &box, PaintFn &&paint) const;
    // What the ring, its titles and the centre label cover.
    QRect ringRect() const;
    qreal hole() const { return m_fullscreen ? 64 * m_scale : 52; }
    qreal ring() const { return m_fullscreen ? 32 * m_scale : 26; }

    donut_model::Counts m_counts;
    donut_model::Counts m_fromCounts;
    bool m_fullscreen;
    qreal m_scale;
    std::optional<StarSlice> m_active;
    std::optional<StarSlice> m_fromActive;
    AnimationController *m_change;
    AnimationController *m_switch;
    bool m_pressed = false;
    // The grown slices, the ring titles and the centre labels (none, then per slice): a hover
    // moves between these without laying their paths and texts out again.
    mutable std::array<Picture, 3> m_slicePictures;
    mutable Picture m_titlesPicture;
    mutable std::array<Picture, 4> m_centrePictures;
};

class StarDistributionDonutCard : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        donut_model::Counts counts;
        bool fullscreen = false;
        bool fill = false;
        std::optional<QSizeF> fullscreenSize;
    };

    explicit StarDistributionDonutCard(Fields fields, QWidget *parent = nullptr);

    std::optional<StarSlice> pinned() const { return m_pinned; }
    std::optional<StarSlice> hovered() const { return m_hovered; }
    std::optional<StarSlice> activeSlice() const { return donut_model::active(m_hovered, m_pinned); }
    void togglePinned(StarSlice s);
    void setHovered(std::optional<StarSlice> s);
    // Keeps the pinned slice of a card rebuilt in this one's place.
    void setPinned(std::optional<StarSlice> s);
    DonutChart *chart() const { return m_chart; }
    QList<PillChip *> chips() const { return m_chips; }
    QString centreKey() const;
    QString infoText() const;
    void openFullscreen();

private:
    void refresh();

    Fields m_fields;
    std::optional<StarSlice> m_pinned;
    std::optional<StarSlice> m_hovered;
    DonutChart *m_chart = nullptr;
    QWidget *m_chipBox = nullptr;
    // The explanation box.
    QWidget *m_info = nullptr;
    QList<PillChip *> m_chips;
};
