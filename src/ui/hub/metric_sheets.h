#pragma once

// The two sheets that explain the hub metrics: the metric info sheet (one metric: what it means,
// how it is calculated, whether more is better) and the metrics guide (every metric of the clan or
// the player set, in set order). Both hold no state and close with no result.

#include "data/hub/hub_metric.h"

#include <QColor>
#include <QWidget>

namespace hub_widgets {

// The info sheet of a metric: its label, subtitle, description and calculation, its icon, its
// sense, in Hub::accent.
void showMetricExplanationDialog(QWidget *context, HubMetric metric);
// The info sheet from texts already in the current language.
void showMetricInfoSheet(QWidget *context, const QString &title, const QString &subtitle, const QString &description,
                         const QString &formula, const QString &icon, const QColor &color, bool higherIsBetter);
// The guide of the nine clan metrics (isClan) or the seven player metrics.
void showAllMetricsGuide(QWidget *context, bool isClan);

} // namespace hub_widgets

//   handle 44×4 / 18 / [tile 48 icon 26] 14 title (18) / subtitle (12, colour)  [×] / 18
//   "What it means" / 6 / description / 18 / "Calculation formula" / 6 / [calc glyph 10 formula]
//   / 16 / [trend glyph 8 sense text] / 20 / [ Got it ] 46 tall
class MetricInfoSheet : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString title;
        QString subtitle;
        QString description;
        QString formula;
        QString icon;
        QColor color;
        bool higherIsBetter = true;
    };

    explicit MetricInfoSheet(Fields fields, QWidget *parent = nullptr);

    const Fields &fields() const { return m_fields; }
    // "trending_up_rounded" or "trending_down_rounded".
    QString senseIcon() const;
    QString senseText() const;
    QColor senseColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fields m_fields;
};

// The metrics guide: a panel at most 640 px wide with its header and one card per metric of the
// set, 12 px apart, scrolling.
class MetricsGuide : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 640;

    MetricsGuide(bool isClan, bool floating, QWidget *parent = nullptr);

    QList<HubMetric> metrics() const { return m_metrics; }
    // The metric cards, in order.
    QList<QWidget *> cards() const { return m_cards; }
    bool isFloating() const { return m_floating; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<HubMetric> m_metrics;
    QList<QWidget *> m_cards;
    bool m_floating;
    QWidget *m_panel;
};
