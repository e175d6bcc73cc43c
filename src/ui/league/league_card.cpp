/*
 * Builds the card that sums up a clan's league season, and the countdown that can take its place
 * between seasons. ClanLeagueCard::load asks the repository for the stored season first and then
 * for the current one, and keeps the outcome in m_view and m_notInLeague. rebuild turns that state
 * into widgets through content, so the state has to be set before rebuild runs. Because answers
 * come after waits, load checks that the card still exists and still holds the tag it asked about.
 * The two functions at the end set up the same card for different hosts.
 */
#include "ui/league/league_card.h"

#include "core/async/shared_task.h"
#include "core/bool_notifier.h"
#include "core/int_notifier.h"
#include "core/l10n.h"
#include "data/league/cwl_next.h"
#include "data/league/league_store.h"
#include "data/repositories/stats_repository.h"
#include "services/league/league_screen_state.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/folding_band_card.h"
#include "ui/components/cards.h"
#include "ui/components/hub_widgets.h"
#include "ui/components/rows.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/text_style.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_screen.h"
#include "ui/league/league_views.h"
#include "ui/widgets/text_label.h"

#include <QDateTime>
#include <QTimer>
#include <QVBoxLayout>

namespace clan_war_league_screen {

namespace {

QString leagueCardTitle()
{
    return L10n::tr("Liga de Guerras de Clãs", "Clan War League", "Liga de Guerras de Clanes");
}

QString ofText()
{
    return L10n::tr("de ", "of ", "de ");
}

} // namespace

// The first war of the round with the clan on either side decides the answer. The given tag is
// normalized before the comparison, so callers may pass it in any form that normalizeTag accepts.
std::optional<std::pair<int, int>> pendingAttacks(const CwlData &data, const QString &clanTag)
{
    const QString tag = cwl_analyzer::normalizeTag(clanTag);
    const CwlRound round = CwlAnalyzer::round(data, data.currentRound(), tag);
    for (const CwlWar &war : round.wars) {
        const CwlWarSide *side = war.clan.tag == tag ? &war.clan : war.opponent.tag == tag ? &war.opponent : nullptr;
        if (!side)
            continue;
        // Outside the battle there is no count at all, which is different from a count of zero:
        // zero means that everybody has attacked.
        if (!war.isInWar())
            return std::nullopt;
        int pending = 0;
        // A member counts as pending while the attack list is empty. With 15 members of whom 12
        // have attacked, the result is {3, 15}.
        for (const CwlWarMember &m : side->members) {
            if (m.attacks.isEmpty())
                ++pending;
        }
        return std::pair{pending, int(side->members.size())};
    }
    return std::nullopt;
}

NextLeagueCard::NextLeagueCard(qreal topGap, AnimationController *fold, QWidget *parent)
    : QWidget(parent), m_topGap(topGap), m_fold(fold), m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("next-league-card"));
    m_layout = column(this, 0);
    m_tick->setInterval(kTickMs);
    // The remaining time is fixed text in the built widgets, so only a rebuild moves it. A hidden
    // card skips the work and keeps its timer running.
    connect(m_tick, &QTimer::timeout, this, [this] {
        if (isVisible())
            rebuild();
    });
    m_tick->start();
    rebuild();
}

// One reading of the UTC clock serves both as the start of the span and as the moment after which
// the next start is sought, so the two cannot disagree.
QString NextLeagueCard::countdown() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return CwlNext::remaining(now.msecsTo(CwlNext::startAfter(now)));
}

// Replaces the whole content instead of changing the label. The old widget is deleted at once, so
// nothing outside may keep a plain pointer to the content across a tick; m_content is a QPointer
// and is null on the first call.
void NextLeagueCard::rebuild()
{
    if (m_content)
        delete m_content;
    const QString left = countdown();
    auto *body = new QWidget;
    QVBoxLayout *b = column(body, 16);
    CardHeader::Fields h;
    h.leading = leagueIcon(QString(), 20);
    h.title = [] { return leagueCardTitle(); };
    b->addWidget(new CardHeader(h));
    KeyValue::Fields kv;
    kv.label = [] {
        return L10n::tr("Sem liga agora. A próxima começa em", "No league now. The next one starts in",
                        "Sin liga ahora. La próxima empieza en");
    };
    kv.value = [left] { return left; };
    kv.size = KeyValue::kHeadline;
    auto *key = new KeyValue(kv);
    key->setObjectName(QStringLiteral("next-league-countdown"));
    b->addWidget(key);
    QWidget *shown;
    // m_fold is a QPointer, so if the controller has been destroyed the next rebuild falls back to
    // the plain card. The top gap applies only to that plain form.
    if (m_fold) {
        auto *trailing = label(left, [] { return std::cref(AppText::lilita(Hub::accent(), 20)); });
        // The countdown opens nothing: its row has no chevron.
        auto *row = new BandCompactRow(leagueIcon(QString(), 20), leagueCardTitle(), trailing);
        row->setChevronShown(false);
        shown = new FoldingBandCard(m_fold, body, row);
    } else {
        auto *host = new QWidget;
        QVBoxLayout *l = column(host, 0);
        l->addSpacing(int(m_topGap));
        l->addWidget(new AppCard(body, QMargins(16, 16, 16, 16)));
        shown = host;
    }
    m_content = shown;
    m_layout->addWidget(shown);
}

// The first rebuild has no data yet: it adds no widget and reports the card as hidden. load then
// fills the card in as answers arrive. The pointers in the options and the repository are kept,
// not owned.
ClanLeagueCard::ClanLeagueCard(const QString &tag, StatsRepository &repository, Options options, QWidget *parent)
    : QWidget(parent), m_tag(tag), m_repo(repository), m_options(std::move(options))
{
    setObjectName(QStringLiteral("clan-league-card"));
    m_layout = column(this, 0);
    if (m_options.reload)
        connect(m_options.reload, &IntNotifier::changed, this, [this] { load(); });
    rebuild();
    load();
}

// Without content the card asks for no room, so that an empty card leaves no space of its own in
// the host's layout.
QSize ClanLeagueCard::sizeHint() const
{
    return m_shownWidget ? QWidget::sizeHint() : QSize(0, 0);
}

// Must agree with the cases in which content returns a widget, since this value is what the host
// is told. It stays false while the first answers are awaited.
bool ClanLeagueCard::isShown() const
{
    return m_view.has_value() || (m_options.showNext && m_notInLeague);
}

// The old clan's state is cleared and the card rebuilt before the new load starts, so one clan's
// figures never stand under another's tag. An answer still on its way for the old tag is dropped
// by the check in load.
void ClanLeagueCard::setTag(const QString &tag)
{
    if (tag == m_tag)
        return;
    m_tag = tag;
    m_view.reset();
    m_notInLeague = false;
    rebuild();
    load();
}

// The tag is taken by value because the coroutine outlives the caller's argument. After the wait
// only local data is used, so the card may be gone by then. A failure gives an empty Meta, and the
// season can still be shown under the general title.
QCoro::Task<ClanLeagueCard::Meta> ClanLeagueCard::league(QString tag)
{
    try {
        const std::optional<ClanProfile> profile = co_await m_repo.getClanProfile(tag);
        if (!profile)
            co_return Meta{};
        Meta meta;
        meta.name = LeagueScreenState::leagueNameOf(*profile);
        // The icon goes with the name: without a league name the icon stays empty too, and the
        // card uses its default one.
        if (meta.name)
            meta.icon = profile->warLeagueIconUrl;
        co_return meta;
    } catch (...) {
    }
    co_return Meta{};
}

// Shows the stored season as soon as it is read, then replaces it with the fresh one. An exception
// ends the load quietly and leaves on screen whatever was last built.
QCoro::Task<void> ClanLeagueCard::load()
{
    const QString tag = cwl_analyzer::normalizeTag(m_tag);
    const QString asked = m_tag;
    QPointer<ClanLeagueCard> self(this);
    // Compares the raw tag, as setTag does. The test for a destroyed card comes first because
    // m_tag may not be read after that, and the check is needed after every wait that is followed
    // by use of the card.
    const auto stale = [self, asked] { return !self || self->m_tag != asked; };
    try {
        // The profile is asked once and awaited by both steps.
        SharedTask<Meta> meta(league(tag));
        const auto build = [](const LeagueSnapshot &s, const Meta &m) {
            View v{s.data(), m.icon, m.name, {}};
            // The standings are worked out once here and kept in the view, so a rebuild doesn't
            // compute them again.
            v.standings = CwlAnalyzer::standings(v.data);
            return v;
        };
        const std::optional<LeagueSnapshot> stored = co_await m_repo.cachedLeague(tag);
        if (stale())
            co_return;
        if (stored) {
            const Meta m = co_await meta;
            if (stale())
                co_return;
            m_view = build(*stored, m);
            rebuild();
        }
        const bool inLeague = co_await m_repo.clanHasLeague(tag);
        if (stale())
            co_return;
        if (inLeague) {
            const LeagueOpen opened = co_await m_repo.openLeague(tag);
            // Without a fresh snapshot the stored season stays on the card.
            if (stale() || !opened.snapshot)
                co_return;
            const Meta m = co_await meta;
            if (stale())
                co_return;
            m_view = build(*opened.snapshot, m);
            rebuild();
        } else {
            // Only a definite answer that the clan has no league clears a stored season and allows
            // the countdown.
            m_view.reset();
            m_notInLeague = true;
            rebuild();
        }
    } catch (...) {
    }
}

// The new content is in place before the host is told whether the card shows anything.
// updateGeometry comes last because sizeHint may have switched between nothing and a real size.
void ClanLeagueCard::rebuild()
{
    if (m_shownWidget)
        delete m_shownWidget;
    m_shownWidget = content();
    if (m_shownWidget)
        m_layout->addWidget(m_shownWidget);
    hub_widgets::reportCardShown(this, m_options.shown, isShown());
    updateGeometry();
}

QWidget *ClanLeagueCard::content()
{
    if (!m_view) {
        if (m_options.showNext && m_notInLeague)
            return new NextLeagueCard(m_options.topGap, m_options.fold);
        return nullptr;
    }
    const View &v = *m_view;
    const QString tag = cwl_analyzer::normalizeTag(m_tag);
    // Stays null when the clan is not in the standings. The rank then reads as a dash, and the
    // group size and the stars row are left out.
    const CwlStanding *own = nullptr;
    for (const CwlStanding &s : v.standings) {
        if (s.clan.tag == tag) {
            own = &s;
            break;
        }
    }
    const auto pending = pendingAttacks(v.data, tag);
    const QString title = v.leagueName.value_or(leagueCardTitle());
    const QString icon = v.iconUrl.value_or(QString());

    auto *body = new QWidget;
    QVBoxLayout *b = column(body, 0);
    CardHeader::Fields h;
    h.leading = leagueIcon(icon, 22);
    h.title = [title] { return title; };
    h.chevron = true;
    b->addWidget(new CardHeader(h));
    b->addSpacing(24);
    KeyValue::Fields kv;
    kv.label = [] { return L10n::tr("Posição no grupo", "Group rank", "Posición en el grupo"); };
    // For a clan ranked third among eight the value reads "3º", with "of 8" as its dimmed suffix
    // in English.
    const QString rank = own ? QString::number(own->rank) + QStringLiteral("º") : QStringLiteral("—");
    kv.value = [rank] { return rank; };
    if (own) {
        const QString of = ofText() + QString::number(v.standings.size());
        kv.suffix = label(of, [] { return std::cref(AppText::caption(Hub::textDim())); });
    }
    kv.size = KeyValue::kHeadline;
    auto *key = new KeyValue(kv);
    key->setObjectName(QStringLiteral("league-card-rank"));
    b->addWidget(key);
    if (own) {
        b->addSpacing(24);
        ValueRow::Fields f;
        f.label = [] { return L10n::tr("Estrelas", "Stars", "Estrellas"); };
        const QString points = QString::number(own->points);
        f.value = [points] { return points; };
        f.divider = true;
        auto *stars = new ValueRow(f);
        stars->setObjectName(QStringLiteral("league-card-stars"));
        b->addWidget(stars);
    }
    if (pending) {
        ValueRow::Fields f;
        f.label = [] { return L10n::tr("Ataques pendentes", "Pending attacks", "Ataques pendientes"); };
        const QString count = QString::number(pending->first);
        // With nobody left to attack the count turns to the good colour; otherwise it keeps the
        // accent colour as a call to act.
        const bool done = pending->first == 0;
        f.value = [count] { return count; };
        f.valueColor = [done] { return done ? Hub::good() : Hub::accent(); };
        const QString of = ofText() + QString::number(pending->second);
        f.trailing = label(of, [] { return std::cref(AppText::caption(Hub::textDim())); });
        f.divider = true;
        auto *row = new ValueRow(f);
        row->setObjectName(QStringLiteral("league-card-pending"));
        b->addWidget(row);
    }
    // The folding form shows the rank again in its compact row, so it stays readable when the body
    // is folded. topGap has no effect here.
    if (m_options.fold) {
        QWidget *trailing = nullptr;
        if (own)
            trailing = label(rank, [] { return std::cref(AppText::lilita(Hub::accent(), 20)); });
        return new FoldingBandCard(m_options.fold, body, new BandCompactRow(leagueIcon(icon, 20), title, trailing),
                                   m_options.onTap);
    }
    auto *host = new QWidget;
    QVBoxLayout *l = column(host, 0);
    l->addSpacing(int(m_options.topGap));
    auto *card = new AppCard(body, QMargins(16, 16, 16, 16), m_options.onTap);
    card->setObjectName(QStringLiteral("league-card-frame"));
    l->addWidget(card);
    return host;
}

// The card is returned without a parent, so the caller has to place or delete it. The repository
// and saved are held as plain pointers by the tap handler and must outlive the card.
ClanLeagueCard *leagueCardFor(QWidget *context, const QString &clanTag, const QString &clanName,
                              StatsRepository &repository, SavedTagsState *saved, qreal topGap, BoolNotifier *shown)
{
    ClanLeagueCard::Options options;
    QPointer<QWidget> where(context);
    StatsRepository *repo = &repository;
    options.onTap = [where, clanTag, clanName, repo, saved] {
        // The context may be destroyed before the tap, in which case the tap does nothing.
        if (where)
            ClanWarLeagueScreen::open(where, clanTag, clanName, *repo, saved);
    };
    options.topGap = topGap;
    options.shown = shown;
    return new ClanLeagueCard(clanTag, repository, std::move(options));
}

ClanLeagueCard *nowLeagueCardFor(QWidget *context, const QString &clanTag, StatsRepository &repository,
                                 SavedTagsState *saved, AnimationController *fold, BoolNotifier *shown,
                                 IntNotifier *reload)
{
    ClanLeagueCard::Options options;
    QPointer<QWidget> where(context);
    StatsRepository *repo = &repository;
    options.onTap = [where, clanTag, repo, saved] {
        // Here the tag may be empty, when the host has no clan to show, and a tap then opens
        // nothing. The page gets an empty name because this host passes none.
        if (where && !clanTag.isEmpty())
            ClanWarLeagueScreen::open(where, clanTag, QString(), *repo, saved);
    };
    options.fold = fold;
    options.shown = shown;
    options.reload = reload;
    options.showNext = true;
    return new ClanLeagueCard(clanTag, repository, std::move(options));
}

} // namespace clan_war_league_screen
