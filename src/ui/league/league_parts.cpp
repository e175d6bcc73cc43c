/*
 * Supplies the small building blocks of the league views: labels, layouts, painted surfaces,
 * buttons, tabs, pictures and text drawing. The painted widgets take a paint function and read
 * their colours while painting, so a repaint on a palette change is enough to recolour them.
 * Tappable parts build on TapSurface, and LeagueButton and the tabs share the shrinking press of
 * ScaledTap. PictureSlot looks in the shared image cache first and otherwise queues a fetch for a
 * later turn of the event loop, which repaints the owner when it ends.
 */
#include "ui/league/league_parts.h"

#include "core/l10n.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/league/league_texts.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/image_cache.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/text_label.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace clan_war_league_screen {

namespace {

// A surface that paints its face itself and draws it scaled about its centre while pressed, as
// Pressable does but with no graphics effect: such an effect inside a sheet's clipped surface
// does not paint.
class ScaledTap : public TapSurface {
public:
    using Face = std::function<void(QPainter &, const QRectF &)>;
    static constexpr int kPressMs = 120;

    // The base is given Feedback::none because the shrinking face is itself the press feedback.
    ScaledTap(Face face, std::function<void()> onTap, qreal scale, qreal radius)
        : TapSurface(std::move(onTap), radius, Feedback::none, nullptr), m_face(std::move(face)), m_scale(scale),
          m_press(new AnimationController(kPressMs, this))
    {
        setSelectionClick(true);
        connect(m_press, &AnimationController::valueChanged, this, [this] { update(); });
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    }
    // Runs from 1 at rest to the given scale when fully pressed: with a scale of 0.96 and the
    // animation at 0.5 it gives 0.98. With reduced motion the face keeps its full size.
    qreal factor() const { return motion::reduced() ? 1 : anim::lerp(1, m_scale, m_press->value()); }

protected:
    void pressChanged(bool pressed) override { m_press->animateTo(pressed ? 1 : 0, kPressMs, anim::Curve::easeOut); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const qreal k = factor();
        // The centre is moved to the origin, scaled and moved back, so the face shrinks evenly on
        // all sides. A face 100 wide at 0.96 spans 2 to 98. The widget's own geometry, and so its
        // tap area, doesn't change.
        p.translate(r.center());
        p.scale(k, k);
        p.translate(-r.center());
        m_face(p, r);
    }

private:
    Face m_face;
    qreal m_scale;
    AnimationController *m_press;
};

// A widget of fixed size that leaves all drawing to a function. It lets mouse events through, so a
// picture or icon placed on a tappable surface doesn't swallow the tap.
class PaintFn : public QWidget {
public:
    PaintFn(QSize size, std::function<void(QPainter &, const QRectF &)> paint, QWidget *parent)
        : QWidget(parent), m_size(size), m_paint(std::move(paint))
    {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, QRectF(rect()));
    }

private:
    QSize m_size;
    std::function<void(QPainter &, const QRectF &)> m_paint;
};

// A one pixel line that starts after the indent and runs to the right edge: with an indent of 16
// in a width of 300 it covers 16 to 300.
class Hairline : public QWidget {
public:
    Hairline(int indent, qreal alpha) : m_indent(indent), m_alpha(alpha)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(rect()).adjusted(m_indent, 0, 0, 0), tinted(Hub::outline(), m_alpha));
    }

private:
    int m_indent;
    qreal m_alpha;
};

// The sheet's column: a grip over the scrolling list, on the sheet decoration; it asks for the
// list's height, at most 90 % of the window.
class FrameBody : public sheet_parts::SheetFrame {
public:
    FrameBody() : sheet_parts::SheetFrame(0.9) {}
};

} // namespace

// The text is fixed when the label is made, while the style is a function. A maxLines of zero or
// less leaves the label's own line limit as it is.
TextLabel *label(const QString &text, StyleFn style, int maxLines, QWidget *parent)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style), parent);
    if (maxLines > 0)
        l->setMaxLines(maxLines);
    return l;
}

// Installs the layout on the host with no margins, where Qt would otherwise use the style's. A
// widget holds one layout, so call this or column once for each host.
QBoxLayout *row(QWidget *host, int spacing)
{
    auto *l = new QHBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QVBoxLayout *column(QWidget *host, int spacing)
{
    auto *l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 tinted by
// 0.16 ends at 0.08.
QColor tinted(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QWidget *painted(QSize size, std::function<void(QPainter &, const QRectF &)> paint, QWidget *parent)
{
    return new PaintFn(size, std::move(paint), parent);
}

// PaintFn fixes both dimensions, here with a width of 0, so the width limits have to be opened
// again afterwards. Only the height stays fixed, and the layout stretches the strip.
QWidget *paintedStrip(int height, std::function<void(QPainter &, const QRectF &)> paint, QWidget *parent)
{
    auto *w = new PaintFn(QSize(0, height), std::move(paint), parent);
    w->setMinimumWidth(0);
    w->setMaximumWidth(QWIDGETSIZE_MAX);
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return w;
}

QWidget *hairline(int indent, qreal alpha)
{
    return new Hairline(indent, alpha);
}

// Fill and border are handed on as functions, not as colours. Without a fill the hub's card colour
// is used. The content becomes a child of the box through the layout.
QWidget *card(QWidget *content, QMargins padding, qreal radius, std::function<QColor()> fill)
{
    if (!fill)
        fill = [] { return Hub::card().color; };
    auto *box = new PaintedBox(std::move(fill), radius, [] { return Hub::outline(); }, 1);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(padding);
    l->setSpacing(0);
    l->addWidget(content);
    return box;
}

// Only the height of the hint is fixed; the width follows the layout, so the paint function must
// work from the rectangle it is given. Press::ink selects the ink feedback, and other values give
// none.
PaintedTap::PaintedTap(QSize hint, PaintFn paint, std::function<void()> onTap, const QString &objectName,
                       qreal radius, QWidget *parent, Press press)
    : TapSurface(std::move(onTap), radius, press == Press::ink ? Feedback::ink : Feedback::none, parent), m_hint(hint),
      m_paint(std::move(paint))
{
    setSelectionClick(true);
    if (!objectName.isEmpty())
        setObjectName(objectName);
    setFixedHeight(hint.height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

void PaintedTap::setPaint(PaintFn paint)
{
    m_paint = std::move(paint);
    update();
}

// An equal hint returns early, which spares the parent a new layout pass. Otherwise the fixed
// height and the layout must both be told of the change.
void PaintedTap::setHint(QSize hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    setFixedHeight(hint.height());
    updateGeometry();
}

void PaintedTap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_paint)
        m_paint(p, QRectF(rect()));
}

namespace {

// Runs the starts given during a turn of the loop together on a zero timer, after that turn.
void startLater(std::function<void()> start)
{
    static std::vector<std::function<void()>> pending;
    static QPointer<QTimer> turn;
    // The timer belongs to the application object and is held by a QPointer, so it is made again
    // if it has been destroyed along with the application.
    if (!turn) {
        turn = new QTimer(QCoreApplication::instance());
        turn->setSingleShot(true);
        turn->setInterval(0);
        QObject::connect(turn, &QTimer::timeout, [] {
            // The queue is emptied before the starts run. A start that queues another one thus
            // adds to a fresh list, not to the one being walked, and arms the timer for a later
            // turn.
            for (const std::function<void()> &run : std::exchange(pending, {}))
                run();
        });
    }
    pending.push_back(std::move(start));
    if (!turn->isActive())
        turn->start();
}

} // namespace

// Shared between the slot and its running fetch, so the fetch can store its result even when the
// slot has been destroyed meanwhile.
struct PictureSlot::State {
    enum class Status { loading, ready, failed };
    Status status = Status::loading;
    QImage image;
};

// Ends in one of three ways: a blank address fails at once, a cached image is ready at once, and
// anything else stays in loading until the queued fetch finishes.
PictureSlot::PictureSlot(QWidget *owner, const QString &url, QSizeF box) : m_state(std::make_shared<State>())
{
    const QString address = url.trimmed();
    if (address.isEmpty()) {
        m_state->status = State::Status::failed;
        return;
    }
    const qreal ratio = owner ? owner->devicePixelRatioF() : 1.0;
    // The picture is asked for in device pixels: a 40 by 40 box on a screen with ratio 1.5 gives
    // 60 by 60. Each side is at least 1, so a tiny or empty box still makes a valid size.
    const QSize pixels(std::max(1, int(std::lround(box.width() * ratio))),
                       std::max(1, int(std::lround(box.height() * ratio))));
    if (auto hit = ImageCache::shared().find(address, pixels)) {
        m_state->image = *hit;
        m_state->status = State::Status::ready;
        return;
    }
    // The lambda captures nothing and takes all it needs by value. A coroutine lambda's captures
    // live in the lambda object, which may be gone when the wait ends, while its parameters are
    // kept in the coroutine's own frame.
    auto run = [](std::shared_ptr<State> state, QPointer<QWidget> view, QString address,
                  QSize pixels) -> QCoro::Task<void> {
        std::optional<QImage> image = co_await NetworkImage::fetch(address, pixels);
        // No image and an empty image both count as failed. The owner is repainted in either case,
        // so that it can draw its fallback.
        state->status = image && !image->isNull() ? State::Status::ready : State::Status::failed;
        if (image)
            state->image = std::move(*image);
        if (view)
            view->update();
    };
    // Asked for on a later turn, together with the other pictures of the views built in this one:
    // starting a request costs the turn that builds the page.
    startLater([run, state = m_state, view = QPointer<QWidget>(owner), address, pixels] {
        run(state, view, address, pixels);
    });
}

// Returns a null image while loading as well as after a failure; failed tells the two apart.
QImage PictureSlot::image() const
{
    return m_state && m_state->status == State::Status::ready ? m_state->image : QImage();
}

bool PictureSlot::failed() const
{
    return !m_state || m_state->status == State::Status::failed;
}

// Fits the whole picture into the box, centred and with its proportions kept: one of 100 by 200 in
// a box of 50 by 50 is drawn 25 by 50, starting 12.5 from the left. Draws nothing until the image
// is ready.
void PictureSlot::paint(QPainter &p, const QRectF &box) const
{
    const QImage img = image();
    if (img.isNull())
        return;
    const QSizeF size = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, img);
    p.restore();
}

// The shield icon stands in only after a failure. While the picture is loading its place stays
// blank, so the icon doesn't flash before the badge appears.
void paintBadge(QPainter &p, const QRectF &box, const PictureSlot &picture, qint64 level)
{
    if (picture.failed())
        icons::paint(p, box, QStringLiteral("shield_outlined"), Hub::textDim(), 0.8 * box.width());
    else
        picture.paint(p, box);
    // A level of zero or less draws no chip.
    if (level <= 0)
        return;
    const TextStyle &st = Hub::body(10, Hub::text(), 800);
    const QFontMetricsF fm(st.font);
    const QString text = QString::number(level);
    const qreal h = std::ceil(fm.height());
    // The chip is at least as wide as it is high, so a single digit gets a near round chip and
    // longer numbers widen it into a pill.
    const qreal w = std::ceil(std::max(fm.horizontalAdvance(text) + 6, fm.height()));
    const QRectF chip(box.right() - w, box.bottom() - h, w, h);
    // Half a pixel is taken off each side so that the one pixel border falls inside the chip and
    // isn't cut at the edge.
    const QRectF b = chip.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Hub::outline(), 1));
    p.setBrush(Hub::surfaceHi());
    p.drawRoundedRect(b, b.height() / 2, b.height() / 2);
    p.setFont(st.font);
    p.setPen(st.color);
    p.drawText(chip, Qt::AlignCenter, text);
}

// Text too long for the box ends in an ellipsis. The width passed to the elision is kept from
// going below zero, as a narrow layout may give a negative box.
void drawText(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, Qt::Alignment align)
{
    const QFontMetricsF fm(style.font);
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(box, align | Qt::TextSingleLine, fm.elidedText(text, Qt::ElideRight, std::max<qreal>(0, box.width())));
}

// Lets QTextLayout find the line breaks, then draws the lines itself so that the last one can be
// elided. Returns the height used, which lets the caller place what follows. The box's height
// isn't checked.
qreal drawWrapped(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, int maxLines,
                  Qt::Alignment align)
{
    const QFontMetricsF fm(style.font);
    QTextLayout layout(text, style.font);
    QTextOption option;
    // Lines break between words only; a word wider than the box ends in an ellipsis.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    p.setFont(style.font);
    p.setPen(style.color);
    // At least one line is allowed even when maxLines is zero or negative.
    const int n = std::min<int>(int(lines.size()), std::max(1, maxLines));
    qreal y = box.top();
    for (int i = 0; i < n; ++i) {
        // The last drawn line takes all the remaining text, not just its own piece, so the elision
        // shows that something was cut. With five lines found and maxLines at 2, the second line
        // holds the text of lines two to five before it is elided.
        const QString part = fm.elidedText(text.mid(lines[i].first, i == n - 1 ? -1 : lines[i].second).trimmed(),
                                           Qt::ElideRight, box.width());
        p.drawText(QRectF(box.left(), y, box.width(), fm.height()), (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   part);
        y += fm.height();
    }
    return y - box.top();
}

// The outer widget only carries a fixed face of type ScaledTap. The object name and the accessible
// name go to that face, since it is the part that takes the tap.
LeagueButton::LeagueButton(const QString &icon, const QString &text, bool filled, std::function<void()> onTap,
                           const QString &objectName, QWidget *parent)
    : QWidget(parent), m_label(text)
{
    const TextStyle &style = Hub::title(filled ? 14 : 12);
    const QFontMetricsF fm(style.font);
    constexpr int iconSize = 18;
    // The width is the text, the icon, a gap of 8 and the side padding. A text 100 wide gives 100
    // + 18 + 8 + 32 = 158 when filled and 142 when not.
    const QSize size(int(std::ceil(fm.horizontalAdvance(text))) + iconSize + 8 + (filled ? 32 : 16),
                     filled ? 44 : 34);
    auto *face = new ScaledTap(
        [icon, text, filled](QPainter &p, const QRectF &box) {
            const QColor ink = filled ? Hub::onAccent() : Hub::accent();
            if (filled) {
                p.setPen(Qt::NoPen);
                p.setBrush(Hub::accent());
                p.drawRoundedRect(box, 14, 14);
            }
            // The style must have the same size as the one measured in the constructor, or the
            // text no longer fits the fixed face.
            const TextStyle &st = Hub::title(filled ? 14 : 12, ink);
            const qreal textWidth = QFontMetricsF(st.font).horizontalAdvance(text);
            // Centres icon, gap and text as one group. With a text of 100 in a face of 158 the
            // group is 126 wide and starts at 16.
            const qreal x = box.center().x() - (textWidth + iconSize + 8) / 2;
            icons::paint(p, QRectF(x, box.center().y() - iconSize / 2.0, iconSize, iconSize), icon, ink, iconSize);
            p.setFont(st.font);
            p.setPen(ink);
            p.drawText(QRectF(x + iconSize + 8, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter, text);
        },
        std::move(onTap), 0.96, 14);
    face->setFixedSize(size);
    if (!objectName.isEmpty())
        face->setObjectName(objectName);
    face->setAccessibleName(text);
    m_press = face;
    row(this)->addWidget(face);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LeagueButton::sizeHint() const
{
    return m_press->sizeHint();
}

// A centred icon and title, with the detail and the retry button only when they are given: an
// empty detail adds no label, and without an action there is no button.
Message::Message(const QString &icon, const QString &title, const QString &detail, std::function<void()> action,
                 QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *l = column(this, 8);
    l->setContentsMargins(24, 24, 24, 24);
    l->addWidget(painted(QSize(48, 48), [icon](QPainter &p, const QRectF &box) {
        icons::paint(p, box, icon, Hub::textDim(), 48);
    }), 0, Qt::AlignHCenter);
    TextLabel *t = label(title, [] { return std::cref(Hub::title(16)); }, 0);
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    t->setObjectName(QStringLiteral("message-title"));
    l->addWidget(t);
    if (!detail.isEmpty()) {
        TextLabel *d = label(detail, [] { return std::cref(Hub::body(13, Hub::textDim())); }, 4);
        d->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->addWidget(d);
    }
    if (action) {
        l->addSpacing(8);
        m_retry = new LeagueButton(QStringLiteral("refresh"), L10n::tr("Tentar de novo", "Try again", "Intentar de nuevo"),
                                   true, std::move(action), QStringLiteral("message-retry"));
        l->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
}

// The title takes the spare width, which pushes the trailing widget, if there is one, to the right
// edge.
Section::Section(const QString &title, QWidget *trailing, QWidget *parent) : QWidget(parent)
{
    QBoxLayout *l = row(this, 8);
    m_title = label(title, [] { return std::cref(AppText::title(Hub::text())); });
    l->addWidget(m_title, 1);
    if (trailing)
        l->addWidget(trailing, 0, Qt::AlignVCenter);
}

// One pill with two separate animations: the press scale inherited from ScaledTap, and its own
// blend between the plain and the selected look.
class PillTabs::Tab : public ScaledTap {
public:
    // The paint function given to the base captures this before the tab's own fields exist. That
    // works because it runs only when painting, after construction.
    Tab(QString label, QString sub, bool selected, std::function<void()> onTap)
        : ScaledTap([this](QPainter &p, const QRectF &r) { paintPill(p, r); }, std::move(onTap), 0.98, 14),
          m_label(std::move(label)), m_sub(std::move(sub))
    {
        m_anim = new AnimationController(kAnimMs, this);
        // The starting value is set directly, so a tab that begins selected appears so without an
        // animation.
        m_anim->setValue(selected ? 1 : 0);
        connect(m_anim, &AnimationController::valueChanged, this, [this] { update(); });
        setMinimumHeight(m_sub.isEmpty() ? 40 : 54);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setSelected(bool on) { m_anim->animateTo(on ? 1 : 0); }
    QSize sizeHint() const override { return {80, m_sub.isEmpty() ? 40 : 54}; }

private:
    void paintPill(QPainter &p, const QRectF &r) const
    {
        // t goes from 0 for plain to 1 for selected, and border, fill and text colour all follow
        // it, so they change together.
        const qreal t = m_anim->value();
        const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(mixColors(Hub::outline(), Hub::accent(), t), 1));
        p.setBrush(mixColors(Hub::surface(), tinted(Hub::accent(), 0.16), t));
        p.drawRoundedRect(box, 14, 14);
        const TextStyle &st = Hub::title(13, mixColors(Hub::text(), Hub::accent(), t));
        const QRectF inner = box.adjusted(10, 6, -10, -6);
        const QFontMetricsF fm(st.font);
        p.setFont(st.font);
        p.setPen(st.color);
        const qreal lineH = fm.height();
        const qreal subH = m_sub.isEmpty() ? 0 : QFontMetricsF(Hub::body(11).font).height();
        // Centres the label and the optional second line as one block: lines of 18 and 14 make 32,
        // so the block starts 16 above the centre.
        const qreal top = inner.center().y() - (lineH + subH) / 2;
        p.drawText(QRectF(inner.left(), top, inner.width(), lineH), Qt::AlignCenter,
                   fm.elidedText(m_label, Qt::ElideRight, inner.width()));
        if (!m_sub.isEmpty()) {
            const TextStyle &sub = Hub::body(11, Hub::textDim());
            p.setFont(sub.font);
            p.setPen(sub.color);
            p.drawText(QRectF(inner.left(), top + lineH, inner.width(), subH), Qt::AlignCenter,
                       QFontMetricsF(sub.font).elidedText(m_sub, Qt::ElideRight, inner.width()));
        }
    }

    QString m_label;
    QString m_sub;
    AnimationController *m_anim;
};

// A tap only calls onSelect with the index and doesn't change the selection itself, so the owner
// has to call setSelected. A missing entry in subLabels reads as empty, and that tab is then the
// lower, single line kind.
PillTabs::PillTabs(QStringList labels, QStringList subLabels, int selected, std::function<void(int)> onSelect,
                   const QString &keyPrefix, QWidget *parent)
    : QWidget(parent), m_selected(selected)
{
    QBoxLayout *l = row(this, 8);
    for (int i = 0; i < labels.size(); ++i) {
        auto *tab = new Tab(labels[i], subLabels.value(i), i == selected, [onSelect, i] {
            if (onSelect)
                onSelect(i);
        });
        tab->setObjectName(keyPrefix + QLatin1Char('-') + QString::number(i));
        tab->setAccessibleName(labels[i]);
        tab->setAccessibleDescription(i == selected ? QStringLiteral("selected") : QString());
        m_tabs.append(tab);
        l->addWidget(tab, 1);
    }
}

PillTabs::~PillTabs() = default;

// Updates the look and the accessible description of the tabs without calling onSelect, so an
// owner can call it from that callback without a loop. An index outside the range leaves no tab
// selected.
void PillTabs::setSelected(int index)
{
    m_selected = index;
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setSelected(i == index);
        m_tabs[i]->setAccessibleDescription(i == index ? QStringLiteral("selected") : QString());
    }
}

// Gives null for an index outside the range.
TapSurface *PillTabs::tab(int index) const
{
    return m_tabs.value(index);
}

// Puts the children in a scrolling column below a grip that stays in place.
QWidget *sheetFrame(const QList<QWidget *> &children, QVBoxLayout **columnOut)
{
    auto *frame = new FrameBody;
    QVBoxLayout *outer = column(frame);
    auto *grip = new SheetGrip;
    outer->addWidget(grip);
    auto *list = new QWidget;
    QVBoxLayout *l = column(list, 12);
    l->setContentsMargins(16, 4, 16, 24);
    for (QWidget *child : children)
        l->addWidget(child);
    // The stretch keeps the children at the top when the list is taller than they are. A widget
    // added later through columnOut lands after it unless an index is given.
    l->addStretch(1);
    QScrollArea *scroll = sheet_parts::scrollBody(list);
    outer->addWidget(scroll, 1);
    frame->setParts(grip, list);
    // columnOut is optional and receives the layout inside the scroll area, not the outer one that
    // holds the grip.
    if (columnOut)
        *columnOut = l;
    return frame;
}

ResultSquare::ResultSquare(std::optional<CwlResult> result, QWidget *parent) : QWidget(parent), m_result(result)
{
    setFixedSize(kSize, kSize);
    setAccessibleName(resultLabel(result));
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

// A missing result is drawn like a pending one. Win, loss and draw are filled, live gets an
// outline with a dot in the middle, and pending is an empty outline.
void paintResultSquare(QPainter &p, const QRectF &area, std::optional<CwlResult> result)
{
    const CwlResult r = result.value_or(CwlResult::pending);
    const QColor color = r == CwlResult::pending ? Hub::outline() : resultColor(r);
    // The inset is half of the 1.4 wide pen, so the border stays within the area.
    const QRectF box = area.adjusted(0.7, 0.7, -0.7, -0.7);
    const bool filled = r == CwlResult::win || r == CwlResult::loss || r == CwlResult::draw;
    p.setPen(QPen(color, 1.4));
    p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    p.drawRoundedRect(box, 3, 3);
    if (r == CwlResult::live) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(area.center(), 2, 2);
    }
}

void ResultSquare::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintResultSquare(p, QRectF(rect()), m_result);
}

} // namespace clan_war_league_screen
