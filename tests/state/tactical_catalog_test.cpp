/*
 * Exercises a catalog of two slug lists, armies and base styles, kept in preferences with built-in
 * defaults, together with the text rules behind the slugs. Labels become slugs on the way in, so
 * different spellings of one label meet in one entry. The first add, remove or ingest on a fresh
 * catalog loads the stored lists before it changes them, so it notifies twice. A real change is
 * announced and persisted, while input that changes nothing does neither.
 */
#include "platform/memory_preferences_store.h"
#include "data/models/tactical_slug.h"
#include "state/tactical_catalog.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

namespace tactical_catalog_test {

namespace {

// The store comes before the catalog, so it is built first and destroyed last. The counter
// includes the notification of the load itself, so tests that load first count from 1.
class TacticalCatalogTest : public ::testing::Test {
protected:
    MemoryPreferencesStore prefs;
    TacticalCatalog catalog{prefs};
    int notifications = 0;

    void SetUp() override
    {
        QObject::connect(&catalog, &TacticalCatalog::changed, [this] { ++notifications; });
    }
    void load() { testsupport::await(catalog.load()); }
};

} // namespace

// Accents are dropped, letters lowered, runs of other characters become one hyphen and hyphens at
// the ends go. " Super Bowler! " thus becomes "super-bowler" and "a__b--c" becomes "a-b-c". Text
// without a usable character gives an empty slug.
TEST(TacticalCatalogRules, NormalizeMakesSlugs)
{
    struct Case {
        QString text;
        QString slug;
    } cases[] = {
        {QStringLiteral("  Électro Titan "), QStringLiteral("electro-titan")},
        {QStringLiteral(" Super Bowler! "), QStringLiteral("super-bowler")},
        {QStringLiteral("Anti 3 (Ring)"), QStringLiteral("anti-3-ring")},
        {QStringLiteral("---"), QString()},
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("Açaí Ñandú Über"), QStringLiteral("acai-nandu-uber")},
        {QStringLiteral("àâãä èêë ìîï òôõö ùû"), QStringLiteral("aaaa-eee-iii-oooo-uu")},
        {QStringLiteral("a__b--c"), QStringLiteral("a-b-c")},
        {QStringLiteral("lalo"), QStringLiteral("lalo")},
        // Near-slugs that still need the full reading.
        {QStringLiteral("super-bowler"), QStringLiteral("super-bowler")},
        {QStringLiteral("-lalo"), QStringLiteral("lalo")},
        {QStringLiteral("lalo-"), QStringLiteral("lalo")},
        {QStringLiteral("ant-3"), QStringLiteral("ant-3")},
        {QStringLiteral("Lalo"), QStringLiteral("lalo")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tactical_slug::normalize(c.text), c.slug) << c.text.toStdString();
    // This variant reports an unusable text as no value, where normalize() returns an empty
    // string.
    EXPECT_FALSE(tactical_slug::normalizeOrNull(QStringLiteral("!!")).has_value());
    EXPECT_FALSE(tactical_slug::normalizeOrNull(QString()).has_value());
    EXPECT_EQ(tactical_slug::normalizeOrNull(QStringLiteral("Hera")), QStringLiteral("hera"));
}

// Hyphens separate words and empty parts vanish, so "a--b" gives "A B". Only the first letter of a
// word is raised and the others stay as they are, hence "mAss" gives "MAss".
TEST(TacticalCatalogRules, LabelShowsSlugsAsWords)
{
    struct Case {
        QString slug;
        QString label;
    } cases[] = {
        {QStringLiteral("ant-3"), QStringLiteral("Ant 3")},
        {QStringLiteral("a--b"), QStringLiteral("A B")},
        {QString(), QString()},
        {QStringLiteral("  "), QString()},
        {QStringLiteral("super-bowler"), QStringLiteral("Super Bowler")},
        {QStringLiteral(" -root-rider- "), QStringLiteral("Root Rider")},
        {QStringLiteral("mAss"), QStringLiteral("MAss")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tactical_slug::label(c.slug), c.label) << c.slug.toStdString();
}

// The defaults can be read before any load, so isLoaded() is the way to tell them from stored
// lists.
TEST_F(TacticalCatalogTest, StartsWithTheDefaultsNotLoaded)
{
    EXPECT_FALSE(catalog.isLoaded());
    EXPECT_EQ(catalog.armies().size(), 10);
    EXPECT_EQ(catalog.armies().first(), QStringLiteral("super-bowler"));
    EXPECT_EQ(catalog.armies().last(), QStringLiteral("electro-titan"));
    EXPECT_EQ(catalog.baseStyles(),
              (QStringList{"box", "diamond", "ant-3", "ring", "island", "teaser", "asymmetric"}));
}

TEST_F(TacticalCatalogTest, LoadNormalizesTheStoredLists)
{
    // "Lalo" and "lalo" fall together and the empty text is dropped. The first occurrence decides
    // the place, so the base styles become ring, then box.
    prefs.seed(TacticalCatalog::kArmiesKey, QStringList{"Lalo", "lalo", ""});
    prefs.seed(TacticalCatalog::kBasesKey, QStringList{"Ring", " Box ", "ring"});
    load();
    EXPECT_TRUE(catalog.isLoaded());
    EXPECT_EQ(catalog.armies(), QStringList{"lalo"});
    EXPECT_EQ(catalog.baseStyles(), (QStringList{"ring", "box"}));
    EXPECT_EQ(notifications, 1);
    // The cleaned lists stay in memory; loading does not write them back.
    EXPECT_EQ(prefs.writeCount(), 0);
}

TEST_F(TacticalCatalogTest, AStoredEmptyListLoadsTheDefaults)
{
    // An empty list counts as not set, and this is decided for each list separately: the stored
    // base styles are still used.
    prefs.seed(TacticalCatalog::kArmiesKey, QStringList{});
    prefs.seed(TacticalCatalog::kBasesKey, QStringList{"island"});
    load();
    EXPECT_EQ(catalog.armies(), TacticalCatalog::defaultArmies());
    EXPECT_EQ(catalog.baseStyles(), QStringList{"island"});
}

TEST_F(TacticalCatalogTest, AStoreThatCannotBeReadLoadsTheDefaults)
{
    const std::function<void()> breakStore[] = {
        [this] { prefs.setFailReads(true); },
        // Another kind under the key is a read failure too; it resets both lists.
        [this] {
            prefs.seed(TacticalCatalog::kArmiesKey, QStringLiteral("lalo"));
            prefs.seed(TacticalCatalog::kBasesKey, QStringList{"island"});
        },
    };
    for (const auto &breakIt : breakStore) {
        prefs.setFailReads(false);
        breakIt();
        // A fresh catalog for each case, because one that has loaded does not read the store again
        // on load().
        TacticalCatalog other(prefs);
        testsupport::await(other.load());
        // A failed read still ends as loaded, and the error does not reach the caller.
        EXPECT_TRUE(other.isLoaded());
        EXPECT_EQ(other.armies(), TacticalCatalog::defaultArmies());
        EXPECT_EQ(other.baseStyles(), TacticalCatalog::defaultBaseStyles());
    }
}

TEST_F(TacticalCatalogTest, AddArmyPutsANewSlugFirstAndPersists)
{
    // Returns the slug that was stored, not the label that was given.
    EXPECT_EQ(testsupport::await(catalog.addArmy(QStringLiteral(" Queen Charge! "))),
              QStringLiteral("queen-charge"));
    EXPECT_TRUE(catalog.isLoaded());
    EXPECT_EQ(catalog.armies().first(), QStringLiteral("queen-charge"));
    // The ten defaults plus the new slug.
    EXPECT_EQ(catalog.armies().size(), 11);
    EXPECT_EQ(notifications, 2); // load, then the change
    // Both lists are written, although only the armies changed.
    EXPECT_EQ(prefs.persistedValue(TacticalCatalog::kArmiesKey), PreferencesValue(catalog.armies()));
    EXPECT_EQ(prefs.persistedValue(TacticalCatalog::kBasesKey), PreferencesValue(catalog.baseStyles()));

    // A second catalog over the same store stands for a restart and must also find the new slug
    // first.
    TacticalCatalog restarted(prefs);
    testsupport::await(restarted.load());
    EXPECT_EQ(restarted.armies(), catalog.armies());
}

TEST_F(TacticalCatalogTest, AddingAKnownOrUnusableLabelChangesNothing)
{
    load();
    const int writes = prefs.writeCount();
    // A known label still returns its slug, so the caller can use the result either way. An empty
    // result means that the label had no usable characters.
    EXPECT_EQ(testsupport::await(catalog.addArmy(QStringLiteral("Hera"))), QStringLiteral("hera"));
    EXPECT_EQ(testsupport::await(catalog.addBaseStyle(QStringLiteral("!!"))), QString());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(prefs.writeCount(), writes);
    EXPECT_EQ(catalog.armies(), TacticalCatalog::defaultArmies());
}

TEST_F(TacticalCatalogTest, RemoveDropsTheSlugOfTheLabel)
{
    // The label is normalised before the lookup, so "Ant 3" removes "ant-3".
    testsupport::await(catalog.removeBaseStyle(QStringLiteral("Ant 3")));
    EXPECT_FALSE(catalog.baseStyles().contains(QStringLiteral("ant-3")));
    EXPECT_EQ(notifications, 2);
    const int writes = prefs.writeCount();
    // The slug is already gone, and "---" has no slug at all; neither call may notify or write.
    testsupport::await(catalog.removeBaseStyle(QStringLiteral("ant-3")));
    testsupport::await(catalog.removeArmy(QStringLiteral("---")));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(prefs.writeCount(), writes);
}

TEST_F(TacticalCatalogTest, IngestAppendsNewSlugsLast)
{
    // "Hera" is known, the null text is dropped, and "Blimp Spam" and "blimp-spam" are one slug,
    // so ten armies become eleven. New slugs go to the end here, while addArmy() puts them first.
    // The changes to both lists share one notification, which follows that of the load.
    testsupport::await(
        catalog.ingestFromApi({"Hera", "Blimp Spam", QString(), "blimp-spam"}, {"Box", "Spiral"}));
    EXPECT_EQ(catalog.armies().last(), QStringLiteral("blimp-spam"));
    EXPECT_EQ(catalog.armies().size(), 11);
    EXPECT_EQ(catalog.baseStyles().last(), QStringLiteral("spiral"));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(prefs.persistedValue(TacticalCatalog::kArmiesKey), PreferencesValue(catalog.armies()));
}

TEST_F(TacticalCatalogTest, IngestOfKnownOrEmptyTextsNeitherNotifiesNorWrites)
{
    load();
    // Known slugs in other spellings and texts without a slug leave both lists as they are, so the
    // count stays at the one from the load.
    testsupport::await(catalog.ingestFromApi({"hera", " LALO ", QString(), ""}, {"ring", "--"}));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(prefs.writeCount(), 0);
}

TEST_F(TacticalCatalogTest, WriteFailuresAreIgnoredAndMemoryKeepsTheChange)
{
    prefs.setFailWrites(true);
    // The write error is not passed on: the caller gets the slug as usual, and the entry lasts as
    // long as this catalog object.
    EXPECT_EQ(testsupport::await(catalog.addArmy(QStringLiteral("Zap"))), QStringLiteral("zap"));
    EXPECT_EQ(catalog.armies().first(), QStringLiteral("zap"));
    EXPECT_FALSE(prefs.persistedValue(TacticalCatalog::kArmiesKey).has_value());
}

TEST_F(TacticalCatalogTest, ResetToDefaultsThenLoadKeepsTheDefaults)
{
    prefs.seed(TacticalCatalog::kArmiesKey, QStringList{"lalo"});
    // The reset counts as a load without reading the stored list first, so there is one
    // notification and not two.
    testsupport::await(catalog.resetToDefaults());
    EXPECT_TRUE(catalog.isLoaded());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(prefs.persistedValue(TacticalCatalog::kArmiesKey),
              PreferencesValue(TacticalCatalog::defaultArmies()));

    // Changes the store behind the catalog's back. load() does nothing once the catalog is loaded,
    // so the defaults stay and no notification follows.
    prefs.seed(TacticalCatalog::kArmiesKey, QStringList{"lalo"});
    load();
    EXPECT_EQ(catalog.armies(), TacticalCatalog::defaultArmies());
    EXPECT_EQ(notifications, 1);

    // reload reads again.
    testsupport::await(catalog.reload());
    EXPECT_EQ(catalog.armies(), QStringList{"lalo"});
    EXPECT_EQ(notifications, 2);
}

TEST(TacticalCatalogInstance, IsOneObjectOverTheProcessWideStore)
{
    MemoryPreferencesStore prefs;
    // Puts the local store in place of the process-wide one while this object exists. It is
    // declared after the store, so the override ends before the store is destroyed.
    ScopedPreferencesOverride scope(prefs);
    prefs.seed(TacticalCatalog::kBasesKey, QStringList{"island"});
    EXPECT_EQ(&TacticalCatalog::instance(), &TacticalCatalog::instance());
    // The shared instance outlives single tests and may have been loaded before, in which case
    // load() would not read this store; reload() does.
    testsupport::await(TacticalCatalog::instance().reload());
    EXPECT_EQ(TacticalCatalog::instance().baseStyles(), QStringList{"island"});
}

} // namespace tactical_catalog_test
