/*
 * Builds the sheet that shares a clan or player link as a copyable field, a QR code and share
 * buttons. The state object is made first, because the builders for the top bar and the three body
 * blocks read it. Taps go into that state, and its changed signal runs the sync lambdas that
 * restyle the copy buttons and the "Copied" badge. The top bar stays fixed while the body scrolls,
 * and both are placed by hand in resizeEvent. The sheet's height is worked out from the two parts
 * and capped to a share of the window, so a layout change in the body has to be passed on by the
 * event filter.
 */
#include "ui/sheets/share_modal.h"

#include "core/l10n.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/painted_widget.h"
#include "ui/widgets/qr_code.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The same 20 px is the left inset of the header row and the side inset of the body, so the badge
// starts on the same line as the cards below it.
constexpr int kSharePad = 20;
constexpr int kShareGap = 16;
constexpr int kShareButtonHeight = 48;

// Replaces the alpha of the colour and keeps its hue: 0.14 gives a 14 % tint whatever alpha came
// in. The argument is a copy, so the caller's colour stays as it was.
QColor shareTint(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Text and style are passed as functions, so a label can give new words or colours later without
// being rebuilt. A maxLines of 0 leaves the label's own line limit untouched.
TextLabel *shareLabel(std::function<QString()> text, std::function<const TextStyle &()> style, int maxLines = 0)
{
    auto *l = new TextLabel(std::move(text), std::move(style));
    if (maxLines)
        l->setMaxLines(maxLines);
    return l;
}

// A filled button with an icon and a label, centred; its look is set again whenever its state moves.
class ShareButton : public PaintedBox {
public:
    // The base gets a lambda that looks up m_face on each call instead of a fixed colour, and the
    // icon and text read m_ink the same way. That is why setLook can swap the colours by assigning
    // two members. The stretches at both ends of the row keep icon and text together in the middle
    // when the button is wider than they need.
    ShareButton(const QString &name, TapFn onTap, int height, QWidget *parent = nullptr)
        : PaintedBox([this] { return m_face(); }, 12, {}, 1, std::move(onTap), parent)
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(height);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        row->addStretch(1);
        m_icon = new GlyphIcon(QString(), 18, [this] { return m_ink(); });
        m_icon->setFixedSize(18, 18);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
        m_text = shareLabel({}, [this]() -> const TextStyle & { return Hub::title(14, m_ink()); }, 1);
        m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(m_text, 0, Qt::AlignVCenter);
        row->addStretch(1);
    }

    // Sets the whole look in one call. The text is a plain string, so a caller whose wording
    // depends on the language must call this again after a language change. The border is replaced
    // every time as well, so a look that passes none doesn't keep the one before it.
    void setLook(const QString &icon, const QString &text, std::function<QColor()> face,
                 std::function<QColor()> ink, std::function<QColor()> border = {})
    {
        m_icon->setName(icon);
        m_text->setText(text);
        // The button is a painted box whose words sit in a child label, so the accessible name is
        // kept equal to the visible text.
        setAccessibleName(text);
        m_face = std::move(face);
        m_ink = std::move(ink);
        setBorder(std::move(border), 1);
        update();
    }

    QString label() const { return m_text->text(); }
    QString iconName() const { return m_icon->name(); }

private:
    std::function<QColor()> m_face = [] { return Hub::accent(); };
    std::function<QColor()> m_ink = [] { return Hub::onAccent(); };
    GlyphIcon *m_icon;
    TextLabel *m_text;
};

// The QR code on a white card with rounded corners and a soft shadow.
class ShareQrCard : public QWidget {
public:
    // Transparent space around the card for the shadow to fall on; a widget can't paint outside
    // its own rectangle, so without it the shadow would be cut off.
    static constexpr int kShadowRoom = 14;
    static constexpr int kPad = 14;

    explicit ShareQrCard(QWidget *qr, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *l = new QVBoxLayout(this);
        // The margin covers the shadow room and the white border: 14 + 14 = 28 px a side. A 140 px
        // code gives a widget of 196 px, of which paintEvent fills the inner 168 px with the card.
        l->setContentsMargins(kShadowRoom + kPad, kShadowRoom + kPad, kShadowRoom + kPad, kShadowRoom + kPad);
        l->addWidget(qr);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration card;
        // White in every palette, unlike the other cards, so the code keeps a light border around
        // it on a dark theme too.
        card.color = Qt::white;
        card.radii = CornerRadii::all(16);
        card.shadow = ShadowToken::raised().shadow();
        card.paint(p, QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom));
    }
};

// The 1 px line that closes the top bar. It asks for the outline colour on each paint and stores
// none, so a repaint is enough after a palette change.
class ShareHairline : public PaintedWidget {
public:
    ShareHairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Hub::outline());
    }
};

// Not a coroutine: GCC 12 destroys the captures of a lambda built inside a coroutine twice.
SheetOptions shareSheetOptions(bool isClan, bool league, const QString &name, const QString &tag)
{
    // The fields are copied into the builder, which may run after this function's arguments are
    // gone.
    ShareModalState::Fields fields;
    fields.isClan = isClan;
    fields.league = league;
    fields.name = name;
    fields.tag = tag;
    SheetOptions options;
    // ShareModal paints its own rounded decoration; a filled background behind it would show at
    // the corners.
    options.backgroundColor = Qt::transparent;
    options.builder = [fields]() -> QWidget * {
        auto *screen = new UsageScreen(QStringLiteral("share_sheet"), new ShareModal(fields));
        // The content is complete as soon as it is built, with nothing to load, so the usage
        // screen is told at once that it is active, loaded and "ok".
        screen->setActive(true);
        screen->setLoading(false);
        screen->setResult(QStringLiteral("ok"));
        return screen;
    };
    return options;
}

} // namespace

// The state is a child of the modal and exists before any part is built. The parts are then made
// in the order they appear, and opened() runs at the very end.
ShareModal::ShareModal(ShareModalState::Fields fields, QWidget *parent)
    : QWidget(parent), m_state(new ShareModalState(std::move(fields), this))
{
    setObjectName(QStringLiteral("share_sheet"));
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells a parent layout to ask heightForWidth(): the texts wrap, so a narrower sheet needs
    // more height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Laid out by hand (resizeEvent): a layout of its own would answer the sheet's height for it,
    // from the scroll area's hint instead of the body's height.
    m_top = header();
    m_top->setParent(this);

    m_body = new QWidget;
    m_body->setAttribute(Qt::WA_TranslucentBackground);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(kSharePad, kShareGap, kSharePad, kShareGap + 20);
    body->setSpacing(kShareGap);
    body->addWidget(linkCard());
    body->addWidget(qrCard(), 0, Qt::AlignHCenter);
    body->addWidget(actions());
    m_scroll = clear_scroll::area();
    m_scroll->setObjectName(QStringLiteral("share_body"));
    clear_scroll::setContent(m_scroll, m_body);
    // The scroll area keeps the body's layout changes to itself; the sheet's height follows them.
    m_body->installEventFilter(this);
    m_scroll->setParent(this);
    // paintEvent reads the sheet colours afresh, so a palette change needs only a repaint here.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    // Called last, when the buttons are already connected to changed, so a change of state made
    // while opening shows in them.
    m_state->opened();
}

// Builds the part that stays in place above the scrolling body: handle, badge, the two title
// lines, close button and hairline. It reads m_state, so the constructor must have set it.
QWidget *ShareModal::header()
{
    auto *top = new QWidget;
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *handle = new GamerDragHandle;
    handle->setFixedHeight(20);
    column->addWidget(handle);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(kSharePad, 4, 12, 14);
    row->setSpacing(12);
    auto *badge = new PaintedBox([] { return shareTint(Hub::accent(), 0.14); }, 12);
    badge->setFixedSize(44, 44);
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    const bool isClan = m_state->fields().isClan;
    badgeLayout->addWidget(new GlyphIcon(isClan ? QStringLiteral("shield_rounded")
                                                : QStringLiteral("sports_esports_rounded"),
                                         24, [] { return Hub::accent(); }),
                           0, Qt::AlignCenter);
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The text lambdas hold a guarded pointer because the state and the labels are children of the
    // same modal, and the state, created first, is deleted first on teardown. A label asked for
    // its text after that gives an empty string. The other builders do the same for their taps and
    // sync lambdas.
    const QPointer<ShareModalState> state(m_state);
    auto *title = shareLabel(
        [state] {
            return state ? L10n::tr("Compartilhar ", "Share ", "Compartir ") + state->kindWord() : QString();
        },
        []() -> const TextStyle & { return Hub::title(18); }, 1);
    title->setObjectName(QStringLiteral("share_title"));
    texts->addWidget(title);
    auto *name = shareLabel([state] { return state ? state->displayName() : QString(); },
                            []() -> const TextStyle & { return Hub::body(13, Hub::accent(), 700); }, 1);
    name->setObjectName(QStringLiteral("share_display_name"));
    texts->addWidget(name);
    // The stretch of 1 gives the texts all the spare width, which pushes the close button to the
    // right edge.
    row->addLayout(texts, 1);

    QWidget *close = sheet_parts::closeButton(this, QStringLiteral("share_close"), SheetStyle::share());
    close->setToolTip(L10n::tr("Fechar", "Close", "Cerrar"));
    row->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(row);
    column->addWidget(new ShareHairline);
    return top;
}

// The card holds the heading with its badge, the link box and a note. The badge and the copy
// button both follow the state's linkCopied(), through the one sync lambda at the end.
QWidget *ShareModal::linkCard()
{
    auto *card = new PaintedBox([] { return Hub::surface(); }, 16, [] { return Hub::outline(); });
    card->setObjectName(QStringLiteral("share_link_card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);

    const QPointer<ShareModalState> state(m_state);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new GlyphIcon(QStringLiteral("link_rounded"), 18, [] { return Hub::accent(); }), 0,
                       Qt::AlignVCenter);
    heading->addWidget(shareLabel(
                           [state] {
                               if (!state)
                                   return QString();
                               const QString kind = state->kindWord();
                               return L10n::tr(QStringLiteral("Link direto do ") + kind,
                                               QStringLiteral("Direct ") + kind + QStringLiteral(" link"),
                                               QStringLiteral("Enlace directo de ") + kind);
                           },
                           []() -> const TextStyle & { return Hub::title(13, Hub::accent()); }, 1),
                       1, Qt::AlignVCenter);
    auto *copiedBadge = new PaintedBox([] { return shareTint(Hub::good(), 0.16); }, 8);
    copiedBadge->setObjectName(QStringLiteral("share_link_badge"));
    auto *badgeRow = new QHBoxLayout(copiedBadge);
    badgeRow->setContentsMargins(8, 3, 8, 3);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(new GlyphIcon(QStringLiteral("check_rounded"), 12, [] { return Hub::good(); }), 0,
                        Qt::AlignVCenter);
    badgeRow->addWidget(shareLabel([] { return L10n::tr("Copiado!", "Copied!", "¡Copiado!"); },
                                   []() -> const TextStyle & { return Hub::body(11, Hub::good(), 800); }, 1),
                        0, Qt::AlignVCenter);
    heading->addWidget(copiedBadge, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    auto *box = new PaintedBox([] { return Hub::bg(); }, 12, [] { return Hub::outline(); });
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 6, 6, 6);
    boxRow->setSpacing(8);
    m_link = new QLineEdit;
    m_link->setObjectName(QStringLiteral("share_link_text"));
    m_link->setReadOnly(true);
    m_link->setFrame(false);
    m_link->setText(m_state->url());
    // setText leaves the cursor at the end, which would scroll a long link to its tail; position 0
    // shows its start.
    m_link->setCursorPosition(0);
    // A QLineEdit keeps its font and palette as values and can't ask for them again as the labels
    // do, so this runs once now and again on each palette or text scale change. The transparent
    // base lets the colour of the box show through.
    const auto paintLink = [link = m_link] {
        link->setFont(Hub::body(12.5, Hub::text(), 600).font);
        QPalette pal = link->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, Hub::text());
        pal.setColor(QPalette::Highlight, shareTint(Hub::accent(), 0.35));
        pal.setColor(QPalette::HighlightedText, Hub::text());
        link->setPalette(pal);
    };
    paintLink();
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, m_link, paintLink);
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, m_link, paintLink);
    boxRow->addWidget(m_link, 1, Qt::AlignVCenter);
    auto *copy = new ShareButton(QStringLiteral("share_copy_link"), [state] {
        if (state)
            state->copyUrl();
    }, 36);
    copy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    boxRow->addWidget(copy, 0, Qt::AlignVCenter);
    column->addWidget(box);

    column->addWidget(shareLabel(
        [] {
            return L10n::tr("Qualquer pessoa que acessar este link abrirá o app ou site diretamente no perfil.",
                            "Anyone with this link will open the app or website directly on this profile.",
                            "Cualquier persona que acceda a este enlace abrirá la app o el sitio directamente "
                            "en este perfil.");
        },
        []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 500, 1.3); }));

    // Brings badge and button in line with the state. It runs once for the first look, then after
    // each state change and each language change, since setLook was given finished strings.
    const auto sync = [state, copiedBadge, copy] {
        if (!state)
            return;
        const bool copied = state->linkCopied();
        copiedBadge->setVisible(copied);
        if (copied)
            copy->setLook(QStringLiteral("check_rounded"), L10n::tr("Copiado", "Copied", "Copiado"),
                          [] { return Hub::good(); }, [] { return Hub::onAccent(); });
        else
            copy->setLook(QStringLiteral("content_copy_rounded"), L10n::tr("Copiar", "Copy", "Copiar"),
                          [] { return Hub::accent(); }, [] { return Hub::onAccent(); });
        // The width is fixed to the hint of the present label, so it must be measured after
        // setLook: "Copied" needs more room than "Copy", and the link field takes what is left.
        copy->setFixedWidth(copy->sizeHint().width());
    };
    sync();
    // The button is the context object, so the connection ends when the button is destroyed.
    connect(m_state, &ShareModalState::changed, copy, sync);
    connect(&UiEvents::instance(), &UiEvents::languageChanged, copy, sync);
    return card;
}

QWidget *ShareModal::qrCard()
{
    auto *wrap = new QWidget;
    auto *column = new QVBoxLayout(wrap);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The code is made from the same url() as the text field, so scanning and copying lead to the
    // same place.
    m_qr = new QrImage(m_state->url(), kQrSide);
    auto *card = new ShareQrCard(m_qr);
    card->setObjectName(QStringLiteral("share_qr_card"));
    column->addWidget(card, 0, Qt::AlignHCenter);
    const QPointer<ShareModalState> state(m_state);
    auto *caption = shareLabel(
        [state] {
            if (!state)
                return QString();
            const QString kind = state->kindWord();
            return L10n::tr(QStringLiteral("Aponte a câmera para abrir o ") + kind +
                                QStringLiteral(" instantaneamente"),
                            QStringLiteral("Scan with camera to open ") + kind + QStringLiteral(" instantly"),
                            QStringLiteral("Apunta la cámara para abrir el ") + kind +
                                QStringLiteral(" al instante"));
        },
        []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 600); });
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    caption->setObjectName(QStringLiteral("share_qr_caption"));
    column->addWidget(caption);
    return wrap;
}

// Two equal buttons in a row with the system share button under them. Each tap only calls the
// state; the copy button's feedback comes back through changed.
QWidget *ShareModal::actions()
{
    auto *wrap = new QWidget;
    auto *column = new QVBoxLayout(wrap);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QPointer<ShareModalState> state(m_state);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *whatsApp = new ShareButton(QStringLiteral("share_whatsapp"), [state] {
        if (state)
            state->shareWhatsApp();
    }, kShareButtonHeight);
    // Set once, without a language connection, because the name and the two colours are the same
    // in every language.
    whatsApp->setLook(QStringLiteral("chat_rounded"), QStringLiteral("WhatsApp"),
                      [] { return QColor::fromRgba(kWhatsAppGreen); }, [] { return QColor(Qt::white); });
    row->addWidget(whatsApp, 1);
    auto *copyText = new ShareButton(QStringLiteral("share_copy_text"), [state] {
        if (state)
            state->copyFullMessage();
    }, kShareButtonHeight);
    row->addWidget(copyText, 1);
    column->addLayout(row);

    auto *native = new ShareButton(QStringLiteral("share_native"), [state] {
        if (state)
            state->shareNative();
    }, kShareButtonHeight);
    // Only the language changes this button, so unlike the copy buttons it doesn't listen to the
    // state.
    const auto syncNative = [native] {
        native->setLook(QStringLiteral("share_rounded"),
                        L10n::tr("Outros aplicativos (Compartilhar do sistema)", "Other apps (System share)",
                                 "Otras aplicaciones (Compartir del sistema)"),
                        [] { return Hub::surfaceHi(); }, [] { return Hub::text(); }, [] { return Hub::outline(); });
    };
    syncNative();
    connect(&UiEvents::instance(), &UiEvents::languageChanged, native, syncNative);
    column->addWidget(native);

    // Reads textCopied(), while the link card reads linkCopied(), so each button confirms its own
    // copy. The width needs no update here because the row's stretch sets it.
    const auto syncCopyText = [state, copyText] {
        if (!state)
            return;
        if (state->textCopied())
            copyText->setLook(QStringLiteral("check_rounded"), L10n::tr("Copiado!", "Copied!", "¡Copiado!"),
                              [] { return Hub::good(); }, [] { return Hub::onAccent(); });
        else
            copyText->setLook(QStringLiteral("content_copy_rounded"),
                              L10n::tr("Copiar Texto", "Copy Text", "Copiar Texto"), [] { return Hub::accent(); },
                              [] { return Hub::onAccent(); });
    };
    syncCopyText();
    connect(m_state, &ShareModalState::changed, copyText, syncCopyText);
    connect(&UiEvents::instance(), &UiEvents::languageChanged, copyText, syncCopyText);
    return wrap;
}

// Floating is decided by the width of the window, not of the sheet. A modal that is its own window
// counts as docked, since its own width says nothing about the space around it.
bool ShareModal::isFloating() const
{
    const QWidget *win = window();
    return win && win != this && win->width() >= HubSheetLayer::kFloatingFromWidth;
}

void ShareModal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The bottom space depends on whether the sheet floats, known once it is in its window. The
    // desktop window has no bottom safe area, so a docked sheet keeps 16 + 20.
    constexpr int kSafeBottom = 0;
    // A floating sheet gets 24 px; a docked one max(0, 16) + 20 = 36 px, which is also what the
    // constructor starts with.
    const int bottom = isFloating() ? 24 : std::max(kSafeBottom, 16) + 20;
    m_body->layout()->setContentsMargins(kSharePad, kShareGap, kSharePad, bottom);
}

int ShareModal::heightForWidth(int width) const
{
    // As tall as the content, at most 88 % of the window; the body scrolls beyond that.
    const auto heightOf = [width](const QWidget *w) {
        // Parts with wrapping text are measured at the given width; for others the plain hint is
        // right, as their height doesn't depend on it.
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    };
    const int wanted = heightOf(m_top) + heightOf(m_body);
    const QWidget *win = window();
    // In a window 1000 px high the cap is 880: content of 600 px gives 600, content of 1200 px
    // gives 880 and the rest scrolls. Without a surrounding window there is nothing to measure
    // against, so the wanted height stands.
    const int cap = win && win != this ? int(win->height() * kMaxHeightShare) : wanted;
    return std::min(wanted, cap);
}

QSize ShareModal::sizeHint() const
{
    // Before the first layout the width is 0, and texts measured at 0 would give a useless height,
    // so the natural width stands in. The hint's width stays 480 either way; only the height
    // follows the real width.
    const int w = width() > 0 ? width() : kNaturalWidth;
    return {kNaturalWidth, heightForWidth(w)};
}

void ShareModal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The top bar gets its full height first, limited to the height of the sheet so that the
    // scroll area's share can't turn negative. At 600 px with a 90 px bar the body gets 510.
    const int top = std::min(height(), m_top->hasHeightForWidth() ? m_top->heightForWidth(width())
                                                                  : m_top->sizeHint().height());
    m_top->setGeometry(0, 0, width(), top);
    m_scroll->setGeometry(0, top, width(), height() - top);
}

bool ShareModal::eventFilter(QObject *watched, QEvent *event)
{
    // updateGeometry makes the parent layout ask for the height again, for example after a caption
    // wraps differently in another language. The event is still passed on, so the body does its
    // own layout as usual.
    if (watched == m_body && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void ShareModal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Hub::sheetDecoration(isFloating()).paint(p, QRectF(rect()));
}

// Name and tag are taken by value because a coroutine's frame keeps copies of value parameters,
// while a reference could dangle after a suspension. A context that is null or no widget ends the
// task at once without a sheet.
QCoro::Task<void> ShareModal::show(QObject *context, bool isClan, bool league, QString name, QString tag)
{
    auto *widget = qobject_cast<QWidget *>(context);
    if (!widget)
        co_return;
    SheetOptions options = shareSheetOptions(isClan, league, name, tag);
    co_await showHubSheet(widget, std::move(options));
}
