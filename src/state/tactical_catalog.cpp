/*
 * Keeps two lists of slugs, armies and base styles, in memory and mirrors them into the
 * preferences. The public add and remove calls hand a pointer to the chosen list to one shared
 * routine, so both lists take the same path: load once, normalise the label, change the list,
 * notify, then wait for the write. Standard exceptions from the store do not reach callers: a
 * failed read gives the defaults and a failed write leaves memory as changed.
 */
#include "state/tactical_catalog.h"

#include "data/models/tactical_slug.h"
#include "platform/preferences_store.h"

#include <exception>

namespace {

// The stored list as slugs, empties and repeats dropped; the defaults when nothing usable is stored.
QStringList slugsOrDefaults(const std::optional<QStringList> &stored, const QStringList &defaults)
{
    if (!stored || stored->isEmpty())
        return defaults;
    QStringList slugs;
    for (const QString &text : *stored) {
        // Repeats are compared after normalising, so two spellings with the same slug become one
        // entry, at the place of the first.
        const QString slug = tactical_slug::normalize(text);
        if (!slug.isEmpty() && !slugs.contains(slug))
            slugs.append(slug);
    }
    return slugs;
}

} // namespace

TacticalCatalog &TacticalCatalog::instance()
{
    // Lives until the process ends.
    static TacticalCatalog *catalog = new TacticalCatalog;
    return *catalog;
}

TacticalCatalog::TacticalCatalog() : m_armies(defaultArmies()), m_bases(defaultBaseStyles()) {}

TacticalCatalog::TacticalCatalog(PreferencesStore &store)
    : m_store(&store), m_armies(defaultArmies()), m_bases(defaultBaseStyles())
{}

QStringList TacticalCatalog::defaultArmies()
{
    return {QStringLiteral("super-bowler"), QStringLiteral("lancer"), QStringLiteral("super-archer"),
            QStringLiteral("hybrid"),       QStringLiteral("hera"),   QStringLiteral("ruim-witch"),
            QStringLiteral("root-rider"),   QStringLiteral("lalo"),   QStringLiteral("mass-dragons"),
            QStringLiteral("electro-titan")};
}

QStringList TacticalCatalog::defaultBaseStyles()
{
    return {QStringLiteral("box"),       QStringLiteral("diamond"), QStringLiteral("ant-3"),
            QStringLiteral("ring"),      QStringLiteral("island"),  QStringLiteral("teaser"),
            QStringLiteral("asymmetric")};
}

PreferencesStore &TacticalCatalog::store() const
{
    return m_store ? *m_store : PreferencesStore::instance();
}

QCoro::Task<void> TacticalCatalog::load()
{
    if (m_loaded)
        co_return;
    try {
        const PreferencesStore &prefs = store();
        // Both keys are read before either list is assigned; if one read fails, both lists fall
        // back to the defaults.
        const auto armies = prefs.getStringList(kArmiesKey);
        const auto bases = prefs.getStringList(kBasesKey);
        m_armies = slugsOrDefaults(armies, defaultArmies());
        m_bases = slugsOrDefaults(bases, defaultBaseStyles());
    } catch (const std::exception &) {
        // Assigned again because a reload may start from edited lists, which must not survive a
        // failed read.
        m_armies = defaultArmies();
        m_bases = defaultBaseStyles();
    }
    // Set after a failed read as well, so later calls do not try again until reload() clears the
    // flag.
    m_loaded = true;
    emit changed();
}

QCoro::Task<void> TacticalCatalog::reload()
{
    m_loaded = false;
    co_await load();
}

QCoro::Task<QString> TacticalCatalog::addArmy(QString label)
{
    // Not a coroutine itself: it passes on the task of add(), which owns the moved label.
    return add(&TacticalCatalog::m_armies, std::move(label));
}

QCoro::Task<QString> TacticalCatalog::addBaseStyle(QString label)
{
    return add(&TacticalCatalog::m_bases, std::move(label));
}

QCoro::Task<void> TacticalCatalog::removeArmy(QString label)
{
    return removeFrom(&TacticalCatalog::m_armies, std::move(label));
}

QCoro::Task<void> TacticalCatalog::removeBaseStyle(QString label)
{
    return removeFrom(&TacticalCatalog::m_bases, std::move(label));
}

QCoro::Task<QString> TacticalCatalog::add(QStringList TacticalCatalog::*list, QString label)
{
    // Loading comes first because persist() writes both lists in full; editing the initial
    // defaults would overwrite what is stored.
    co_await load();
    const QString slug = tactical_slug::normalize(label);
    if (slug.isEmpty())
        co_return QString();
    if (!(this->*list).contains(slug)) {
        // A label added by hand goes to the front, whereas ingestFromApi() appends. A known slug
        // keeps its place and is still returned.
        this->*list = QStringList{slug} + this->*list;
        emit changed();
        co_await persist();
    }
    co_return slug;
}

QCoro::Task<void> TacticalCatalog::removeFrom(QStringList TacticalCatalog::*list, QString label)
{
    co_await load();
    const QString slug = tactical_slug::normalize(label);
    if (slug.isEmpty())
        co_return;
    // Removing one match is enough, because slugs are added only when absent. An unknown slug
    // neither notifies nor writes.
    if ((this->*list).removeOne(slug)) {
        emit changed();
        co_await persist();
    }
}

QCoro::Task<void> TacticalCatalog::resetToDefaults()
{
    m_armies = defaultArmies();
    m_bases = defaultBaseStyles();
    // Marks the lists as loaded so that a following load() does not replace them with the stored
    // ones.
    m_loaded = true;
    emit changed();
    co_await persist();
}

QCoro::Task<void> TacticalCatalog::ingestFromApi(QStringList armyTexts, QStringList baseStyleTexts)
{
    if (!m_loaded)
        co_await load();
    bool changedAny = false;
    // The list is searched again for each text, so a slug repeated within one call is appended
    // once. One flag covers both lists, giving at most one notification and one persist().
    const auto ingest = [&changedAny](QStringList &list, const QStringList &texts) {
        for (const QString &text : texts) {
            const QString slug = tactical_slug::normalize(text);
            if (!slug.isEmpty() && !list.contains(slug)) {
                list.append(slug);
                changedAny = true;
            }
        }
    };
    ingest(m_armies, armyTexts);
    ingest(m_bases, baseStyleTexts);
    if (changedAny) {
        emit changed();
        co_await persist();
    }
}

QCoro::Task<void> TacticalCatalog::persist()
{
    // Both writes start now, so that they share one write of the store; failures are ignored and the
    // lists in memory stay as they are.
    try {
        PreferencesStore &prefs = store();
        auto armies = prefs.setStringList(kArmiesKey, m_armies);
        auto bases = prefs.setStringList(kBasesKey, m_bases);
        // The inner try lets the base list still be awaited when the army write fails.
        try {
            co_await armies;
        } catch (const std::exception &) {
        }
        co_await bases;
    } catch (const std::exception &) {
    }
}
