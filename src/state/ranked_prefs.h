#pragma once

// The remembered choices of the ranked league screen and its cards, all stored as text under
// "ranked.": the compare list and the visit snapshot per player, the last tab, the last attack and
// defence views, and whether the previous-season group is open. Until load() the holder is empty:
// get answers none and set does nothing. A failing store is never reported; the screen then works
// without remembered choices.

#include <QString>

#include <optional>

class PreferencesStore;

class RankedPrefs {
public:
    static inline const QString kTab = QStringLiteral("ranked.tab");
    static inline const QString kAttackView = QStringLiteral("ranked.attackView");
    static inline const QString kDefenseView = QStringLiteral("ranked.defenseView");
    static inline const QString kPreviousOpen = QStringLiteral("ranked.previousOpen");

    // Takes the process-wide store (or the given one) once; later calls keep the first.
    static void load(PreferencesStore *store = nullptr);
    static bool isLoaded();
    // The stored text; none when not loaded, absent or unreadable.
    static std::optional<QString> get(const QString &key);
    // Stores a non-empty value, removes the key for none or empty; the write runs in the background.
    static void set(const QString &key, const std::optional<QString> &value);

    // "ranked.compare.<TAG>" and "ranked.visit.<TAG>", TAG the normalised tag with "#".
    static QString compare(const QString &tag);
    static QString visit(const QString &tag);

    static void resetForTesting();
};
