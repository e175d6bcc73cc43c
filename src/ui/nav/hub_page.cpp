/*
 * Lays out and paints a title bar, a strip and a rounded body surface by hand, and puts such a
 * page on a window as an overlay layer. push() and open() look up the context's host and hand the
 * builder to a HubPageLayer, whose constructor runs it. The back arrow leads to pop(), which goes
 * from a widget to its enclosing page layer and closes it; push() is the one that waits for the
 * value given to that close. No Qt layout is involved, so a change of size, subtitle or maximum
 * width has to go through relayout().
 */
#include "ui/nav/hub_page.h"

#include "core/l10n.h"
#include "ui/design/app_palette.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_label.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeadingWidth = 56;
constexpr int kIconButton = 48;
constexpr int kTitleSpacing = 16;
constexpr int kActionsEndGap = 4;
constexpr qreal kBackIconSize = 24;
constexpr FadeScaleLayer::Motion kPageMotion{300, 250, 0.94, false};

const TextStyle &pageTitleStyle()
{
    return Hub::body(22, Hub::onBand(), 800);
}

// The back arrow of the title bar.
class BackButton : public QWidget {
public:
    explicit BackButton(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("hub_page_back"));
        setCursor(Qt::PointingHandCursor);
        // With this attribute Qt repaints the button as the pointer enters or leaves, which the
        // underMouse() test in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(kIconButton, kIconButton);
        retranslate();
        // Tooltip and accessible name are stored strings, so an open page needs them set again
        // when the language changes. With the button as context object, the connection ends when
        // the button is destroyed.
        connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { retranslate(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_pressed || underMouse()) {
            // The wash is the icon's own colour made translucent; a press outweighs hover, 12 %
            // against 8 %.
            QColor wash = Hub::onBand();
            wash.setAlphaF(m_pressed ? 0.12f : 0.08f);
            p.setPen(Qt::NoPen);
            p.setBrush(wash);
            p.drawEllipse(QRectF(rect()));
        }
        icons::paint(p, QRectF(rect()), QStringLiteral("arrow_back_rounded"), Hub::onBand(), kBackIconSize);
        if (m_focus->ringShown())
            focus_ring::paintCircle(p, QRectF(rect()).center(), kIconButton / 2.0);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // Repeats of a held key do not count, so one long press cannot pop a page and then the one
        // beneath it.
        if (!event->isAutoRepeat() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            event->accept();
            HubPage::pop(this);
            return;
        }
        // QWidget ignores the keys left over, which lets them travel on to the parent widgets.
        QWidget::keyPressEvent(event);
    }



    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_pressed = event->button() == Qt::LeftButton;
        update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // The press state is cleared wherever the release falls; outside the button it cancels the
        // click. The test below uses the whole 48-px square, so a release at (2, 2), beyond the
        // round wash, still pops.
        const bool wasPressed = std::exchange(m_pressed, false);
        update();
        if (wasPressed && rect().contains(event->position().toPoint()))
            HubPage::pop(this);
    }

private:
    void retranslate()
    {
        setToolTip(HubPage::backTooltip());
        setAccessibleName(HubPage::backTooltip());
    }

    bool m_pressed = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// The body's surface: the page background, its top corners rounded (the clip effect cuts the
// corners of the fill and of the body alike).
class PageSurface : public QWidget {
public:
    explicit PageSurface(QWidget *parent) : QWidget(parent)
    {
        setGraphicsEffect(new RoundedClipEffect(CornerRadii::top(HubPage::kSurfaceRadius), this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Hub::bg());
    }
};

} // namespace

QString HubPage::backTooltip()
{
    return L10n::tr("Voltar", "Back", "Atrás");
}

HubPage::HubPage(const QString &title, QWidget *body, QList<QWidget *> actions, qreal maxWidth,
                 QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_maxWidth(maxWidth)
{
    setObjectName(QStringLiteral("hub_page"));
    m_back = new BackButton(this);
    m_title = new TextLabel(
        nullptr, []() -> const TextStyle & { return pageTitleStyle(); }, this);
    m_title->setText(title);
    m_title->setMaxLines(1);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *action : std::as_const(m_actions))
        action->setParent(this);
    m_surface = new PageSurface(this);
    // A null body becomes an empty widget, so relayout() can place it without a check.
    m_body = body ? body : new QWidget;
    m_body->setParent(m_surface);
}

QString HubPage::title() const
{
    return m_title->text();
}

void HubPage::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString HubPage::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

void HubPage::setSubtitle(const QString &subtitle)
{
    if (!m_subtitle) {
        m_subtitle = new TextLabel(
            nullptr, []() -> const TextStyle & { return Hub::body(12, Hub::onBandDim()); }, this);
        m_subtitle->setObjectName(QStringLiteral("hub_page_subtitle"));
        m_subtitle->setMaxLines(1);
        m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_subtitle->setText(subtitle);
    // A child made on a page already on screen starts hidden, so the label has to be shown
    // explicitly. Hiding it for an empty text also makes relayout() centre the title alone again.
    m_subtitle->setVisible(!subtitle.isEmpty());
    relayout();
}

void HubPage::setMaxWidth(qreal maxWidth)
{
    m_maxWidth = maxWidth;
    relayout();
}

// +--------------------------------------------------------------+
// | back(48) 16 title .......................... actions  4      |  bar 64, black
// +--------------------------------------------------------------+
// | 16-px strip, black                                           |
// | +--surface (bg, top corners 28)----------------------------+ |
// | |          +--body (<= maxWidth, full height)--+           | |
void HubPage::relayout()
{
    const int w = width();
    // The button is centred in the 56-px leading area and the 64-px bar: x = (56 - 48) / 2 = 4, y
    // = (64 - 48) / 2 = 8.
    m_back->move((kLeadingWidth - kIconButton) / 2, (kBarHeight - kIconButton) / 2);
    int right = w - kActionsEndGap;
    // Placed from the right end backwards, so the list reads left to right on screen. In a page
    // 400 px wide, two 48-px actions start at 396 - 48 = 348 and 348 - 48 = 300.
    for (auto it = m_actions.crbegin(); it != m_actions.crend(); ++it) {
        const QSize hint = (*it)
                               ->sizeHint()
                               .expandedTo((*it)->minimumSize())
                               .boundedTo((*it)->maximumSize())
                               .expandedTo({0, 0});
        right -= hint.width();
        (*it)->setGeometry(right, (kBarHeight - hint.height()) / 2, hint.width(), hint.height());
    }
    const int titleX = kLeadingWidth + kTitleSpacing;
    // `right` is now the left edge of the first action. With the two actions above, the title runs
    // from 72 to 300 - 16 = 284, 212 px; with none it runs to 400 - 16 = 384.
    const int titleRight = m_actions.isEmpty() ? w - kTitleSpacing : right - kTitleSpacing;
    const int titleW = std::max(0, titleRight - titleX);
    const int titleH = m_title->heightForWidth(std::max(1, titleW));
    // isHidden() tells only whether the label itself was hidden. isVisible() would also be false
    // while the page is not yet on screen, and the first layout would leave the subtitle out.
    if (m_subtitle && !m_subtitle->isHidden()) {
        // Title over subtitle, the pair centred in the bar.
        const int subH = m_subtitle->heightForWidth(std::max(1, titleW));
        // For a title 30 px and a subtitle 16 px high, top is (64 - 46) / 2 = 9 and the subtitle
        // starts at 39.
        const int top = (kBarHeight - titleH - subH) / 2;
        m_title->setGeometry(titleX, top, titleW, titleH);
        m_subtitle->setGeometry(titleX, top + titleH, titleW, subH);
    } else {
        m_title->setGeometry(titleX, (kBarHeight - titleH) / 2, titleW, titleH);
    }

    const int top = kBarHeight + kStrip;
    // The surface starts at 64 + 16 = 80; in a page lower than that its height stays at 0 instead
    // of going negative.
    m_surface->setGeometry(0, top, w, std::max(0, height() - top));
    // A page 1000 px wide with a maximum of 720 gives a body of 720 at x = 140; a narrower page
    // gives the body its full width.
    const int bodyW = std::min(m_surface->width(), int(std::floor(m_maxWidth)));
    m_body->setGeometry((m_surface->width() - bodyW) / 2, 0, bodyW, m_surface->height());
}

void HubPage::resizeEvent(QResizeEvent *)
{
    relayout();
}

void HubPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The band colour fills the whole page, so the bar and the strip need no widgets of their own,
    // and it shows through where the surface's top corners are cut away.
    p.fillRect(rect(), AppPalette::color(AppPalette::current().band));
}

QCoro::Task<QVariant> HubPage::push(QWidget *context, std::function<QWidget *()> builder)
{
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        co_return QVariant();
    auto *layer = new HubPageLayer(host, std::move(builder));
    // The result is taken before the layer goes to the host, and the wait is on it alone: the
    // layer pointer is not used again after addLayer().
    const OverlayResult result = layer->result();
    host->addLayer(layer);
    co_return co_await result;
}

void HubPage::open(QWidget *context, std::function<QWidget *()> builder)
{
    // Without a host the builder never runs, so no page is created that nobody would own.
    if (OverlayHost *host = OverlayHost::of(context))
        host->addLayer(new HubPageLayer(host, std::move(builder)));
}

void HubPage::pop(QWidget *inside, QVariant result)
{
    // The back arrow passes no result, so a push() waiting on this page receives an invalid value,
    // the same as after a dismissal.
    if (OverlayLayer *layer = OverlayLayer::enclosing(inside, OverlayLayer::Kind::page))
        layer->close(result);
}

HubPageLayer::HubPageLayer(OverlayHost *host, std::function<QWidget *()> builder)
    : FadeScaleLayer(Kind::page, host, kPageMotion)
{
    setObjectName(QStringLiteral("hub_page_layer"));
    // A missing builder, or one that returns null, gives an empty page, so the layer has a panel
    // in either case.
    QWidget *page = builder ? builder() : nullptr;
    if (!page)
        page = new QWidget;
    page->setParent(this);
    setPanel(page);
    // Called from this constructor and not from the base's, where a virtual call to
    // panelGeometry() would not yet reach the override of this class. The page has to be set as
    // the panel first.
    begin();
}
