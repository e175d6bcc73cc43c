#pragma once

// The metric detail page: one hub metric of a clan or a player over a period, with its own copy of
// the filters. Top to bottom: the metric chips, the filter card, then the loader, the loaded body
// or the error card. The state lives in a MetricDetailController; the page binds and forwards.
//
//   [←] <metric label>                                           [?]   bar on bg, 64
//       name  (duel: A vs B)
//   [chip][chip][chip] …                                         one per metric, wraps
//   ┌ filter card ─ tune  Period and filters / summary   Change ┐
//   │ period, mode, war type, team size chips (while open)       │
//   │ ─ Comparing with dd/MM – dd/MM                   [switch] │  not in a duel
//   └────────────────────────────────────────────────────────────┘
//   body (≤ 1120, centred)

#include "services/analytics/metric_detail_controller.h"

#include <QPointer>
#include <QWidget>

class HubChip;
class HubSwitch;
class QVBoxLayout;
class StatsRepository;
class TextLabel;
class UsageScreen;

class MetricDetailScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMaxWidth = 1120;

    MetricDetailScreen(MetricDetailArgs args, HubSource source, QWidget *parent = nullptr);
    ~MetricDetailScreen() override;

    // Pushes the page over the context's window for the repository's data.
    static void open(QWidget *context, MetricDetailArgs args, StatsRepository &repository);

    MetricDetailController &controller() const { return *m_controller; }
    UsageScreen *usageScreen() const { return m_usage; }
    QList<HubChip *> metricChips() const { return m_metricChips; }
    QWidget *filterToggle() const { return m_filterToggle; }
    bool filtersOpen() const { return m_filtersOpen; }
    void setFiltersOpen(bool open);
    // What stands in the body slot now: the loader, the body or the error card.
    QWidget *bodyWidget() const { return m_body; }
    HubSwitch *compareSwitch() const { return m_compareSwitch; }
    void openFullscreen();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildBar();
    void rebuildChips();
    void rebuildFilters();
    void rebuildBody();
    void syncUsage();
    QWidget *errorCard();

    MetricDetailController *m_controller;
    TextLabel *m_title = nullptr;
    UsageScreen *m_usage = nullptr;
    QWidget *m_chipsHost = nullptr;
    QList<HubChip *> m_metricChips;
    QVBoxLayout *m_filterSlot = nullptr;
    QWidget *m_filterCard = nullptr;
    QWidget *m_filterToggle = nullptr;
    HubSwitch *m_compareSwitch = nullptr;
    QVBoxLayout *m_bodySlot = nullptr;
    QWidget *m_body = nullptr;
    bool m_filtersOpen = false;
};
