#pragma once

// BandCompactRow: the one-line form of a band card, rowHeight tall, vertically centred:
//
//   [leading in rowLeadingBox] rowLeadingGap title… [rowTrailingGap trailing]
//   [rowTrailingGap trailing2] rowChevronGap [chevron rowChevronSize]
//
// The title is Hub::body(rowTitleSize, rowTitle, rowTitleWeight), one line with an ellipsis,
// taking the width the others leave.

#include "ui/design/band_style.h"

#include <QWidget>

class BandCompactRow : public QWidget {
    Q_OBJECT

public:
    // Owns leading, trailing and trailing2; trailing and trailing2 may be null.
    BandCompactRow(QWidget *leading, QString title, QWidget *trailing = nullptr, QWidget *trailing2 = nullptr,
                   const BandStyle &st = BandStyle::standard(), QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // A row that opens nothing shows no chevron (its place goes to the title).
    void setChevronShown(bool shown);
    bool chevronShown() const { return m_chevronShown; }
    // The title's box and the chevron's box in the row (empty without the chevron).
    QRectF titleRect() const { return m_titleRect; }
    QRectF chevronRect() const { return m_chevronRect; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    const BandStyle &m_st;
    QWidget *m_leading;
    QString m_title;
    QWidget *m_trailing;
    QWidget *m_trailing2;
    QRectF m_titleRect;
    QRectF m_chevronRect;
    bool m_chevronShown = true;
};
