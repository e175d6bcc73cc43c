/*
 * Shows a dialog about a new app version and acts on the answer. showStoreUpdateNotice awaits
 * askStoreUpdate, which puts a layer holding the panel on the overlay host and waits for the
 * layer's result; true starts the update, false snoozes this version. A required notice works
 * differently: it has no Later button, it ignores Esc and clicks beside the panel, and its Update
 * button starts the update without closing the layer. The panel works out its own height for a
 * width, and the layer fits that into the window.
 */
#include "ui/shell/store_update_notice.h"

#include "core/l10n.h"
#include "services/store_update.h"
#include "ui/design/app_text.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace store_update_notice {
namespace {

constexpr int kNoticePadding = 24;
constexpr int kNoticeWindowMargin = 24;
constexpr int kNoticeMinWidth = 320;
constexpr int kNoticeMaxWidth = 440;
constexpr qreal kNoticeRadius = 20;
constexpr qreal kNoticeIconSize = 36;
constexpr int kGap = 12;
constexpr int kNoticeActionsGap = 24;
constexpr int kNoticeButtonHeight = 40;
constexpr int kFilledPadH = 24;
constexpr qreal kPressedDarken = 0.12;
constexpr FadeScaleLayer::Motion kNoticeMotion{150, 150, 0.9, true};

const TextStyle &noticeTitleStyle()
{
    return AppText::title(Hub::text());
}

const TextStyle &noticeTextStyle()
{
    return Hub::body(14, Hub::textDim(), 500, 1.4);
}

const TextStyle &filledLabelStyle()
{
    return Hub::body(14, Hub::onAccent(), 800);
}

QString updateLabel()
{
    return L10n::tr("Atualizar", "Update", "Actualizar");
}

// The filled accent button: a stadium in accent with the label in onAccent, darkened while held.
class FilledButton : public QAbstractButton {
public:
    explicit FilledButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QSizeF label = measureText(filledLabelStyle(), updateLabel());
        // The label's width is rounded up so that its last pixels are not cut: 61.3 px becomes 62,
        // and with the padding the button is 110 px wide.
        return {int(std::ceil(label.width())) + 2 * kFilledPadH, kNoticeButtonHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor face = Hub::accent();
        if (isDown()) {
            // Each colour channel loses 12 percent while the button is held, so 0.50 becomes 0.44;
            // alpha stays as it is.
            face = QColor::fromRgbF(face.redF() * (1 - kPressedDarken), face.greenF() * (1 - kPressedDarken),
                                    face.blueF() * (1 - kPressedDarken), face.alphaF());
        }
        // Half the height as radius makes the ends half circles: 20 px for the 40 px button. The
        // focus ring uses the same radius to follow the shape.
        const qreal r = height() / 2.0;
        BoxDecoration{face, CornerRadii::all(r), std::nullopt, std::nullopt}.paint(p, QRectF(rect()));
        drawText(p, QRectF(rect()), filledLabelStyle(), updateLabel(), Qt::AlignCenter, 1);
        if (m_focus->ringShown())
            focus_ring::paint(p, QRectF(rect()), r);
    }



private:
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// The dialog's box, laid out as the header draws it.
class NoticePanel : public QWidget {
public:
    NoticePanel(bool required, const QString &storeName, OverlayLayer *layer)
        : QWidget(layer), m_required(required)
    {
        setObjectName(kDialogKey);
        // Title and text are made once and copied into the callbacks, so the labels keep this
        // wording for as long as the notice is open.
        const QString titleText = title(required);
        const QString bodyText = text(required, storeName);
        m_title = new TextLabel([titleText] { return titleText; }, noticeTitleStyle, this);
        m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_text = new TextLabel([bodyText] { return bodyText; }, noticeTextStyle, this);
        m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

        // In a required notice m_later stays null, which buttonsWidth and resizeEvent have to
        // allow for.
        if (!required) {
            m_later = new TextButton([] { return L10n::tr("Depois", "Later", "Después"); },
                                     []() -> const TextStyle & { return Hub::body(14, Hub::textDim(), 800); },
                                     this);
            m_later->setObjectName(kLaterKey);
            // The value given to close is the answer that askStoreUpdate waits for.
            QObject::connect(m_later, &TextButton::clicked, layer, [layer] { layer->close(false); });
        }
        m_update = new FilledButton(this);
        m_update->setObjectName(kUpdateKey);
        m_update->setAccessibleName(updateLabel());
        QObject::connect(m_update, &QAbstractButton::clicked, layer, [layer, required] {
            if (required) {
                // The update replaces the application; until then the notice stays.
                StoreUpdate::update();
                return;
            }
            layer->close(true);
        });
    }

    int naturalWidth() const
    {
        // The text is capped because it can wrap, while the title and the buttons count in full.
        // With a title of 200, a text of 600 and buttons of 220 the result is 440 + 48 = 488,
        // which panelGeometry then limits to 440.
        const qreal w = std::max(
            {m_title->sizeHint().width(), std::min(m_text->sizeHint().width(), kNoticeMaxWidth), buttonsWidth()});
        return int(std::ceil(w)) + 2 * kNoticePadding;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The fixed parts add up to 172 px, so a 28 px title and a 40 px text give 240. This sum
        // has to match the positions set in resizeEvent; a part added in one place must be added
        // in the other. The inner width stays at 1 or more, so the labels are never measured at
        // zero or below.
        const int inner = std::max(1, width - 2 * kNoticePadding);
        return kNoticePadding + int(kNoticeIconSize) + kGap + m_title->heightForWidth(inner) + kGap +
               m_text->heightForWidth(inner) + kNoticeActionsGap + kNoticeButtonHeight + kNoticePadding;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int inner = std::max(1, width() - 2 * kNoticePadding);
        // The title starts below the icon that paintEvent draws, at 24 + 36 + 12 = 72.
        int y = kNoticePadding + int(kNoticeIconSize) + kGap;
        const int titleHeight = m_title->heightForWidth(inner);
        m_title->setGeometry(kNoticePadding, y, inner, titleHeight);
        y += titleHeight + kGap;
        const int textHeight = m_text->heightForWidth(inner);
        m_text->setGeometry(kNoticePadding, y, inner, textHeight);

        // The buttons are placed from the bottom edge. In a 240 px panel they start at 176, which
        // is 24 px below a text that ends at 152.
        const int buttonsY = height() - kNoticePadding - kNoticeButtonHeight;
        const int updateWidth = m_update->sizeHint().width();
        // A lone Update button is centred; with two, Later stands at the left edge and Update at
        // the right.
        if (m_required) {
            m_update->setGeometry((width() - updateWidth) / 2, buttonsY, updateWidth, kNoticeButtonHeight);
        } else {
            m_later->setGeometry(kNoticePadding, buttonsY, m_later->sizeHint().width(), kNoticeButtonHeight);
            m_update->setGeometry(width() - kNoticePadding - updateWidth, buttonsY, updateWidth, kNoticeButtonHeight);
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration{Hub::bg(), CornerRadii::all(kNoticeRadius), std::nullopt, std::nullopt}.paint(p,
                                                                                              QRectF(rect()));
        // The icon is painted, not a child widget, so its space exists only through the constants
        // used in heightForWidth and resizeEvent.
        const QRectF icon((width() - kNoticeIconSize) / 2, kNoticePadding, kNoticeIconSize, kNoticeIconSize);
        icons::paint(p, icon, QStringLiteral("system_update_rounded"), Hub::accent(), kNoticeIconSize);
    }

    // Clicks on the panel never reach the barrier.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    int buttonsWidth() const
    {
        // Later adds its own width and one gap: 110 and 90 give 212.
        int w = m_update->sizeHint().width();
        if (m_later)
            w += kGap + m_later->sizeHint().width();
        return w;
    }

    bool m_required;
    TextLabel *m_title;
    TextLabel *m_text;
    TextButton *m_later = nullptr;
    FilledButton *m_update;
};

class NoticeLayer : public FadeScaleLayer {
public:
    NoticeLayer(OverlayHost *host, bool required, const QString &storeName)
        : FadeScaleLayer(Kind::dialog, host, kNoticeMotion), m_required(required)
    {
        setObjectName(QStringLiteral("store_update_notice_layer"));
        setPanel(new NoticePanel(required, storeName, this));
        begin();
    }

protected:
    QRect panelGeometry() const override
    {
        // The cast holds because the constructor sets a NoticePanel.
        auto *box = static_cast<const NoticePanel *>(panel());
        const int avail = std::max(0, width() - 2 * kNoticeWindowMargin);
        // The window's width wins over the minimum: at 360 px only 312 are available, so the panel
        // is 312 wide and not 320. In a 1000 px window a natural width of 488 is cut to 440, and x
        // is 280.
        const int w = std::min(avail, std::clamp(box->naturalWidth(), kNoticeMinWidth, kNoticeMaxWidth));
        // The height depends on the wrapped text, so the width has to be settled first.
        const int h = std::min(box->heightForWidth(w), std::max(0, height() - 2 * kNoticeWindowMargin));
        return {(width() - w) / 2, (height() - h) / 2, w, h};
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release stops here, so a click beside the panel does not reach the base class and
        // leaves a required notice open.
        if (m_required) {
            event->accept();
            return;
        }
        FadeScaleLayer::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Accepted here, Esc never reaches the host, which would dismiss the top layer.
        if (m_required && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        FadeScaleLayer::keyPressEvent(event);
    }

private:
    bool m_required;
};

} // namespace

QString title(bool required)
{
    return required ? L10n::tr("Atualização obrigatória", "Update required", "Actualización obligatoria")
                    : L10n::tr("Nova versão disponível", "New version available", "Nueva versión disponible");
}

QString text(bool required, const QString &storeName)
{
    // The store's name is filled in after the language is chosen, so each translation has to
    // contain %1.
    if (required) {
        return L10n::tr(QStringLiteral("Uma versão nova do Velloran está na %1, com mudanças importantes. "
                                       "Atualize para continuar usando o app."),
                        QStringLiteral("A new version of Velloran is on the %1, with important changes. "
                                       "Update to keep using the app."),
                        QStringLiteral("Hay una nueva versión de Velloran en %1, con cambios importantes. "
                                       "Actualiza para seguir usando la app."))
            .arg(storeName);
    }
    return L10n::tr(QStringLiteral("Uma versão nova do Velloran está na %1, com melhorias e correções. "
                                   "Atualize para não perder nada."),
                    QStringLiteral("A new version of Velloran is on the %1, with improvements and fixes. "
                                   "Update so you don't miss out."),
                    QStringLiteral("Hay una nueva versión de Velloran en %1, con mejoras y correcciones. "
                                   "Actualiza para no perderte nada."))
        .arg(storeName);
}

QCoro::Task<bool> askStoreUpdate(QWidget *context, bool required, QString storeName)
{
    OverlayHost *host = OverlayHost::of(context);
    // Without an overlay host there is nowhere to show the notice, and the answer is false.
    if (!host)
        co_return false;
    auto *layer = new NoticeLayer(host, required, storeName);
    // The result is taken into a local before the layer is shown, so waiting for it does not go
    // through the layer, which closes in the meantime.
    const OverlayResult result = layer->result();
    host->addLayer(layer);
    const QVariant answer = co_await result;
    // A layer that closes without a value counts as no.
    co_return answer.isValid() && answer.toBool();
}

QCoro::Task<void> showStoreUpdateNotice(QWidget *context)
{
    // The flag decides both the wording and whether the notice can be put off. Execution goes on
    // below only once the layer has given its result.
    const bool yes = co_await askStoreUpdate(context, StoreUpdate::mandatory(), StoreUpdate::kStoreName);
    if (yes)
        co_await StoreUpdate::update();
    else
        co_await StoreUpdate::snoozeCurrent();
}

} // namespace store_update_notice
