/*
 * Builds tappable choice cards in equal-width rows, groups that unfold under a header, a pair of
 * columns placed side by side or stacked, and tiles with an icon, two texts and a chevron. Sizes
 * travel upwards as height for width: a parent asks its children how tall they are at the width it
 * will give them, then places them by hand, so a heightForWidth and its matching relayout or
 * resizeEvent must agree. An animation value from 0 to 1 drives a card's fade and a group's
 * unfolding. The group announces its new height as that value changes, and SettingsColumns answers
 * layout requests by placing its stacks again.
 */
#include "ui/settings/settings_parts.h"

#include "ui/components/fit_text.h"
#include "ui/design/animation.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/nudge_icon.h"
#include "ui/widgets/text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Measuring and painting both take the label's style from here, so a card is sized with the font
// it is drawn in; only the colour differs.
const TextStyle &choiceLabelStyle(const QColor &color)
{
    return Hub::title(12, color);
}

// The group's header: icon, title and the arrow that turns half a turn when expanded.
class GroupHeader : public TapSurface {
public:
    GroupHeader(std::function<QString()> title, const QString &icon, TapFn onTap, std::function<qreal()> turn)
        : TapSurface(std::move(onTap), 0), m_turn(std::move(turn))
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        // The arrow is painted by hand, not laid out, so the right margin keeps the title off it:
        // the row ends 36 pixels from the right edge and the arrow's box starts at 34.
        row->setContentsMargins(14, 12, 14 + 22, 12);
        row->setSpacing(10);
        row->addWidget(new GlyphIcon(icon, 18, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
        row->addWidget(new TextLabel(std::move(title), []() -> const TextStyle & { return Hub::title(13); }), 1,
                       Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(width() - 14 - 20, (height() - 20) / 2.0, 20, 20);
        // Moves the origin to the middle of the box and back, so that the arrow turns about its
        // own centre. A turn of 0.5 gives 180 degrees.
        p.translate(box.center());
        p.rotate(360.0 * m_turn());
        p.translate(-box.center());
        NudgeIcon::paint(p, box, QStringLiteral("keyboard_arrow_down_rounded"), Hub::textDim(), 20, 0);
    }

private:
    std::function<qreal()> m_turn;
};

class GroupDivider : public QWidget {
public:
    GroupDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::outline()); }
};

// A widget without height for width may answer -1 to heightForWidth, so its size hint stands in.
int heightAt(const QWidget *w, int width)
{
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

} // namespace

// --- ChoiceCard ---

ChoiceCard::ChoiceCard(const QString &icon, TextFn label, SelectedFn selected, TapFn onTap, QWidget *parent)
    : TapSurface(std::move(onTap), kRadius, parent), m_icon(icon), m_label(std::move(label)),
      m_selectedFn(std::move(selected)), m_selected(m_selectedFn()), m_fade(new AnimationController(kFadeMs, this))
{
    // The initial selection is read through m_selectedFn because the parameter has already been
    // moved from; that member must therefore be declared before m_selected.
    setCursor(Qt::PointingHandCursor);
    // Starts at the end state, before the signal is connected, so a card that is selected from the
    // outset does not fade in.
    m_fade->setValue(m_selected ? 1 : 0);
    connect(m_fade, &AnimationController::valueChanged, this, [this] { update(); });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Asks the callable again and fades only on a change. Nothing here watches the selection, so
// whoever changes it must call this on the cards concerned, the one losing the selection included.
void ChoiceCard::sync()
{
    const bool selected = m_selectedFn();
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fade->animateTo(selected ? 1 : 0);
}

// The natural size on one line with no width limit. Stacking, scaling, the size hint and painting
// all start from it, so they see the same label.
QSizeF ChoiceCard::labelSize() const
{
    return measureText(choiceLabelStyle(Hub::text()), m_label(), std::numeric_limits<qreal>::max(), 1);
}

// True when icon, gap, label and slack do not fit side by side between the paddings; the icon then
// goes above the label.
bool ChoiceCard::stacksAt(int width) const
{
    return labelSize().width() + kIconSize + kIconGap + kSlack > width - 2 * kPadH;
}

// Shrinks a label that is too wide even with a line to itself: 120 pixels of text in 90 give 0.75.
// On a very narrow card the available width can be zero or negative, so the scale stops at 0.01;
// the test for w > 0 keeps an empty label from dividing by zero.
qreal ChoiceCard::labelScaleAt(int width) const
{
    const qreal avail = width - 2 * kPadH;
    const qreal w = labelSize().width();
    return w > avail && w > 0 ? std::max<qreal>(0.01, avail / w) : 1;
}

// Follows the two arrangements of paintEvent. Stacked, the label counts at its scaled height; side
// by side, the taller of icon and label decides.
int ChoiceCard::heightForWidth(int width) const
{
    const QSizeF label = labelSize();
    if (stacksAt(width))
        return int(std::ceil(kIconSize + kStackGap + label.height() * labelScaleAt(width))) + 2 * kPadV;
    return int(std::ceil(std::max<qreal>(kIconSize, label.height()))) + 2 * kPadV;
}

// The width is the sum that stacksAt tests, rounded up, plus the paddings, so a card given its
// hint stays side by side.
QSize ChoiceCard::sizeHint() const
{
    const QSizeF label = labelSize();
    const int w = int(std::ceil(label.width() + kIconSize + kIconGap + kSlack)) + 2 * kPadH;
    return {w, heightForWidth(w)};
}

// Far below the size hint on purpose of layout: a card may be squeezed until it stacks and its
// label shrinks, down to one pixel between the paddings.
QSize ChoiceCard::minimumSizeHint() const
{
    return {2 * kPadH + 1, int(kIconSize) + 2 * kPadV};
}

void ChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fade value alone decides the look, not m_selected, so fill, border and ink pass through
    // the same intermediate state together.
    const qreal t = m_fade->value();
    const QColor fill = mixColors(Hub::surfaceHi(), Hub::accentLight(), t);
    const QColor border = mixColors(Hub::outline(), Hub::accent(), t);
    BoxDecoration{fill, CornerRadii::all(kRadius), BorderSide{border, anim::lerp(1.0, 1.5, t)}, std::nullopt}.paint(
        p, QRectF(rect()));
    const QColor ink = mixColors(Hub::textDim(), Hub::accent(), t);
    const TextStyle &st = choiceLabelStyle(ink);
    const QSizeF label = labelSize();
    const QRectF inner = QRectF(rect()).adjusted(kPadH, kPadV, -kPadH, -kPadV);
    if (isStacked()) {
        const qreal scale = labelScaleAt(width());
        // The same sum as in heightForWidth without the paddings; any height left over is split
        // evenly above and below.
        const qreal h = kIconSize + kStackGap + label.height() * scale;
        const qreal top = inner.top() + (inner.height() - h) / 2;
        icons::paint(p, QRectF(inner.center().x() - kIconSize / 2, top, kIconSize, kIconSize), m_icon, ink,
                     kIconSize);
        p.save();
        // Half the scaled width is taken off the centre, as the text is drawn at full size in a
        // scaled painter. A label of 120 at 0.75 covers 90 pixels and starts 45 left of the
        // centre.
        const QPointF origin(inner.center().x() - label.width() * scale / 2, top + kIconSize + kStackGap);
        p.translate(origin);
        p.scale(scale, scale);
        drawText(p, QRectF(0, 0, label.width() + 1, label.height()), st, m_label(), Qt::AlignLeft | Qt::AlignTop, 1);
        p.restore();
        return;
    }
    // The text gives way to the icon and gap when space is short; the three are then centred as
    // one block.
    const qreal textW = std::min<qreal>(label.width(), inner.width() - kIconSize - kIconGap);
    const qreal x = inner.left() + (inner.width() - textW - kIconSize - kIconGap) / 2;
    icons::paint(p, QRectF(x, inner.center().y() - kIconSize / 2, kIconSize, kIconSize), m_icon, ink, kIconSize);
    drawText(p, QRectF(x + kIconSize + kIconGap, inner.center().y() - label.height() / 2, textW + 1, label.height()),
             st, m_label(), Qt::AlignLeft | Qt::AlignTop, 1);
}

// --- ChoiceRow ---

ChoiceRow::ChoiceRow(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The row becomes the card's parent. Cards get their places in resizeEvent only, so add them
// before the row is given its size.
void ChoiceRow::addCard(ChoiceCard *card)
{
    card->setParent(this);
    m_cards.append(card);
    updateGeometry();
}

// Equal shares of the width once the gaps are taken off. Counting at least one card avoids a
// division by zero in an empty row.
int ChoiceRow::cardWidth(int width) const
{
    const int n = std::max<int>(1, int(m_cards.size()));
    return std::max(1, (width - kGap * (n - 1)) / n);
}

// The tallest card at the shared width sets the row's height, so one card that stacks makes the
// whole row taller.
int ChoiceRow::heightForWidth(int width) const
{
    int h = 0;
    for (const ChoiceCard *c : m_cards)
        h = std::max(h, c->heightForWidth(cardWidth(width)));
    return h;
}

// Gives each card the width of the widest hint. cardWidth turns this total back into exactly that
// width, so no card has to stack at the row's hint.
QSize ChoiceRow::sizeHint() const
{
    int w = 0;
    for (const ChoiceCard *c : m_cards)
        w = std::max(w, c->sizeHint().width());
    w = w * int(m_cards.size()) + kGap * std::max<int>(0, int(m_cards.size()) - 1);
    return {w, heightForWidth(w)};
}

QSize ChoiceRow::minimumSizeHint() const
{
    // The row may shrink to any width, but a height needs some width to be worked out for, here
    // 300 pixels.
    return {0, heightForWidth(300)};
}

void ChoiceRow::resizeEvent(QResizeEvent *)
{
    const int n = int(m_cards.size());
    const int w = cardWidth(width());
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // The last card takes the rounding remainder.
        const int cw = i == n - 1 ? width() - x : w;
        m_cards[i]->setGeometry(x, 0, cw, height());
        x += cw + kGap;
    }
}

// --- CollapsibleGroup ---

CollapsibleGroup::CollapsibleGroup(std::function<QString()> title, const QString &icon, QList<QWidget *> children,
                                   bool expanded, QWidget *parent)
    : QWidget(parent), m_expanded(expanded), m_anim(new AnimationController(kToggleMs, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The header holds no state of its own: a tap calls toggle, and the arrow reads its angle from
    // the group whenever it is painted.
    m_header = new GroupHeader(std::move(title), icon, [this] { toggle(); }, [this] { return arrowTurn(); });
    m_header->setParent(this);
    m_header->setObjectName(QStringLiteral("group_header"));
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(14, 0, 14, 14);
    column->setSpacing(0);
    column->addWidget(new GroupDivider);
    column->addSpacing(10);
    for (QWidget *child : children)
        column->addWidget(child);
    // Set before the connection below, so a group that starts expanded opens without animating.
    m_anim->setValue(expanded ? 1 : 0);
    // A step of the animation changes three things: the height the parent should give, the place
    // of the body, and the arrow, which must be repainted by request because the header's own size
    // stays the same.
    connect(m_anim, &AnimationController::valueChanged, this, [this] {
        updateGeometry();
        relayout();
        m_header->update();
    });
    m_body->setVisible(expanded);
}

// The order matters. m_expanded changes first because relayout hides the body at value 0 unless
// the group is expanded, and the body is shown before the animation so that it can be seen
// unfolding. The signal goes out as the movement starts, not when it ends.
void CollapsibleGroup::toggle()
{
    m_expanded = !m_expanded;
    m_body->setVisible(true);
    m_anim->animateTo(m_expanded ? 1 : 0);
    emit toggled(m_expanded);
}

qreal CollapsibleGroup::arrowTurn() const
{
    return 0.5 * m_anim->value();
}

// The body's full height, whatever the animation's value; heightForWidth takes the visible share
// of it.
int CollapsibleGroup::bodyHeight(int width) const
{
    return m_body->layout()->hasHeightForWidth() ? m_body->layout()->totalHeightForWidth(width)
                                                 : m_body->sizeHint().height();
}

// A header of 44 over a body of 200 at value 0.25 gives 44 + 50, plus kBottomMargin, which stays
// below the group even when it is folded.
int CollapsibleGroup::heightForWidth(int width) const
{
    const int header = heightAt(m_header, width);
    return header + int(std::round(bodyHeight(width) * m_anim->value())) + kBottomMargin;
}

QSize CollapsibleGroup::sizeHint() const
{
    const int w = std::max(300, m_header->sizeHint().width());
    return {w, heightForWidth(w)};
}

void CollapsibleGroup::resizeEvent(QResizeEvent *)
{
    relayout();
}

void CollapsibleGroup::relayout()
{
    const int header = heightAt(m_header, width());
    m_header->setGeometry(0, 0, width(), header);
    // The body keeps its full height throughout, so its contents are uncovered from the top
    // instead of being squeezed.
    m_body->setGeometry(0, header, width(), bodyHeight(width()));
    // The group's own rectangle clips the body while its height animates.
    if (m_anim->value() <= 0 && !m_expanded)
        m_body->setVisible(false);
}

void CollapsibleGroup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The background stops short of kBottomMargin, which leaves the gap to whatever follows.
    BoxDecoration{Hub::surface(), CornerRadii::all(kRadius), std::nullopt, std::nullopt}.paint(
        p, QRectF(0, 0, width(), std::max(0, height() - kBottomMargin)));
}

// --- SettingsColumns ---

SettingsColumns::SettingsColumns(QList<QWidget *> left, QList<QWidget *> right, QWidget *parent)
    : QWidget(parent), m_left(settingsStack(std::move(left), this)), m_right(settingsStack(std::move(right), this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The columns do not choose their arrangement from their width; the caller does. A change alters
// the height, so the parent is told before the stacks move.
void SettingsColumns::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    updateGeometry();
    relayout();
}

// Side by side the taller stack counts; one below the other, the heights add up.
int SettingsColumns::heightForWidth(int width) const
{
    if (m_wide) {
        const int column = (width - kColumnGap) / 2;
        return std::max(heightAt(m_left, column), heightAt(m_right, column));
    }
    return heightAt(m_left, width) + heightAt(m_right, width);
}

QSize SettingsColumns::sizeHint() const
{
    return {600, heightForWidth(600)};
}

bool SettingsColumns::event(QEvent *event)
{
    // There is no QLayout here to react when a stack changes its size hint, as when a group inside
    // unfolds. Passing the request on to the parent and placing the stacks again does that work.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        relayout();
    }
    return QWidget::event(event);
}

void SettingsColumns::resizeEvent(QResizeEvent *)
{
    relayout();
}

void SettingsColumns::relayout()
{
    if (m_wide) {
        const int column = (width() - kColumnGap) / 2;
        m_left->setGeometry(0, 0, column, heightAt(m_left, column));
        // The right column takes what is left, one pixel more than the left when the width less
        // the gap is odd.
        m_right->setGeometry(column + kColumnGap, 0, width() - column - kColumnGap,
                             heightAt(m_right, width() - column - kColumnGap));
        return;
    }
    const int top = heightAt(m_left, width());
    m_left->setGeometry(0, 0, width(), top);
    m_right->setGeometry(0, top, width(), heightAt(m_right, width()));
}

// --- SettingsTile ---

SettingsTile::SettingsTile(const QString &icon, TextFn title, TextFn subtitle, TapFn onTap, ColorFn iconColor,
                           QWidget *parent)
    : TapSurface(std::move(onTap), 14, parent)
{
    setCursor(Qt::PointingHandCursor);
    // An empty colour callable falls back to the accent; calling it as it is would throw.
    const ColorFn colour = iconColor ? iconColor : ColorFn([] { return Hub::accent(); });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(12);
    auto *tile = new QWidget;
    tile->setFixedSize(18 + 14, 18 + 14);
    auto *glyph = new GlyphIcon(icon, 18, colour, tile);
    // Centres the glyph in the 32-pixel tile: (32 − 18) / 2 = 7.
    glyph->setGeometry(7, 7, 18, 18);
    // The tile's fill: the icon colour at 12 %.
    struct TileFill : QObject {
        ColorFn colour;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                auto *w = static_cast<QWidget *>(o);
                QPainter p(w);
                p.setRenderHint(QPainter::Antialiasing);
                QColor c = colour();
                c.setAlphaF(0.12f);
                BoxDecoration{c, CornerRadii::all(10), std::nullopt, std::nullopt}.paint(p, QRectF(w->rect()));
            }
            // The filter runs ahead of the tile's own paint event and lets it pass, so the fill
            // lies under the glyph, a child painted afterwards.
            return false;
        }
    };
    auto *fill = new TileFill;
    // The tile owns the filter, so the two go together.
    fill->setParent(tile);
    fill->colour = colour;
    tile->installEventFilter(fill);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new TextLabel(std::move(title), []() -> const TextStyle & { return Hub::title(13); });
    m_subtitle = new TextLabel(std::move(subtitle), []() -> const TextStyle & { return Hub::body(11, Hub::textDim()); });
    m_subtitle->setMaxLines(3);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The texts take all the spare width, which pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    row->addWidget(new NudgeIcon(QStringLiteral("chevron_right_rounded"), 18, [] { return Hub::textDim(); }), 0,
                   Qt::AlignVCenter);
}

// The layout makes the widgets children of the stack, which then deletes them with itself. No
// spacing is added, so gaps come from the widgets, such as the bottom margin of a
// CollapsibleGroup.
QWidget *settingsStack(QList<QWidget *> widgets, QWidget *parent)
{
    auto *stack = new QWidget(parent);
    auto *column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *w : widgets)
        column->addWidget(w);
    return stack;
}
