#pragma once

// BandCardRow: band cards side by side. The visible entries (without a notifier, or with it on)
// share the width: each is (width − (n − 1) × cardRowGap) / n wide, with cardRowGap between
// neighbours; their heights follow the layout module's equal-height rule (matchFirst passed on).
// A hidden entry takes no space and is not painted, but keeps its state. Switching a notifier
// re-divides the width at once.
//
//   |<--- w --->|gap|<--- w --->|gap|<--- w --->|

#include "ui/design/band_style.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class BoolNotifier;

class BandCardRow : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        QWidget *card = nullptr;       // owned by the row
        BoolNotifier *shown = nullptr; // optional; not owned
    };

    explicit BandCardRow(QList<Entry> entries, bool matchFirst = false,
                         const BandStyle &st = BandStyle::standard(), QWidget *parent = nullptr);

    int visibleCount() const;
    // The card width for the row width (0 without visible entries).
    qreal cardWidth(int rowWidth) const;
    // Each entry's rectangle at the row width, in entry order; empty for hidden entries.
    QList<QRect> place(int rowWidth) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void relayout();

    const BandStyle &m_st;
    QList<Entry> m_entries;
    QList<QPointer<BoolNotifier>> m_notifiers;
    bool m_matchFirst;
};
