/*
 * Builds the sheet in which saved players or clans are searched, added, chosen, starred and
 * deleted, together with the dialog that explains clan tracking. openFor turns a request into
 * fields and callbacks, shows the sheet and tells the shell when it has closed. The query, the
 * hits and the error live in AccountSheetState: taps call into it, and its changed signal makes
 * rebuildResults discard the result rows and build new ones. The rows therefore hold values fixed
 * at build time, and their callbacks reach the state or the sheet through QPointers, because they
 * can run after either is gone.
 */
#include "ui/accounts/account_sheet.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/repositories/stats_repository.h"
#include "services/home_shell_state.h"
#include "state/saved_tags_state.h"
#include "ui/accounts/favorite_shortcuts.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/sheets/picker_parts.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {


// Holds a list that scrolls inside itself beyond maxHeight; a shorter one stands as it is.
QWidget *boundedList(QWidget *list, int maxHeight, const QString &name)
{
    list->setAttribute(Qt::WA_TranslucentBackground);
    // Sized before its hint is read, because the list has only just been filled and has no parent
    // yet to lay it out.
    list->adjustSize();
    // With a maxHeight of 300, a list 180 high is returned unwrapped, while one 500 high goes into
    // a scroll area fixed at 300. The name is set on whichever widget is returned, so a lookup by
    // name works in both cases.
    if (list->sizeHint().height() <= maxHeight) {
        list->setObjectName(name);
        return list;
    }
    QScrollArea *scroll = clear_scroll::area();
    scroll->setObjectName(name);
    clear_scroll::setContent(scroll, list);
    scroll->setFixedHeight(std::min(maxHeight, list->sizeHint().height()));
    return scroll;
}

// The parameters are taken by value because a coroutine keeps its own copies of them across
// suspensions, while references could dangle. When the shell state is already gone, the task
// completes normally without adding anything.
QCoro::Task<void> addThroughShell(QPointer<HomeShellState> state, AccountsRequest request, QString text)
{
    if (!state)
        co_return;
    co_await state->addFromSheet(std::move(request), std::move(text));
}

// A search after the repository has gone completes with an empty list, which the caller cannot
// tell from a search without matches.
QCoro::Task<QList<SearchHit>> searchThroughRepository(QPointer<StatsRepository> repository, bool isClan, QString q)
{
    if (!repository)
        co_return QList<SearchHit>();
    if (isClan)
        co_return co_await repository->searchClans(q);
    co_return co_await repository->searchPlayers(q);
}

// --- The clan tracking notice: a dialog that only its button closes.

QWidget *noticeBullet(const QString &icon, const QString &title, const QString &text)
{
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    // The bottom margin of 12 is what separates the bullets: the dialog's column has a spacing of
    // 0.
    l->setContentsMargins(0, 0, 0, 12);
    l->setSpacing(10);
    l->addWidget(new GlyphIcon(icon, 20, [] { return Hub::accent(); }), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(sheet_parts::label(title, []() -> const TextStyle & { return Hub::title(13); }));
    texts->addWidget(sheet_parts::label(text, []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); }));
    l->addLayout(texts, 1);
    return row;
}

// Builds its whole content in the constructor and then starts itself, so a caller only has to take
// the result and hand the layer to the host. It overrides the placing of the panel and the
// handling of mouse releases outside it.
class TrackingNoticeLayer : public FadeScaleLayer {
public:
    static constexpr int kMaxWidth = 460;

    explicit TrackingNoticeLayer(OverlayHost *host) : FadeScaleLayer(Kind::dialog, host, {150, 150, 0.9, true})
    {
        setObjectName(QStringLiteral("accounts_notice_layer"));
        auto *panel = new PaintedBox([] { return Hub::bg(); }, 20, {}, 1, {}, this);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(22, 22, 22, 20);
        column->setSpacing(0);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(10);
        auto *badge = new PaintedBox([] { return sheet_parts::withAlpha(Hub::warn(), 0.16); }, 10);
        auto *bl = new QHBoxLayout(badge);
        bl->setContentsMargins(7, 7, 7, 7);
        bl->addWidget(new GlyphIcon(QStringLiteral("warning_rounded"), 20, [] { return Hub::warn(); }));
        titleRow->addWidget(badge, 0, Qt::AlignVCenter);
        titleRow->addWidget(sheet_parts::label(L10n::tr("Aviso Importante", "Important Notice", "Aviso Importante"),
                                         []() -> const TextStyle & { return Hub::title(17); }),
                            1, Qt::AlignVCenter);
        column->addLayout(titleRow);
        column->addSpacing(16);
        column->addWidget(noticeBullet(
            QStringLiteral("lock_open_rounded"),
            L10n::tr("Registro de guerra público obrigatório", "War log must be public",
                     "Registro de guerra público obligatorio"),
            L10n::tr("O clã precisa estar com os logs de guerra abertos nas configurações do jogo para conseguir "
                     "coletar os dados.",
                     "The clan war log must be set to public in Tarvok of Clans settings to collect data.",
                     "El clan debe tener el registro de guerra público en los ajustes de Tarvok of Clans para "
                     "conseguir recolectar los datos.")));
        column->addWidget(noticeBullet(
            QStringLiteral("history_rounded"),
            L10n::tr("Coleta a partir do cadastro", "Tracking from registration onward",
                     "Seguimiento desde el registro"),
            L10n::tr("Caso o clã ainda não tenha sido registrado anteriormente no sistema, os dados de guerras e "
                     "jogadores passam a ser coletados a partir deste momento.",
                     "If this clan has not been registered in the system previously, war and player data will "
                     "start being collected from this moment forward.",
                     "Si este clan no fue registrado antes en el sistema, los datos de guerras y jugadores "
                     "comenzarán a recopilarse desde este momento.")));
        column->addWidget(noticeBullet(
            QStringLiteral("hourglass_empty_rounded"),
            L10n::tr("Aguarde 5 min após o fim da guerra", "Wait 5 min after war ends",
                     "Espera 5 min tras el fin de la guerra"),
            L10n::tr("Após o término de uma guerra, aguarde 5 minutos para buscar outra guerra para o serviço "
                     "computar e processar os dados.",
                     "After a war ends, wait 5 minutes before fetching another war so the service has time to "
                     "compute and process all stats.",
                     "Después de que termine una guerra, espera 5 minutos antes de consultar otra para que el "
                     "servicio tenga tiempo de calcular y procesar todas las estadísticas.")));
        column->addSpacing(6);
        // The button ends the dialog with true, but showClanTrackingNoticeDialog only waits for
        // the result and does not look at its value.
        auto *ok = Tarvok3DButton::gold(
            Tarvok3DButton::Label(L10n::tr("Entendido, continuar", "Got it, continue", "Entendido, continuar")),
            [this] { close(true); });
        ok->setObjectName(QStringLiteral("accounts_notice_ok"));
        column->addWidget(ok);
        // The panel is set once its content is complete and before begin(), because panelGeometry
        // measures panel() and needs it to exist.
        setPanel(panel);
        begin();
    }

protected:
    QRect panelGeometry() const override
    {
        // Leaves 24 pixels on each side: a host 400 wide gives a panel of 352, one 1000 wide gives
        // 460 at x = 270. The max with 0 keeps a host narrower than 48 from producing a negative
        // width.
        const int w = std::min(kMaxWidth, std::max(0, width() - 48));
        // Wrapped texts make the height depend on the width just chosen, so heightForWidth is
        // preferred; the size hint serves when it gives nothing positive. In a host 600 high the
        // panel gets at most 552, and one needing 300 stands at y = 150.
        const int h = std::min(panel()->heightForWidth(w) > 0 ? panel()->heightForWidth(w)
                                                              : panel()->sizeHint().height(),
                               std::max(0, height() - 48));
        return {(width() - w) / 2, (height() - h) / 2, w, h};
    }
    // A tap outside does not close it.
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// The state calls this through a stored callback, so the sheet may have been destroyed by then; in
// that case the task completes at once and no dialog opens.
QCoro::Task<void> noticeWhileOpen(QPointer<AccountSheet> sheet)
{
    if (sheet)
        co_await AccountSheet::showClanTrackingNoticeDialog(sheet);
}

} // namespace

// Completes when the dialog has been closed. Without an overlay host around the context it
// completes at once, and the caller continues just as if the notice had been acknowledged.
QCoro::Task<void> AccountSheet::showClanTrackingNoticeDialog(QWidget *context)
{
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        co_return;
    auto *layer = new TrackingNoticeLayer(host);
    // Taken before the layer is handed to the host, so that the await below depends on this object
    // and no longer on the layer pointer.
    const OverlayResult result = layer->result();
    host->addLayer(layer);
    co_await result;
}

// Creates the fixed parts once: title, count, search field, results column and error banner. Later
// changes replace only the contents of the results column and adjust the count, the clear button
// and the banner. The state and the animation are children of the sheet and are deleted with it.
AccountSheet::AccountSheet(AccountSheetState::Fields fields, QWidget *parent)
    : QWidget(parent), m_state(new AccountSheetState(std::move(fields), this)),
      m_bannerAnim(new AnimationController(kBannerMs, this))
{
    setObjectName(QStringLiteral("account_sheet"));
    const bool isClan = m_state->fields().isClan;
    const QPointer<AccountSheet> guard(this);
    // The callback holds the guard instead of this, so it can be called after the sheet has gone.
    m_state->setNotice([guard] { return noticeWhileOpen(guard); });

    picker_parts::Skeleton sheet =
        picker_parts::skeleton(this, new GamerDragHandle(), QStringLiteral("accounts_close"), -1, {16, 4, 16, 16});
    QVBoxLayout *column = sheet.column;
    QVBoxLayout *bodyColumn = sheet.bodyColumn;

    // The title and the count.
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new TextLabel([this] { return m_state->title(); },
                                      []() -> const TextStyle & { return Hub::title(20); }),
                        1, Qt::AlignVCenter);
    auto *count = new TextLabel([this] { return m_state->countText(); },
                                []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 700); });
    // rebuildResults finds the label by this name to write the new count and skips the update when
    // nothing is found, so a change here must be made there too.
    count->setObjectName(QStringLiteral("accounts_count"));
    titleRow->addWidget(count, 0, Qt::AlignVCenter);
    bodyColumn->addLayout(titleRow);
    bodyColumn->addSpacing(12);

    // The search field and the results.
    const picker_parts::Results parts =
        picker_parts::addResults(sheet, this, isClan, QStringLiteral("accounts"), 12,
                                 [this](const QString &text) { m_state->onQueryChanged(text); });
    // These pointers are used long after the constructor: rebuildResults needs m_clear and
    // m_resultsLayout, sizeHint needs m_top and m_body. They must be set before the
    // rebuildResults() call at the end.
    m_field = parts.search.edit;
    m_clear = parts.search.clear;
    m_results = parts.results;
    m_resultsLayout = parts.resultsColumn;
    m_top = sheet.top;
    m_body = sheet.body;

    // The error banner, under the scrolling body; its height follows m_bannerAnim.
    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("accounts_banner"));
    auto *bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setContentsMargins(16, 0, 16, 12);
    // The prefix given here matters to syncBanner, which looks up the message as
    // "accounts_error_text" and the button as "accounts_retry".
    const picker_parts::ErrorRow error = picker_parts::errorRow(
        QStringLiteral("accounts"), [this] { return m_state->error().value_or(QString()); }, {12, 8, 8, 8}, 8, 12);
    connect(error.retry, &TextButton::clicked, m_state, &AccountSheetState::retry);
    bannerLayout->addWidget(error.box);
    m_bannerBox = error.box;
    m_banner->setMaximumHeight(0);
    // Hidden while closed, so that its button is no Tab stop then.
    m_banner->setVisible(false);
    column->addWidget(m_banner);
    // Each animation step scales the banner's natural height: with a hint of 56 and a value of 0.5
    // the limit is 28. The banner is hidden only at 0, so it stays visible while it shrinks.
    // updateGeometry is needed on each step because sizeHint counts the banner at its current
    // limit.
    connect(m_bannerAnim, &AnimationController::valueChanged, this, [this] {
        m_banner->setVisible(m_bannerAnim->value() > 0);
        m_banner->setMaximumHeight(int(std::round(m_banner->sizeHint().height() * m_bannerAnim->value())));
        updateGeometry();
    });

    // A language change needs a full rebuild because the row texts were translated when the rows
    // were built. A palette change only needs a repaint, since the widgets were given functions
    // for their colours instead of fixed values.
    connect(m_state, &AccountSheetState::changed, this, &AccountSheet::rebuildResults);
    connect(m_state, &AccountSheetState::closeRequested, this, [this] { closeHubSheet(this); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &AccountSheet::rebuildResults);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));

    // A query of blanks only counts as none and leaves the field empty; otherwise the trimmed text
    // is both shown in the field and passed to the state.
    const QString initial = m_state->fields().initialQuery.trimmed();
    if (!initial.isEmpty()) {
        m_field->setText(initial);
        // After the first frame, and only while the sheet stands.
        QTimer::singleShot(0, this, [this, initial] { m_state->onQueryChanged(initial); });
    }
    // The first content has to be built by hand, as the connections above react only to later
    // changes. It comes last because it uses the widgets created before it.
    rebuildResults();
}

AccountSheet::~AccountSheet()
{
    // The state is a child object and so still exists here; QWidget's destructor deletes the
    // children only after this body has run.
    m_state->close();
}

namespace {

// Not a coroutine: GCC 12 destroys the captures of a lambda built inside a coroutine twice.
SheetOptions accountSheetOptions(QPointer<HomeShellState> state, const AccountsRequest &request)
{
    // The fields and callbacks hold copies of what the request carries, so they do not depend on
    // the caller's request object staying alive.
    AccountSheetState::Fields fields;
    fields.tags = request.store;
    fields.isClan = request.isClan;
    fields.activeClanNames = request.activeClanNames;
    fields.initialQuery = request.initialQuery;
    fields.onAdd = [state, request](QString text) { return addThroughShell(state, request, std::move(text)); };
    // The repository is tracked by its own QPointer, so a later search does not go through the
    // shell state. Reading it here requires a non-null state, which openFor has checked before
    // calling.
    fields.onSearch = [repository = QPointer<StatsRepository>(&state->repository()),
                       isClan = request.isClan](QString q) {
        return searchThroughRepository(repository, isClan, std::move(q));
    };
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    // The sheet is created only when the builder runs, and is returned without a parent for its
    // caller to place. The usage screen is set to active and not loading straight away, since the
    // sheet fills itself in its constructor and has no loading stage of its own.
    options.builder = [fields, usageName = request.usageName]() -> QWidget * {
        auto *screen = new UsageScreen(usageName, new AccountSheet(fields));
        screen->setActive(true);
        screen->setLoading(false);
        screen->setResult(QStringLiteral("ok"));
        return screen;
    };
    return options;
}

} // namespace

// Does nothing without a shell state or a store, since the sheet reads its entries from that store
// and adds through the shell. Otherwise the task lasts until the sheet has closed.
QCoro::Task<void> AccountSheet::openFor(QWidget *context, QPointer<HomeShellState> state, AccountsRequest request)
{
    if (!state || !request.store)
        co_return;
    // The shell state can be destroyed while the sheet is open, hence the second test after this
    // await. The request is still available then because the coroutine owns its copy.
    co_await showHubSheet(context, accountSheetOptions(state, request));
    if (state)
        state->accountsSheetClosed(request);
}

// How far the banner is open: 0 when closed, 1 when fully shown, and between them while it
// animates.
qreal AccountSheet::bannerShare() const
{
    return m_bannerAnim->value();
}

QSize AccountSheet::sizeHint() const
{
    // As tall as the content, at most 88 % of the window; the body scrolls beyond that.
    const int w = width() > 0 ? width() : m_body->sizeHint().width();
    // A body with wrapping texts gets taller as it gets narrower, so its height is asked for the
    // width in use rather than taken from its preferred size.
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(w) : m_body->sizeHint().height();
    // The maximum height is the animated one, so a closed banner adds 0 and a half-open one half
    // its height; the sheet grows and shrinks along with it.
    const int bannerHeight = std::min(m_banner->maximumHeight(), m_banner->sizeHint().height());
    const int wanted = m_top->sizeHint().height() + bodyHeight + bannerHeight;
    const QWidget *win = window();
    // With a header of 60, a body of 500 and a banner of 28 the sheet wants 588, but a window 600
    // high caps it at 528. A sheet that is its own window is not capped, because the limit would
    // then depend on the very height being computed.
    const int cap = win && win != this ? int(win->height() * kMaxHeightShare) : wanted;
    return {m_body->sizeHint().width(), std::min(wanted, cap)};
}

void AccountSheet::paintEvent(QPaintEvent *)
{
    picker_parts::paintSheet(this);
}

void AccountSheet::syncBanner()
{
    const bool shown = m_state->error().has_value();
    // The text is written only while there is an error, so the last message is not cleared here
    // while the banner closes. The label is used without a null test and must exist under this
    // name.
    if (shown)
        m_bannerBox->findChild<TextLabel *>(QStringLiteral("accounts_error_text"))
            ->setText(m_state->error().value_or(QString()));
    // Retrying needs a tag to repeat and no add in progress. This is updated before the early
    // return below, because both conditions can change while the banner stays open.
    if (auto *retry = m_bannerBox->findChild<TextButton *>(QStringLiteral("accounts_retry")))
        retry->setEnabled(!m_state->adding() && m_state->lastTag().has_value());
    // Each rebuild ends up here, so the animation may start only when the banner's target really
    // changes. A second update with an error still present refreshes the text and the button but
    // does not start the opening again.
    if (shown == m_bannerShown)
        return;
    m_bannerShown = shown;
    m_bannerAnim->animateTo(shown ? 1 : 0, kBannerMs, anim::Curve::easeOutCubic);
}

QWidget *AccountSheet::caption(const QString &text)
{
    auto *wrap = new QWidget;
    auto *l = new QVBoxLayout(wrap);
    l->setContentsMargins(0, 8, 0, 8);
    l->addWidget(sheet_parts::label(text, []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }));
    return wrap;
}

QWidget *AccountSheet::hint(const QString &text)
{
    return picker_parts::hint(text, QStringLiteral("accounts_hint"));
}

QWidget *AccountSheet::searchingRow()
{
    return picker_parts::searchingRow(QStringLiteral("accounts_searching"), -1);
}

// Clans get a shield and their level is ignored. For players, level 15 reads "TH15" in English,
// and 0, which stands for an unknown level, reads "?".
QWidget *AccountSheet::leadingFor(int thLevel)
{
    const bool isClan = m_state->fields().isClan;
    auto *circle = new PaintedBox([] { return Hub::bg(); }, 21);
    circle->setFixedSize(42, 42);
    auto *inner = new QHBoxLayout(circle);
    inner->setContentsMargins(0, 0, 0, 0);
    if (isClan) {
        inner->addWidget(new GlyphIcon(QStringLiteral("shield_rounded"), 22, [] { return Hub::accent(); }), 0,
                         Qt::AlignCenter);
    } else {
        const QString text = thLevel > 0 ? L10n::tr("CV", "TH", "AH") + QString::number(thLevel) : QStringLiteral("?");
        auto *t = sheet_parts::label(text, []() -> const TextStyle & { return Hub::title(11, Hub::accent()); }, 1);
        t->setAlignment(Qt::AlignCenter);
        inner->addWidget(t, 0, Qt::AlignCenter);
    }
    return circle;
}

QWidget *AccountSheet::savedRow(const TagItem &item)
{
    const bool active = m_state->isActive(item.tag);
    // The callbacks below run long after this method returns, so they hold a guarded pointer to
    // the state and their own copy of the item or its tag, not the reference passed in.
    const QPointer<AccountSheetState> state(m_state);
    // The whole row takes taps; its star and bin take their own. (A press-scale effect would sit
    // inside the sheet's clipping effect, where nested effects do not draw.)
    auto choose = [state, item] {
        if (state)
            state->choose(item);
    };
    // The active entry stands out by a thicker accent border and, further down, by a check mark.
    // Both are decided now, so a change of the active tag shows only after the next rebuild.
    auto *box = active ? new PaintedBox([] { return Hub::surfaceHi(); }, 16, [] { return Hub::accent(); }, 1.5, choose)
                       : new PaintedBox([] { return Hub::surfaceHi(); }, 16, [] { return Hub::outline(); }, 1, choose);
    box->setObjectName(QStringLiteral("saved_") + item.tag);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 6, 8);
    row->setSpacing(0);
    row->addWidget(leadingFor(item.thLevel), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addLayout(picker_parts::titleAndTag(item.displayName(), item.tag, item.clanName), 1);
    if (active) {
        row->addWidget(new GlyphIcon(QStringLiteral("check_circle_rounded"), 20, [] { return Hub::accent(); }), 0,
                       Qt::AlignVCenter);
        row->addSpacing(4);
    }
    const bool favorite = item.favorite;
    auto *starIcon = favorite ? new GlyphIcon(QStringLiteral("star_rounded"), 22, [] { return Hub::accent(); })
                              : new GlyphIcon(QStringLiteral("star_outline_rounded"), 22, [] { return Hub::textDim(); });
    // The fixed size of 36 makes the area that takes taps larger than the 22-pixel glyph, which
    // helps to avoid hitting the row by mistake.
    starIcon->setFixedSize(36, 36);
    QWidget *star = paintedTapArea(starIcon, [state, tag = item.tag] {
        if (state)
            state->toggleFavorite(tag);
    }, 18);
    star->setObjectName(QStringLiteral("star_") + item.tag);
    star->setToolTip(favorite ? L10n::tr("Remover dos favoritos", "Remove from favorites", "Quitar de favoritos")
                              : L10n::tr("Adicionar aos favoritos", "Add to favorites", "Añadir a favoritos"));
    row->addWidget(star, 0, Qt::AlignVCenter);
    auto *binIcon = new GlyphIcon(QStringLiteral("delete_outline_rounded"), 22, [] { return Hub::textDim(); });
    binIcon->setFixedSize(36, 36);
    const QPointer<AccountSheet> self(this);
    // Deleting goes through the sheet rather than straight to the state, because the confirmation
    // dialog needs a widget to open from.
    QWidget *bin = paintedTapArea(binIcon, [self, item] {
        if (self)
            self->confirmDelete(item);
    }, 18);
    bin->setObjectName(QStringLiteral("delete_") + item.tag);
    row->addWidget(bin, 0, Qt::AlignVCenter);

    return picker_parts::spacedBelow(box);
}

QWidget *AccountSheet::savedList(const QList<TagItem> &items)
{
    auto *list = new QWidget;
    QVBoxLayout *l = picker_parts::column(list);
    for (const TagItem &item : items)
        l->addWidget(savedRow(item));
    return boundedList(list, kListMaxHeight, QStringLiteral("accounts_saved_list"));
}

QWidget *AccountSheet::hitTile(const SearchHit &hit)
{
    const bool pending = m_state->hitPending(hit);
    const QPointer<AccountSheetState> state(m_state);
    TapSurface::TapFn tap;
    // While an add is running, tap stays empty for every hit, so a second add cannot be started
    // from this list. Only the pending hit shows the spinner; the others keep their plus icon
    // although they do not react.
    if (!m_state->adding() && !pending) {
        // The task object is dropped when the lambda returns. A QCoro task starts at once and
        // keeps running without it, so the add goes on and its outcome is seen only through the
        // state.
        tap = [state, hit] {
            if (state)
                auto task = state->addHit(hit);
        };
    }
    auto *box = new PaintedBox([] { return Hub::surface(); }, 16, {}, 1, tap);
    box->setObjectName(QStringLiteral("hit_") + tag_form::store(hit.tag));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    row->addWidget(leadingFor(int(hit.townhallLevel)), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addLayout(picker_parts::titleAndTag(hit.name, hit.tag, hit.clanName), 1);
    row->addSpacing(8);
    if (pending)
        row->addWidget(new SmallSpinner(18, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    else
        row->addWidget(new GlyphIcon(QStringLiteral("add_circle_outline_rounded"), 22, [] { return Hub::accent(); }),
                       0, Qt::AlignVCenter);
    return picker_parts::spacedBelow(box);
}

// The hits shown beneath the saved matches. Returns null when the query is too short or the search
// brought nothing more, so that rebuildResults adds no empty section; a running search gives the
// progress row instead.
QWidget *AccountSheet::extraHits()
{
    if (!m_state->queryLongEnough())
        return nullptr;
    if (m_state->searching())
        return searchingRow();
    const QList<SearchHit> hits = m_state->extraHits();
    if (hits.isEmpty())
        return nullptr;
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("accounts_found"));
    QVBoxLayout *l = picker_parts::column(section);
    l->addWidget(caption(L10n::tr("Encontrado", "Found", "Encontrado")));
    for (const SearchHit &hit : hits)
        l->addWidget(hitTile(hit));
    return section;
}

QWidget *AccountSheet::clanNotice()
{
    auto *wrap = new QWidget;
    wrap->setObjectName(QStringLiteral("accounts_clan_notice"));
    auto *l = new QVBoxLayout(wrap);
    l->setContentsMargins(0, 12, 0, 0);
    l->setSpacing(8);
    auto *box = new PaintedBox([] { return sheet_parts::withAlpha(Hub::warn(), 0.14); }, 12);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(QStringLiteral("lock_open_rounded"), 18, [] { return Hub::warn(); }), 0, Qt::AlignTop);
    row->addWidget(sheet_parts::label(L10n::tr("Importante: o clã precisa estar com os logs de guerra abertos (públicos) no "
                                         "Tarvok of Clans para conseguir coletar os dados.",
                                         "Important: clan war logs must be open (public) in Tarvok of Clans to "
                                         "collect data.",
                                         "Importante: el clan debe tener los registros de guerra abiertos (públicos) "
                                         "en Tarvok of Clans para conseguir recolectar los datos."),
                                []() -> const TextStyle & { return Hub::body(12, Hub::text(), 700); }),
                   1);
    l->addWidget(box);
    // The second remark stands outside the tinted box in smaller, plain text, so that the
    // requirement about the war log remains the prominent one.
    auto *under = new QHBoxLayout;
    under->setSpacing(8);
    under->addWidget(new GlyphIcon(QStringLiteral("history_rounded"), 16, [] { return Hub::textDim(); }), 0, Qt::AlignTop);
    under->addWidget(sheet_parts::label(L10n::tr("Caso não tenha sido registrado ainda, os dados do clã e jogadores serão "
                                           "coletados a partir de agora. Ao fim de uma guerra, aguarde 5 min para "
                                           "buscar outra.",
                                           "If not yet registered, clan and player data will be collected from now "
                                           "on. When a war ends, wait 5 min before fetching another.",
                                           "Si aún no ha sido registrado, los datos se recolectarán a partir de "
                                           "ahora. Al terminar una guerra, espera 5 min para buscar otra."),
                                  []() -> const TextStyle & { return Hub::body(11); }),
                     1);
    l->addLayout(under);
    return wrap;
}

// What remains when a search has ended without hits: an explanation, then a button that adds the
// typed text directly when it looks like a tag, and for clans the tracking notice whether or not
// the button is there.
QWidget *AccountSheet::addByTagSection()
{
    auto *section = new QWidget;
    QVBoxLayout *l = picker_parts::column(section);
    const QString q = m_state->query();
    const bool tagLike = m_state->looksLikeTag();
    // The text receives the search failure as well as the query, so it can tell a search that
    // failed from one that found nothing.
    l->addWidget(hint(tag_picker::notFoundText(tag_picker::Purpose::add, q, m_state->noun(), m_state->fields().isClan,
                                               tagLike, m_state->searchFailure())));
    if (tagLike) {
        l->addSpacing(4);
        const QPointer<AccountSheetState> state(m_state);
        // As with a tapped hit, the task is let go and runs on by itself; the pointer test covers
        // a sheet closed before the tap is handled.
        const auto add = [state](const QString &text) {
            if (state)
                auto task = state->addByTag(text);
        };
        l->addWidget(picker_parts::tagButton(m_state->adding(), true, q,
                                             [] { return L10n::tr("Adicionar ", "Add ", "Añadir "); }, add,
                                             QStringLiteral("accounts_add")));
    }
    if (m_state->fields().isClan)
        l->addWidget(clanNotice());
    return section;
}

QWidget *AccountSheet::notSavedSection()
{
    if (!m_state->queryLongEnough())
        return hint(L10n::tr("Digite ao menos 3 caracteres para buscar.", "Type at least 3 characters to search.",
                             "Escribe al menos 3 caracteres para buscar."));
    // Tested before the hits: during a search there may be no hits yet, and the lines below would
    // then report the query as not found too early.
    if (m_state->searching())
        return searchingRow();
    // Hits that were never set are treated like an empty result, so both lead to the section for
    // adding by tag.
    const QList<SearchHit> hits = m_state->hits().value_or(QList<SearchHit>());
    if (hits.isEmpty())
        return addByTagSection();
    auto *section = new QWidget;
    QVBoxLayout *l = picker_parts::column(section);
    l->addWidget(caption(L10n::tr("Encontrado", "Found", "Encontrado")));
    auto *list = new QWidget;
    QVBoxLayout *ll = picker_parts::column(list);
    for (const SearchHit &hit : hits)
        ll->addWidget(hitTile(hit));
    // Bounded in height, so that a long result scrolls within its own area instead of stretching
    // the sheet's body.
    l->addWidget(boundedList(list, kListMaxHeight, QStringLiteral("accounts_hits")));
    return section;
}

void AccountSheet::confirmDelete(const TagItem &item)
{
    DialogSpec spec;
    const QString noun = m_state->noun();
    const QString name = QStringLiteral("\"") + item.displayName() + QStringLiteral("\"");
    spec.title = L10n::tr(QStringLiteral("Remover %1?").arg(noun), QStringLiteral("Remove %1?").arg(noun),
                          QStringLiteral("¿Eliminar %1?").arg(noun));
    // The name is inserted into each language's text with a single arg call, so a saved name that
    // itself contains "%1" appears literally and is not replaced again.
    spec.text = L10n::tr(QStringLiteral("Tem certeza que deseja remover %1?").arg(name),
                         QStringLiteral("Are you sure you want to remove %1?").arg(name),
                         QStringLiteral("¿Seguro que quieres eliminar %1?").arg(name));
    // Only the confirming button carries true. An answer without a value is an invalid QVariant,
    // which converts to false, so it deletes nothing either.
    spec.buttons = {
        DialogButton{L10n::tr("Cancelar", "Cancel", "Cancelar"), {}, QStringLiteral("accounts_delete_cancel"),
                     QVariant(false), {}},
        DialogButton{L10n::tr("Remover", "Remove", "Eliminar"), [] { return Hub::bad(); },
                     QStringLiteral("accounts_delete_confirm"), QVariant(true), {}},
    };
    const QPointer<AccountSheetState> state(m_state);
    // Everything is passed as a parameter instead of captured: the lambda object dies at the end
    // of this statement, while the coroutine keeps its parameters until the dialog is answered.
    // The state is tested afterwards because the sheet may have gone in the meantime.
    [](QPointer<AccountSheet> self, DialogSpec dialog, QPointer<AccountSheetState> st, QString tag) -> QCoro::Task<void> {
        const QVariant answer = co_await showHubDialog(self, std::move(dialog));
        if (st && answer.toBool())
            st->removeEntry(tag);
    }(QPointer<AccountSheet>(this), std::move(spec), state, item.tag);
}

// Chooses one of three contents: saved entries that match, with further hits below them; without
// matches but with a query, the search section; with neither, the hint for an empty list. It runs
// on each state change, so nothing may keep pointers to the rows it builds.
void AccountSheet::rebuildResults()
{
    m_clear->setVisible(!m_state->rawQuery().isEmpty());
    picker_parts::clearColumn(m_resultsLayout);
    const QList<TagItem> matches = m_state->localMatches();
    if (!matches.isEmpty()) {
        if (m_state->showsFavorites()) {
            const QPointer<AccountSheetState> state(m_state);
            // Relies on the store being present, which openFor ensures by refusing a request
            // without one.
            m_resultsLayout->addWidget(new FavoriteShortcuts(m_state->fields().tags->favorites(),
                                                             m_state->fields().tags->activeTag(),
                                                             [state](const TagItem &item) {
                                                                 if (state)
                                                                     state->choose(item);
                                                             }));
        }
        m_resultsLayout->addWidget(savedList(matches));
        if (QWidget *extra = extraHits())
            m_resultsLayout->addWidget(extra);
    } else if (!m_state->query().isEmpty()) {
        m_resultsLayout->addWidget(notSavedSection());
    } else {
        m_resultsLayout->addWidget(hint(L10n::tr("Nenhum registro ainda. Busque por nome ou tag acima.",
                                                 "Nothing saved yet. Search by name or tag above.",
                                                 "Aún no hay registros. Busca por nombre o tag arriba.")));
    }
    if (auto *count = findChild<TextLabel *>(QStringLiteral("accounts_count")))
        count->setText(m_state->countText());
    // Shown now rather than on the layout's later turn, so that the height asked of the sheet
    // below already counts them (the scrolling body does not pass its own requests on).
    for (int i = 0; i < m_resultsLayout->count(); ++i)
        if (QWidget *w = m_resultsLayout->itemAt(i)->widget())
            w->show();
    // Applies the new rows to the layout at once, so that the sizes read afterwards are current.
    // The banner follows, and updateGeometry comes last to have the parent ask for a height that
    // reflects both.
    m_resultsLayout->activate();
    syncBanner();
    updateGeometry();
}
