/*
 * Shows a dialog box built from a DialogSpec and gives the awaiting caller the result of the
 * tapped button. showHubDialog() finds the overlay host, creates the layer and waits; the layer
 * builds the panel, and a tap closes the layer with that button's value. panelGeometry() asks the
 * panel for its natural width and for the height at the final width, after which the panel's
 * resizeEvent() places the children. Measuring and placing repeat the same sums, so padding, gaps
 * and icon size must stay in step between them.
 */
#include "ui/nav/hub_dialog.h"

#include "ui/design/app_text.h"
#include "ui/design/app_theme.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPadding = 24;
constexpr int kWindowMargin = 24;
constexpr int kMinWidth = 400;
constexpr int kMaxWidth = 560;
constexpr qreal kRadius = 20;
constexpr int kTitleGap = 16;
constexpr int kActionsGap = 24;
constexpr int kButtonHeight = 40;
constexpr int kButtonSpacing = 8;
constexpr FadeScaleLayer::Motion kMotion{150, 150, 0.9, true};

constexpr qreal kTitleIconSize = 22;
constexpr int kTitleIconGap = 10;

// A text button of the actions row, in its own colour (the theme's primary by default), or a
// filled one when the button has a fill.
QWidget *actionButton(const DialogButton &button, std::function<void()> onTap, QWidget *parent)
{
    // Copied so that the label functions below own their text and do not depend on the button
    // description they came from.
    const QString label = button.label;
    if (button.fill) {
        const std::function<QColor()> ink =
            button.color ? button.color : std::function<QColor()>([] { return QColor(Qt::white); });
        auto *b = new HubFilledButton([label] { return label; }, button.fill, ink, {}, parent);
        b->setObjectName(button.objectName);
        b->setAccessibleName(label);
        QObject::connect(b, &QAbstractButton::clicked, b, std::move(onTap));
        return b;
    }
    // The colour stays a function and is looked up at each call, so it is not fixed at the moment
    // the button is built.
    const std::function<QColor()> colour =
        button.color ? button.color : std::function<QColor()>([] { return AppTheme::current().primary; });
    auto *b = new TextButton([label] { return label; },
                             [colour]() -> const TextStyle & { return Hub::body(14, colour(), 800); }, parent);
    b->setObjectName(button.objectName);
    b->setAccessibleName(label);
    b->setColorSource(colour);
    QObject::connect(b, &TextButton::clicked, b, std::move(onTap));
    return b;
}

// The dialog's box.
//
//   +-- 24 ------------------------------+
//   | title                              |
//   |   16                               |
//   | text                               |
//   |   24                               |
//   |            [button] 8 [button]     |
//   +-- 24 ------------------------------+
class DialogPanel : public QWidget {
public:
    DialogPanel(const DialogSpec &spec, OverlayLayer *layer) : QWidget(layer)
    {
        setObjectName(QStringLiteral("hub_dialog"));
        const auto titleStyle =
            spec.titleStyle ? spec.titleStyle : std::function<const TextStyle &()>([]() -> const TextStyle & {
                return AppText::title(Hub::text());
            });
        const auto textStyle =
            spec.textStyle ? spec.textStyle : std::function<const TextStyle &()>([]() -> const TextStyle & {
                return AppText::body(Hub::text());
            });
        // The spec is only a reference here, while the labels keep their functions; these copies
        // give them strings of their own.
        const QString title = spec.title;
        const QString text = spec.text;
        if (!title.isEmpty())
            m_title = new TextLabel([title] { return title; }, titleStyle, this);
        // An icon is taken only along with a title. Otherwise m_titleIcon stays empty, which
        // switches off the indent and the icon painting.
        if (m_title && !spec.titleIcon.isEmpty()) {
            m_titleIcon = spec.titleIcon;
            m_titleIconColor = spec.titleIconColor ? spec.titleIconColor
                                                   : std::function<QColor()>([] { return Hub::text(); });
        }
        if (!text.isEmpty())
            m_text = new TextLabel([text] { return text; }, textStyle, this);
        for (const DialogButton &b : spec.buttons) {
            const QVariant result = b.result;
            std::function<void()> tap = [layer, result] { layer->close(result); };
            // One button, picked by object name, can run an action instead of closing the layer.
            // Without a matching name or an action it closes like the others.
            if (!spec.stayOpenButton.isEmpty() && b.objectName == spec.stayOpenButton && spec.stayOpenAction)
                tap = spec.stayOpenAction;
            m_buttons.append(actionButton(b, tap, this));
        }
    }

    int naturalWidth() const
    {
        // The widest of title row, text and button row decides. A title of 180 with its icon needs
        // 212, the text 300, and buttons of 90 and 110 need 208, so the result is 300 + 48 = 348
        // before panelGeometry() applies its limits.
        qreal w = 0;
        if (m_title)
            w = std::max<qreal>(w, m_title->sizeHint().width() + titleIndent());
        if (m_text)
            w = std::max<qreal>(w, m_text->sizeHint().width());
        w = std::max<qreal>(w, buttonsWidth());
        return int(std::ceil(w)) + 2 * kPadding;
    }

    int heightForWidth(int width) const override
    {
        const int inner = std::max(1, width - 2 * kPadding);
        // A gap counts only between parts that exist. A title of 24, a text of 40 and buttons add
        // up to 24 + 24 + 16 + 40 + 24 + 40 + 24 = 192.
        int h = kPadding;
        if (m_title)
            h += std::max(m_title->heightForWidth(std::max(1, inner - titleIndent())),
                          m_titleIcon.isEmpty() ? 0 : int(kTitleIconSize));
        if (m_title && m_text)
            h += kTitleGap;
        if (m_text)
            h += m_text->heightForWidth(inner);
        if (!m_buttons.isEmpty())
            h += ((m_title || m_text) ? kActionsGap : 0) + kButtonHeight;
        return h + kPadding;
    }
    bool hasHeightForWidth() const override { return true; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int inner = std::max(1, width() - 2 * kPadding);
        int y = kPadding;
        if (m_title) {
            const int indent = titleIndent();
            const int h = m_title->heightForWidth(std::max(1, inner - indent));
            const int rowH = std::max(h, m_titleIcon.isEmpty() ? 0 : int(kTitleIconSize));
            // The title row is as tall as the larger of label and icon, and the smaller one is
            // centred in it. The icon's top is stored because paintEvent() draws it and there is
            // no child widget for it.
            m_title->setGeometry(kPadding + indent, y + (rowH - h) / 2, std::max(1, inner - indent), h);
            m_titleIconTop = y + (rowH - int(kTitleIconSize)) / 2;
            y += rowH;
        }
        if (m_title && m_text)
            y += kTitleGap;
        if (m_text) {
            const int h = m_text->heightForWidth(inner);
            m_text->setGeometry(kPadding, y, inner, h);
            y += h;
        }
        int x = width() - kPadding;
        // Measured from the bottom edge and not from the text, so the buttons keep their place in
        // the box when the window forces a smaller height than the content wants.
        const int buttonsY = height() - kPadding - kButtonHeight;
        // Placed from right to left starting with the last button, so the row ends at the right
        // padding and still reads in the order of the spec.
        for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
            const int w = (*it)->sizeHint().width();
            x -= w;
            (*it)->setGeometry(x, buttonsY, w, kButtonHeight);
            x -= kButtonSpacing;
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        BoxDecoration{Hub::bg(), CornerRadii::all(kRadius), std::nullopt, std::nullopt}.paint(p,
                                                                                              QRectF(rect()));
        if (!m_titleIcon.isEmpty()) {
            icons::paint(p, QRectF(kPadding, m_titleIconTop, kTitleIconSize, kTitleIconSize), m_titleIcon,
                         m_titleIconColor(), kTitleIconSize);
        }
    }

    // An unaccepted press would travel on to the parent layer; accepting it keeps a press on the
    // box's empty space within the box.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    // With an icon this is 22 + 10 = 32 px, and both the measuring and the placing of the title
    // subtract it.
    int titleIndent() const { return m_titleIcon.isEmpty() ? 0 : int(kTitleIconSize) + kTitleIconGap; }

    int buttonsWidth() const
    {
        int w = 0;
        for (const QWidget *b : m_buttons)
            w += b->sizeHint().width();
        if (m_buttons.size() > 1)
            w += kButtonSpacing * int(m_buttons.size() - 1);
        return w;
    }

    TextLabel *m_title = nullptr;
    TextLabel *m_text = nullptr;
    QString m_titleIcon;
    std::function<QColor()> m_titleIconColor;
    int m_titleIconTop = 0;
    QList<QWidget *> m_buttons;
};

} // namespace

HubDialogLayer::HubDialogLayer(OverlayHost *host, DialogSpec spec)
    : FadeScaleLayer(Kind::dialog, host, kMotion)
{
    setObjectName(QStringLiteral("hub_dialog_layer"));
    setPanel(new DialogPanel(spec, this));
    begin();
}

QRect HubDialogLayer::panelGeometry() const
{
    // The cast relies on the constructor having set a DialogPanel as the panel; setting another
    // kind of widget would break it.
    auto *box = static_cast<const DialogPanel *>(panel());
    const int avail = std::max(0, width() - 2 * kWindowMargin);
    // The window has the last word over the 400 px minimum: at a width of 360 only 312 are
    // available, so the box is 312 wide. The height is cut in the same way, and the box is
    // centred.
    const int w = std::min(avail, std::clamp(box->naturalWidth(), kMinWidth, kMaxWidth));
    const int h = std::min(box->heightForWidth(w), std::max(0, height() - 2 * kWindowMargin));
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

QCoro::Task<QVariant> showHubDialog(QWidget *context, DialogSpec spec)
{
    OverlayHost *host = OverlayHost::of(context);
    // Without a host nothing is shown and the caller gets an invalid QVariant.
    if (!host)
        co_return QVariant();
    auto *layer = new HubDialogLayer(host, std::move(spec));
    // The result handle is taken before the layer is added and kept in the coroutine, so the wait
    // does not have to go through the layer pointer once the dialog closes.
    const OverlayResult result = layer->result();
    host->addLayer(layer);
    co_return co_await result;
}
