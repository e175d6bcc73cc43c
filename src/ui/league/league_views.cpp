/*
 * Paints the league screen's small marks directly with QPainter, each widget deriving its size
 * from its text or from a given pixel size. Hub colours are read inside the paint code, so a
 * palette change needs no more than the repaint that each constructor subscribes to; a colour
 * handed to a chip stays as given. The badge differs in being composed: the picture and the level
 * chip are child widgets, and the badge itself draws only when it has no picture.
 */
#include "ui/league/league_views.h"

#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/league/league_texts.h"
#include "ui/widgets/network_image.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

namespace {

const QString kStar = QStringLiteral("star_rounded");
const QString kShield = QStringLiteral("shield_outlined");
const QString kChevron = QStringLiteral("chevron_right_rounded");

// Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.4 gives 0.2, and
// a transparent colour stays transparent.
QColor leagueFaded(QColor c, qreal alpha)
{
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

// The widget is also the connection's context object, so the connection ends with it and the
// lambda cannot run on a destroyed widget. It only schedules a repaint: sizes are not recomputed,
// and colours cached outside paintEvent would stay old.
void repaintOnPalette(QWidget *w)
{
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, w, [w] { w->update(); });
}

// Used for both measuring and painting a chip, so the width asked for matches the font drawn.
const TextStyle &chipStyle(const QColor &color)
{
    return Hub::body(12, color, 700);
}

// The level of a badge, on top of its picture.
class LevelChip : public QWidget {
public:
    LevelChip(qint64 level, QWidget *parent) : QWidget(parent), m_text(QString::number(level))
    {
        // Presses pass through to what lies beneath, so the chip does not block a tap on the
        // badge's row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnPalette(this);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(Hub::body(10, Hub::text(), 800).font);
        // The width never falls below the height, so a single digit gets a round chip: text 7 px
        // wide needs 13, and a line height of 14 makes it 14 × 14.
        return QSize(int(std::ceil(std::max(fm.horizontalAdvance(m_text) + 6, fm.height()))),
                     int(std::ceil(fm.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1 px outline, which is centred on the box's edge, inside
        // the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Hub::outline(), 1));
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const TextStyle &style = Hub::body(10, Hub::text(), 800);
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

// The count is clamped before it is narrowed to int, so 5 becomes 3 and -1 becomes 0. The body's
// sizeHint call relies on m_size, already set in the initializer list.
Stars::Stars(qint64 count, qreal size, bool conceded, QWidget *parent)
    : QWidget(parent), m_count(int(std::clamp<qint64>(count, 0, 3))), m_size(size), m_conceded(conceded)
{
    setFixedSize(sizeHint());
    setAccessibleName(QString::number(m_count) + QStringLiteral("★"));
    repaintOnPalette(this);
}

QColor Stars::fillColor() const
{
    return m_conceded ? concededStarColor(m_count) : starColor(m_count);
}

QSize Stars::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {3 * s, s};
}

void Stars::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = fillColor();
    const QColor empty = leagueFaded(Hub::textDim(), 0.4);
    for (int i = 0; i < 3; ++i) {
        // Cells advance by the unrounded size while the widget uses its ceiling: at 14.5 the stars
        // take 43.5 px of a 45 px widget, so none is cut.
        const QRectF cell(i * m_size, 0, m_size, m_size);
        if (i < m_count)
            icons::paint(p, cell, kStar, fill, m_size);
        else
            icons::paint(p, cell, QStringLiteral("star_border"), empty, m_size);
    }
}

Chip::Chip(const QString &text, const QColor &color, QWidget *parent) : QWidget(parent), m_text(text), m_color(color)
{
    setAccessibleName(text);
    // The chip may shrink below its hint in a tight row but does not grow past it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    repaintOnPalette(this);
}

QSize Chip::sizeHint() const
{
    const QFontMetricsF fm(chipStyle(m_color).font);
    // The 20 px are the 10 px at each side that painting leaves free; change both together or text
    // at full width gets elided.
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + 20)), int(std::ceil(fm.height() + 8)));
}

QSize Chip::minimumSizeHint() const
{
    // A long chip may shrink to 40 px, where painting elides its text; a chip narrower than that
    // keeps its full width.
    return QSize(std::min(sizeHint().width(), 40), sizeHint().height());
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(leagueFaded(m_color, 0.14));
    p.drawRoundedRect(box, 8, 8);
    const TextStyle &style = chipStyle(m_color);
    p.setFont(style.font);
    p.setPen(m_color);
    const QRectF inner = box.adjusted(10, 0, -10, 0);
    const QString shown = QFontMetricsF(style.font).elidedText(m_text, Qt::ElideRight, inner.width());
    p.drawText(inner, Qt::AlignCenter, shown);
}

BalanceBar::BalanceBar(qint64 leftStars, qint64 rightStars, bool own, QWidget *parent)
    : QWidget(parent), m_left(leftStars), m_right(rightStars), m_own(own)
{
    setFixedHeight(kThickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnPalette(this);
}

// The right part is what remains, so both parts and the gap fill the width. At 123 px there are
// 120 to share: 45 – 30 gives flex 4501 : 3001, about 72 and 48 px. A width below the gap gives 0
// for both.
std::pair<qreal, qreal> BalanceBar::partWidths() const
{
    const BalanceFlex flex = balanceFlex(m_left, m_right);
    const qreal room = std::max<qreal>(0, width() - kGap);
    const qreal left = room * qreal(flex.left) / qreal(flex.left + flex.right);
    return {left, room - left};
}

QColor BalanceBar::leftColor() const
{
    return m_own ? Hub::accent() : Hub::info();
}

QSize BalanceBar::sizeHint() const
{
    return {120, kThickness};
}

void BalanceBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto [left, right] = partWidths();
    const qreal r = kThickness / 2.0;
    p.setBrush(leftColor());
    p.drawRoundedRect(QRectF(0, 0, left, kThickness), r, r);
    p.setBrush(leagueFaded(Hub::textDim(), 0.55));
    p.drawRoundedRect(QRectF(left + kGap, 0, right, kThickness), r, r);
}

OpenArrow::OpenArrow(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    // The arrow lets presses through to the row it sits in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnPalette(this);
}

void OpenArrow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    icons::paint(p, rect(), kChevron, Hub::textDim(), kSize);
}

Badge::Badge(const QString &imageUrl, qint64 level, qreal size, QWidget *parent)
    : QWidget(parent), m_level(level), m_size(size)
{
    setFixedSize(sizeHint());
    repaintOnPalette(this);
    // An address of blanks only counts as no address, so no image view is made and the badge
    // paints the shield itself.
    const QString url = imageUrl.trimmed();
    if (!url.isEmpty()) {
        const int s = int(std::ceil(size));
        // The picture's painter draws only once loading has failed, which leaves the box empty
        // before that. The null check covers a call before m_image is assigned. Capturing this is
        // fine for a child, which is destroyed together with the badge.
        m_image = new NetworkImage(QSize(s, s), [this](QPainter &p, const QRectF &box) {
            if (m_image && m_image->status() == NetworkImage::Status::failed)
                icons::paint(p, box, kShield, Hub::textDim(), 0.8 * m_size);
        }, this);
        m_image->setGeometry(0, 0, s, s);
        m_image->setUrl(url);
    }
    if (level > 0) {
        auto *chip = new LevelChip(level, this);
        const QSize hint = chip->sizeHint();
        // The corner position reads width() and height(), so the fixed size must be set before
        // this. Raising the chip keeps it above the picture.
        chip->setGeometry(width() - hint.width(), height() - hint.height(), hint.width(), hint.height());
        chip->raise();
    }
}

bool Badge::showsShield() const
{
    return !m_image || m_image->status() == NetworkImage::Status::failed;
}

QSize Badge::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void Badge::paintEvent(QPaintEvent *)
{
    // With an image view, its own painter handles the failed state; drawing here as well would put
    // a shield behind a loading or transparent picture.
    if (m_image)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    icons::paint(p, rect(), kShield, Hub::textDim(), 0.8 * m_size);
}

WarLeagueIcon *leagueIcon(const QString &imageUrl, qreal size, QWidget *parent)
{
    // The size is captured by value because painting happens after this function has returned; the
    // colour is read at paint time and so follows the palette.
    const auto trophy = [size](QPainter &p, const QRectF &box) {
        icons::paint(p, box, QStringLiteral("emoji_events_outlined"), Hub::info(), size);
    };
    return new WarLeagueIcon(imageUrl, trophy, size, parent);
}

} // namespace clan_war_league_screen
