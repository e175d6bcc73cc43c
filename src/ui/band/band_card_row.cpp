/*
 * Lays out cards in one row by hand, without a QLayout. place() is the single source of geometry:
 * heightForWidth() measures its rectangles, and relayout() applies them and shows or hides the
 * cards. A notifier change, a resize or a layout request from a card leads back to relayout().
 */
#include "ui/band/band_card_row.h"

#include "core/bool_notifier.h"
#include "ui/design/app_layout.h"
#include "ui/widgets/equal_height_row.h"

#include <QEvent>

#include <limits>

// The style is kept by reference, so it must outlive the row.
BandCardRow::BandCardRow(QList<Entry> entries, bool matchFirst, const BandStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_entries(std::move(entries)), m_matchFirst(matchFirst)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const Entry &e : m_entries) {
        e.card->setParent(this);
        // Null notifiers are appended too, which keeps this list index for index with m_entries. A
        // notifier that is destroyed later reads as null, and its entry then counts as visible.
        m_notifiers.append(e.shown);
        if (e.shown)
            connect(e.shown, &BoolNotifier::changed, this, &BandCardRow::relayout);
    }
    relayout();
}

int BandCardRow::visibleCount() const
{
    int n = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        n += !m_notifiers[i] || m_notifiers[i]->value();
    return n;
}

qreal BandCardRow::cardWidth(int rowWidth) const
{
    const int n = visibleCount();
    // Three visible cards in 620 px with a gap of 10 get (620 − 20) / 3 = 200 each.
    return n == 0 ? 0 : (rowWidth - (n - 1) * qreal(m_st.cardRowGap)) / n;
}

QList<QRect> BandCardRow::place(int rowWidth) const
{
    const qreal w = cardWidth(rowWidth);
    QList<QSizeF> sizes;
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_notifiers[i] && !m_notifiers[i]->value())
            continue;
        QWidget *card = m_entries[i].card;
        // The height is measured at the width rounded down, 206 for 206.67, while the rectangle
        // keeps the fraction.
        const int wide = int(w);
        const int height = card->hasHeightForWidth()
                               ? card->heightForWidth(wide)
                               : card->sizeHint().expandedTo(card->minimumSize()).boundedTo(card->maximumSize()).height();
        sizes.append(QSizeF(w, height));
        shown.append(i);
    }
    const EqualHeightRowPlacement placed =
        placeEqualHeightRow(sizes, std::numeric_limits<qreal>::max(), m_matchFirst);
    // Entries that are not shown keep a null rectangle, which relayout() takes as a sign to hide
    // the card.
    QList<QRect> rects(m_entries.size());
    qreal x = 0;
    for (qsizetype k = 0; k < shown.size(); ++k) {
        // The position adds up in fractions and each rectangle is turned into pixels separately,
        // so rounding doesn't pile up along the row.
        if (k > 0)
            x += m_st.cardRowGap;
        const QRectF r(x, 0, w, placed.rects.value(k).height());
        rects[shown[k]] = AppLayout::pixelRect(r);
        x += w;
    }
    return rects;
}

int BandCardRow::heightForWidth(int width) const
{
    int h = 0;
    // QRect::bottom() is the last row inside, hence the + 1; a null rectangle has bottom −1 and so
    // adds nothing.
    for (const QRect &r : place(width))
        h = std::max(h, r.bottom() + 1);
    return h;
}

QSize BandCardRow::sizeHint() const
{
    const int w = 320;
    return {w, heightForWidth(w)};
}

QSize BandCardRow::minimumSizeHint() const
{
    return {0, 0};
}

void BandCardRow::relayout()
{
    const QList<QRect> rects = place(width());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        QWidget *card = m_entries[i].card;
        if (rects[i].isNull() || (m_notifiers[i] && !m_notifiers[i]->value())) {
            card->hide();
            continue;
        }
        card->setGeometry(rects[i]);
        card->show();
    }
    // The row's height depends on which cards show and how high they are, so the parent layout has
    // to ask again.
    updateGeometry();
}

void BandCardRow::resizeEvent(QResizeEvent *)
{
    relayout();
}

bool BandCardRow::event(QEvent *event)
{
    // A card's height changed (its fold moved): place them again.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}
