#pragma once

// The army unit catalog: the built-in tables of heroes, pets, hero equipment, spells and troops, and
// the run-time overrides filled from the service's army catalog reply. Every lookup tries the
// overrides first and the built-in table second.

#include "core/json/json_document.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// One catalog row of a troop or spell.
struct ArmyCatalogUnit {
    QString name;
    // The army capacity one unit takes; 0 when none was given.
    qint64 housingSpace = 0;

    bool operator==(const ArmyCatalogUnit &) const = default;
};

// Five process-wide maps keyed by the unit id, empty at start. Only apply() and install() write them,
// and they replace all five together. Both and the map getters belong to the event loop; a worker reads
// the overrides through an ArmyCatalog taken before it starts.
class ArmyCatalogExtras {
public:
    struct Maps {
        QHash<qint64, ArmyCatalogUnit> troops;
        QHash<qint64, ArmyCatalogUnit> spells;
        QHash<qint64, QString> heroes;
        QHash<qint64, QString> pets;
        QHash<qint64, QString> equipment;
    };

    static const QHash<qint64, ArmyCatalogUnit> &troops();
    static const QHash<qint64, ArmyCatalogUnit> &spells();
    static const QHash<qint64, QString> &heroes();
    static const QHash<qint64, QString> &pets();
    static const QHash<qint64, QString> &equipment();

    // The overrides as they stand now; later apply() calls do not change the snapshot.
    static std::shared_ptr<const Maps> snapshot();

    // Takes any JSON value. An object whose "extras" is an array rebuilds the five maps from its rows
    // (an empty array clears them); anything else changes nothing. A row counts when it is an object
    // with an integer "id" and a text "name" that is not blank; "category" picks the map.
    static void apply(json::Element reply);
    // The maps apply() would build from `reply`, on any thread; null when it would change nothing.
    static std::shared_ptr<const Maps> read(json::Element reply);
    // Makes `maps` the overrides (event loop); hands back the ones replaced, for the caller to free.
    static std::shared_ptr<const Maps> install(std::shared_ptr<const Maps> maps);
};

// The catalog as one value: the built-in tables and a snapshot of the overrides, safe to use on any
// thread. Parsed armies take their names and housing spaces from one such value.
class ArmyCatalog {
public:
    // The built-in tables with the overrides as they stand now.
    static ArmyCatalog current();
    // The built-in tables alone.
    static ArmyCatalog builtIn();

    std::optional<ArmyCatalogUnit> troop(qint64 id) const;
    std::optional<ArmyCatalogUnit> spell(qint64 id) const;
    std::optional<QString> hero(qint64 id) const;
    std::optional<QString> pet(qint64 id) const;
    std::optional<QString> equipment(qint64 id) const;
    // The same rows without copies; null when the catalog lacks the id.
    const ArmyCatalogUnit *troopRow(qint64 id) const;
    const ArmyCatalogUnit *spellRow(qint64 id) const;
    const QString *heroName(qint64 id) const;
    const QString *petName(qint64 id) const;
    const QString *equipmentName(qint64 id) const;

private:
    explicit ArmyCatalog(std::shared_ptr<const ArmyCatalogExtras::Maps> extras) : m_extras(std::move(extras)) {}

    std::shared_ptr<const ArmyCatalogExtras::Maps> m_extras;
};

// Lookups in the current catalog (event loop).
std::optional<ArmyCatalogUnit> armyTroop(qint64 id);
std::optional<ArmyCatalogUnit> armySpell(qint64 id);
std::optional<QString> armyPetName(qint64 id);
std::optional<QString> armyEquipmentName(qint64 id);
