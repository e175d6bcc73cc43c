/*
 * Picks the one view a profile tab shows (empty message, loader, error, content or comparison) and
 * swaps it when needed. Changes of tags, filters, data or language and finished loads go through
 * requestRebuild(), which merges them into one rebuild() from the event loop. rebuild() reads the
 * active tag and the compare tag, asks for their loads, stores finished results and passes a key
 * and a builder to present(), which builds a new widget only when the key differs. While the body
 * is held, rebuild() only notes that a pass is owed, and setHeld(false) runs it.
 */
#include "ui/hub/hub_profile_body.h"

#include "core/l10n.h"
#include "data/api_exception.h"
#include "services/home_shell_state.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/usage/usage.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/components/waiting_loader.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/widgets/crossed_swords.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qreal kCompareBarWidth = 120;
constexpr qreal kCompareBarHeight = 4;
constexpr int kCompareBarLapMs = 1200;

// A short bar in the accent colour with a segment running across it.
class CompareProgressBar : public QWidget {
public:
    explicit CompareProgressBar(QWidget *parent = nullptr) : QWidget(parent), m_run(new AnimationController(kCompareBarLapMs, this))
    {
        setFixedSize(int(kCompareBarWidth), int(kCompareBarHeight));
        connect(m_run, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        m_run->repeat(0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = Hub::accent();
        track.setAlphaF(0.2);
        const qreal r = height() / 2.0;
        p.setBrush(track);
        p.drawRoundedRect(QRectF(rect()), r, r);
        const qreal seg = width() * 0.4;
        // The segment starts fully outside on the left and ends fully outside on the right, so the
        // jump back to the start is not seen. At width 120 the segment is 48 wide: x is -48 at
        // value 0, 36 (centred) at 0.5 and 120 at 1.
        const qreal x = -seg + (width() + seg) * m_run->value();
        p.setClipRect(rect());
        p.setBrush(Hub::accent());
        p.drawRoundedRect(QRectF(x, 0, seg, height()), r, r);
    }

private:
    AnimationController *m_run;
};

QWidget *centred(QWidget *child)
{
    // Made without a parent: it is the builder's result, which present() hands to a UsageStatus.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

QWidget *compareLoader()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(14);
    layout->addWidget(new AnimatedCrossedSwords(56, true), 0, Qt::AlignHCenter);
    auto *text = new TextLabel(
        [] {
            return L10n::tr(QStringLiteral("Carregando comparativo..."), QStringLiteral("Loading comparison..."),
                            QStringLiteral("Cargando comparativa..."));
        },
        []() -> const TextStyle & { return Hub::body(14, Hub::text(), 700); });
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addWidget(new CompareProgressBar, 0, Qt::AlignHCenter);
    return centred(column);
}

// The type inside an exception_ptr can only be learned by rethrowing it. error must not be null,
// as rethrowing a null pointer is undefined; the callers check that first. Errors other than
// ApiException count as not "not found".
bool isNotFound(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.statusCode() == 404;
    } catch (...) {
    }
    return false;
}

// The error as text, with its first "Exception: " removed.
QString errorText(const std::exception_ptr &error)
{
    // Stays empty for a thrown object that is neither an ApiException nor a std::exception.
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        text = e.toString();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    const QString prefix = QStringLiteral("Exception: ");
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

// The error's own network flag decides first; otherwise its text is searched for telltale words.
// text is what errorText() made of the same error: "Connection reset" is lowered and matches
// "connection".
bool isConnection(const std::exception_ptr &error, const QString &text)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        if (e.network())
            return true;
    } catch (...) {
    }
    const QString lower = text.toLower();
    // The words must be in lower case, because the text has been lowered. They are read as UTF-8
    // for the sake of the accented one.
    for (const char *word : {"socket", "connection", "conexão", "timeout"}) {
        if (lower.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

} // namespace

HubProfileBody::HubProfileBody(HubProfileTabState &state, Deps deps, QWidget *parent)
    : QWidget(parent), m_state(state), m_deps(std::move(deps)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    const HubProfileTabDeps &d = state.deps();
    connect(&d.tags, &SavedTagsState::changed, this, &HubProfileBody::requestRebuild);
    connect(&d.filters, &FilterState::changed, this, &HubProfileBody::requestRebuild);
    // The clan list is optional, and a clan tab does not listen to it.
    if (!d.isClan && d.clans)
        connect(d.clans, &SavedTagsState::changed, this, &HubProfileBody::requestRebuild);
    connect(&state, &HubProfileTabState::shownDataChanged, this, [this] {
        // The serial is part of the content and comparison keys. Without this step present() would
        // find the old key and keep the page made from the old data.
        ++m_shownSerial;
        requestRebuild();
    });
    connect(&state, &HubProfileTabState::loadRestarted, this, &HubProfileBody::requestRebuild);
    // A new compare tag (or none) never shows the previous compared side.
    connect(&state, &HubProfileTabState::compareChanged, this, [this] {
        m_compareData.reset();
        requestRebuild();
    });
}

HubProfileBody::~HubProfileBody() = default;

void HubProfileBody::requestRebuild()
{
    // One pass is enough for all the changes made before the event loop runs again: a new tag and
    // a new filter in the same handler give one rebuild.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a change signalled during rebuild() queues another pass
        // instead of being lost.
        m_rebuildQueued = false;
        rebuild();
    });
}

void HubProfileBody::setHeaderInset(int inset)
{
    if (inset == m_headerInset)
        return;
    m_headerInset = inset;
    // Every view starts under the header; the page's own top is not covered.
    m_layout->setContentsMargins(0, inset, 0, 0);
}

void HubProfileBody::changeEvent(QEvent *event)
{
    // The messages and the compare loader have the language in their keys and are built anew. The
    // keys of content, comparison and the plain loader lack it, so present() keeps those widgets.
    if (event->type() == QEvent::LanguageChange)
        requestRebuild();
    QWidget::changeEvent(event);
}

void HubProfileBody::watch(const SharedTask<HomeData> &task)
{
    // A finished task needs no waiting, as the pass that calls this reads its result directly.
    if (task.isDone())
        return;
    // Each pass during a load calls this with the same task. Without the list, each would start
    // one more coroutine and one more rebuild request at the end.
    for (const SharedTask<HomeData> &w : m_watched) {
        if (w.isSameAs(task))
            return;
    }
    m_watched.append(task);
    await(QPointer(this), task);
}

// Both parameters are taken by value so that they live in the coroutine's frame for the whole
// wait. The QPointer tells afterwards whether the body still exists.
QCoro::Task<void> HubProfileBody::await(QPointer<HubProfileBody> self, SharedTask<HomeData> task)
{
    try {
        // The outcome is ignored here; the rebuild requested below reads the result or the error
        // from the task.
        co_await task;
    } catch (...) {
    }
    if (!self)
        co_return;
    self->m_watched.removeIf([&task](const SharedTask<HomeData> &w) { return w.isSameAs(task); });
    self->requestRebuild();
}

void HubProfileBody::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    // However many passes were put off, one makes up for them, since it reads the state as it is
    // now. It runs at once, not through the event loop.
    if (!held && m_rebuildHeld) {
        m_rebuildHeld = false;
        rebuild();
    }
}

void HubProfileBody::rebuild()
{
    if (m_held) {
        m_rebuildHeld = true;
        return;
    }
    const HubProfileTabDeps &d = m_state.deps();
    const QString lang = L10n::lang();
    const std::optional<QString> tag = d.tags.activeTag();
    if (!tag) {
        // Forgetting the tag makes the same tag count as new when it is chosen again, so its cache
        // is tried again.
        m_state.setLastTag(std::nullopt);
        m_compareData.reset();
        if (m_state.shownData())
            m_state.setShownData(std::nullopt);
        if (d.isClan && m_deps.shell && m_deps.shell->liveAvailable()) {
            QPointer<HomeShellState> shell(m_deps.shell);
            QPointer<HubProfileTabState> state(&m_state);
            // The shell is changed from the event loop, so its listeners do not run in the middle
            // of this pass. Both pointers are checked then, because either object may be gone by
            // that time.
            QTimer::singleShot(0, this, [shell, state] {
                if (!shell || !state || !state->isMounted())
                    return;
                shell->setLiveAvailable(false);
                shell->setLiveNow(false);
                shell->setLivePriority(false);
            });
        }
        present(View::empty, QStringLiteral("empty|") + lang, false, QStringLiteral("empty"),
             [this] { return new Message(emptyMessage()); });
        return;
    }
    // Once per change of tag, and before shownData() is read below, so data stored by the preload
    // is shown in this same pass instead of a loader.
    if (m_state.lastTag() != tag) {
        m_state.setLastTag(tag);
        m_state.tryPreloadCache(*tag);
    }
    const std::optional<QString> compareTag = m_state.compareTag();
    // A comparison needs the tag and both callbacks; if one is lacking, the tab shows its single
    // profile.
    if (!compareTag || !m_deps.compare.loadCompare || !m_deps.compare.content) {
        const SharedTask<HomeData> load = m_state.load(*tag);
        // load() is called in every pass, so only a different task counts as a new load. The
        // serial goes into the error key: a second failure with the same text still gets a fresh
        // message.
        if (!load.isSameAs(m_lastLoad)) {
            m_lastLoad = load;
            ++m_loadSerial;
        }
        // Each finished load is taken over once. Later passes with the same task neither store its
        // data again nor repeat the question about the player's clans.
        if (const HomeData *done = load.result(); done && !load.isSameAs(m_consumed)) {
            m_consumed = load;
            const HomeData data = *done;
            m_state.setShownData(data);
            m_state.maybeAskPlayerClans(data);
        }
        watch(load);
        // The loader and the error appear only when there is nothing to show. Data already shown
        // stays up while a reload runs, and also when it fails.
        if (!m_state.shownData()) {
            if (!load.isDone()) {
                present(View::loader, QStringLiteral("loader"), true, QString(), [] {
                    return centred(new WaitingLoader(kLoaderSize, kLoaderLapMs));
                });
            } else if (load.error()) {
                const std::exception_ptr error = load.error();
                // The filter count is in the key because errorMessage() adds its third button only
                // when a filter is active.
                present(View::error,
                     QStringLiteral("error|%1|%2|%3").arg(m_loadSerial).arg(lang).arg(d.filters.activeFilterCount()),
                     false, QStringLiteral("error"), [this, error] { return new Message(errorMessage(error, false)); });
            }
            return;
        }
        const HomeData data = *m_state.shownData();
        // Made in the body, inside the window: the page is built for the window's columns at once,
        // not for a lone widget's and again when it is shown.
        present(View::content, QStringLiteral("content|%1").arg(m_shownSerial), false,
             QStringLiteral("ok"), [this, data] { return withRefresh(m_deps.content(data, this), false); });
        return;
    }

    const SharedTask<HomeData> main = m_state.load(*tag);
    if (!main.isSameAs(m_lastLoad)) {
        m_lastLoad = main;
        ++m_loadSerial;
    }
    const SharedTask<HomeData> other = m_deps.compare.loadCompare(*compareTag, false);
    if (!other.isSameAs(m_lastCompareLoad)) {
        m_lastCompareLoad = other;
        ++m_compareSerial;
    }
    watch(main);
    watch(other);
    const bool bothDone = main.isDone() && other.isDone();
    const bool joinedOk = bothDone && main.result() && other.result();
    // Nothing is stored until both sides have succeeded, so the stored pair is replaced as a
    // whole.
    if (joinedOk) {
        if (!main.isSameAs(m_consumed)) {
            m_consumed = main;
            m_state.setShownData(*main.result());
        }
        m_compareData = *other.result();
    }
    if (!m_state.shownData() || !m_compareData) {
        // One failure is enough to leave the loader: if the compared side fails while the main one
        // is still running, the error shows at once. When both have failed, the main side's error
        // is shown.
        if (!bothDone && !(main.error() || other.error())) {
            present(View::compareLoader, QStringLiteral("compareLoader|") + lang, true, QString(),
                 [] { return compareLoader(); });
        } else if (main.error() || other.error()) {
            const std::exception_ptr error = main.error() ? main.error() : other.error();
            present(View::error, QStringLiteral("compareError|%1|%2|%3|%4")
                     .arg(m_loadSerial)
                     .arg(m_compareSerial)
                     .arg(lang)
                     .arg(d.filters.activeFilterCount()),
                 false, QStringLiteral("error"), [this, error] { return new Message(errorMessage(error, true)); });
        } else if (!m_state.shownData()) {
            present(View::empty, QStringLiteral("empty|") + lang, false, QStringLiteral("empty"),
                 [this] { return new Message(emptyMessage()); });
        } else {
            const HomeData data = *m_state.shownData();
            present(View::content, QStringLiteral("content|%1").arg(m_shownSerial), false,
                 QStringLiteral("ok"), [this, data] { return m_deps.content(data, this); });
        }
        return;
    }
    // A side whose reload is running or has failed has no result and falls back to its stored
    // data, so the comparison stays on screen during a refresh.
    const HomeData a = main.result() ? *main.result() : *m_state.shownData();
    const HomeData b = other.result() ? *other.result() : *m_compareData;
    present(View::comparison,
         QStringLiteral("comparison|%1|%2").arg(m_shownSerial).arg(m_compareSerial),
         false, QStringLiteral("ok"), [this, a, b] { return withRefresh(m_deps.compare.content(a, b, this), true); });
}

void HubProfileBody::present(View view, const QString &key, bool loading, const QString &result,
                          const std::function<QWidget *()> &build)
{
    // The view's number keeps equal keys of two views apart.
    const QString fullKey = QString::number(int(view)) + QLatin1Char('#') + key;
    if (fullKey == m_key && m_wrapper)
        return;
    m_key = fullKey;
    m_view = view;
    // Builders run only past the key check, so a pass that changes nothing creates no widgets and
    // a page keeps its own state, such as its scroll position.
    QWidget *inner = build();
    // An empty result string, as the loaders pass, means that there is no outcome to report yet.
    auto *wrapper = new UsageStatus(loading, result.isEmpty() ? std::nullopt : std::optional<QString>(result), inner, this);
    // The old view is hidden at once but deleted from the event loop, because code of one of its
    // widgets may still be on the call stack.
    if (QWidget *old = m_wrapper) {
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_wrapper = wrapper;
    m_inner = inner;
    m_layout->addWidget(wrapper);
    wrapper->show();
}

QWidget *HubProfileBody::withRefresh(QWidget *content, bool compare)
{
    return new TarvokRefresh([this, compare] { return pullRefresh(compare); }, content);
}

// Runs until the forced loads have ended, successfully or not, so the caller can wait for the
// whole refresh. Failures are swallowed here, as rebuild() deals with them.
QCoro::Task<void> HubProfileBody::pullRefresh(bool compare)
{
    const std::optional<QString> tag = m_state.deps().tags.activeTag();
    if (!tag)
        co_return;
    Usage::instance().action(QStringLiteral("pull_refresh"), m_state.isClan() ? QStringLiteral("clan") : QStringLiteral("player"));
    QPointer<HubProfileBody> self(this);
    SharedTask<HomeData> main = m_state.load(*tag, true);
    std::optional<SharedTask<HomeData>> other;
    if (compare && m_state.compareTag() && m_deps.compare.loadCompare)
        other = m_deps.compare.loadCompare(*m_state.compareTag(), true);
    // Lets rebuild() pick up the new tasks and watch them without waiting for this coroutine.
    requestRebuild();
    try {
        // The body may be destroyed during a wait, so nothing from here on may touch its members;
        // only the local tasks are used. The second load is already running, so waiting in turn
        // does not delay it.
        co_await main;
    } catch (...) {
    }
    if (other) {
        try {
            co_await *other;
        } catch (...) {
        }
    }
    Q_UNUSED(self);
}

void HubProfileBody::retry()
{
    m_state.retryCurrent();
    // In compare mode the compare side is loaded again too: a forced load under a new key.
    if (m_state.compareTag() && m_deps.compare.loadCompare && m_state.deps().tags.activeTag()) {
        // With the compared side dropped, the next pass shows the compare loader or a new error
        // until both sides have succeeded.
        m_compareData.reset();
        m_deps.compare.loadCompare(*m_state.compareTag(), true);
    }
    requestRebuild();
}

void HubProfileBody::endCompare()
{
    m_compareData.reset();
    // A given callback is in charge of clearing the compare tag; without one the tag is cleared
    // here in the tab's state.
    if (m_deps.compare.end)
        m_deps.compare.end();
    else
        m_state.setCompareTag(std::nullopt);
    requestRebuild();
}

Message::Fields HubProfileBody::emptyMessage() const
{
    const bool clan = m_state.isClan();
    Message::Fields f;
    f.icon = clan ? QStringLiteral("shield_outlined") : QStringLiteral("sports_esports");
    f.title = clan ? L10n::tr(QStringLiteral("Nenhum clã selecionado"), QStringLiteral("No clan selected"),
                              QStringLiteral("Ningún clan seleccionado"))
                   : L10n::tr(QStringLiteral("Nenhum jogador selecionado"), QStringLiteral("No player selected"),
                              QStringLiteral("Ningún jugador seleccionado"));
    f.text = clan ? L10n::tr(QStringLiteral("Comece adicionando a tag do seu clã para carregar o histórico de guerras e "
                                            "mapear todos os jogadores automaticamente."),
                             QStringLiteral("Start by adding your clan tag to load war history and automatically map "
                                            "all clan players."),
                             QStringLiteral("Comienza añadiendo la tag de tu clan para cargar el historial de guerras y "
                                            "mapear automáticamente a todos los jugadores del clan."))
                  : L10n::tr(QStringLiteral("Insira a tag de um jogador para carregar e analisar suas estatísticas de "
                                            "guerra diretamente."),
                             QStringLiteral("Enter a player tag to load and analyze war statistics directly."),
                             QStringLiteral("Ingresa la tag de un jugador para cargar y analizar sus estadísticas de "
                                            "guerra directamente."));
    f.actionLabel = clan ? L10n::tr(QStringLiteral("Adicionar clã"), QStringLiteral("Add clan"),
                                    QStringLiteral("Añadir clan"))
                         : L10n::tr(QStringLiteral("Adicionar jogador"), QStringLiteral("Add player"),
                                    QStringLiteral("Añadir jugador"));
    // May be empty; Message then gives the button an action that does nothing.
    f.action = m_deps.onOpenAccounts;
    return f;
}

Message::Fields HubProfileBody::errorMessage(std::exception_ptr error, bool compare) const
{
    Message::Fields f;
    const QString text = errorText(error);
    // The order matters: a 404 is reported as not found even if its text mentions a connection,
    // and its own text is not shown.
    if (isNotFound(error)) {
        f.icon = QStringLiteral("shield_outlined");
        f.title = L10n::errorNotFoundTitle();
        f.text = L10n::tr(QStringLiteral("Ainda não há guerras registradas para esta tag ou filtro. Tente atualizar ou "
                                         "selecionar outro registro."),
                          QStringLiteral("No wars recorded yet for this tag or filter. Try refreshing or selecting "
                                         "another record."),
                          QStringLiteral("Aún no hay guerras registradas para esta tag o filtro. Intenta actualizar o "
                                         "selecciona otro registro."));
    } else if (isConnection(error, text)) {
        f.icon = QStringLiteral("wifi_off");
        f.title = L10n::errorConnectionTitle();
        // Message turns this newline into a line separator, so the error and the advice stand on
        // lines of their own.
        f.text = text + QLatin1Char('\n') + L10n::errorConnectionBody();
    } else {
        f.icon = QStringLiteral("error_outline");
        f.title = L10n::errorGenericTitle();
        f.text = text;
    }
    // The method is const but the actions change the body, hence the cast. Through the QPointer a
    // click does nothing once the body is gone.
    QPointer<HubProfileBody> self(const_cast<HubProfileBody *>(this));
    f.actionLabel = L10n::tr(QStringLiteral("Tentar novamente"), QStringLiteral("Try again"),
                             QStringLiteral("Reintentar"));
    f.action = [self] {
        if (self)
            self->retry();
    };
    if (compare) {
        // A failed comparison can always be left.
        f.secondLabel = L10n::tr(QStringLiteral("Encerrar a comparação"), QStringLiteral("End the comparison"),
                                 QStringLiteral("Terminar la comparación"));
        f.secondAction = [self] {
            if (self)
                self->endCompare();
        };
    } else {
        f.secondLabel = m_state.isClan() ? L10n::switchClan() : L10n::switchPlayer();
        // If this is empty, Message leaves the second button out.
        f.secondAction = m_deps.onOpenAccounts;
    }
    FilterState &filters = m_state.deps().filters;
    if (filters.activeFilterCount() >= 1) {
        f.thirdLabel = L10n::tr(QStringLiteral("Limpar filtros ativos"), QStringLiteral("Clear active filters"),
                                QStringLiteral("Borrar filtros activos"));
        // The filters are captured by reference, so they must outlive the message.
        f.thirdAction = [&filters] { filters.resetAll(); };
    }
    return f;
}
