#pragma once

// The two halves of a data screen: the black IdentityBand at the top and the BandSheet below it
// that carries the scrolling content; BandRoom tells the fold how much height the sheet has.
//
//   ┌──────────── IdentityBand (black) ────────────┐
//   │  padding · child                             │
//   ├─╮                                          ╭─┤  BandSheet: black behind, bg body with
//   │ ╰──────────────────────────────────────────╯ │  sheetRadius top corners (flat: bg only)
//   │  child                                       │
//   └──────────────────────────────────────────────┘

#include "ui/design/band_style.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

class BandFold;

class IdentityBand : public QWidget {
    Q_OBJECT

public:
    // Owns child.
    IdentityBand(QWidget *child, QMargins padding, const BandStyle &st = BandStyle::standard(),
                 QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const BandStyle &m_st;
    QWidget *m_child;
};

class BandSheet : public QWidget {
    Q_OBJECT

public:
    // Owns child.
    BandSheet(QWidget *child, bool flat = false, const BandStyle &st = BandStyle::standard(),
              QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool flat() const { return m_flat; }
    void setFlat(bool flat);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const BandStyle &m_st;
    QWidget *m_child;
    QWidget *m_corners;
    bool m_flat;
};

class BandRoom : public QWidget {
    Q_OBJECT

public:
    // Owns sheet; the fold hears the sheet's height on every layout.
    BandRoom(BandFold *fold, BandSheet *sheet, QWidget *parent = nullptr);

    BandSheet *sheet() const { return m_sheet; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<BandFold> m_fold;
    BandSheet *m_sheet;
};
