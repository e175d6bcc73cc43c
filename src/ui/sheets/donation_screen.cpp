/*
 * Builds the support page and keeps its payment card in step with DonationScreenState. The
 * constructor stacks the heading, intro card, payment card and thanks box in one scroll area, then
 * connects the state's signals and runs sync() once, so the card must be built by then. A press on
 * a payment button goes to the state, whose signals come back either as a sync() of border,
 * caption and hint or as a snack bar. Captions and colours are handed to the widgets as callables,
 * not as values fixed at construction. show() wraps the screen in a HubPage and a UsageScreen and
 * pushes it.
 */
#include "ui/sheets/donation_screen.h"

#include "core/l10n.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/heart_icon.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kDonationPad = 20;
constexpr int kDonationGap = 16;
constexpr int kDonationButtonHeight = 48;

// Takes the colour by value, so the caller's colour keeps its own alpha. An alpha of 0.14 gives a
// fill about one seventh opaque, which lets the surface beneath show through.
QColor donationTint(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Passes on the two callables rather than their results, so text and style are not frozen when the
// label is built. The label has no parent yet: the caller must put it in a layout, which gives it
// one.
TextLabel *donationLabel(std::function<QString()> text, std::function<const TextStyle &()> style)
{
    return new TextLabel(std::move(text), std::move(style));
}

// Keeps a label laid over the whole of its button.
class DonationLabelFit : public QObject {
public:
    // Parented to the label, so the filter and the widget it points to end together. The first fit
    // is done here because the button may already have its size, in which case no resize event
    // would follow.
    DonationLabelFit(QWidget *button, QWidget *label) : QObject(label), m_label(label)
    {
        button->installEventFilter(this);
        label->setGeometry(button->rect());
    }

protected:
    // Only listens: returning false lets the button handle its own resize too. The cast is valid
    // because the button is the one object this filter is installed on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_label->setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }

private:
    // Not owned; it is this object's parent.
    QWidget *m_label;
};

// A 3D button whose own label is empty, with a DonationButtonLabel over its face.
Tarvok3DButton *donationButton(Tarvok3DButton *button, DonationButtonLabel *label)
{
    // As a child of the button the label is drawn above its face and deleted with it.
    label->setParent(button);
    // The label covers the whole face, so without this it would take the presses meant for the
    // button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    new DonationLabelFit(button, label);
    // Drops any minimum width set on the button, so that two of them can share a narrow row; the
    // label then shrinks through fitScale().
    button->setMinimumWidth(0);
    return button;
}

// Shared by the first build and sync(), so the resting caption is the same in both. The text is
// looked up in the current language on each call.
QString pixLabelText()
{
    return L10n::tr("Copiar PIX", "Copy PIX", "Copiar PIX");
}

// The caption while copied() holds; sync() swaps it in and out.
QString pixCopiedText()
{
    return L10n::tr("PIX Copiado!", "PIX Copied!", "¡PIX Copiado!");
}

} // namespace

// --- DonationButtonLabel

DonationButtonLabel::DonationButtonLabel(QString icon, std::function<QString()> label, QWidget *parent)
    : PaintedWidget(parent), m_icon(std::move(icon)), m_label(std::move(label))
{
}

// Icon and caption change together, so no paint can show the new icon beside the old text. A
// repaint is enough, since paintEvent() measures the text and works out the scale again.
void DonationButtonLabel::setContent(QString icon, std::function<QString()> label)
{
    m_icon = std::move(icon);
    m_label = std::move(label);
    update();
}

// Width of icon, gap and text at scale 1. It must use the same style and sizes as paintEvent(), or
// the scale would not match what is drawn. A text 94 wide gives 18 + 8 + 94 = 120.
qreal DonationButtonLabel::naturalWidth() const
{
    const TextStyle &st = Hub::title(kTextSize, Hub::onAccent());
    return kIconSize + kGap + measureText(st, label()).width();
}

// Compares the natural width with the button's width less the padding on both sides. With a
// natural width of 120 and room for 90 the factor is 90 / 120 = 0.75; with room for 150 it stays
// 1, as the pair is never enlarged.
qreal DonationButtonLabel::fitScale() const
{
    // Kept at 1 or more, so a button narrower than its own padding still gives a positive factor;
    // a negative one would flip the drawing.
    const qreal room = std::max<qreal>(1, width() - 2 * Tarvok3DButton::kPaddingX);
    const qreal natural = naturalWidth();
    return natural <= room ? 1 : room / natural;
}

void DonationButtonLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextStyle &st = Hub::title(kTextSize, Hub::onAccent());
    const QString text = label();
    const QSizeF textSize = measureText(st, text);
    const qreal scale = fitScale();
    const qreal w = kIconSize + kGap + textSize.width();
    const qreal h = std::max(kIconSize, textSize.height());
    // The origin moves to the centre before scaling, so the pair shrinks around the middle of the
    // button. In the other order the offset would be scaled as well and the pair would drift to
    // the top left.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    // Coordinates now count from the centre. For a text 94 wide w is 120: the icon spans -60 to
    // -42, and the text starts at -60 + 18 + 8 = -34 and ends at 60.
    const QRectF iconBox(-w / 2, -kIconSize / 2, kIconSize, kIconSize);
    icons::paint(p, iconBox, m_icon, Hub::onAccent(), kIconSize);
    // The vertical offset works out to minus half the text height, so text and icon are centred on
    // the same line whichever is taller. The extra 1 leaves a little slack over the measured
    // width.
    drawText(p, QRectF(-w / 2 + kIconSize + kGap, -h / 2 + (h - textSize.height()) / 2, textSize.width() + 1,
                       textSize.height()),
             st, text, Qt::AlignLeft | Qt::AlignTop, 1);
}

// --- DonationIntroCard

DonationIntroCard::DonationIntroCard(QWidget *parent) : PaintedWidget(parent)
{
    setObjectName(QStringLiteral("donation_intro_card"));
    // The layout sits on the card itself, so the widgets added below become the card's children
    // and are deleted with it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    auto *paragraph = donationLabel(
        [] {
            return L10n::tr(
                "O Velloran é 100% mantido de forma independente. Nunca vendemos dados e os líderes não pagam "
                "mensalidade. Qualquer contribuição faz uma enorme diferença para cobrir os custos mensais de "
                "nuvem e manter o serviço no ar para toda a comunidade.",
                "Velloran is 100% independently maintained. We never sell data or charge subscription fees. Any "
                "contribution makes a huge difference in covering monthly cloud costs and keeping the service "
                "online for the whole community.",
                "Velloran se mantiene de forma 100% independiente. Nunca vendemos datos y los líderes no pagan "
                "cuota mensual. Cualquier contribución marca una gran diferencia para cubrir los costos mensuales "
                "de la nube y mantener el servicio en línea para toda la comunidad.");
        },
        []() -> const TextStyle & { return Hub::body(13.5, Hub::text(), 500, 1.4); });
    paragraph->setObjectName(QStringLiteral("donation_intro_text"));
    column->addWidget(paragraph);
    // A box without corner radius, held at 1 px high, serves as the line between the paragraph and
    // the pillars.
    auto *divider = new PaintedBox([] { return Hub::outline(); }, 0);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    // The one colour callable given to a pillar drives the tint of its square, its glyph and its
    // title, so changing it here recolours all three.
    column->addWidget(pillar(
        QStringLiteral("cloud_done_rounded"), [] { return Hub::accent(); },
        [] { return L10n::tr("Servidores em Nuvem 24/7", "24/7 Cloud Servers", "Servidores en la Nube 24/7"); },
        [] {
            return L10n::tr("Processamento ininterrupto de dados de clãs, histórico e CWL.",
                            "Continuous processing of clan, war, and CWL data.",
                            "Procesamiento continuo de datos de clanes, guerras y CWL.");
        }));
    column->addWidget(pillar(
        QStringLiteral("bolt_rounded"), [] { return Hub::info(); },
        [] {
            return L10n::tr("Proxies & Cache de Alta Performance", "High-Speed Proxies & Cache",
                            "Proxies y Caché de Alto Rendimiento");
        },
        [] {
            return L10n::tr("Conexão direta e veloz com a API oficial da Orvane.",
                            "Fast direct connection with the official Orvane API.",
                            "Conexión directa y rápida con la API oficial de Orvane.");
        }));
    column->addWidget(pillar(
        QStringLiteral("shield_rounded"), [] { return Hub::good(); },
        [] { return L10n::tr("Zero Anúncios & Sem Paywall", "Zero Ads & No Paywall", "Cero Anuncios y Sin Paywall"); },
        [] {
            return L10n::tr("Compromisso com interface limpa, rápida e 100% tática.",
                            "Committed to a clean, fast, and 100% tactical experience.",
                            "Compromiso con una experiencia limpia, rápida y 100% táctica.");
        }));
}

// The row is returned without a parent and belongs to the caller until a layout takes it. color is
// copied into each of its three users, which need it after this call has returned; title and text
// have one user each and are moved.
QWidget *DonationIntroCard::pillar(const QString &icon, std::function<QColor()> color, std::function<QString()> title,
                                   std::function<QString()> text)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("donation_pillar"));
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto *square = new PaintedBox([color] { return donationTint(color(), 0.14); }, 10);
    square->setFixedSize(38, 38);
    auto *squareLayout = new QHBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    squareLayout->addWidget(new GlyphIcon(icon, 20, color), 0, Qt::AlignCenter);
    // Pinned to the top, so the icon stays beside the title when the text below it runs to several
    // lines.
    l->addWidget(square, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(donationLabel(std::move(title), [color]() -> const TextStyle & { return Hub::title(14, color()); }));
    texts->addWidget(donationLabel(std::move(text),
                                   []() -> const TextStyle & { return Hub::body(12.5, Hub::textDim(), 500, 1.3); }));
    l->addLayout(texts, 1);
    return row;
}

// Qt paints a parent before its children, so the card lies under the labels and pillars. The
// decoration is a local copy, and giving it a border affects this card alone.
void DonationIntroCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration card = Hub::card(Hub::surface());
    card.border = BorderSide{Hub::outline(), 1};
    card.paint(p, QRectF(rect()));
}

// --- DonationScreen

DonationScreen::DonationScreen(QWidget *parent) : QWidget(parent), m_state(new DonationScreenState(this))
{
    setObjectName(QStringLiteral("donation_screen"));
    setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = clear_scroll::area();
    m_scroll->setObjectName(QStringLiteral("donation_scroll"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The bottom margin is larger than the others, 20 + 16 = 36, so the last box ends clear of the
    // lower edge when scrolled down.
    column->setContentsMargins(kDonationPad, kDonationPad, kDonationPad, kDonationPad + 16);
    column->setSpacing(kDonationGap);
    column->addWidget(heading());
    column->addWidget(new DonationIntroCard);
    column->addWidget(paymentCardView());
    column->addWidget(thanksBox());
    // Takes up spare height, so the boxes stay together at the top when the window is taller than
    // the content.
    column->addStretch(1);
    clear_scroll::setContent(m_scroll, content);
    outer->addWidget(m_scroll);

    connect(m_state, &DonationScreenState::changed, this, &DonationScreen::sync);
    // Turns null once the screen is gone, so the handler then does nothing instead of opening a
    // snack bar over a deleted widget.
    const QPointer<DonationScreen> self(this);
    connect(m_state, &DonationScreenState::pageLinkCopied, this, [self] {
        if (self)
            showSnackBar(self, L10n::tr("Link do Streamlabs copiado para a área de transferência!",
                                        "Streamlabs link copied to clipboard!",
                                        "¡Enlace de Streamlabs copiado al portapapeles!"),
                         kSnackMs);
    });
    // The connection above reports only later changes, so the starting look is set by hand.
    // Without this call the paste hint would be visible from the start and the PIX button would
    // have no accessible name.
    sync();
}

// Static and looked up on each call, so the page around the screen can fetch the title again after
// a language change.
QString DonationScreen::pageTitle()
{
    return L10n::tr("Apoiar o projeto", "Support the project", "Apoyar el proyecto");
}

// The square keeps its 56 px and the texts get the rest through stretch 1, so a longer translated
// title changes only the text column while the heart stays centred against it.
QWidget *DonationScreen::heading()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("donation_heading"));
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    auto *square = new PaintedBox([] { return donationTint(Hub::bad(), 0.14); }, 16);
    square->setFixedSize(56, 56);
    auto *squareLayout = new QHBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    auto *heart = new HeartPulse(26, [] { return Hub::bad(); }, kHeartPeriodMs);
    heart->setObjectName(QStringLiteral("donation_heart"));
    squareLayout->addWidget(heart, 0, Qt::AlignCenter);
    l->addWidget(square, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = donationLabel(
        [] {
            return L10n::tr("Mantenha o Velloran Vivo & Livre de Anúncios", "Keep Velloran Running & Ad-Free",
                            "Mantén Velloran Vivo y Libre de Anuncios");
        },
        []() -> const TextStyle & { return Hub::title(19); });
    title->setObjectName(QStringLiteral("donation_title"));
    texts->addWidget(title);
    texts->addWidget(donationLabel(
        [] {
            return L10n::tr("Um projeto independente feito de jogador para jogador.",
                            "An independent project made by players for players.",
                            "Un proyecto independiente hecho de jugador para jugador.");
        },
        []() -> const TextStyle & { return Hub::body(13, Hub::textDim(), 600); }));
    l->addLayout(texts, 1);
    return row;
}

// Fills m_payment, m_pix, m_page, m_pixLabel and m_hint as it goes. sync() dereferences four of
// them without a check, so this has to run before the first sync(). The border given here is the
// resting one.
QWidget *DonationScreen::paymentCardView()
{
    m_payment = new PaintedBox([] { return Hub::surface(); }, 20, [] { return Hub::outline(); }, 1);
    m_payment->setObjectName(QStringLiteral("donation_payment_card"));
    auto *column = new QVBoxLayout(m_payment);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(14);
    column->addWidget(donationLabel(
        [] {
            return L10n::tr("Contribua com qualquer valor via PIX (Brasil) ou Streamlabs (Global):",
                            "Contribute any amount via PIX (Brazil) or Streamlabs (Global):",
                            "Contribuye con cualquier monto vía PIX (Brasil) o Streamlabs (Global):");
        },
        []() -> const TextStyle & { return Hub::body(13.5, Hub::text(), 700, 1.3); }));

    // The press handlers run long after this call, so they hold a guarded pointer by value; a
    // press after the state is deleted does nothing.
    const QPointer<DonationScreenState> state(m_state);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Kept in a member because sync() changes its icon and caption later. The label of the second
    // button stays as it is and needs no member.
    m_pixLabel = new DonationButtonLabel(QStringLiteral("content_copy_rounded"), pixLabelText);
    m_pix = donationButton(Tarvok3DButton::green(QString(), [state] {
                               if (state)
                                   state->copyPix();
                           }),
                           m_pixLabel);
    m_pix->setObjectName(QStringLiteral("donation_copy_pix"));
    // Both buttons have stretch 1, so they split the row evenly however long their captions are.
    buttons->addWidget(m_pix, 1);
    m_page = donationButton(Tarvok3DButton::blue(QString(), [state] {
                                if (state)
                                    state->openStreamlabs();
                            }, kDonationButtonHeight),
                            new DonationButtonLabel(QStringLiteral("open_in_new_rounded"),
                                                    [] { return QStringLiteral("Streamlabs"); }));
    m_page->setObjectName(QStringLiteral("donation_streamlabs"));
    // The button's own text is empty, so its name for screen readers must be given separately. The
    // PIX button's name changes with its caption and is set in sync().
    m_page->setAccessibleName(QStringLiteral("Streamlabs"));
    buttons->addWidget(m_page, 1);
    column->addLayout(buttons);

    // Built once, then only shown or hidden. Qt layouts skip hidden widgets, so the card is
    // shorter until the key is copied.
    m_hint = new QWidget;
    m_hint->setObjectName(QStringLiteral("donation_paste_hint"));
    auto *hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(0, 0, 0, 0);
    hint->setSpacing(8);
    hint->addWidget(new GlyphIcon(QStringLiteral("check_circle_rounded"), 18, [] { return Hub::good(); }), 0,
                    Qt::AlignTop);
    hint->addWidget(donationLabel(
                        [] {
                            return L10n::tr("Chave PIX copiada! Cole no app do seu banco na opção Copia e Cola.",
                                            "PIX key copied! Paste it into your banking app.",
                                            "¡Clave PIX copiada! Pégala en la app de tu banco.");
                        },
                        []() -> const TextStyle & { return Hub::body(12.5, Hub::good(), 700, 1.3); }),
                    1);
    // The hint must be inside the card before sync() touches it: a widget without a parent would
    // open as a window of its own when made visible.
    column->addWidget(m_hint);
    return m_payment;
}

// Uses the heading square's colour at half its opacity, 0.07 against 0.14. Nothing here depends on
// the state, so no member is kept.
QWidget *DonationScreen::thanksBox()
{
    auto *box = new PaintedBox([] { return donationTint(Hub::bad(), 0.07); }, 16);
    box->setObjectName(QStringLiteral("donation_thanks"));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(10);
    l->addWidget(new HeartIcon(16, [] { return Hub::bad(); }), 0, Qt::AlignTop);
    l->addWidget(donationLabel(
                     [] {
                         return L10n::tr("Muito obrigado por fortalecer nossa comunidade e manter o Velloran vivo!",
                                         "Thank you so much for supporting our community and keeping Velloran alive!",
                                         "¡Muchas gracias por apoyar a nuestra comunidad y mantener vivo Velloran!");
                     },
                     []() -> const TextStyle & { return Hub::body(13, Hub::text(), 600, 1.35); }),
                 1);
    return box;
}

// Sets the whole look from copied() rather than toggling what is there, so it can run at any time
// and repeatedly with the same outcome. Whatever one branch changes, the other must set back.
void DonationScreen::sync()
{
    const bool copied = m_state->copied();
    if (copied) {
        m_payment->setBorder([] { return Hub::good(); }, 1.5);
        m_pixLabel->setContent(QStringLiteral("check_rounded"), pixCopiedText);
    } else {
        m_payment->setBorder([] { return Hub::outline(); }, 1);
        m_pixLabel->setContent(QStringLiteral("content_copy_rounded"), pixLabelText);
    }
    // Read after setContent(), so the accessible name follows the caption just chosen, in English
    // "PIX Copied!" or "Copy PIX".
    m_pix->setAccessibleName(m_pixLabel->label());
    m_hint->setVisible(copied);
    // Repaints the card with the border chosen above.
    m_payment->update();
}

namespace {

// Not a coroutine: GCC 12 destroys the captures of a lambda built inside a coroutine twice.
std::function<QWidget *()> supportPageBuilder()
{
    // Captures nothing, so it can run after this function has returned, and it makes a fresh page
    // on each run.
    return []() -> QWidget * {
        auto *page = new HubPage(DonationScreen::pageTitle(), new DonationScreen, {}, DonationScreen::kMaxWidth);
        page->setObjectName(QStringLiteral("support_page"));
        // The page was given its title as a plain string, so a language change has to set it
        // again. With page as the context object the connection ends when the page is deleted.
        QObject::connect(&UiEvents::instance(), &UiEvents::languageChanged, page,
                         [page] { page->setTitle(DonationScreen::pageTitle()); });
        // The screen has nothing to load, so it is marked active, loaded and successful at once.
        auto *screen = new UsageScreen(QStringLiteral("support"), page);
        screen->setActive(true);
        screen->setLoading(false);
        screen->setResult(QStringLiteral("ok"));
        return screen;
    };
}

} // namespace

// The builder comes ready made from a plain function, so no lambda is built inside this coroutine;
// the local is moved into the push.
QCoro::Task<void> DonationScreen::show(QWidget *context)
{
    std::function<QWidget *()> builder = supportPageBuilder();
    co_await HubPage::push(context, std::move(builder));
}
