#include "data/ranked/ranked_army.h"

#include "core/app_config.h"
#include "core/saturating.h"
#include "core/uri_component.h"

#include <algorithm>
#include <limits>

namespace ranked_army_parse {

// A decimal integer of ASCII digits only; none when empty, not all digits or beyond 64 bits.
std::optional<qint64> digitsValue(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        const unsigned digit = unsigned(c.unicode()) - unsigned(u'0');
        if (digit > 9)
            return std::nullopt;
        if (__builtin_mul_overflow(value, qint64(10), &value) || __builtin_add_overflow(value, qint64(digit), &value))
            return std::nullopt;
    }
    return value;
}

bool isItemChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'x' || c == u'-';
}

bool endsHeroes(QChar c)
{
    return c == u'i' || c == u'd' || c == u'u' || c == u's';
}

std::optional<QString> nameOf(const QString *name)
{
    return name ? std::optional<QString>(*name) : std::nullopt;
}

// One hero part: id, optionally "m" and digits, "p" and a pet id, "e" and an equipment id with
// optionally "_" and a second one. A part that does not match in full, or whose numbers do not fit
// in 64 bits, is skipped.
std::optional<ParsedHero> heroPart(QStringView part, const ArmyCatalog &catalog)
{
    qsizetype pos = 0;
    auto run = [&]() -> QStringView {
        const qsizetype from = pos;
        while (pos < part.size() && part[pos] >= u'0' && part[pos] <= u'9')
            ++pos;
        return part.mid(from, pos - from);
    };
    auto take = [&](char16_t c) {
        if (pos < part.size() && part[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    const auto heroId = digitsValue(run());
    if (!heroId)
        return std::nullopt;
    if (take(u'm') && run().isEmpty())
        return std::nullopt;
    std::optional<qint64> petId;
    if (take(u'p')) {
        petId = digitsValue(run());
        if (!petId)
            return std::nullopt;
    }
    std::optional<qint64> eq1;
    std::optional<qint64> eq2;
    if (take(u'e')) {
        eq1 = digitsValue(run());
        if (!eq1)
            return std::nullopt;
        if (take(u'_')) {
            eq2 = digitsValue(run());
            if (!eq2)
                return std::nullopt;
        }
    }
    if (pos != part.size())
        return std::nullopt;

    ParsedHero hero;
    hero.id = *heroId;
    hero.name = nameOf(catalog.heroName(*heroId));
    if (petId)
        hero.pet = ParsedItem{*petId, nameOf(catalog.petName(*petId)), 1, 1};
    if (eq1) {
        hero.equipment.reserve(eq2 ? 2 : 1);
        hero.equipment.append(ParsedItem{*eq1, nameOf(catalog.equipmentName(*eq1)), 1, 1});
    }
    if (eq2)
        hero.equipment.append(ParsedItem{*eq2, nameOf(catalog.equipmentName(*eq2)), 1, 1});
    return hero;
}

// Calls fn with each part of text between "-" that is not empty.
template <typename Fn>
void forEachPart(QStringView text, Fn fn)
{
    qsizetype from = 0;
    for (qsizetype k = 0; k <= text.size(); ++k) {
        if (k == text.size() || text[k] == u'-') {
            if (k > from)
                fn(text.mid(from, k - from));
            from = k + 1;
        }
    }
}

void addItems(QStringView content, QList<ParsedItem> &out, bool troops, const ArmyCatalog &catalog)
{
    if (out.isEmpty())
        out.reserve(4);
    forEachPart(content, [&](QStringView part) {
        qsizetype x = -1;
        for (qsizetype k = 0; k < part.size(); ++k) {
            if (part[k] == u'x') {
                if (x >= 0)
                    return; // more than two pieces
                x = k;
            }
        }
        if (x < 0)
            return;
        const auto count = digitsValue(part.left(x));
        const auto id = digitsValue(part.mid(x + 1));
        if (!count || !id)
            return;
        const ArmyCatalogUnit *row = troops ? catalog.troopRow(*id) : catalog.spellRow(*id);
        ParsedItem item{*id, row ? std::optional<QString>(row->name) : std::nullopt, *count, *count};
        if (row && row->housingSpace > 0)
            item.weight = saturating::mul(*count, row->housingSpace);
        out.append(std::move(item));
    });
}

QString joinIds(const QList<qint64> &ids, QLatin1Char sep)
{
    QString out;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i)
            out += sep;
        out += QString::number(ids[i]);
    }
    return out;
}

QList<qint64> topTwoIds(const ParsedArmy &army)
{
    const QList<ParsedItem> byWeight = army.troopsByWeight();
    QList<qint64> ids;
    for (qsizetype i = 0; i < byWeight.size() && i < 2; ++i)
        ids.append(byWeight[i].id);
    return ids;
}

json::Ordered itemsJson(const QList<ParsedItem> &items)
{
    json::Ordered out = json::Ordered::array();
    for (const ParsedItem &item : items)
        out.push_back(item.toJson());
    return out;
}

QString itemsKey(QList<ParsedItem> items)
{
    std::stable_sort(items.begin(), items.end(), [](const ParsedItem &a, const ParsedItem &b) { return a.id < b.id; });
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += QLatin1Char('-');
        out += QString::number(items[i].count) + QLatin1Char('x') + QString::number(items[i].id);
    }
    return out;
}

} // namespace ranked_army_parse

using namespace ranked_army_parse;

QString ParsedItem::display() const
{
    return name ? *name : QLatin1Char('#') + QString::number(id);
}

json::Ordered ParsedItem::toJson() const
{
    json::Ordered out = json::Ordered::object();
    out["id"] = id;
    out["name"] = name ? json::Ordered(name->toStdString()) : json::Ordered(nullptr);
    out["count"] = count;
    return out;
}

json::Ordered ParsedHero::toJson() const
{
    json::Ordered out = json::Ordered::object();
    out["id"] = id;
    out["name"] = name ? json::Ordered(name->toStdString()) : json::Ordered(nullptr);
    out["pet"] = pet ? pet->toJson() : json::Ordered(nullptr);
    out["equipment"] = itemsJson(equipment);
    return out;
}

QList<ParsedItem> ParsedArmy::troopsByWeight() const
{
    QList<ParsedItem> out = troops;
    std::stable_sort(out.begin(), out.end(), [](const ParsedItem &a, const ParsedItem &b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        return a.id < b.id;
    });
    return out;
}

QString ParsedArmy::label() const
{
    const QList<ParsedItem> byWeight = troopsByWeight();
    if (byWeight.isEmpty())
        return QStringLiteral("Sem tropas");
    QString out = byWeight[0].display();
    if (byWeight.size() > 1)
        out += QStringLiteral(" + ") + byWeight[1].display();
    return out;
}

QString ParsedArmy::familyKey() const
{
    QList<qint64> ids = topTwoIds(*this);
    std::sort(ids.begin(), ids.end());
    return joinIds(ids, QLatin1Char('+'));
}

QString ParsedArmy::styleKey() const
{
    return QStringLiteral("style:") + joinIds(topTwoIds(*this), QLatin1Char('+'));
}

QString ParsedArmy::compositionKey() const
{
    QList<ParsedHero> sorted = heroes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ParsedHero &a, const ParsedHero &b) { return a.id < b.id; });
    QString out = QStringLiteral("h");
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const ParsedHero &h = sorted[i];
        if (i)
            out += QLatin1Char('-');
        out += QString::number(h.id) + QLatin1Char('p');
        if (h.pet)
            out += QString::number(h.pet->id);
        out += QLatin1Char('e');
        QList<qint64> eq;
        for (const ParsedItem &e : h.equipment)
            eq.append(e.id);
        std::sort(eq.begin(), eq.end());
        out += joinIds(eq, QLatin1Char('_'));
    }
    out += QLatin1Char('u') + itemsKey(troops) + QLatin1Char('s') + itemsKey(spells);
    return out;
}

std::optional<ParsedItem> ParsedArmy::mainTroop() const
{
    const QList<ParsedItem> byWeight = troopsByWeight();
    if (byWeight.isEmpty())
        return std::nullopt;
    return byWeight.first();
}

json::Ordered ParsedArmy::toJson() const
{
    json::Ordered out = json::Ordered::object();
    json::Ordered heroList = json::Ordered::array();
    for (const ParsedHero &h : heroes)
        heroList.push_back(h.toJson());
    out["heroes"] = std::move(heroList);
    out["troops"] = itemsJson(troops);
    out["spells"] = itemsJson(spells);
    out["clanCastleTroops"] = itemsJson(clanCastleTroops);
    out["clanCastleSpells"] = itemsJson(clanCastleSpells);
    return out;
}

std::optional<ParsedArmy> parseArmyCode(const std::optional<QString> &code)
{
    return parseArmyCode(code, ArmyCatalog::current());
}

std::optional<ParsedArmy> parseArmyCode(const std::optional<QString> &code, const ArmyCatalog &catalog)
{
    if (!code || code->trimmed().isEmpty())
        return std::nullopt;
    const QStringView text(*code);
    ParsedArmy army;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar letter = text[pos];
        qsizetype end = pos + 1;
        if (letter == u'h') {
            while (end < text.size() && !endsHeroes(text[end]))
                ++end;
            if (end == pos + 1) {
                ++pos;
                continue;
            }
            if (army.heroes.isEmpty())
                army.heroes.reserve(4);
            forEachPart(text.mid(pos + 1, end - pos - 1), [&](QStringView part) {
                if (auto hero = heroPart(part, catalog))
                    army.heroes.append(std::move(*hero));
            });
        } else if (letter == u'i' || letter == u'd' || letter == u'u' || letter == u's') {
            while (end < text.size() && isItemChar(text[end]))
                ++end;
            if (end == pos + 1) {
                ++pos;
                continue;
            }
            const QStringView content = text.mid(pos + 1, end - pos - 1);
            if (letter == u'i')
                addItems(content, army.clanCastleTroops, true, catalog);
            else if (letter == u'd')
                addItems(content, army.clanCastleSpells, false, catalog);
            else if (letter == u'u')
                addItems(content, army.troops, true, catalog);
            else
                addItems(content, army.spells, false, catalog);
        } else {
            ++pos;
            continue;
        }
        pos = end;
    }
    if (army.heroes.isEmpty() && army.troops.isEmpty() && army.spells.isEmpty())
        return std::nullopt;
    return army;
}

QString armyLink(const QString &code)
{
    return AppConfig::gameLinkBase() + QStringLiteral("/en?action=CopyArmy&army=") + uri_component::encode(code);
}

bool isArmyLink(const QString &link)
{
    const QString base = AppConfig::gameLinkBase();
    if (!link.startsWith(base) || link.size() == base.size())
        return false;
    const QChar next = link[base.size()];
    return next == u'/' || next == u'?';
}
