/*
 * Builds the profile page of a clan or player hub and rebuilds it when the number of columns
 * changes. The constructor completes the environment, sets up a scaffold with two empty slots and
 * calls buildFor(), which puts a new band and a new block into them. The block starts with the
 * actions; addSections() and the module tiles follow as staged parts that append to the same
 * layout. Resize and show events lead back to buildFor(), which returns at once while the column
 * count is the same.
 */
#include "ui/hub/profile_content.h"

#include "core/bool_notifier.h"
#include "core/l10n.h"
#include "services/hub/hub_profile_tab_state.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scaffold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/components/cards.h"
#include "ui/components/fan_content_disclaimer.h"
#include "ui/design/app_layout.h"
#include "ui/hub/module_columns.h"
#include "ui/widgets/masonry.h"
#include "ui/widgets/staged_parts.h"
#include "ui/widgets/usage_seen.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <map>

namespace {

constexpr int kStaleGap = 12;
constexpr int kScopeGap = 24;
constexpr int kNarrowSectionsGap = 16;
constexpr int kWideSectionsGap = 32;
constexpr int kDisclaimerGap = 24;
constexpr int kSectionColumnsGap = 16;
constexpr int kSectionColumnsRunGap = 32;
const QMargins kIdentityBandPadding(0, 8, 0, 20);
const char *const kProfileFoldName = "profileBandFold";

// Gives back a host without a parent, which the caller must place, and stores its layout in slot
// for later calls of replaceIn().
QWidget *slotHost(QVBoxLayout *&slot)
{
    auto *host = new QWidget;
    slot = new QVBoxLayout(host);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    return host;
}

// Swaps the slot's only widget and records the new one in current. The old widget leaves the host
// at once, but deleteLater() keeps the object alive until the event loop runs, in case one of its
// own handlers is still on the stack. next must not be null.
void replaceIn(QVBoxLayout *slot, QWidget *&current, QWidget *next)
{
    if (current) {
        slot->removeWidget(current);
        current->hide();
        current->setParent(nullptr);
        current->deleteLater();
    }
    current = next;
    slot->addWidget(next);
}

QString recentWarsTitle()
{
    return L10n::tr("Guerras recentes", "Recent wars", "Guerras recientes");
}

// "Recent wars" and the card below the band, in the usage probe of the hub.
QWidget *recentWarsSection(const HomeData &data, const ProfileEnv &env, bool first)
{
    auto *section = new QWidget;
    auto *box = new QVBoxLayout(section);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(new SectionHeader(&recentWarsTitle, nullptr, first));
    box->addWidget(new UsageSeen(env.isClan ? QStringLiteral("clan.war_list") : QStringLiteral("player.war_list"),
                                 profile_home::recentWarsCard(data, env)));
    return section;
}

QString rankedTitle()
{
    return L10n::tr("Liga ranqueada", "Ranked league", "Liga clasificatoria");
}

// The player hub's ranked league header and card and, narrow, the main army card under them. The
// header stands while the card shows something.
QWidget *rankedSection(const HomeData &data, const ProfileEnv &env, bool wide)
{
    // A missing card maker is what leaves this section out; the narrow layout calls this function
    // without checking the kind of hub.
    if (!env.rankedCard)
        return nullptr;
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("player-ranked-section"));
    auto *box = new QVBoxLayout(section);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // The notifier starts false, like the hidden header, and is connected before the card is made,
    // so a change during the card's construction still reaches the header. The section owns it, so
    // it lives as long as the header.
    auto *shown = new BoolNotifier(false, section);
    auto *header = new SectionHeader(&rankedTitle, nullptr, wide);
    header->setVisible(false);
    QObject::connect(shown, &BoolNotifier::changed, header, &QWidget::setVisible);
    box->addWidget(header);
    if (QWidget *card = env.rankedCard(shown))
        box->addWidget(card);
    if (!wide && data.playerSummary && env.mainArmyCard) {
        // The maker may return null; the spacing is added only together with a card, which avoids
        // an empty gap at the end.
        if (QWidget *army = env.mainArmyCard(*data.playerSummary, nullptr, nullptr, false)) {
            box->addSpacing(12);
            box->addWidget(army);
        }
    }
    return section;
}

// The clan league card; in the wide layout under "In progress", shown while the card is.
QWidget *leagueSection(const ProfileEnv &env, bool wide)
{
    if (!env.leagueCard)
        return nullptr;
    // The narrow layout has no header, so the card gets no notifier. A null card is passed on as
    // null rather than wrapped in a usage probe.
    if (!wide) {
        QWidget *card = env.leagueCard(14, nullptr);
        return card ? new UsageSeen(QStringLiteral("clan.cwl"), card) : nullptr;
    }
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("clan-league-section"));
    auto *box = new QVBoxLayout(section);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto *shown = new BoolNotifier(false, section);
    auto *header = new SectionHeader([] { return L10n::tr("Em andamento", "In progress", "En curso"); }, nullptr, true);
    header->setObjectName(QStringLiteral("clan-league-header"));
    header->setVisible(false);
    QObject::connect(shown, &BoolNotifier::changed, header, &QWidget::setVisible);
    box->addWidget(header);
    QWidget *card = env.leagueCard(0, shown);
    if (!card) {
        // The header and the notifier are already children of the section, so this frees them too.
        // The caller sees null and adds no column.
        delete section;
        return nullptr;
    }
    box->addWidget(new UsageSeen(QStringLiteral("clan.cwl"), card));
    return section;
}

} // namespace

namespace profile_content {

// The fold is a named child of the tab state, so repeated calls with the same state return the
// same object. It outlives a ProfileContent, and the next page built for that state picks it up
// again.
BandFold *bandFoldOf(HubProfileTabState &state)
{
    if (auto *fold = state.findChild<BandFold *>(QLatin1String(kProfileFoldName), Qt::FindDirectChildrenOnly))
        return fold;
    auto *fold = new BandFold(&state);
    fold->setParent(&state);
    fold->setObjectName(QLatin1String(kProfileFoldName));
    return fold;
}

namespace {

// A static inside a function is created on first use, so sources may register even during static
// initialisation of other files. The map keeps its keys sorted, which sets the order of the tiles.
std::map<int, ModuleTileSource> &tileSources()
{
    static std::map<int, ModuleTileSource> sources;
    return sources;
}

} // namespace

void setModuleTileSource(ModuleTileSource source)
{
    setModuleTileSource(0, std::move(source));
}

void setModuleTileSource(int order, ModuleTileSource source)
{
    // Registering an order again replaces its earlier source. Sources registered as 5 and then 0
    // still give the tiles of 0 first.
    tileSources()[order] = std::move(source);
}

QList<QWidget *> moduleTiles(const HomeData &data, const ProfileEnv &env)
{
    QList<QWidget *> tiles;
    for (const auto &[order, source] : tileSources())
        if (source)
            tiles += source(data, env);
    return tiles;
}

} // namespace profile_content

ProfileContent::ProfileContent(HubProfileTabState &state, HomeData data, ProfileEnv env, QWidget *parent)
    : QWidget(parent), m_state(&state), m_data(std::move(data)), m_env(std::move(env))
{
    // The tab state decides the kind of hub, whatever the caller put in env. The handlers below
    // are filled in only where the caller left them empty.
    m_env.isClan = state.isClan();
    if (!m_env.fold)
        m_env.fold = profile_content::bandFoldOf(state);
    if (!m_env.openCompare) {
        // The handler may be called after the tab state is gone; the QPointer is null by then and
        // the call does nothing. The two handlers below do the same.
        QPointer<HubProfileTabState> guard(&state);
        m_env.openCompare = [guard] {
            if (guard)
                guard->openCompareModal();
        };
    }
    if (!m_env.wars.compareWithOpponent) {
        QPointer<HubProfileTabState> guard(&state);
        m_env.wars.compareWithOpponent = [guard](const QString &tag, const QString &name, const QString &clanTag,
                                                 const QString &modality, qint64 teamSize) {
            if (guard)
                guard->compareWithOpponent(tag, name, clanTag, modality, int(teamSize));
        };
    }
    if (!m_env.wars.viewOpponent) {
        QPointer<HubProfileTabState> guard(&state);
        m_env.wars.viewOpponent = [guard](const QString &tag, const QString &name) {
            if (guard)
                guard->viewOpponent(tag, name);
        };
    }
    QWidget *bandHost = slotHost(m_bandSlot);
    QWidget *blockHost = slotHost(m_blockSlot);
    // The slots and the scaffold must exist before buildFor(), which fills the slots and posts to
    // the scaffold's list.
    m_scaffold = new BandScaffold(m_env.fold, bandHost, kIdentityBandPadding, blockHost);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scaffold);
    // This widget has not been laid out yet, so the parent, if there is one, gives the better
    // width. The first resize or show corrects the count if it differs.
    buildFor(AppLayout::columnsOf(parent ? parent : this));
}

void ProfileContent::buildFor(int columns)
{
    // m_building stops a nested call, as swapping widgets can resize this one in the middle of a
    // build. The column test keeps ordinary resizes from rebuilding the page.
    if (m_building || columns == m_columns)
        return;
    m_building = true;
    m_columns = columns;
    // The parts still to come of an earlier build belong to the block replaced here.
    delete m_staged;
    // Must exist before buildBlock() runs, since that adds its parts to it.
    m_staged = new StagedParts(this);
    replaceIn(m_bandSlot, m_band, profile_home::homeBand(m_data, m_env, columns));
    replaceIn(m_blockSlot, m_block, buildBlock(columns));
    m_building = false;
    remeasureList();
}

// The event is posted, not sent, so the list handles it after the current build step has finished.
void ProfileContent::remeasureList()
{
    // The list measures its content when it is resized; content built or shown after that (a
    // page taller than the list) would keep the list's first measure and be squeezed into it.
    QCoreApplication::postEvent(m_scaffold->list(), new QEvent(QEvent::LayoutRequest));
}

QWidget *ProfileContent::buildBlock(int columns)
{
    auto *block = new QWidget;
    auto *box = new QVBoxLayout(block);
    box->setContentsMargins(0, 0, 0, kBottomRoom);
    box->setSpacing(0);

    if (m_state && m_state->staleSince() && m_env.staleNotice) {
        box->addWidget(m_env.staleNotice());
        box->addSpacing(kStaleGap);
    }
    box->addWidget(profile_home::homeActions(m_data, m_env));
    if (!m_env.isClan && m_env.scopeSection) {
        box->addSpacing(kScopeGap);
        box->addWidget(m_env.scopeSection());
    }

    // What lies under the home actions is built on later turns, top down: the first frame holds
    // the band and the actions, and no turn builds the whole page.
    const auto stage = [this, box](std::function<void(QVBoxLayout *)> part) {
        // The part holds a bare pointer to the block's layout. That works because buildFor() drops
        // the pending parts before it replaces the block; keep that order. Each part makes the
        // page taller, so the list is measured again after each one.
        m_staged->add([this, box, part = std::move(part)] {
            part(box);
            remeasureList();
        });
    };
    // Parts append to the end of the layout, so the order of these calls is the order on the page.
    stage([this, columns](QVBoxLayout *box) { addSections(box, columns); });
    stage([this, columns](QVBoxLayout *box) {
        const QList<QWidget *> tiles = profile_content::moduleTiles(m_data, m_env);
        // Without tiles the heading is left out as well, and the disclaimer follows the sections
        // directly.
        if (!tiles.isEmpty()) {
            box->addWidget(new SectionHeader([] {
                return L10n::tr("O que você quer analisar?", "What do you want to analyze?", "¿Qué quieres analizar?");
            }, nullptr, false));
            // The tile grid has one column more than the page: 2 tiles in a row on a one-column
            // page, 3 on a two-column page.
            box->addWidget(new ModuleColumns(columns + 1, tiles));
        }
        box->addSpacing(kDisclaimerGap);
        box->addWidget(new FanContentDisclaimer(false));
    });
    // What goes into the slot is the widget limit() returns, while the staged parts keep writing
    // to the inner layout.
    return AppLayout::limit(columns, block);
}

// Runs as a staged part, after the actions are in place. More than one column counts as wide;
// section makers that return null leave no trace in either layout.
void ProfileContent::addSections(QVBoxLayout *box, int columns)
{
    const bool wide = columns > 1;
    if (!wide) {
        box->addSpacing(kNarrowSectionsGap);
        // Clan hub: the clan war league card; player hub: the ranked league and main army cards.
        if (QWidget *league = m_env.isClan ? leagueSection(m_env, false) : nullptr)
            box->addWidget(league);
        if (QWidget *ranked = rankedSection(m_data, m_env, false))
            box->addWidget(ranked);
        box->addWidget(recentWarsSection(m_data, m_env, false));
    } else {
        box->addSpacing(kWideSectionsGap);
        // The clan hub's only section column is its league card; in the wide clan layout the
        // band shows the recent wars. The player's columns are the ranked cards and the wars.
        QList<QWidget *> sections;
        if (!m_env.isClan) {
            if (QWidget *ranked = rankedSection(m_data, m_env, true))
                sections << ranked;
            sections << recentWarsSection(m_data, m_env, true);
        } else if (QWidget *league = leagueSection(m_env, true)) {
            sections << league;
        }
        // A single section goes straight into the page and only two need the masonry. A wide
        // player page with a ranked card has two sections, without one it has just the wars; a
        // wide clan page has the league card or nothing.
        if (sections.size() == 1) {
            box->addWidget(sections.first());
        } else if (sections.size() > 1) {
            auto *masonryHost = new QWidget;
            auto *masonry = new Masonry(columns, kSectionColumnsGap, kSectionColumnsRunGap, masonryHost);
            for (QWidget *section : sections)
                masonry->addWidget(section);
            box->addWidget(masonryHost);
        }
    }
}

// Rebuilds only the live cards found in the band, so new scores neither replace the block nor
// restart its staged parts.
void ProfileContent::liveScoresChanged()
{
    for (WidthSwitch *card : profile_home::liveCards(m_band))
        card->rebuild();
}

void ProfileContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    buildFor(AppLayout::columnsOf(this));
}

void ProfileContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The width may have changed while the page was hidden, so the columns are checked again. The
    // list is measured even when buildFor() had nothing to do.
    buildFor(AppLayout::columnsOf(this));
    remeasureList();
}

QWidget *buildProfileContent(HubProfileTabState &state, const HomeData &data, ProfileEnv env, QWidget *parent)
{
    return new ProfileContent(state, data, std::move(env), parent);
}
