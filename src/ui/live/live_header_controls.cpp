/*
 * Paints a row of war controls in one widget and turns clicks and key presses into calls to
 * outside actions. rebuild() pulls a fresh model through the read action, sets up the dot widths
 * and has layoutRow() turn the model into m_hits, a list of rectangles in unscaled coordinates.
 * Painting, mouse hits, tooltips and keyboard focus work from that list, and fitScale() maps it to
 * the widget's real size. runHit() changes nothing here itself: a toggled state shows up after the
 * next rebuild().
 */
#include "ui/live/live_header_controls.h"

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/component_styles.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/region_focus.h"
#include "ui/widgets/themed_tooltip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kHeaderTileRadius = 10;
constexpr qreal kHeaderDotHeight = 8;
constexpr qreal kHeaderDotWide = 18;
constexpr qreal kHeaderDotNarrow = 8;
constexpr qreal kHeaderDotGap = 6;
constexpr qreal kHeaderPillPad = 10;
constexpr qreal kHeaderNextBox = 24;

QString headerAlertsTip(bool on)
{
    return on ? L10n::tr("Desativar avisos ao vivo", "Turn off live alerts", "Desactivar avisos en vivo")
              : L10n::tr("Ativar avisos ao vivo", "Turn on live alerts", "Activar avisos en vivo");
}

} // namespace

LiveHeaderControls::LiveHeaderControls(LiveHeaderActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_dots(new AnimationController(kDotMs, this)),
      m_ink(new AnimationController(200, this))
{
    m_dots->setFollowsReducedMotion(false);
    // At rest the controller stands at 1, where dotWidth() gives the target widths.
    m_dots->setValue(1);
    connect(m_dots, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_ink, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Created before the first rebuild(), because layoutRow() reports to it as it ends. Its region
    // numbers are indexes into m_hits.
    m_keys = new RegionFocus(
        this, [this] { return int(m_hits.size()); },
        [this](int i) {
            // A copy, because the action may lead to a rebuild() that clears m_hits while runHit()
            // is still on the stack.
            const Hit hit = m_hits[i];
            runHit(hit);
        });
    rebuild();
}

LiveHeaderControls::~LiveHeaderControls() = default;

// Compares the new model with the old one to choose between a glide, a jump and leaving the dots
// alone. When neither the wars nor the current index changed, as after an alerts toggle, no branch
// is taken and a running glide goes on undisturbed.
void LiveHeaderControls::rebuild()
{
    ++m_rebuilds;
    const LiveHeaderModel before = m_model;
    // Without a read action the model keeps the values it has.
    if (m_actions.read)
        m_model = m_actions.read();
    // Dots glide to their new widths; a new set of wars starts at its widths.
    QList<qreal> target;
    for (int i = 0; i < m_model.focusKeys.size(); ++i)
        target.append(i == m_model.currentIndex ? kHeaderDotWide : kHeaderDotNarrow);
    // A glide needs the same wars in the same order and a moved index. With three wars and the
    // index going from 0 to 1, the targets change from 18, 8, 8 to 8, 18, 8.
    if (before.focusKeys == m_model.focusKeys && before.currentIndex != m_model.currentIndex &&
        m_dotTo.size() == target.size()) {
        m_dotFrom.clear();
        for (int i = 0; i < target.size(); ++i)
            m_dotFrom.append(dotWidth(i));
        // Replaced only after the loop, because dotWidth() reads m_dotTo; set earlier, each dot
        // would start at its new width and nothing would move.
        m_dotTo = target;
        m_dots->setValue(0);
        m_dots->forward();
    } else if (m_dotTo != target) {
        // Equal lists and a controller at 1 put the dots at their widths at once.
        m_dotFrom = target;
        m_dotTo = target;
        m_dots->setValue(1);
    }
    layoutRow();
    updateGeometry();
    update();
}

// Blends the start and target width by the eased controller value. An index outside the targets
// gives 0, and a dot without a start width stands at its target.
qreal LiveHeaderControls::dotWidth(int index) const
{
    if (index < 0 || index >= m_dotTo.size())
        return 0;
    const qreal from = index < m_dotFrom.size() ? m_dotFrom[index] : m_dotTo[index];
    return anim::lerp(from, m_dotTo[index], anim::ease(anim::Curve::easeInOut, m_dots->value()));
}

// Places the items from left to right at scale 1 and records each as a Hit. The three tiles end at
// x = 118 (3 × 34 + 2 × 8). A pill with three dots then starts at 126, has its next button at 190
// and ends at 220, which becomes the natural width.
void LiveHeaderControls::layoutRow()
{
    // Runs when the function returns, so RegionFocus hears of the change once m_hits is complete
    // and not while it is empty.
    const auto focusFollows = qScopeGuard([this] {
        if (m_keys)
            m_keys->regionsChanged();
    });
    m_hits.clear();
    // A null pill tells paintEvent() to draw neither dots nor next button.
    m_pill = QRectF();
    qreal x = 0;
    const auto tile = [&](Item item, const QString &tip) {
        if (!m_hits.isEmpty())
            x += kGap;
        m_hits.append(Hit{item, 0, QRectF(x, 0, kTile, kTile), tip});
        x += kTile;
    };
    tile(Item::alerts, headerAlertsTip(m_model.alertsOn));
    if (m_model.pipSupported)
        tile(Item::pip, L10n::tr("Janela flutuante: a guerra num quadrado por cima de outros apps",
                                 "Floating window: the war in a small square over other apps",
                                 "Ventana flotante: la guerra en un cuadro sobre otras apps"));
    if (m_model.multi)
        tile(Item::focus, m_model.focusOn
                              ? L10n::tr("Voltar aos quadrados", "Back to squares", "Volver a los cuadros")
                              : L10n::tr("Modo foco: as guerras dos quadrados se revezam em tela cheia",
                                         "Focus mode: the wars in the squares take turns in full screen",
                                         "Modo foco: las guerras de los cuadros se turnan a pantalla completa"));
    if (m_model.multi && m_model.focusOn && !m_model.focusKeys.isEmpty()) {
        x += kGap;
        const qreal start = x;
        x += kHeaderPillPad;
        const qreal dotY = (kTile - kHeaderDotHeight) / 2;
        for (int i = 0; i < m_model.focusKeys.size(); ++i) {
            if (i > 0)
                x += kHeaderDotGap;
            // Uses the target width, not the gliding one, so tap areas are in their final place as
            // soon as the index changes. With a 6 px gap, the 3 px margins make neighbouring areas
            // meet without overlapping.
            const qreal w = i == m_model.currentIndex ? kHeaderDotWide : kHeaderDotNarrow;
            // The tap area reaches 3 px to each side and 14 px above and below the dot.
            m_hits.append(Hit{Item::dot, i, QRectF(x - 3, dotY - 14, w + 6, kHeaderDotHeight + 28), QString()});
            x += w;
        }
        x += kGap;
        m_hits.append(Hit{Item::next, 0, QRectF(x, (kTile - kHeaderNextBox) / 2, kHeaderNextBox, kHeaderNextBox),
                          L10n::tr("Próxima guerra", "Next war", "Siguiente guerra")});
        x += kHeaderNextBox + kHeaderPillPad - 4;
        m_pill = QRectF(start, 0, x - start, kTile);
    }
    m_naturalWidth = x;
}

QSize LiveHeaderControls::sizeHint() const
{
    return QSize(int(std::ceil(m_naturalWidth)), int(kTile));
}

// The zero width lets a layout squeeze the row below its natural width; fitScale() then shrinks
// the drawing to match.
QSize LiveHeaderControls::minimumSizeHint() const
{
    return QSize(0, int(kTile));
}

// Shrinks but never enlarges: a natural width of 220 in a 110 px widget gives 0.5, in a 400 px
// widget 1. The result is above zero in every case, which hitAt() relies on when it divides by it.
qreal LiveHeaderControls::fitScale() const
{
    if (m_naturalWidth <= 0 || width() <= 0)
        return 1;
    return std::min<qreal>(1, width() / m_naturalWidth);
}

QRectF LiveHeaderControls::rectOf(Item item, int index) const
{
    const qreal s = fitScale();
    const qreal top = (height() - kTile * s) / 2;
    for (const Hit &h : m_hits) {
        if (h.item != item || h.index != index)
            continue;
        QRectF r = h.rect;
        // Takes the tap margins added in layoutRow() off again, leaving the dot itself; the
        // numbers in both places must agree.
        if (item == Item::dot)
            r = QRectF(r.x() + 3, r.y() + 14, r.width() - 6, r.height() - 28);
        return QRectF(r.x() * s, top + r.y() * s, r.width() * s, r.height() * s);
    }
    return {};
}

// Undoes the shift and scale that paintEvent() applies, then returns the first match. The pointer
// leads into m_hits and is good only until the next layoutRow().
const LiveHeaderControls::Hit *LiveHeaderControls::hitAt(const QPointF &pos) const
{
    const qreal s = fitScale();
    const QPointF at(pos.x() / s, (pos.y() - (height() - kTile * s) / 2) / s);
    for (const Hit &h : m_hits)
        if (h.rect.contains(at))
            return &h;
    return nullptr;
}

void LiveHeaderControls::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = fitScale();
    // Centres the scaled row vertically. From here on everything is drawn in the same coordinates
    // as m_hits.
    p.translate(0, (height() - kTile * s) / 2);
    p.scale(s, s);
    const auto paintTile = [&](const QRectF &r, bool filled) {
        if (filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(Hub::accent());
        } else {
            p.setPen(QPen(Hub::outline(), 1));
            p.setBrush(Hub::surface());
        }
        // The half-pixel inset keeps the 1 px outline inside the tile.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kHeaderTileRadius, kHeaderTileRadius);
    };
    for (int i = 0; i < m_hits.size(); ++i) {
        const Hit &h = m_hits[i];
        switch (h.item) {
        case Item::alerts: {
            paintTile(h.rect, false);
            const QColor c = m_model.alertsOn ? Hub::accent() : Hub::textDim();
            icons::paint(p, h.rect, QStringLiteral("campaign_rounded"), c, kIcon);
            if (!m_model.alertsOn) {
                // The slash: a 2 × 22 bar turned 45 degrees about the icon's centre.
                p.save();
                p.translate(h.rect.center());
                p.rotate(45);
                p.setPen(Qt::NoPen);
                p.setBrush(Hub::textDim());
                p.drawRect(QRectF(-1, -11, 2, 22));
                p.restore();
            }
            break;
        }
        case Item::pip:
            paintTile(h.rect, false);
            icons::paint(p, h.rect, QStringLiteral("picture_in_picture_alt_rounded"), Hub::accent(), kIcon);
            break;
        case Item::focus:
            paintTile(h.rect, m_model.focusOn);
            if (m_model.focusOn)
                icons::paint(p, h.rect, QStringLiteral("grid_view_rounded"), Hub::onAccent(), kIcon);
            else
                icons::paint(p, h.rect, QStringLiteral("center_focus_strong_rounded"), Hub::accent(), kIcon);
            break;
        case Item::dot:
        case Item::next:
            break; // drawn with the pill
        }
    }
    if (!m_pill.isNull()) {
        p.setPen(QPen(Hub::outline(), 1));
        p.setBrush(Hub::surface());
        p.drawRoundedRect(m_pill.adjusted(0.5, 0.5, -0.5, -0.5), kTile / 2, kTile / 2);
        qreal x = m_pill.x() + kHeaderPillPad;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < m_model.focusKeys.size(); ++i) {
            if (i > 0)
                x += kHeaderDotGap;
            // Walks the gliding widths instead of the hit rectangles. The old and new current dot
            // trade widths at the same pace, so together they stay 26 px and the pill keeps its
            // size.
            const qreal w = dotWidth(i);
            p.setBrush(i == m_model.currentIndex ? Hub::accent() : Hub::outline());
            p.drawRoundedRect(QRectF(x, (kTile - kHeaderDotHeight) / 2, w, kHeaderDotHeight), 4, 4);
            x += w;
        }
        for (const Hit &h : m_hits)
            if (h.item == Item::next)
                icons::paint(p, h.rect, QStringLiteral("skip_next_rounded"), Hub::accent(), 20);
    }
    // The press ripple, clipped to the pressed item.
    if (m_pressed >= 0 && m_pressed < m_hits.size() && m_ink->value() > 0) {
        const QRectF r = m_hits[m_pressed].rect;
        QPainterPath clip;
        clip.addRoundedRect(r, kHeaderTileRadius, kHeaderTileRadius);
        p.setClipPath(clip);
        p.setPen(Qt::NoPen);
        p.setBrush(style::pressInk(m_ink->value()));
        // At full value the radius equals the item's diagonal, about 48 px for a tile, so the ink
        // covers the item even from a corner press.
        const qreal radius = std::hypot(r.width(), r.height()) * m_ink->value();
        p.drawEllipse(m_pressAt, radius, radius);
    }
    if (m_keys->ringShown()) {
        // The ripple's clip may still be set and would cut off the focus ring.
        p.setClipping(false);
        focus_ring::paint(p, m_hits[m_keys->current()].rect, kHeaderTileRadius);
    }
}

void LiveHeaderControls::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    if (const Hit *h = hitAt(event->position())) {
        // Stored as an index because a pointer would not survive a rebuild.
        m_pressed = int(h - m_hits.constData());
        const qreal s = fitScale();
        // The same conversion as in hitAt(), since the ripple is painted in unscaled coordinates.
        m_pressAt = QPointF(event->position().x() / s, (event->position().y() - (height() - kTile * s) / 2) / s);
        m_ink->setValue(0);
        m_ink->forward();
    }
    event->accept();
}

void LiveHeaderControls::mouseReleaseEvent(QMouseEvent *event)
{
    m_ink->reverse();
    const Hit *h = hitAt(event->position());
    const int pressed = m_pressed;
    // Over an item the index stays, so the ink can fade out there; released elsewhere, the ripple
    // vanishes at once.
    m_pressed = h ? pressed : -1;
    // A click counts only with the left button and when press and release fall on the same item.
    if (!h || event->button() != Qt::LeftButton || int(h - m_hits.constData()) != pressed)
        return;
    runHit(*h);
    event->accept();
}

// Actions that were not supplied are skipped. An action may trigger a rebuild() that invalidates
// hit, so do not read it after the call.
void LiveHeaderControls::runHit(const Hit &hit)
{
    switch (hit.item) {
    case Item::alerts:
        if (m_actions.toggleAlerts)
            m_actions.toggleAlerts();
        break;
    case Item::pip:
        if (m_actions.enterPip)
            m_actions.enterPip();
        break;
    case Item::focus:
        if (m_actions.toggleFocus)
            m_actions.toggleFocus();
        break;
    case Item::dot:
        if (m_actions.showFocus)
            m_actions.showFocus(hit.index, hit.index < m_model.currentIndex ? -1 : 1);
        break;
    case Item::next:
        if (m_actions.nextWar)
            m_actions.nextWar();
        break;
    }
}

bool LiveHeaderControls::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const Hit *h = hitAt(static_cast<QHelpEvent *>(event)->pos());
        // Dots carry no tooltip text, so resting on one hides the tip just as empty space does.
        if (!h || h->tooltip.isEmpty())
            ThemedToolTips::install().hide();
        else
            ThemedToolTips::install().showFor(this, h->tooltip);
        // Reporting the event as handled keeps QWidget's own tooltip handling out.
        return true;
    }
    return QWidget::event(event);
}
