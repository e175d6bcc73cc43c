#pragma once

// The game's army codes parsed into named units, the keys by which armies are grouped (family,
// style, exact composition), the label shown for an army, its JSON form, and the link that opens the
// game's copy-army action.
//
// A code is made of sections, each a lower-case letter and its content, in any order and repeated:
// "h" heroes (up to the next i, d, u or s), "i" clan-castle troops, "d" clan-castle spells, "u"
// troops, "s" spells; items are "count x id" joined by "-". Characters outside sections are ignored.

#include "core/json/json_write.h"
#include "data/ranked/ranked_catalog.h"

#include <QList>
#include <QString>

#include <optional>

// One unit of a parsed army.
struct ParsedItem {
    qint64 id = 0;
    // None when the catalog does not know the id.
    std::optional<QString> name;
    // 1 for pets and equipment.
    qint64 count = 1;
    // What the item weighs in the army, taken from the catalog when parsed: count × housing space,
    // or the count alone without a housing space. Only troops are weighed.
    qint64 weight = 0;

    // The name, or "#" followed by the id.
    QString display() const;
    json::Ordered toJson() const;
};

// A run of one parsed army's units: a view into the block that the army owns, valid while the
// army or a copy of it lives. A parse allocates that block once; copying a run copies two words.
template <typename T>
class ParsedRun {
public:
    ParsedRun() = default;
    ParsedRun(const T *begin, qsizetype size) : m_begin(begin), m_size(size) {}

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T *begin() const { return m_begin; }
    const T *end() const { return m_begin + m_size; }
    const T *cbegin() const { return begin(); }
    const T *cend() const { return end(); }
    const T &operator[](qsizetype i) const { return m_begin[i]; }
    const T &first() const { return m_begin[0]; }
    const T &last() const { return m_begin[m_size - 1]; }
    QList<T> toList() const { return QList<T>(begin(), end()); }
    operator QList<T>() const { return toList(); }

private:
    const T *m_begin = nullptr;
    qsizetype m_size = 0;
};

using ParsedItems = ParsedRun<ParsedItem>;

struct ParsedHero {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<ParsedItem> pet;
    // At most 2, in the order of the code.
    ParsedItems equipment;

    json::Ordered toJson() const;
};

namespace ranked_army_parse {
class UnitBlock;
}

// Immutable once built; every list keeps the order of the code. The units of all lists live in one
// block shared by the army's copies.
struct ParsedArmy {
    ParsedArmy() = default;
    ParsedArmy(const ParsedArmy &other);
    ParsedArmy(ParsedArmy &&other) noexcept;
    ParsedArmy &operator=(const ParsedArmy &other);
    ParsedArmy &operator=(ParsedArmy &&other) noexcept;
    ~ParsedArmy();

    ParsedRun<ParsedHero> heroes;
    ParsedItems troops;
    ParsedItems spells;
    ParsedItems clanCastleTroops;
    ParsedItems clanCastleSpells;

    // The troops heaviest first, ties by id ascending; the army's own list keeps its order.
    QList<ParsedItem> troopsByWeight() const;
    // The two heaviest troops' display texts joined with " + "; "Sem tropas" (data, every language)
    // without troops.
    QString label() const;
    // The two heaviest troops' ids, ascending, joined with "+"; empty without troops.
    QString familyKey() const;
    // "style:" and the two heaviest troops' ids in weight order joined with "+".
    QString styleKey() const;
    // The heroes, troops and spells, each sorted by id: "h0p1e0_3-4pe12u10x11-5x22s2x2-1x9".
    QString compositionKey() const;
    std::optional<ParsedItem> mainTroop() const;
    json::Ordered toJson() const;

private:
    friend class ranked_army_parse::UnitBlock;
    ranked_army_parse::UnitBlock *m_block = nullptr;
};

// The parsed army; none for a missing or blank code and for a code without heroes, troops and
// spells (clan-castle units alone are not an army). Names come from the current catalog.
std::optional<ParsedArmy> parseArmyCode(const std::optional<QString> &code);
// The same with the given catalog (any thread).
std::optional<ParsedArmy> parseArmyCode(const std::optional<QString> &code, const ArmyCatalog &catalog);
std::optional<ParsedArmy> parseArmyCode(const QString &code, const ArmyCatalog &catalog);

// The game's copy-army link: the configured game-link base, "/en?action=CopyArmy&army=" and the
// code encoded as a URI component.
QString armyLink(const QString &code);
// Whether a link read from stored or sent data is one of ours: it starts with the game-link base
// followed by "/" or "?" (anything else is not opened).
bool isArmyLink(const QString &link);
