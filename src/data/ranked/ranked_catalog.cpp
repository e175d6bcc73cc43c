#include "data/ranked/ranked_catalog.h"

#include "core/json/json_read.h"

namespace {

struct Tables {
    QHash<qint64, ArmyCatalogUnit> troops;
    QHash<qint64, ArmyCatalogUnit> spells;
    QHash<qint64, QString> heroes;
    QHash<qint64, QString> pets;
    QHash<qint64, QString> equipment;
};

Tables &tables()
{
    static Tables t;
    return t;
}

// A JSON integer that fits in 64 bits; reals such as 3.0 and texts do not count.
std::optional<qint64> jsonInteger(json::Element e)
{
    int64_t i = 0;
    if (e.is_int64() && e.get_int64().get(i) == simdjson::SUCCESS)
        return qint64(i);
    return std::nullopt;
}

} // namespace

const QHash<qint64, ArmyCatalogUnit> &ArmyCatalogExtras::troops()
{
    return tables().troops;
}

const QHash<qint64, ArmyCatalogUnit> &ArmyCatalogExtras::spells()
{
    return tables().spells;
}

const QHash<qint64, QString> &ArmyCatalogExtras::heroes()
{
    return tables().heroes;
}

const QHash<qint64, QString> &ArmyCatalogExtras::pets()
{
    return tables().pets;
}

const QHash<qint64, QString> &ArmyCatalogExtras::equipment()
{
    return tables().equipment;
}

void ArmyCatalogExtras::apply(json::Element reply)
{
    if (!reply.is_object())
        return;
    const json::Value extras = json::member(reply, "extras");
    if (!json::isArray(extras))
        return;

    Tables next;
    for (json::Element row : json::objects(extras)) {
        const json::Value idValue = json::member(row, "id");
        const json::Value nameValue = json::member(row, "name");
        const std::optional<qint64> id = idValue ? jsonInteger(*idValue) : std::nullopt;
        if (!id || !json::isString(nameValue))
            continue;
        // Kept as received, blanks included; only a blank name is refused.
        const QString name = json::toText(nameValue);
        if (name.trimmed().isEmpty())
            continue;
        const json::Value housingValue = json::member(row, "housingSpace");
        const qint64 housing = housingValue ? jsonInteger(*housingValue).value_or(0) : 0;

        const QString category = json::readText(row, "category");
        if (category == QLatin1String("troop"))
            next.troops.insert(*id, ArmyCatalogUnit{name, housing});
        else if (category == QLatin1String("spell"))
            next.spells.insert(*id, ArmyCatalogUnit{name, housing});
        else if (category == QLatin1String("hero"))
            next.heroes.insert(*id, name);
        else if (category == QLatin1String("pet"))
            next.pets.insert(*id, name);
        else if (category == QLatin1String("equipment"))
            next.equipment.insert(*id, name);
    }
    tables() = std::move(next);
}
