/*
 * Lets a user prove that game accounts are theirs and manage the proven tags, and explains a
 * refused edit in a dialog that leads there. In the sheet, edits in the two fields go to
 * VerifiedAccountsSheetState, whose changed signal makes sync() refresh the error, the button and
 * the ring, while the accounts' own changed signal makes rebuildAccounts() replace the tiles.
 * showAttackEditRulesDialog() waits for the dialog's answer and opens the sheet only when it is
 * true. Callbacks that may run late hold the repository, state and accounts by QPointer, as these
 * can go before the callback runs.
 */
#include "ui/sheets/verified_accounts_sheet.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/repositories/stats_repository.h"
#include "services/verified_accounts_sheet_state.h"
#include "state/verified_accounts.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using sheet_parts::label;
using sheet_parts::withAlpha;


// Returns the line edit for signals and text, and hands over the box that holds it through boxOut,
// which must not be null. The caller adds the box, not the field, to its layout; adding the field
// would pull it out of its frame.
QLineEdit *verifiedField(const QString &name, const QString &icon, QWidget **boxOut)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setFrame(false);
    field->setFocusPolicy(Qt::StrongFocus);
    auto *box = sheet_parts::fieldBox(field, [] { return Hub::accent(); });
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(icon, 18, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
    row->addWidget(field, 1);
    *boxOut = box;
    return field;
}

QWidget *verifiedHeading(const QString &text)
{
    auto *wrap = new QWidget;
    auto *l = new QVBoxLayout(wrap);
    l->setContentsMargins(0, 18, 0, 8);
    l->addWidget(label(text, []() -> const TextStyle & { return Hub::title(15); }));
    return wrap;
}

// --- The restricted-access dialog.

class RestrictedAccessLayer : public FadeScaleLayer {
public:
    static constexpr int kRestrictedMaxWidth = 480;

    // Builds a fixed title, a scrolling middle and fixed buttons, so the buttons stay in reach
    // when the text is taller than the window allows. The message arrives already translated; the
    // rules and the privacy note below it are the same as in the sheet.
    RestrictedAccessLayer(OverlayHost *host, const QString &message)
        : FadeScaleLayer(Kind::dialog, host, {150, 150, 0.9, true})
    {
        setObjectName(QStringLiteral("restricted_access_layer"));
        auto *panel = new PaintedBox([] { return Hub::bg(); }, 24, [] { return withAlpha(Hub::accent(), 0.35); }, 1,
                                     {}, this);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(22, 22, 22, 18);
        column->setSpacing(0);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(10);
        titleRow->addWidget(new GlyphIcon(QStringLiteral("lock_rounded"), 22, [] { return Hub::accent(); }), 0,
                            Qt::AlignVCenter);
        titleRow->addWidget(label(L10n::tr("Acesso restrito", "Restricted access", "Acceso restringido"),
                                  []() -> const TextStyle & { return Hub::title(18); }),
                            1, Qt::AlignVCenter);
        column->addLayout(titleRow);
        column->addSpacing(14);

        auto *content = new QWidget;
        auto *cl = new QVBoxLayout(content);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(12);
        auto *msg = label(message, []() -> const TextStyle & { return Hub::body(14, Hub::bad(), 800); });
        msg->setObjectName(QStringLiteral("restricted_message"));
        cl->addWidget(msg);
        cl->addWidget(sheet_parts::paragraphs(verified_accounts_sheet::attackEditRulesText(),
                            []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }));
        cl->addWidget(verified_accounts_sheet::tokenPrivacyNote());
        m_content = content;
        QScrollArea *scroll = sheet_parts::scrollBody(content);
        m_scroll = scroll;
        column->addWidget(scroll, 1);
        column->addSpacing(16);

        auto *actions = new QHBoxLayout;
        actions->setSpacing(10);
        actions->addStretch(1);
        auto *closeButton = new TextButton([] { return L10n::tr("Fechar", "Close", "Cerrar"); },
                                           []() -> const TextStyle & { return Hub::title(14, Hub::textDim()); });
        closeButton->setObjectName(QStringLiteral("restricted_close"));
        // Closes without a value, while My accounts closes with true; showAttackEditRulesDialog()
        // tells the two apart by that.
        connect(closeButton, &TextButton::clicked, this, [this] { close(); });
        actions->addWidget(closeButton, 0, Qt::AlignVCenter);
        auto *mine = new PaintedBox([] { return Hub::gold(); }, 12, {}, 1, [this] { close(true); });
        mine->setObjectName(QStringLiteral("restricted_my_accounts"));
        auto *ml = new QHBoxLayout(mine);
        ml->setContentsMargins(16, 10, 16, 10);
        ml->addWidget(label(L10n::tr("Minhas contas", "My accounts", "Mis cuentas"),
                            []() -> const TextStyle & { return Hub::title(14, Hub::onGold()); }, 1));
        actions->addWidget(mine, 0, Qt::AlignVCenter);
        column->addLayout(actions);
        // panelGeometry() reads m_content, m_scroll and m_panelBox, so all three are set before
        // the layer receives its panel and begins.
        m_panelBox = panel;
        setPanel(panel);
        begin();
    }

protected:
    // Centres the panel, at most kRestrictedMaxWidth wide and with 48 px kept free in each
    // direction. In a 400 × 700 window w is min(480, 352) = 352, which leaves the text 352 - 44 =
    // 308 after the panel's 22-px side margins. If the rest of the panel takes 150 and the text
    // 300, h is 150 + 300 + 4 = 454, below the limit of 652, and the panel starts at (24, 123).
    QRect panelGeometry() const override
    {
        const int w = std::min(kRestrictedMaxWidth, std::max(0, width() - 48));
        // The scrolling content asks for its whole height; the panel is held inside the window.
        const int contentHeight = m_content->heightForWidth(w - 44);
        // The panel's hint already contains the scroll area's hint; subtracting that leaves the
        // title, gaps, buttons and margins.
        const int chrome = m_panelBox->sizeHint().height() - m_scroll->sizeHint().height();
        // heightForWidth() gives -1 when the layout does not depend on the width, hence the floor
        // at 0. In a low window the second limit wins and the middle part scrolls.
        const int h = std::min(chrome + std::max(contentHeight, 0) + 4, std::max(0, height() - 48));
        return {(width() - w) / 2, (height() - h) / 2, w, h};
    }

private:
    QWidget *m_content = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_panelBox = nullptr;
};

// Not a coroutine: GCC 12 destroys the captures of a lambda built inside a coroutine twice.
SheetOptions verifiedSheetOptions(StatsRepository *repository)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    // The builder may run well after this function, so it holds the repository by QPointer; if the
    // repository is gone by then, the sheet receives null instead of a dangling pointer.
    options.builder = [repo = QPointer<StatsRepository>(repository)]() -> QWidget * {
        auto *screen = new UsageScreen(QStringLiteral("verified_accounts"), new VerifiedAccountsSheet(repo));
        screen->setActive(true);
        screen->setLoading(false);
        screen->setResult(QStringLiteral("ok"));
        return screen;
    };
    return options;
}

} // namespace

namespace verified_accounts_sheet {

// Both users pass this through sheet_parts::paragraphs(), where each line break starts a new label
// and the empty line becomes a gap, so keep the same breaks in all three languages.
QString attackEditRulesText()
{
    return L10n::tr(
        "Somente estas pessoas podem editar o exército e a base atacada, e ver a Inteligência Tática:\n"
        "• quem participou daquela guerra (ou, para a Inteligência Tática, de guerras do clã); ou\n"
        "• o líder ou colíder do clã.\n"
        "\n"
        "Para provar que a conta é sua, informe sua tag de jogador e o token de API (no Tarvok of Clans: "
        "Configurações > Mais configurações > Token de API) e toque em Validar. Você pode validar mais de uma tag.",
        "Only these people can edit the army and attacked base, and see Tactical Intelligence:\n"
        "• someone who took part in that war (or, for Tactical Intelligence, in wars of the clan); or\n"
        "• the leader or co-leader of the clan.\n"
        "\n"
        "To prove the account is yours, enter your player tag and API token (in Tarvok of Clans: Settings > More "
        "Settings > API Token) and tap Validate. You can validate more than one tag.",
        "Solo estas personas pueden editar el ejército y la base atacada, y ver la Inteligencia Táctica:\n"
        "• quien participó en esa guerra (o, para la Inteligencia Táctica, en guerras del clan); o\n"
        "• el líder o colíder del clan.\n"
        "\n"
        "Para demostrar que la cuenta es tuya, introduce tu tag de jugador y el token de API (en Tarvok of Clans: "
        "Ajustes > Más ajustes > Token de API) y toca Validar. Puedes validar más de una tag.");
}

// These are promises to the user about the token. A change in how it is sent or kept has to be
// matched here, in all three languages.
QString tokenPrivacyText()
{
    return L10n::tr("Seu token NÃO é armazenado, nem neste aparelho nem em nossos servidores. Ele é enviado uma "
                    "única vez, ao validar, para ser conferido com o Tarvok of Clans. Depois guardamos apenas a "
                    "confirmação de que a tag é sua.",
                    "Your token is NOT stored, neither on this device nor on our servers. It is sent only once, "
                    "when validating, to be checked with Tarvok of Clans. Afterwards we keep only the confirmation "
                    "that the tag is yours.",
                    "Tu token NO se guarda, ni en este dispositivo ni en nuestros servidores. Se envía una sola "
                    "vez, al validar, para comprobarlo con Tarvok of Clans. Después solo guardamos la confirmación "
                    "de que la tag es tuya.");
}

QWidget *tokenPrivacyNote()
{
    auto *box = new PaintedBox([] { return withAlpha(Hub::good(), 0.12); }, 14);
    box->setObjectName(QStringLiteral("token_privacy_note"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(QStringLiteral("shield_rounded"), 18, [] { return Hub::good(); }), 0, Qt::AlignTop);
    row->addWidget(label(tokenPrivacyText(), []() -> const TextStyle & { return Hub::body(12, Hub::text(), 600); }),
                   1);
    return box;
}

// Turns a refusal code into the sentence shown at the top of the dialog. The comparison is exact
// and case-sensitive; a missing reason or a code not listed falls through to the general sentence
// at the end, so a new code needs its own branch to say more.
QString restrictedMessage(const std::optional<QString> &reason)
{
    const QString code = reason.value_or(QString());
    if (code == QLatin1String("invalidProof"))
        return L10n::tr("A validação desta tag expirou ou não é mais reconhecida. Valide-a novamente.",
                        "This tag validation expired or is no longer recognized. Validate it again.",
                        "La validación de esta tag expiró o ya no se reconoce. Valídala de nuevo.");
    if (code == QLatin1String("notParticipant"))
        return L10n::tr("Essa tag não participou desta guerra e não é líder ou colíder do clã.",
                        "That tag did not take part in this war and is not the clan leader or co-leader.",
                        "Esa tag no participó en esta guerra y no es líder ni colíder del clan.");
    if (code == QLatin1String("missingCredentials"))
        return L10n::tr("Valide sua tag para editar.", "Validate your tag to edit.", "Valida tu tag para editar.");
    if (code == QLatin1String("locked"))
        return L10n::tr("Nenhuma das suas tags validadas tem acesso a este conteúdo.",
                        "None of your validated tags has access to this content.",
                        "Ninguna de tus tags validadas tiene acceso a este contenido.");
    return L10n::tr("Você não tem permissão para editar esta guerra.", "You are not allowed to edit this war.",
                    "No tienes permiso para editar esta guerra.");
}

QCoro::Task<void> showVerifiedAccountsSheet(QWidget *context, StatsRepository *repository)
{
    co_await showHubSheet(context, verifiedSheetOptions(repository));
}

// Leads from a refused edit to the accounts: shows the restricted dialog, waits for its answer,
// and after My accounts goes on to wait for the sheet. Without an overlay host for the context it
// ends at once and nothing is shown.
QCoro::Task<void> showAttackEditRulesDialog(QWidget *context, StatsRepository *repository,
                                            std::optional<QString> reason)
{
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        co_return;
    // The context or the repository may be deleted while the dialog is open, and the coroutine
    // resumes after that; the raw parameters must not be used past the wait.
    const QPointer<QWidget> ctx(context);
    const QPointer<StatsRepository> repo(repository);
    auto *layer = new RestrictedAccessLayer(host, restrictedMessage(reason));
    // Taken before the layer is handed to the host; from then on the coroutine waits on this
    // result and no longer touches the layer pointer.
    const OverlayResult result = layer->result();
    host->addLayer(layer);
    const QVariant answer = co_await result;
    // An invalid QVariant reads as false, so only a dialog closed with true leads on, and only
    // while the context still exists.
    if (answer.toBool() && ctx)
        co_await showVerifiedAccountsSheet(ctx, repo);
}

} // namespace verified_accounts_sheet

// Builds the widgets from top to bottom, connects the signals, then fills everything through
// applyLook(), rebuildAccounts() and sync(). Those three use members such as m_accountsLayout,
// m_error and m_spinner, so a widget they touch must exist before the calls at the end.
VerifiedAccountsSheet::VerifiedAccountsSheet(StatsRepository *repository, QWidget *parent, VerifiedAccounts *accounts)
    : SheetFrame(kMaxHeightShare, parent), m_state(new VerifiedAccountsSheetState(repository, accounts, this))
{
    setObjectName(QStringLiteral("verified_accounts_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // All content, the handle and title included, sits in this one scrolling body; nothing stays
    // fixed above it, which is why setParts() gets no top.
    auto *body = new QWidget;
    auto *b = new QVBoxLayout(body);
    const bool floating = parent && parent->window()->width() >= HubSheetLayer::kFloatingFromWidth;
    b->setContentsMargins(20, 10, 20, floating ? 24 : 16 + 20);
    b->setSpacing(0);

    // 1. Handle, 2. title.
    b->addWidget(new GamerDragHandle(), 0, Qt::AlignHCenter);
    b->addSpacing(14);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new GlyphIcon(QStringLiteral("verified_user_rounded"), 24, [] { return Hub::accent(); }), 0,
                        Qt::AlignVCenter);
    titleRow->addWidget(label(L10n::tr("Minhas contas do Tarvok", "My Tarvok accounts", "Mis cuentas de Tarvok"),
                              []() -> const TextStyle & { return Hub::title(20); }),
                        1, Qt::AlignVCenter);
    b->addLayout(titleRow);
    b->addSpacing(12);

    // 3. Rules and the privacy note.
    b->addWidget(sheet_parts::paragraphs(verified_accounts_sheet::attackEditRulesText(),
                       []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }));
    b->addSpacing(12);
    b->addWidget(verified_accounts_sheet::tokenPrivacyNote());

    // 4. The validated tags, rebuilt on every change of the accounts.
    m_accounts = new QWidget;
    m_accounts->setObjectName(QStringLiteral("verified_list"));
    m_accountsLayout = new QVBoxLayout(m_accounts);
    m_accountsLayout->setContentsMargins(0, 0, 0, 0);
    m_accountsLayout->setSpacing(0);
    b->addWidget(m_accounts);

    // 5.–7. Validate a tag: the two fields.
    b->addWidget(verifiedHeading(L10n::tr("Validar uma tag", "Validate a tag", "Validar una tag")));
    QWidget *tagBox = nullptr;
    m_tagField = verifiedField(QStringLiteral("verified_tag"), QStringLiteral("tag_rounded"), &tagBox);
    m_tagField->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    m_tagField->setMaxLength(tag_form::kMaxFieldLength);
    b->addWidget(tagBox);
    b->addSpacing(10);
    QWidget *tokenBox = nullptr;
    m_tokenField = verifiedField(QStringLiteral("verified_token"), QStringLiteral("key_rounded"), &tokenBox);
    // Password echo hides the token on screen, and the hints ask the input method not to remember,
    // suggest or capitalise it. They are requests that a platform may ignore.
    m_tokenField->setEchoMode(QLineEdit::Password);
    m_tokenField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                      Qt::ImhNoAutoUppercase);
    b->addWidget(tokenBox);
    auto applyLook = [this] {
        sheet_parts::applyFieldLook(m_tagField);
        sheet_parts::applyFieldLook(m_tokenField);
        m_tagField->setPlaceholderText(L10n::tr("Tag do jogador, ex.: ", "Player tag, e.g. ",
                                                "Tag del jugador, p. ej.: ") +
                                       kSampleTag);
        m_tokenField->setPlaceholderText(L10n::tr("Token de API do jogo", "In-game API token",
                                                  "Token de API del juego"));
    };
    // textEdited fires for typing and pasting but not for setText() or clear(), so emptying the
    // fields on fieldsCleared does not report back to the state.
    connect(m_tagField, &QLineEdit::textEdited, m_state, &VerifiedAccountsSheetState::setTagText);
    connect(m_tokenField, &QLineEdit::textEdited, m_state, &VerifiedAccountsSheetState::setTokenText);
    connect(m_state, &VerifiedAccountsSheetState::fieldsCleared, this, [this] {
        m_tagField->clear();
        m_tokenField->clear();
    });

    // 8. The error text.
    m_error = label(QString(), []() -> const TextStyle & { return Hub::body(12, Hub::bad(), 700); });
    m_error->setObjectName(QStringLiteral("verified_error"));
    // The wrapper carries the 10-px gap above the error. sync() hides it through
    // m_error->parentWidget(), so label and gap vanish together; keep the label a direct child of
    // it.
    auto *errorWrap = new QWidget;
    auto *ew = new QVBoxLayout(errorWrap);
    ew->setContentsMargins(2, 10, 0, 0);
    ew->addWidget(m_error);
    errorWrap->setObjectName(QStringLiteral("verified_error_row"));
    b->addWidget(errorWrap);
    b->addSpacing(16);

    // 9. Validate, or a ring while busy.
    const QPointer<VerifiedAccountsSheetState> state(m_state);
    // Starts without a tap handler; sync() gives it one once the state can validate.
    m_validate = Tarvok3DButton::gold(
        Tarvok3DButton::Label([] { return L10n::tr("Validar", "Validate", "Validar"); }), {});
    // While busy the label gives way to the ring.
    m_validate->setLabelColor([state] { return state && state->busy() ? QColor(Qt::transparent) : Hub::onGold(); });
    m_validate->setObjectName(QStringLiteral("verified_validate"));
    auto *ringRow = new QHBoxLayout(m_validate);
    ringRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new SmallSpinner(18, [] { return Hub::onGold(); }, m_validate);
    ringRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    b->addWidget(m_validate);
    b->addStretch(1);

    QScrollArea *scroll = sheet_parts::scrollBody(body);
    column->addWidget(scroll, 1);
    setParts(nullptr, body);

    // The error, the ring and the tap handler follow the state; the tiles follow the accounts. A
    // language change rebuilds the tiles as well, because their texts are plain strings fixed when
    // a tile is made.
    connect(m_state, &VerifiedAccountsSheetState::changed, this, &VerifiedAccountsSheet::sync);
    connect(&m_state->accounts(), &VerifiedAccounts::changed, this, &VerifiedAccountsSheet::rebuildAccounts);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, applyLook);
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, applyLook);
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &VerifiedAccountsSheet::rebuildAccounts);
    // The signals report later changes only, so the first look, list and button state are fetched
    // here.
    applyLook();
    rebuildAccounts();
    sync();
}

// close() runs here, while the sheet's own members are still whole; the base class destructors,
// which delete the child widgets, come after.
VerifiedAccountsSheet::~VerifiedAccountsSheet()
{
    m_state->close();
}

// Builds one tile: status icon, tag, expiry text and a bin. Whether the tag has expired is judged
// once here, so a tile that passes its expiry while on screen keeps its icon until the next
// rebuildAccounts().
QWidget *VerifiedAccountsSheet::accountTile(const VerifiedAccount &account)
{
    const bool expired = account.isExpired();
    auto *box = new PaintedBox([] { return Hub::surface(); }, 14, [] { return Hub::outline(); }, 1);
    box->setObjectName(QStringLiteral("verified_") + account.tag);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(10);
    auto *status = expired ? new GlyphIcon(QStringLiteral("history_rounded"), 22, [] { return Hub::warn(); })
                           : new GlyphIcon(QStringLiteral("verified_rounded"), 22, [] { return Hub::good(); });
    status->setObjectName(expired ? QStringLiteral("verified_status_expired") : QStringLiteral("verified_status_ok"));
    row->addWidget(status, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(account.tag, []() -> const TextStyle & { return Hub::title(14); }, 1));
    auto *expiry = label(VerifiedAccountsSheetState::expiryLabel(account),
                         []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); }, 1);
    expiry->setObjectName(QStringLiteral("verified_expiry"));
    texts->addWidget(expiry);
    row->addLayout(texts, 1);
    auto *binIcon = new GlyphIcon(QStringLiteral("delete_outline_rounded"), 22, [] { return Hub::bad(); });
    binIcon->setFixedSize(36, 36);
    VerifiedAccounts *accounts = &m_state->accounts();
    // The handler holds its own copy of the tag, since account refers to a list that ends with
    // rebuildAccounts(). The tap only starts the removal and touches no tile; the list is redrawn
    // when the accounts emit changed.
    QWidget *bin = paintedTapArea(binIcon, [accounts = QPointer<VerifiedAccounts>(accounts), tag = account.tag] {
        if (accounts)
            auto task = accounts->remove(tag);
    }, 18);
    bin->setObjectName(QStringLiteral("verified_remove_") + account.tag);
    bin->setToolTip(L10n::tr("Remover", "Remove", "Quitar"));
    row->addWidget(bin, 0, Qt::AlignVCenter);
    // The wrapper adds the 8 px below each tile, as the list's layout has no spacing.
    auto *wrap = new QWidget;
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(0, 0, 0, 8);
    wl->addWidget(box);
    return wrap;
}

// Replaces the whole list instead of looking for differences. With no accounts the heading is left
// out too, so the section disappears.
void VerifiedAccountsSheet::rebuildAccounts()
{
    while (QLayoutItem *item = m_accountsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the tree at once; deleted later, since a tap inside it may be under way.
            w->hide();
            // takeAt() takes the widget out of the layout but leaves it a child of m_accounts, so
            // the parent is cleared by hand.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // The layout gives up ownership of what takeAt() returns; deleting the item does not
        // delete its widget.
        delete item;
    }
    const QList<VerifiedAccount> accounts = m_state->accounts().accounts();
    if (!accounts.isEmpty()) {
        m_accountsLayout->addWidget(verifiedHeading(L10n::tr("Tags validadas", "Validated tags", "Tags validadas")));
        for (const VerifiedAccount &account : accounts)
            m_accountsLayout->addWidget(accountTile(account));
    }
    // Layouts skip hidden widgets, and a child added to a visible parent is otherwise shown only
    // on a later pass of the event loop. Showing them now lets activate() count the new tiles at
    // once.
    for (int i = 0; i < m_accountsLayout->count(); ++i)
        if (QWidget *w = m_accountsLayout->itemAt(i)->widget())
            w->show();
    m_accountsLayout->activate();
    updateGeometry();
}

// Copies the state into the error row, the tap handler and the ring. It reads everything afresh
// instead of relying on what changed, so repeated calls do no harm.
void VerifiedAccountsSheet::sync()
{
    const std::optional<QString> error = m_state->error();
    // The cast relies on m_error being the TextLabel that label() made in the constructor.
    static_cast<TextLabel *>(m_error)->setText(error.value_or(QString()));
    m_error->parentWidget()->setVisible(error.has_value());
    if (m_state->canValidate()) {
        m_validate->setOnTap([state = QPointer<VerifiedAccountsSheetState>(m_state)] {
            if (state)
                auto task = state->validate();
        });
    } else {
        // An empty handler leaves the button nothing to run, so a tap starts no validation while
        // the state does not allow one.
        m_validate->setOnTap({});
    }
    m_spinner->setVisible(m_state->busy());
    // The label colour comes from a callback that reads busy(), so the button has to be repainted
    // to pick up the change.
    m_validate->update();
    updateGeometry();
}
