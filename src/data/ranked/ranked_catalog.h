#pragma once

// The run-time overrides of the army unit catalog, filled from the service's army catalog reply.

#include "core/json/json_document.h"

#include <QHash>
#include <QString>

// One catalog row of a troop or spell.
struct ArmyCatalogUnit {
    QString name;
    // The army capacity one unit takes; 0 when none was given.
    qint64 housingSpace = 0;

    bool operator==(const ArmyCatalogUnit &) const = default;
};

// Five process-wide maps keyed by the unit id, empty at start. Only apply() writes them, and it
// replaces all five together. Used on the event loop only.
class ArmyCatalogExtras {
public:
    static const QHash<qint64, ArmyCatalogUnit> &troops();
    static const QHash<qint64, ArmyCatalogUnit> &spells();
    static const QHash<qint64, QString> &heroes();
    static const QHash<qint64, QString> &pets();
    static const QHash<qint64, QString> &equipment();

    // Takes any JSON value. An object whose "extras" is an array rebuilds the five maps from its rows
    // (an empty array clears them); anything else changes nothing. A row counts when it is an object
    // with an integer "id" and a text "name" that is not blank; "category" picks the map.
    static void apply(json::Element reply);
};
