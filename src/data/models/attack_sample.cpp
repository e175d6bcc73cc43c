#include "data/models/attack_sample.h"

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "data/api_exception.h"

namespace {

const json::Value &numberOrNull(const json::Value &v)
{
    if (v && !v->is_number())
        throw ApiException(L10n::tr("Ataque ilegível.", "Unreadable attack.", "Ataque ilegible."));
    return v;
}

} // namespace

AttackSample AttackSample::fromJson(json::Element obj)
{
    const auto f =
        json::pick<5>(obj, {"stars", "destructionPercentage", "duration", "clanOrder", "clanAttackCount"});
    AttackSample s;
    s.stars = json::toInt(numberOrNull(f[0]));
    s.destructionPercentage = json::toReal(numberOrNull(f[1]));
    s.duration = json::toInt(numberOrNull(f[2]));
    s.clanOrder = json::toInt(numberOrNull(f[3]));
    s.clanAttackCount = json::toInt(numberOrNull(f[4]));
    return s;
}
