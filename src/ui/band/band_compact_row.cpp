/*
 * A row of fixed height with a leading widget, a title, up to two trailing widgets and an optional
 * chevron. The widgets are real children, while the title and chevron are painted. place()
 * positions the children and stores the two rectangles that paintEvent() draws into, so whatever
 * alters the geometry must run it before the repaint.
 */
#include "ui/band/band_compact_row.h"

#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"

#include <QPainter>

BandCompactRow::BandCompactRow(QWidget *leading, QString title, QWidget *trailing, QWidget *trailing2,
                               const BandStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_leading(leading), m_title(std::move(title)), m_trailing(trailing),
      m_trailing2(trailing2)
{
    // Each of the three may be null; those given become children, and so are owned by the row.
    for (QWidget *w : {m_leading, m_trailing, m_trailing2}) {
        if (w)
            w->setParent(this);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(st.rowHeight);
    // The colours are fetched while painting, so a repaint is enough after a palette change.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

void BandCompactRow::setChevronShown(bool shown)
{
    if (shown == m_chevronShown)
        return;
    m_chevronShown = shown;
    place();
    update();
}

void BandCompactRow::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    // The title's rectangle doesn't depend on its text, so no new placement is needed.
    m_title = title;
    update();
}

QSize BandCompactRow::sizeHint() const
{
    return {m_st.rowLeadingBox + m_st.rowLeadingGap + 80 + m_st.rowChevronGap + int(m_st.rowChevronSize),
            m_st.rowHeight};
}

QSize BandCompactRow::minimumSizeHint() const
{
    return {0, m_st.rowHeight};
}

void BandCompactRow::resizeEvent(QResizeEvent *)
{
    place();
}

void BandCompactRow::place()
{
    const qreal h = height();
    // The size a view asks for, within its own limits (a fixed width wins over its hint).
    auto wish = [](const QWidget *w) {
        return w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    };
    auto centreIn = [h, wish](QWidget *w, qreal x, qreal boxWidth) {
        // Capping the size at the box and the row height keeps the centring offsets from going
        // negative.
        const QSize s = wish(w).boundedTo(QSize(int(boxWidth), int(h)));
        w->setGeometry(int(std::lround(x + (boxWidth - s.width()) / 2)), int(std::lround((h - s.height()) / 2)),
                       s.width(), s.height());
    };
    if (m_leading)
        centreIn(m_leading, 0, m_st.rowLeadingBox);
    // The free right edge moves leftwards as parts are placed. With a width of 300, a 16 px
    // chevron and a gap of 8 it drops to 276; a 40 px trailing widget then starts at 236.
    qreal right = width();
    if (m_chevronShown) {
        m_chevronRect = QRectF(right - m_st.rowChevronSize, (h - m_st.rowChevronSize) / 2, m_st.rowChevronSize,
                               m_st.rowChevronSize);
        right -= m_st.rowChevronSize + m_st.rowChevronGap;
    } else {
        m_chevronRect = QRectF();
    }
    // m_trailing2 goes first and so ends up outermost, with m_trailing to its left. A missing
    // widget takes neither width nor gap.
    for (QWidget *w : {m_trailing2, m_trailing}) {
        if (!w)
            continue;
        // The box is as wide as the widget wishes, so centring only matters vertically here.
        const qreal wide = wish(w).width();
        centreIn(w, right - wide, wide);
        right -= wide + m_st.rowTrailingGap;
    }
    // The leading box is reserved even without a leading widget, so titles of rows with the same
    // style line up.
    const qreal left = m_st.rowLeadingBox + m_st.rowLeadingGap;
    // When the trailing parts leave no room, the title gets width 0 instead of a negative one.
    m_titleRect = QRectF(left, 0, std::max<qreal>(0, right - left), h);
}

void BandCompactRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextStyle &title = Hub::body(m_st.rowTitleSize, m_st.rowTitle(), m_st.rowTitleWeight);
    const qreal lineHeight = title.lineSpacing();
    // A box one line high is centred in the row, which is why the text itself is aligned to the
    // top.
    const QRectF line(m_titleRect.left(), (height() - lineHeight) / 2, m_titleRect.width(), lineHeight);
    drawText(p, line, title, m_title, Qt::AlignLeft | Qt::AlignTop, 1);
    if (m_chevronShown)
        icons::paint(p, m_chevronRect, m_st.rowChevron, m_st.rowChevronColor(), m_st.rowChevronSize);
}
