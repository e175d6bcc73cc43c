#pragma once

// The global filter sheet: every tap applies and stores its choice at once (through FilterState);
// the apply button only closes the sheet. It owns no state: the chips and the reset button follow
// the filters whenever they notify.
//
//   ┌ GamerDragHandle ───────────────────────────────────────────────┐
//   │ tune 22  "Filtros Globais"      [↺ Restaurar padrão (Todos)] [×]│  header, fixed
//   │ hint                                                            │
//   ├─ 1 px outline ─────────────────────────────────────────────────┤
//   │ 20 │ caption / 8 / chips (wrap 8×8) / 18 ... last 22           │  scrolls
//   │    │ [✓ Aplicar filtros em cascata]  (gold, full width)          │
//   └────────────────────────────────────────────────────────────────┘

#include "services/filter_usage.h"
#include "state/tag_item.h"

#include "ui/widgets/tap_surface.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class FilterState;
class HomeShellState;
class SavedTagsState;
class TextLabel;

// A choice chip: label in Hub::title 12, 14×9 padding, 12-px corners. Selected: accent fill under a
// 1.4-px accent border, a 14-px check and 5 px before the label, both in onAccent; otherwise
// surfaceHi under a 1-px outline, the label in Hub::text. Changes fade over 150 ms.
class FilterOptionChip : public TapSurface {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using SelectedFn = std::function<bool()>;

    static constexpr int kPadH = 14;
    static constexpr int kPadV = 9;
    static constexpr qreal kRadius = 12;
    static constexpr qreal kCheckSize = 14;
    static constexpr int kCheckGap = 5;
    static constexpr int kFadeMs = 150;

    FilterOptionChip(TextFn label, SelectedFn selected, TapFn onTap, QWidget *parent = nullptr);

    QString label() const { return m_label(); }
    bool isSelected() const { return m_selected; }
    // Re-reads the selected flag; a change fades in.
    void sync();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextFn m_label;
    SelectedFn m_selectedFn;
    bool m_selected;
    AnimationController *m_fade;
};

class GlobalFilterSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMaxHeightShare = 0.88;

    // Both must outlive the sheet.
    GlobalFilterSheet(FilterState &filters, SavedTagsState &clans, QWidget *parent = nullptr);

    // Opens the sheet for the shell's filters inside a "filters" usage screen; when it has closed,
    // by any means, tells the state (filtersSheetClosed with before).
    static QCoro::Task<void> openFor(QWidget *context, QPointer<HomeShellState> state,
                                     filter_usage::Snapshot before);

    // The presets in the order shown: "month", "last", "7", "30".
    static QStringList periodPresets();
    // The war formats in the order shown: none, then 2, 5, 10, 15, 20, 25, 30, 40, 45, 50.
    static QList<std::optional<int>> teamSizes();
    // The store's shown clans sorted by display name, compared in lower case.
    static QList<TagItem> clanList(const SavedTagsState &clans);

    QList<FilterOptionChip *> chips() const { return m_chips; }
    // The chip by its object name ("filter_chip_..."); nullptr when absent.
    FilterOptionChip *chip(const QString &name) const;
    // The reset button; hidden while no filter is active.
    QWidget *resetButton() const { return m_reset; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // As tall as the content at that width, at most kMaxHeightShare of the window.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    // Keeps the maximum height at kMaxHeightShare of the window the sheet is in.
    void followWindow();
    bool floating() const;
    FilterOptionChip *addChip(QWidget *row, const QString &name, FilterOptionChip::TextFn label,
                              FilterOptionChip::SelectedFn selected, std::function<void()> onTap);

    FilterState &m_filters;
    QList<TagItem> m_clans;
    QWidget *m_header = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_reset = nullptr;
    QList<FilterOptionChip *> m_chips;
    QPointer<QWidget> m_window;
};
