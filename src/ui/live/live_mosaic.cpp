/*
 * Shows the live wars as a grid of squares, each holding one war's card or, without a card, a list
 * of wars to pick from. Closing, picking, dropping, tapping and adding all end in a call on the
 * shared LiveBoardState; its changed signal makes the board schedule one rebuild, which throws the
 * squares away and makes new ones from the slots. The cards outlive the squares: the board keeps
 * them by war key and moves them from old square to new. Dragging carries only the war key as mime
 * data, and the square dropped on does the placing. Most actions run from a zero timer, after the
 * event handler has returned.
 */
#include "ui/live/live_mosaic.h"

#include "core/l10n.h"
#include "data/models/modality.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/component_styles.h"
#include "ui/design/decoration.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/window_compositing.h"
#include "ui/live/live_war_card.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/crossed_swords.h"
#include "ui/widgets/region_focus.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Sizes are in logical pixels. The heading, footer and pad heights are used both for painting a
// square without a card and for placing its list, so the two stay in step.
constexpr qreal kMosaicSquareRadius = 24;
constexpr qreal kMosaicSquarePad = 12;
constexpr qreal kMosaicHeadingHeight = 26;
constexpr qreal kMosaicFooterHeight = 22;
constexpr qreal kMosaicOptionHeight = 38;
constexpr qreal kMosaicBadgeRadius = 8;
constexpr qreal kMosaicCloseSize = 18;
constexpr qreal kMosaicCloseInset = 6;
constexpr qreal kMosaicDragOpacity = 0.3;
constexpr qreal kMosaicPillRadius = 14;
constexpr qreal kMosaicFabSize = 56;
constexpr qreal kMosaicFabIcon = 30;

// The round button inside the add control's room, which leaves space for its shadow.
QRectF mosaicFabCircle()
{
    // In the 68 by 68 widget this leaves 6 free on the left and right, 4 above and 8 below, the
    // larger share being where the shadow falls.
    return QRectF(6, 4, kMosaicFabSize, kMosaicFabSize);
}

QColor mosaicAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// The close control over a square: a small round cross.
class MosaicCloseButton : public QWidget {
public:
    MosaicCloseButton(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setFixedSize(int(kMosaicCloseSize), int(kMosaicCloseSize));
        setCursor(Qt::PointingHandCursor);
        // One focusable region, the button itself. Activation by key takes the same delayed path
        // as the mouse, and with this button as the timer's context the call is dropped if the
        // button is destroyed first.
        m_keys = new RegionFocus(
            this, [] { return 1; }, [this](int) { QTimer::singleShot(0, this, m_onTap); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mosaicAlpha(Hub::surfaceHi(), 0.92));
        p.drawEllipse(QRectF(rect()));
        icons::paint(p, QRectF(rect()), QStringLiteral("close"), Hub::textDim(), kMosaicCloseSize - 5);
        if (m_keys->ringShown())
            focus_ring::paintCircle(p, QRectF(rect()).center(), kMosaicCloseSize / 2);
    }
    // The press is accepted here because an ignored one would go on to the square, which would
    // note it as the start of a tap or a drag of the war.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    // Only a left release inside the button counts, so sliding off before letting go cancels the
    // tap.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            QTimer::singleShot(0, this, m_onTap); // the square may go with the change
    }

private:
    std::function<void()> m_onTap;
    RegionFocus *m_keys;
};

} // namespace

namespace live_mosaic {

// Measures the title, adds 28 to its width and 14 to its height for the pill, then 12 on each side
// for the shadow. A text of 100 by 16 gives a pill of 128 by 30 and a picture of 152 by 54, which
// at a ratio of 2 is held in 304 by 108 device pixels. A backdrop fills the whole picture, shadow
// margin included; without one the margin stays transparent.
QPixmap dragPill(const QString &title, qreal devicePixelRatio, std::optional<QColor> backdrop)
{
    const TextStyle &st = Hub::body(13, Hub::onAccent(), 800);
    const QSizeF text = measureText(st, title, 320, 1);
    const qreal shadowPad = 12;
    const QSizeF box(text.width() + 28, text.height() + 14);
    const QSize size(int(std::ceil(box.width() + 2 * shadowPad)), int(std::ceil(box.height() + 2 * shadowPad)));
    QPixmap pm(size * devicePixelRatio);
    // Must be set before the painter opens: from then on all coordinates below are logical, and
    // the same numbers serve every screen ratio.
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(backdrop ? *backdrop : QColor(Qt::transparent));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    BoxDecoration d;
    d.color = Hub::accent();
    d.radii = CornerRadii::all(kMosaicPillRadius);
    d.shadow = ShadowToken::dragged().shadow();
    const QRectF r(QPointF(shadowPad, shadowPad), box);
    d.paint(p, r);
    drawText(p, r, st, title, Qt::AlignCenter, 1);
    return pm;
}

} // namespace live_mosaic

// ---- Badge

LiveMosaicBadge::LiveMosaicBadge(const QString &text, ColorFn color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(std::move(color))
{
    // Lets hover and taps pass to the row the badge lies on, so a press on a badge picks the war
    // like one on the title.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Leaves 6 on either side of the text and 1 above and below, rounded up so the text is not cut: a
// text 20.3 wide gives 33.
QSize LiveMosaicBadge::sizeHint() const
{
    const QSizeF t = measureText(Hub::caption(), m_text);
    return QSize(int(std::ceil(t.width() + 12)), int(std::ceil(t.height() + 2)));
}

// The colour function is asked at each paint, not once at construction. Its one colour serves
// three uses: fill at 14 %, border at 50 % and text in full. Without a function the badge takes
// the neutral surface, outline and dim text colours.
void LiveMosaicBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    BoxDecoration d;
    d.radii = CornerRadii::all(kMosaicBadgeRadius);
    QColor ink;
    if (m_color) {
        const QColor c = m_color();
        d.color = mosaicAlpha(c, 0.14);
        d.border = BorderSide{mosaicAlpha(c, 0.5), 1};
        ink = c;
    } else {
        d.color = Hub::surfaceHi();
        d.border = BorderSide{Hub::outline(), 1};
        ink = Hub::textDim();
    }
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    d.paint(p, r);
    drawText(p, r, Hub::caption(ink), m_text, Qt::AlignCenter, 1);
}

// ---- Option row

LiveMosaicOption::LiveMosaicOption(const LiveEntry &entry, const std::optional<LiveWar> &boardWar,
                                   std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(int(kMosaicOptionHeight));
    // Without a tap callback the row reports no region, so there is nothing for the keyboard to
    // activate.
    m_keys = new RegionFocus(
        this, [this] { return m_onTap ? 1 : 0; }, [this](int) { QTimer::singleShot(0, this, m_onTap); });
    // The order of appending is the order on screen, left to right: result, modality, team size.
    // It is also the order of sacrifice, since resizeEvent() places them from the last one back
    // and the result is the first to run out of room.
    if (const std::optional<live_board::ResultBadge> result = live_board::liveResult(boardWar)) {
        // The tone is copied because the badge calls its colour function long after the local
        // result is gone.
        const live_board::ResultTone tone = result->tone;
        m_badges.append(new LiveMosaicBadge(result->label, [tone] {
            return tone == live_board::ResultTone::good ? Hub::good()
                   : tone == live_board::ResultTone::bad ? Hub::bad()
                                                         : Hub::textDim();
        }, this));
    }
    if (const std::optional<Modality> m = modality::fromString(entry.war.modality))
        m_badges.append(new LiveMosaicBadge(modality::label(*m), {}, this));
    // This badge is added for each war, unlike the two before it; a team size of 15 reads "x15".
    m_badges.append(new LiveMosaicBadge(QStringLiteral("x") + QString::number(entry.war.effectiveTeamSize()), {}, this));
}

QSize LiveMosaicOption::sizeHint() const
{
    return QSize(240, int(kMosaicOptionHeight));
}

// Uses m_titleRight, which resizeEvent() works out from the badges that found room, so a change to
// the icon size or margins has to be made in both methods.
void LiveMosaicOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = QRectF(rect()).adjusted(0, 2, 0, -2);
    BoxDecoration d;
    d.color = m_hovered ? Hub::surfaceHi() : Hub::surface();
    d.radii = CornerRadii::all(12);
    d.paint(p, r);

    const qreal iconSize = 18;
    const QRectF iconBox(r.left() + 8, r.center().y() - iconSize / 2, iconSize, iconSize);
    if (m_entry.war.isPreparation())
        icons::paint(p, iconBox, QStringLiteral("hourglass_top"), Hub::info(), iconSize);
    else
        AnimatedCrossedSwords::paint(p, iconBox, 0, Hub::text(), Hub::accent(), AnimatedCrossedSwords::gripColor());
    const QRectF plus(r.right() - 8 - iconSize, r.center().y() - iconSize / 2, iconSize, iconSize);
    icons::paint(p, plus, QStringLiteral("add_circle"), Hub::accent(), iconSize);
    // Clamped at zero, as in a very narrow row the right limit can lie left of the icon.
    const QRectF title(iconBox.right() + 8, r.top(), std::max<qreal>(0, m_titleRight - iconBox.right() - 8), r.height());
    drawText(p, title, Hub::body(13, Hub::text(), 800), live_board::warTitle(m_entry),
             Qt::AlignLeft | Qt::AlignVCenter, 1);
    if (m_keys->ringShown())
        focus_ring::paint(p, r, 12);
}

void LiveMosaicOption::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Badges sit right of the title, before the plus; those that do not fit are left out.
    const qreal iconSize = 18;
    // Left margin, icon, gap and at least 60 for the title: 94. A badge must start beyond that.
    const qreal titleMin = 8 + iconSize + 8 + 60;
    qreal right = width() - 8 - iconSize - 6;
    // In a row 240 wide the badges may end at 208. The last one, 33 wide, starts at 175 and moves
    // the limit to 171; the next, 60 wide, starts at 111 and moves it to 107; a third of 30 would
    // start at 77, so it is hidden. A hidden badge leaves the limit alone, so a narrower one
    // before it may still fit.
    for (qsizetype i = m_badges.size() - 1; i >= 0; --i) {
        LiveMosaicBadge *b = m_badges[i];
        const QSize hint = b->sizeHint();
        const qreal left = right - hint.width();
        const bool fits = left > titleMin;
        b->setVisible(fits);
        if (fits) {
            b->setGeometry(int(left), (height() - hint.height()) / 2, hint.width(), hint.height());
            right = left - 4;
        }
    }
    // In that example the title ends at 103; with no badge shown it ends 4 before the first limit.
    m_titleRight = right - 4;
}

void LiveMosaicOption::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        event->accept();
        // Delayed because a pick changes the board, which replaces the square this row belongs to.
        QTimer::singleShot(0, this, m_onTap);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LiveMosaicOption::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void LiveMosaicOption::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- Square

LiveMosaicSquare::LiveMosaicSquare(LiveBoardState &state, int index, std::optional<LiveEntry> entry, QWidget *card,
                                   QWidget *parent)
    : QWidget(parent), m_state(state), m_index(index), m_entry(std::move(entry)), m_card(card)
{
    setAcceptDrops(true);
    // Names carry the war key for a placed war and the slot index for an empty square, for
    // instance "empty|2".
    setObjectName(m_entry ? QStringLiteral("slot|") + live_scan::liveKeyOf(*m_entry)
                          : QStringLiteral("empty|") + QString::number(index));
    const int idx = index;
    // The callbacks below hold the state and the index by value, not the square, so they need
    // nothing from it when they run.
    LiveBoardState *s = &state;
    if (m_card) {
        m_card->setParent(this);
        // Needed because setParent() hides a widget, and the board has hidden a reused card as
        // well.
        m_card->show();
        auto *close = new MosaicCloseButton([s, idx] { s->clearSlot(idx); }, this);
        close->setObjectName(QStringLiteral("close"));
    } else {
        // An empty square can be removed only while there are three slots or more, so this control
        // leaves at least two. Over a card the same cross merely clears the slot.
        if (state.liveSlots().size() >= 3) {
            auto *close = new MosaicCloseButton([s, idx] { s->removeSlot(idx); }, this);
            close->setObjectName(QStringLiteral("close"));
        }
        m_list = clear_scroll::area(this);
        m_listBody = new QWidget;
        auto *column = new QVBoxLayout(m_listBody);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        // The list is filled once and not updated in place; after a change of state a new square
        // is built with a new list.
        for (const LiveEntry &e : live_board::unplacedEntries(state.liveSlots(), state.entries())) {
            const QString key = live_scan::liveKeyOf(e);
            column->addWidget(new LiveMosaicOption(e, state.boardWar(key), [s, idx, key] { s->placeInSlot(idx, key); }));
        }
        // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
        column->addStretch(1);
        clear_scroll::setContent(m_list, m_listBody);
    }
    layoutChildren();
}

// Gives up the pointer only: the card is still a child of this square. The caller has to give it
// another parent before the square is deleted, or Qt deletes the card with it.
QWidget *LiveMosaicSquare::takeCard()
{
    QWidget *card = m_card;
    m_card = nullptr;
    return card;
}

QRect LiveMosaicSquare::closeRect() const
{
    // Only direct children are searched, so a widget of the same name deeper inside the card is
    // not mistaken for the cross.
    if (auto *close = findChild<QWidget *>(QStringLiteral("close"), Qt::FindDirectChildrenOnly))
        return close->geometry();
    return {};
}

bool LiveMosaicSquare::hasClose() const
{
    return findChild<QWidget *>(QStringLiteral("close"), Qt::FindDirectChildrenOnly) != nullptr;
}

// Empty for a square showing a card, which has no list.
QList<LiveMosaicOption *> LiveMosaicSquare::options() const
{
    return m_listBody ? m_listBody->findChildren<LiveMosaicOption *>() : QList<LiveMosaicOption *>{};
}

// The factory may return any widget; only a LiveWarCard is told the scale.
void LiveMosaicSquare::setScale(qreal scale)
{
    m_scale = scale;
    if (auto *card = qobject_cast<LiveWarCard *>(m_card.data()))
        card->setScale(scale);
}

void LiveMosaicSquare::layoutChildren()
{
    const QRect r = rect();
    QWidget *close = findChild<QWidget *>(QStringLiteral("close"), Qt::FindDirectChildrenOnly);
    if (m_card) {
        m_card->setGeometry(r);
        if (close) {
            // QRect::right() is the last pixel inside, hence the + 1. In a square 300 wide the
            // cross starts at 276 and ends 6 short of the edge.
            close->move(int(r.right() + 1 - kMosaicCloseInset - kMosaicCloseSize),
                        int(r.bottom() + 1 - kMosaicCloseInset - kMosaicCloseSize));
            // Keeps the cross above the card, which fills the whole square and would otherwise be
            // able to cover it.
            close->raise();
        }
        return;
    }
    if (close)
        close->move(int(r.right() + 1 - kMosaicSquarePad - kMosaicCloseSize),
                    int(kMosaicSquarePad + (kMosaicHeadingHeight - kMosaicCloseSize) / 2));
    if (m_list) {
        // The list lies between heading and footer: in a square 200 high it runs from 44 to 166.
        // The clamps below keep the size from going negative when the square is too small.
        const qreal top = kMosaicSquarePad + kMosaicHeadingHeight + 6;
        const qreal bottom = r.height() - kMosaicSquarePad - kMosaicFooterHeight;
        m_list->setGeometry(int(kMosaicSquarePad), int(top), std::max(0, int(r.width() - 2 * kMosaicSquarePad)),
                            std::max(0, int(bottom - top)));
    }
}

void LiveMosaicSquare::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void LiveMosaicSquare::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = QRectF(rect());
    if (m_card) {
        if (m_dragging) {
            // The card is hidden while its war travels; its picture stays faint in place.
            p.setOpacity(kMosaicDragOpacity);
            p.drawPixmap(rect(), m_dragPicture);
        }
        if (m_dragHover) {
            BoxDecoration d;
            d.color = Qt::transparent;
            d.radii = CornerRadii::all(kMosaicSquareRadius);
            d.border = BorderSide{Hub::accent(), 2};
            // The source of a drag can also be the square under the pointer; without the reset its
            // outline would be drawn at the faint opacity of the picture.
            p.setOpacity(1);
            d.paint(p, r.adjusted(1, 1, -1, -1));
        }
        return;
    }
    BoxDecoration d;
    d.radii = CornerRadii::all(kMosaicSquareRadius);
    if (m_dragHover) {
        d.color = mixColors(Hub::bg(), Hub::accent(), 0.12);
        d.border = BorderSide{Hub::accent(), 2};
    } else {
        d.color = Hub::bg();
        d.border = BorderSide{mosaicAlpha(Hub::accent(), 0.35), 1.2};
    }
    d.paint(p, r.adjusted(0.6, 0.6, -0.6, -0.6));

    const QRectF heading(kMosaicSquarePad, kMosaicSquarePad, r.width() - 2 * kMosaicSquarePad, kMosaicHeadingHeight);
    const qreal swords = 20;
    AnimatedCrossedSwords::paint(p, QRectF(heading.left(), heading.center().y() - swords / 2, swords, swords), 0,
                                 Hub::text(), Hub::accent(), AnimatedCrossedSwords::gripColor());
    // Shortens the heading by 24 when the cross is there, so that the text does not run under it.
    const qreal closeRoom = hasClose() ? kMosaicCloseSize + 6 : 0;
    drawText(p, heading.adjusted(swords + 8, 0, -closeRoom, 0), Hub::title(15), L10n::tr("Escolher guerra", "Choose war", "Elegir guerra"),
             Qt::AlignLeft | Qt::AlignVCenter, 1);
    const QRectF footer(kMosaicSquarePad, r.height() - kMosaicSquarePad - kMosaicFooterHeight,
                        r.width() - 2 * kMosaicSquarePad, kMosaicFooterHeight);
    drawText(p, footer, Hub::caption(), L10n::tr("ou arraste uma guerra para cá", "or drag a war here", "o arrastra una guerra aquí"),
             Qt::AlignCenter, 1);
}

void LiveMosaicSquare::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_entry)
        return QWidget::mousePressEvent(event);
    // Remembered both as the origin of a possible drag and as the mark of a possible tap;
    // whichever comes first clears it.
    m_pressAt = event->position().toPoint();
    event->accept();
}

void LiveMosaicSquare::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // Small jitters below the platform's drag distance still count as a tap.
    if ((event->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag, since startDrag() does not return until it ends and a later release
    // must not be taken for a tap.
    m_pressAt.reset();
    startDrag();
}

// A tap is a press that has not become a drag. It acts only on a war in battle; one in
// preparation, or a square without a war, passes the event on.
void LiveMosaicSquare::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = m_pressAt.has_value() && event->button() == Qt::LeftButton;
    m_pressAt.reset();
    // The card keeps the taps on its own controls; the rest of it maximises a war in battle.
    if (tapped && m_entry && m_entry->war.isInWar() && !m_entry->war.isPreparation()) {
        event->accept();
        LiveBoardState *s = &m_state;
        const QString key = live_scan::liveKeyOf(*m_entry);
        // The state, not the square, is the timer's context, so the change still happens if the
        // square is replaced in the meantime.
        QTimer::singleShot(0, s, [s, key] { s->toggleLiveMaximize(key); });
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LiveMosaicSquare::startDrag()
{
    if (!m_entry)
        return;
    // exec() below runs its own event loop, in which a board rebuild can delete this square. The
    // pointer tells whether any member may still be touched afterwards.
    QPointer<LiveMosaicSquare> self(this);
    auto *mime = new QMimeData;
    mime->setData(live_mosaic::kLiveKeyMime, live_scan::liveKeyOf(*m_entry).toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Without a compositor the pill is laid on the board's own colour, over which it moves.
    const std::optional<QColor> backdrop =
        windowCompositingActive() ? std::nullopt : std::optional<QColor>(Hub::bg());
    const QPixmap pill = live_mosaic::dragPill(live_board::warTitle(*m_entry), devicePixelRatioF(), backdrop);
    drag->setPixmap(pill);
    // The middle of the pill in logical pixels: the pixmap's width is in device pixels, so 304 at
    // a ratio of 2 gives 76.
    drag->setHotSpot(QPoint(int(pill.width() / pill.devicePixelRatio() / 2), int(pill.height() / pill.devicePixelRatio() / 2)));
    m_dragging = true;
    if (m_card) {
        // The picture is taken before the card is hidden; paintEvent() draws it while m_dragging
        // is set.
        m_dragPicture = m_card->grab();
        m_card->hide();
    }
    update();
    // Sent before exec(), which returns only once the drag is over.
    emit dragStarted(live_scan::liveKeyOf(*m_entry));
    // The result is not read: the square that receives the drop changes the slots, and the source
    // has nothing to clear itself.
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    drag->deleteLater();
    m_dragging = false;
    m_dragPicture = QPixmap();
    // The card may be gone by now, as a rebuild during the drag takes it for a new square.
    if (m_card)
        m_card->show();
    update();
}

// Only data in the war key format is taken. Ignoring the enter event also keeps the later move and
// drop from coming here.
void LiveMosaicSquare::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasFormat(live_mosaic::kLiveKeyMime))
        return event->ignore();
    event->acceptProposedAction();
    m_dragHover = true;
    update();
}

void LiveMosaicSquare::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(live_mosaic::kLiveKeyMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LiveMosaicSquare::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragHover = false;
    update();
    QWidget::dragLeaveEvent(event);
}

void LiveMosaicSquare::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here too.
    m_dragHover = false;
    update();
    const QString key = QString::fromUtf8(event->mimeData()->data(live_mosaic::kLiveKeyMime));
    if (key.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    // Called directly, without a timer: the board answers the state's changed signal with a
    // delayed rebuild, so this square is not replaced inside its own handler.
    m_state.placeInSlot(m_index, key);
}

// ---- Board

LiveMosaicBoard::LiveMosaicBoard(LiveBoardState &state, LiveCardFactory factory, QWidget *parent)
    : QWidget(parent), m_state(state), m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("mosaic"));
    connect(&m_state, &LiveBoardState::changed, this, &LiveMosaicBoard::scheduleRebuild);
    // Built at once, not scheduled, so that the squares exist as soon as the constructor returns.
    rebuild();
}

LiveMosaicBoard::~LiveMosaicBoard() = default;

// Several changes in one turn of the event loop give a single rebuild. A rebuild() run in between
// clears the flag, and the waiting timer then does nothing.
void LiveMosaicBoard::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            rebuild();
    });
}

// Looks by slot index, which need not be the position in m_squares; null when that slot has no
// square.
LiveMosaicSquare *LiveMosaicBoard::squareOfSlot(int index) const
{
    for (LiveMosaicSquare *s : m_squares)
        if (s->index() == index)
            return s;
    return nullptr;
}

void LiveMosaicBoard::rebuild()
{
    m_rebuildPending = false;
    // Cards leave their old squares first, so that a war moving to another square keeps its card.
    for (LiveMosaicSquare *s : std::as_const(m_squares)) {
        if (QWidget *card = s->takeCard()) {
            card->hide();
            // The board becomes the parent because the old square is about to be deleted and would
            // take its children along.
            card->setParent(this);
        }
        s->hide();
        // Deferred, since an old square may still be inside its own drag, further up the call
        // stack.
        s->deleteLater();
    }
    m_squares.clear();
    const QList<live_board::ShownSquare> shown = live_board::shownSquares(m_state.liveSlots(), m_state.entries());
    QSet<QString> used;
    for (const live_board::ShownSquare &sq : shown) {
        QWidget *card = nullptr;
        if (sq.entry) {
            const QString key = live_scan::liveKeyOf(*sq.entry);
            used.insert(key);
            card = m_cards.value(key);
            // The factory runs only for a war without a kept card, so cards are not created anew
            // at each change of state.
            if (!card && m_factory) {
                card = m_factory(*sq.entry, LiveCardMode::compact);
                m_cards.insert(key, card);
            }
        }
        auto *square = new LiveMosaicSquare(m_state, sq.index, sq.entry, card, this);
        m_squares.append(square);
    }
    // Drops the cards of wars no longer shown, along with empty entries. erase() hands back the
    // next iterator, so only the other branch advances.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!used.contains(it.key()) || !it.value()) {
            if (it.value())
                it.value()->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    // New squares have neither place nor visibility until this runs. The parent layout is told as
    // well, because the preferred height depends on the number of squares.
    relayout();
    updateGeometry();
}

void LiveMosaicBoard::relayout()
{
    const int n = int(m_squares.size());
    m_fit = live_board::gridFit(n, width(), height());
    const QList<QRectF> cells = live_board::gridCells(m_fit, n, width(), height());
    for (int i = 0; i < n; ++i) {
        LiveMosaicSquare *s = m_squares[i];
        if (i >= cells.size()) {
            // No usable space: nothing is laid out or painted until the size is real.
            s->setGeometry(QRect());
            s->hide();
            continue;
        }
        // The edges are rounded, not the width, so that fractions do not add up along the grid. A
        // cell from 100.4 to 200.6 covers pixels 100 to 200; the - 1 is there because QRect takes
        // its second corner as inside.
        const QRectF c = cells[i];
        s->setScale(m_fit.scale);
        s->setGeometry(QRect(QPoint(int(std::round(c.left())), int(std::round(c.top()))),
                             QPoint(int(std::round(c.right())) - 1, int(std::round(c.bottom())) - 1)));
        s->show();
    }
}

void LiveMosaicBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Counts with full-size cards, whereas relayout() scales them to the space given. An empty board
// counts as one square, which also keeps the clamp's upper limit from falling below its lower one.
int LiveMosaicBoard::heightForWidth(int width) const
{
    const int n = std::max<int>(1, int(m_squares.size()));
    // The last column has no gap after it, so one gap is added to the width before dividing. With
    // a card of 300 and a gap of 10, a width of 610 gives 620 / 310, two columns.
    const int columns = std::clamp(int((width + live_board::kGridGap) / (live_board::kCardWidth + live_board::kGridGap)), 1, n);
    // Division rounded up: 3 squares in 2 columns take 2 rows.
    const int rows = (n + columns - 1) / columns;
    return int(rows * live_board::kCardHeight + (rows - 1) * live_board::kGridGap);
}

QSize LiveMosaicBoard::sizeHint() const
{
    const int w = int(2 * live_board::kCardWidth + live_board::kGridGap);
    return QSize(w, heightForWidth(w));
}

QSize LiveMosaicBoard::minimumSizeHint() const
{
    // Lets a layout shrink the board freely; relayout() hides the squares that get no cell.
    return QSize(0, 0);
}

// ---- Add control

LiveMosaicAddButton::LiveMosaicAddButton(LiveBoardState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("mosaicAddFab"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(L10n::tr("Adicionar quadrado", "Add square", "Añadir cuadro"));
    // The mask set below narrows the 68 by 68 widget to an ellipse 60 by 61. It clips painting as
    // well as the pointer, so shadow further out is not drawn.
    setFixedSize(sizeHint());
    // Only the circle and the rim of its shadow take the pointer: the rest of the widget's room (its
    // shadow margin) lets presses through to whatever lies beneath.
    setMask(QRegion(mosaicFabCircle().adjusted(-2, -1, 2, 4).toAlignedRect(), QRegion::Ellipse));
    m_keys = new RegionFocus(
        this, [] { return 1; },
        [this](int) {
            // Tied to the state, so the slot is added even if this button goes away before the
            // timer fires.
            LiveBoardState *s = &m_state;
            QTimer::singleShot(0, s, [s] { s->addSlot(); });
        });
}

QSize LiveMosaicAddButton::sizeHint() const
{
    // Room around the circle for its shadow.
    return QSize(int(kMosaicFabSize + 12), int(kMosaicFabSize + 12));
}

void LiveMosaicAddButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = mosaicFabCircle();
    BoxDecoration d;
    d.color = m_hovered ? Hub::accentLight() : Hub::accent();
    d.radii = CornerRadii::all(kMosaicFabSize / 2);
    d.shadow = ShadowToken::fab().shadow();
    d.paint(p, circle);
    icons::paint(p, circle, QStringLiteral("add"), Hub::onAccent(), kMosaicFabIcon);
    if (m_keys->ringShown())
        focus_ring::paintCircle(p, circle.center(), kMosaicFabSize / 2);
}

void LiveMosaicAddButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Tests the full rectangle, not the circle: a press has to begin within the mask, but the
    // release may land in the margin and still count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        LiveBoardState *s = &m_state;
        QTimer::singleShot(0, s, [s] { s->addSlot(); });
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LiveMosaicAddButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void LiveMosaicAddButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}
