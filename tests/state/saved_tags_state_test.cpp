/*
 * Exercises a saved list of tagged entries with one active tag, first over a preferences store in
 * memory and at the end over a real file. Most tests share a fixture that runs a player list and a
 * clan list over one store, under separate keys, and counts their change signals. Direct edits
 * such as add and select notify before they return, while roster syncs and metadata updates queue
 * their notification, so events must be processed before it is counted. Writes land later still,
 * so the tests wait for them before they read persisted values.
 */
#include "core/async/worker.h"
#include "core/json/json_document.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/models/clan_member_scouting.h"
#include "platform/file_preferences_store.h"
#include "platform/memory_preferences_store.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace saved_tags_state_test {

namespace {

// The list is stored under this key itself and the active tag under the same key with ".active"
// appended.
const QString kClanKey = SavedTagsState::kClanStorageKey;
const QString kPlayerKey = SavedTagsState::kPlayerStorageKey;

// Keeps the order of the items, so comparing the result checks the order as well as the content.
QStringList tagsOf(const QList<TagItem> &items)
{
    QStringList tags;
    for (const TagItem &item : items)
        tags.append(item.tag);
    return tags;
}

// Builds an entry that is not a favourite and is marked shown. Roster syncs ignore that mark: a
// member that was not saved before still comes in hidden.
TagItem member(const QString &tag, const QString &name, int thLevel, const QString &clanName = QString())
{
    return TagItem{tag, name, thLevel, clanName, false, true};
}

// Dereferences the parse result without a check, so the text must be valid JSON.
json::Document parse(const char *text)
{
    return *json::Document::parse(text);
}

// A failed open is recorded as a test failure but does not stop the test; the result is then
// empty, which is why a caller checks for that before comparing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The file store writes on pool threads; after its end, waits until every write has landed.
void awaitFileWrites()
{
    // Handling one event may queue further work, so events are processed several times before the
    // wait for the pool.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    worker::waitForDone();
}

// The store is declared before the two lists because members are built in order and destroyed in
// reverse: it has to exist before the lists and outlive them.
class SavedTagsStateTest : public ::testing::Test {
protected:
    MemoryPreferencesStore prefs;
    SavedTagsState players{prefs, kPlayerKey};
    // The third argument sets the maximum number of entries, 50 here. The player list leaves it
    // out and so has no maximum.
    SavedTagsState clans{prefs, kClanKey, SavedTagsState::kClanMaxItems};
    int playerNotices = 0;
    int clanNotices = 0;

    // Qt calls listeners in the order they were connected, so these counters have already gone up
    // when a listener added inside a test runs.
    void SetUp() override
    {
        QObject::connect(&players, &SavedTagsState::changed, [this] { ++playerNotices; });
        QObject::connect(&clans, &SavedTagsState::changed, [this] { ++clanNotices; });
    }

    // Runs queued notifications, then waits until every write started so far is persisted.
    void settle()
    {
        // Events go first because a queued notification can come with a write that has to start
        // before the probe does. The probe is itself a write, so a test that compares writeCount()
        // across settle() must allow one extra.
        QCoreApplication::processEvents();
        testsupport::await(prefs.setBool(QStringLiteral("test_probe"), true));
    }

    // A missing key and a stored empty list both give an empty result. A value of another type
    // makes std::get throw.
    QStringList persistedList(const QString &key) const
    {
        const auto value = prefs.persistedValue(key);
        return value ? std::get<QStringList>(*value) : QStringList();
    }
    // Gives no value when nothing is stored under the key, which is how the tests see that the
    // active tag was cleared.
    std::optional<QString> persistedActive(const QString &key) const
    {
        const auto value = prefs.persistedValue(key + QStringLiteral(".active"));
        if (!value)
            return std::nullopt;
        return std::get<QString>(*value);
    }
};

} // namespace

// For example " #2pp0o " is trimmed, raised to "#2PP0O" and ends as "#2PP00". The hash is added
// only when missing and extra ones stay, so "##x" gives "##X". Blank text gives a bare "#": this
// step does not judge length, which is left to the list when a tag is added.
TEST(SavedTagsRules, NormalizeTrimsUpperCasesReadsOAsZeroAndPrefixesHash)
{
    struct Case {
        const char *text;
        const char *normalized;
    } cases[] = {
        {" #2pp0o ", "#2PP00"}, {"ab", "#AB"}, {"#abc", "#ABC"},  {"oOo", "#000"},
        {"##x", "##X"},         {"  ", "#"},   {"2PQ0", "#2PQ0"}, {"#Yo9", "#Y09"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tag_form::store(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized))
            << c.text;
}

// Compares the dumped text, so the order of the keys matters. "shown" is written even when false,
// and its presence later tells a current entry from a legacy one.
TEST(SavedTagsRules, TagItemWritesItsKeysInOrderAndFavoriteOnlyWhenTrue)
{
    const TagItem plain{"#AAA1", "Ana", 12, "Clã", false, false};
    EXPECT_EQ(json::dump(plain.toJson()),
              R"({"tag":"#AAA1","name":"Ana","thLevel":12,"clanName":"Clã","shown":false})");
    const TagItem favourite{"#AAA1", "", 0, "", true, true};
    EXPECT_EQ(json::dump(favourite.toJson()),
              R"({"tag":"#AAA1","name":"","thLevel":0,"clanName":"","favorite":true,"shown":true})");
    // Without a name the tag serves as the display name.
    EXPECT_EQ(favourite.displayName(), QStringLiteral("#AAA1"));
    EXPECT_EQ(plain.displayName(), QStringLiteral("Ana"));
}

// A level of 13.9 is cut to 13, and one that is no number or does not fit, such as 1e30, becomes
// 0. Numbers and booleans are accepted as text for the name fields. The flags react only to real
// booleans: 1 or "true" does not make a favourite, and 0 or null does not hide an entry.
TEST(SavedTagsRules, TagItemReadsEveryFieldTolerantly)
{
    struct Case {
        const char *json;
        TagItem expected;
    } cases[] = {
        {R"({"tag":"#AAA1","name":"Ana","thLevel":13.9,"clanName":"C","favorite":true,"shown":false})",
         {"#AAA1", "Ana", 13, "C", true, false}},
        {R"({})", {"", "", 0, "", false, true}},
        {R"({"tag":null,"name":7,"clanName":true})", {"", "7", 0, "true", false, true}},
        // An unreadable level reads as no level instead of failing the entry.
        {R"({"tag":"#B","thLevel":"12"})", {"#B", "", 0, "", false, true}},
        {R"({"tag":"#B","thLevel":{"v":3}})", {"#B", "", 0, "", false, true}},
        {R"({"tag":"#B","thLevel":1e30})", {"#B", "", 0, "", false, true}},
        {R"({"tag":"#B","favorite":"true","shown":0})", {"#B", "", 0, "", false, true}},
        {R"({"tag":"#B","favorite":1,"shown":null})", {"#B", "", 0, "", false, true}},
    };
    for (const auto &c : cases) {
        const json::Document doc = parse(c.json);
        EXPECT_EQ(TagItem::fromJson(doc.root()), c.expected) << c.json;
    }
}

TEST_F(SavedTagsStateTest, AddNormalizesMakesActiveAndNotifiesBeforeWriting)
{
    // Starts with a dummy element, so an empty list afterwards proves two things: the listener
    // ran, and nothing was in the store at that moment.
    QStringList storedWhileNotified{"unset"};
    QObject::connect(&players, &SavedTagsState::changed,
                     [&] { storedWhileNotified = prefs.getStringList(kPlayerKey).value_or(QStringList()); });

    EXPECT_TRUE(players.add(QStringLiteral(" #2pp0o "), QStringLiteral("Ana"), 14, QStringLiteral("Clan A")));
    EXPECT_EQ(tagsOf(players.items()), QStringList{"#2PP00"});
    EXPECT_EQ(players.activeTag(), QStringLiteral("#2PP00"));
    EXPECT_EQ(playerNotices, 1);
    EXPECT_TRUE(storedWhileNotified.isEmpty());

    // "ab" becomes "#AB", which is too short for a tag, so the add is refused without a
    // notification.
    EXPECT_FALSE(players.add(QStringLiteral("ab")));
    EXPECT_EQ(playerNotices, 1);

    settle();
    // An entry is stored as one JSON string within a string list. "favorite" is absent because it
    // is false.
    EXPECT_EQ(persistedList(kPlayerKey),
              QStringList{R"({"tag":"#2PP00","name":"Ana","thLevel":14,"clanName":"Clan A","shown":true})"});
    EXPECT_EQ(persistedActive(kPlayerKey), QStringLiteral("#2PP00"));
}

TEST_F(SavedTagsStateTest, ABatchNotifiesAndWritesOnceAtTheEndOfTheOutermostCall)
{
    // Taken as a difference, so the count does not depend on writes made earlier.
    const int writesBefore = prefs.writeCount();
    players.batch([&] {
        players.add(QStringLiteral("#AAA1"));
        // The end of the inner batch must stay silent while the outer one is still open.
        players.batch([&] { players.add(QStringLiteral("#AAA2")); });
        // The adds leave #AAA2 active, so this select makes the final active tag differ from the
        // last added one. Only that final value is written, not the steps between.
        players.select(QStringLiteral("#AAA1"));
        EXPECT_EQ(playerNotices, 0);
    });
    EXPECT_EQ(playerNotices, 1);
    settle();
    EXPECT_EQ(persistedList(kPlayerKey).size(), 2);
    EXPECT_EQ(persistedActive(kPlayerKey), QStringLiteral("#AAA1"));
    // One list and one active tag, then the probe of settle().
    EXPECT_EQ(prefs.writeCount() - writesBefore, 3);

    // Nothing changed: nothing heard. A throw still lets the change made before it out.
    players.batch([] {});
    EXPECT_EQ(playerNotices, 1);
    EXPECT_THROW(players.batch([&] {
        players.add(QStringLiteral("#AAA3"));
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(playerNotices, 2);
    // Notifies at once only if the throw above also closed its batch; if the batch still counted
    // as open, this change would be held back.
    players.add(QStringLiteral("#AAA4"));
    EXPECT_EQ(playerNotices, 3);
    settle();
}

TEST_F(SavedTagsStateTest, AddOfAKnownTagUpdatesOnlyWhatWasGivenAndNeverHides)
{
    players.add(QStringLiteral("#AAA1"), QStringLiteral("Ana"), 14, QStringLiteral("Clan A"));
    players.add(QStringLiteral("#BBB2"));
    // "aaa1" is normalised to the saved "#AAA1". An empty name, a level of 0 and an empty clan
    // name mean "not given", so the old values stay. Asking for a hidden entry does not hide one
    // that is already shown, and the tag still becomes active in place of #BBB2.
    EXPECT_TRUE(players.add(QStringLiteral("aaa1"), QString(), 0, QString(), false));
    EXPECT_EQ(players.items()[0], (TagItem{"#AAA1", "Ana", 14, "Clan A", false, true}));
    EXPECT_EQ(players.activeTag(), QStringLiteral("#AAA1"));

    players.add(QStringLiteral("#AAA1"), QStringLiteral("Bia"), 15, QStringLiteral("Clan B"), false);
    EXPECT_EQ(players.items()[0], (TagItem{"#AAA1", "Bia", 15, "Clan B", false, true}));

    // A new entry added hidden stays hidden until an add shows it.
    players.add(QStringLiteral("#CCC3"), QString(), 0, QString(), false);
    EXPECT_FALSE(players.items()[2].shown);
    players.add(QStringLiteral("#CCC3"));
    EXPECT_TRUE(players.items()[2].shown);
    EXPECT_EQ(players.items().size(), 3);
}

TEST_F(SavedTagsStateTest, TheClanStoreHoldsFiftyEntriesHiddenOnesIncluded)
{
    // Pads the number to three digits, giving #C000 to #C044, so the tags have the same length and
    // none is refused as too short.
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE(clans.add(QStringLiteral("#C%1").arg(i, 3, 10, QChar(u'0'))));
    // Five roster members that are not saved yet enter as hidden entries: 45 + 5 = 50 fills the
    // list while only 45 are visible.
    QList<TagItem> hidden;
    for (int i = 0; i < 5; ++i)
        hidden.append(member(QStringLiteral("#H%1").arg(i, 3, 10, QChar(u'0')), QString(), 9));
    clans.syncRosterFromClan(hidden);
    ASSERT_EQ(clans.items().size(), 50);
    ASSERT_EQ(clans.visible().size(), 45);
    // The notification of the sync is still queued. No events are processed before the check
    // below, so a change in the count could only come from the refused calls.
    const int notices = clanNotices;

    EXPECT_FALSE(clans.canAdd(QStringLiteral("#NEW1")));
    EXPECT_FALSE(clans.add(QStringLiteral("#NEW1")));
    EXPECT_FALSE(clans.addFavorite(QStringLiteral("#NEW1"), QStringLiteral("N")));
    EXPECT_EQ(clanNotices, notices);
    EXPECT_EQ(clans.items().size(), 50);

    try {
        clans.ensureCanAdd(QStringLiteral("#NEW1"));
        ADD_FAILURE() << "no TagLimitReached";
    } catch (const TagLimitReached &error) {
        EXPECT_EQ(error.limit, 50);
        // The language applies to the whole process, so it is put back for the tests that follow.
        // One caught error gives all three texts, which shows that the message is built when
        // toString() is called and not when the error is thrown.
        const QString before = L10n::lang();
        struct Text {
            const char *lang;
            QString text;
        } texts[] = {
            {"pt",
             QStringLiteral("Limite de 50 clãs no acompanhamento. Remova um clã para adicionar outro.")},
            {"en", QStringLiteral("Limit of 50 tracked clans reached. Remove a clan to add another.")},
            {"es", QStringLiteral("Límite de 50 clanes en seguimiento. Quita un clan para añadir otro.")},
        };
        for (const auto &t : texts) {
            L10n::setLang(QString::fromLatin1(t.lang));
            EXPECT_EQ(error.toString(), t.text) << t.lang;
        }
        L10n::setLang(before);
    }

    // A saved tag, hidden ones too, is still accepted and updated.
    EXPECT_NO_THROW(clans.ensureCanAdd(QStringLiteral("#h004")));
    EXPECT_TRUE(clans.add(QStringLiteral("#h004"), QStringLiteral("Clã H")));
    // Index 49 is the last of the 50 places. The level 9 from the sync survives because the add
    // gave none, and the add turned the entry from hidden to shown.
    EXPECT_EQ(clans.items()[49], (TagItem{"#H004", "Clã H", 9, "", false, true}));
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#H004"));

    // Removing one entry makes room for one.
    clans.remove(QStringLiteral("#C000"));
    // The removal leaves 49 entries, so #NEW1 brings the list back to 50 and #NEW2 is refused
    // again.
    EXPECT_TRUE(clans.add(QStringLiteral("#NEW1")));
    EXPECT_FALSE(clans.add(QStringLiteral("#NEW2")));
}

TEST_F(SavedTagsStateTest, ThePlayerStoreHasNoMaximum)
{
    // 120 is well past the 50 that the clan list accepts.
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(players.add(QStringLiteral("#P%1").arg(i, 3, 10, QChar(u'0'))));
    EXPECT_TRUE(players.canAdd(QStringLiteral("#ZZZZ")));
    EXPECT_NO_THROW(players.ensureCanAdd(QStringLiteral("#ZZZZ")));
}

TEST_F(SavedTagsStateTest, FavouritesAreMarkedShownAndListedFirst)
{
    players.add(QStringLiteral("#AAA1"));
    players.add(QStringLiteral("#BBB2"));
    players.syncRosterFromClan({member(QStringLiteral("#HHH1"), QStringLiteral("Hid"), 10)});
    // Delivers the notification queued by the sync now, so that it cannot slip into the counts
    // taken further down.
    QCoreApplication::processEvents();

    // Marking a hidden entry as a favourite also shows it. The second toggle takes the mark away
    // but leaves the entry shown.
    players.toggleFavorite(QStringLiteral("hhh1"));
    EXPECT_TRUE(players.items()[2].favorite);
    EXPECT_TRUE(players.items()[2].shown);
    // The favourites come first and the rest follow in stored order. The stored order itself does
    // not move, so #HHH1 keeps index 2 in items().
    EXPECT_EQ(tagsOf(players.favoritesFirst()), (QStringList{"#HHH1", "#AAA1", "#BBB2"}));
    players.toggleFavorite(QStringLiteral("#HHH1"));
    EXPECT_FALSE(players.items()[2].favorite);
    EXPECT_TRUE(players.items()[2].shown);

    const int notices = playerNotices;
    // Toggling a tag that is not saved is ignored: no entry is created and no listener is called.
    players.toggleFavorite(QStringLiteral("#NONE"));
    EXPECT_EQ(playerNotices, notices);

    // addFavorite keeps a known name and makes a tag active only when none is.
    EXPECT_TRUE(players.addFavorite(QStringLiteral("#bbb2"), QStringLiteral("Other")));
    EXPECT_TRUE(players.addFavorite(QStringLiteral("#ccc3"), QStringLiteral("Caio")));
    EXPECT_FALSE(players.addFavorite(QStringLiteral("xy"), QStringLiteral("Short")));
    // The entry was already saved, so its name stays as it was, even though it is empty; "Other"
    // is not taken. The new #CCC3 does take its name.
    EXPECT_EQ(players.items()[1], (TagItem{"#BBB2", "", 0, "", true, true}));
    EXPECT_EQ(players.items()[3], (TagItem{"#CCC3", "Caio", 0, "", true, true}));
    // #BBB2 has been active since its add, and the later favourites do not replace it.
    EXPECT_EQ(players.activeTag(), QStringLiteral("#BBB2"));
    EXPECT_EQ(tagsOf(players.favorites()), (QStringList{"#BBB2", "#CCC3"}));
    EXPECT_EQ(tagsOf(players.favoritesFirst()), (QStringList{"#BBB2", "#CCC3", "#AAA1", "#HHH1"}));

    // Another key in the same store gives an independent list, which starts with no active tag, so
    // here the first favourite becomes active.
    SavedTagsState empty(prefs, QStringLiteral("other_tags"));
    EXPECT_TRUE(empty.addFavorite(QStringLiteral("dddd"), QString()));
    EXPECT_EQ(empty.activeTag(), QStringLiteral("#DDDD"));
}

TEST_F(SavedTagsStateTest, RestoreFavoritesMarksTheNamedEntriesOfAList)
{
    players.add(QStringLiteral("#AAA1"));
    players.syncRosterFromClan({member(QStringLiteral("#HHH1"), QString(), 10)});
    players.add(QStringLiteral("#BBB2"));
    QCoreApplication::processEvents();
    const int notices = playerNotices;

    // An object is not accepted, even when it holds a list of tags; the call then changes nothing
    // and stays silent.
    const json::Document notAList = parse(R"({"favorites":["#AAA1"]})");
    players.restoreFavorites(notAList.root());
    EXPECT_EQ(playerNotices, notices);
    EXPECT_TRUE(players.favorites().isEmpty());

    // The texts are normalised before they are looked up, so " aaa1 " finds #AAA1. The number, the
    // null and the unknown tag have no effect, and no entry is added for them. The two marks
    // together give one notification.
    const json::Document list = parse(R"([" aaa1 ", "hhh1", 42, null, "#ZZZ9"])");
    players.restoreFavorites(list.root());
    EXPECT_EQ(playerNotices, notices + 1);
    EXPECT_TRUE(players.items()[0].favorite);
    EXPECT_TRUE(players.items()[1].favorite);
    // Unlike toggleFavorite, restoring a mark leaves a hidden entry hidden.
    EXPECT_FALSE(players.items()[1].shown);
    EXPECT_FALSE(players.items()[2].favorite);
    EXPECT_EQ(players.items().size(), 3);
}

TEST_F(SavedTagsStateTest, RosterSyncKeepsMembersHiddenAndNeverLowersALevel)
{
    players.add(QStringLiteral("#AAA1"), QStringLiteral("Ana"), 15, QStringLiteral("Old clan"));
    // Lets the add be delivered and written first, so that the counts below belong to the syncs
    // alone.
    settle();
    const int notices = playerNotices;

    // The first member matches the saved entry after normalising: its name and clan are taken, but
    // its level 12 is below the saved 15 and is dropped. The second is new and enters hidden,
    // although member() marks it shown. The third normalises to "#X", which is too short, and is
    // skipped.
    players.syncRosterFromClan(
        {member(QStringLiteral(" aaa1 "), QStringLiteral("Ana 2"), 12, QStringLiteral("New clan")),
         member(QStringLiteral("#hhh1"), QStringLiteral("Hid"), 10, QStringLiteral("New clan")),
         member(QStringLiteral("#x"), QStringLiteral("Too short"), 10)});
    EXPECT_EQ(playerNotices, notices); // outside the current turn
    EXPECT_EQ(players.items()[0], (TagItem{"#AAA1", "Ana 2", 15, "New clan", false, true}));
    EXPECT_EQ(players.items()[1], (TagItem{"#HHH1", "Hid", 10, "New clan", false, false}));
    EXPECT_EQ(players.items().size(), 2);
    EXPECT_EQ(tagsOf(players.visible()), QStringList{"#AAA1"});
    settle();
    EXPECT_EQ(playerNotices, notices + 1);
    // Hidden entries are persisted too, not just the visible one.
    EXPECT_EQ(persistedList(kPlayerKey).size(), 2);

    // A higher level is taken, a hidden entry stays hidden, an empty name keeps the known one.
    players.syncRosterFromClan({member(QStringLiteral("#HHH1"), QString(), 11)});
    EXPECT_EQ(players.items()[1], (TagItem{"#HHH1", "Hid", 11, "New clan", false, false}));
    settle();
    EXPECT_EQ(playerNotices, notices + 2);

    // Nothing new: neither a notification nor a write.
    const int writes = prefs.writeCount();
    // Level 9 is below the saved 11, the name is the same and the empty clan name counts as not
    // given, so the merge finds no difference.
    players.syncRosterFromClan({member(QStringLiteral("#HHH1"), QStringLiteral("Hid"), 9)});
    players.syncRosterFromClan({});
    QCoreApplication::processEvents();
    EXPECT_EQ(playerNotices, notices + 2);
    EXPECT_EQ(prefs.writeCount(), writes);
}

// A clan's scouted members merge as the same roster entries, every one with the clan's name; an
// empty clan name keeps the saved one.
TEST_F(SavedTagsStateTest, RosterSyncTakesAClansScoutedMembersUnderItsName)
{
    players.add(QStringLiteral("#AAA1"), QStringLiteral("Ana"), 15, QStringLiteral("Old clan"));
    // Fills in only the three fields that the merge is checked for here; the rest of the model
    // keeps its defaults.
    const auto scouted = [](const QString &tag, const QString &name, qint64 level) {
        ClanMemberScouting m;
        m.tag = tag;
        m.name = name;
        m.townhallLevel = level;
        return m;
    };
    // The list type is spelled out to pick the overload for scouted members. The clan name is
    // given once as an argument and applied to both entries. The saved level 15 again wins over
    // 12.
    players.syncRosterFromClan(QList<ClanMemberScouting>{scouted(QStringLiteral("#aaa1"), QStringLiteral("Ana 2"), 12),
                                                         scouted(QStringLiteral("#HHH1"), QStringLiteral("Hid"), 10)},
                               QStringLiteral("New clan"));
    EXPECT_EQ(players.items()[0], (TagItem{"#AAA1", "Ana 2", 15, "New clan", false, true}));
    EXPECT_EQ(players.items()[1], (TagItem{"#HHH1", "Hid", 10, "New clan", false, false}));

    // The empty member name and the empty clan name both keep what is saved, while the higher
    // level 11 replaces 10.
    players.syncRosterFromClan(QList<ClanMemberScouting>{scouted(QStringLiteral("#HHH1"), QString(), 11)}, QString());
    EXPECT_EQ(players.items()[1], (TagItem{"#HHH1", "Hid", 11, "New clan", false, false}));
    EXPECT_EQ(players.items().size(), 2);
}

TEST_F(SavedTagsStateTest, RosterSyncReplacesAnActiveTagThatNoEntryHas)
{
    players.add(QStringLiteral("#AAA1"));
    // select() does not check that an entry has the tag, which is how the active tag can come to
    // name nothing.
    players.select(QStringLiteral("#GONE"));
    // The member brings nothing new for its entry, so the one notification and the new stored
    // value further down come from the repaired active tag alone.
    players.syncRosterFromClan({member(QStringLiteral("#AAA1"), QString(), 0)});
    EXPECT_EQ(players.activeTag(), QStringLiteral("#AAA1"));
    const int notices = playerNotices;
    settle();
    EXPECT_EQ(playerNotices, notices + 1);
    EXPECT_EQ(persistedActive(kPlayerKey), QStringLiteral("#AAA1"));
}

TEST_F(SavedTagsStateTest, UpdateMetadataCanLowerALevelAndTakesAnEmptyClanName)
{
    players.add(QStringLiteral("#AAA1"), QStringLiteral("Ana"), 15, QStringLiteral("Clan"));
    QCoreApplication::processEvents();
    const int notices = playerNotices;

    // Here the level may drop from 15 to 13, unlike in a roster sync. The two empty strings differ
    // in effect: an empty name keeps "Ana", while an empty clan name that is given clears "Clan".
    players.updateMetadata(QStringLiteral("#AAA1"), QString(), QString(), 13);
    EXPECT_EQ(players.items()[0], (TagItem{"#AAA1", "Ana", 13, "", false, true}));
    QCoreApplication::processEvents();
    EXPECT_EQ(playerNotices, notices + 1);

    // No change, a level of 0, and a tag that is not exactly stored change nothing.
    players.updateMetadata(QStringLiteral("#AAA1"), QStringLiteral("Ana"), std::nullopt, 0);
    // This lookup does not normalise, so "aaa1" does not find "#AAA1".
    players.updateMetadata(QStringLiteral("aaa1"), QStringLiteral("Other"), QStringLiteral("X"), 9);
    QCoreApplication::processEvents();
    EXPECT_EQ(playerNotices, notices + 1);
    EXPECT_EQ(players.items()[0], (TagItem{"#AAA1", "Ana", 13, "", false, true}));
}

TEST_F(SavedTagsStateTest, EachStoreKeepsItsOwnActiveTag)
{
    players.add(QStringLiteral("#PPP1"));
    clans.add(QStringLiteral("#CCC1"));
    clans.add(QStringLiteral("#CCC2"));
    // Unlike add(), select() keeps the text exactly as given. No entry matches it, so there is an
    // active tag but no active item.
    players.select(QStringLiteral("not normalised"));
    EXPECT_EQ(players.activeTag(), QStringLiteral("not normalised"));
    EXPECT_FALSE(players.activeItem().has_value());
    EXPECT_EQ(clans.activeItem()->tag, QStringLiteral("#CCC2"));
    settle();
    EXPECT_EQ(persistedActive(kPlayerKey), QStringLiteral("not normalised"));
    EXPECT_EQ(persistedActive(kClanKey), QStringLiteral("#CCC2"));

    // Removing the active tag falls back to the first shown entry, then to none.
    clans.syncRosterFromClan({member(QStringLiteral("#HHH1"), QString(), 0)});
    QCoreApplication::processEvents();
    clans.remove(QStringLiteral("#CCC2"));
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#CCC1"));
    clans.remove(QStringLiteral("#CCC1"));
    // Only the hidden #HHH1 is left, and it is not made active by itself. The stored key is then
    // removed as well, rather than left with an old tag.
    EXPECT_FALSE(clans.activeTag().has_value());
    settle();
    EXPECT_FALSE(persistedActive(kClanKey).has_value());
    EXPECT_EQ(persistedList(kClanKey).size(), 1);
    EXPECT_EQ(persistedActive(kPlayerKey), QStringLiteral("not normalised"));

    // Removing a tag that is not stored still notifies.
    const int notices = clanNotices;
    clans.remove(QStringLiteral("#NONE"));
    EXPECT_EQ(clanNotices, notices + 1);
}

TEST_F(SavedTagsStateTest, SelectTellsListenersWhetherItWasAutomatic)
{
    QList<bool> seen;
    // Reads the flag while the signal is being delivered, because it describes the running
    // select() and is false again afterwards.
    QObject::connect(&clans, &SavedTagsState::changed, [&] { seen.append(clans.automatic()); });
    clans.select(QStringLiteral("#CCC1"), true);
    clans.select(QStringLiteral("#CCC2"));
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    EXPECT_FALSE(clans.automatic());

    // A failing listener is passed on; the flag is reset and the selection still saved.
    SavedTagsState other(prefs, QStringLiteral("other_tags"));
    // The listener runs inside select(), so its exception travels out through that call. The check
    // on the stored value shows that saving does not depend on listeners succeeding.
    QObject::connect(&other, &SavedTagsState::changed, [] { throw std::runtime_error("listener"); });
    EXPECT_THROW(other.select(QStringLiteral("#OOO1"), true), std::runtime_error);
    EXPECT_FALSE(other.automatic());
    settle();
    EXPECT_EQ(persistedActive(QStringLiteral("other_tags")), QStringLiteral("#OOO1"));
}

TEST_F(SavedTagsStateTest, InitReadsCurrentAndLegacyEntryForms)
{
    // Mixes the forms that may be found in a stored list. A bare tag and an object are read, while
    // the JSON array and the number are dropped. Seeding is not counted as a write, so the zero
    // writes expected below show that loading does not write the list back.
    prefs.seed(kPlayerKey,
               QStringList{R"({"tag":"#AAA1","name":"Ana","thLevel":14,"clanName":"C","shown":false})",
                           "#2PP0", R"({"tag":"#bbb2","name":"Bia","thLevel":"high"})", R"(["#CCC3"])", "42",
                           R"({"tag":"#DDD4","favorite":true,"shown":true})"});
    prefs.seed(kPlayerKey + ".active", QStringLiteral("#MISSING"));
    testsupport::await(players.init());

    ASSERT_EQ(tagsOf(players.items()), (QStringList{"#AAA1", "#2PP0", "#bbb2", "#DDD4"}));
    EXPECT_EQ(players.items()[0], (TagItem{"#AAA1", "Ana", 14, "C", false, false}));
    EXPECT_EQ(players.items()[1], (TagItem{"#2PP0", "", 0, "", false, true}));
    // A loaded tag keeps its stored spelling: "#bbb2" is not raised. The unreadable level becomes
    // 0.
    EXPECT_EQ(players.items()[2], (TagItem{"#bbb2", "Bia", 0, "", false, true}));
    // An entry is marked as legacy when its stored form has no "shown" value, as with the bare tag
    // and #bbb2. The first and last entries have one, whether true or false.
    const bool marks[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(players.hasLegacyMark(i), marks[i]) << i;
    // The active key names no entry: the first shown entry.
    EXPECT_EQ(players.activeTag(), QStringLiteral("#2PP0"));
    EXPECT_EQ(playerNotices, 1);
    EXPECT_EQ(prefs.writeCount(), 0);

    // A stored active tag that an entry has is kept, even a hidden one.
    prefs.seed(kPlayerKey + ".active", QStringLiteral("#AAA1"));
    // A second init replaces the loaded entries and does not append to them, so there are still
    // four.
    testsupport::await(players.init());
    EXPECT_EQ(players.activeTag(), QStringLiteral("#AAA1"));
    EXPECT_EQ(players.items().size(), 4);
}

TEST_F(SavedTagsStateTest, SortLegacyShowsMarkedEntriesByFavouriteActiveOrPredicate)
{
    // Covers the reasons for being shown, one by one: #BBB2 is a favourite, #CCC3 is active, #DDD4
    // and #FFF6 pass the predicate, and #EEE5 already says it is shown. #AAA1 has none of them and
    // gets hidden.
    prefs.seed(kPlayerKey, QStringList{R"({"tag":"#AAA1","clanName":" My Clan "})",
                                       R"({"tag":"#BBB2","clanName":" My Clan ","favorite":true})",
                                       R"({"tag":"#CCC3","clanName":"My Clan"})",
                                       R"({"tag":"#DDD4","clanName":"Elsewhere"})",
                                       R"({"tag":"#EEE5","clanName":"My Clan","shown":true})", "#FFF6"});
    prefs.seed(kPlayerKey + ".active", QStringLiteral("#CCC3"));
    prefs.seed(kClanKey, QStringList{R"({"tag":"#CL01","name":"my clan"})", R"({"tag":"#CL02","name":" "})"});
    testsupport::await(players.init());
    testsupport::await(clans.init());

    QSet<QString> savedClanNames;
    for (const TagItem &clan : clans.items()) {
        const QString name = clan.name.trimmed().toLower();
        // The second clan has a blank name. If it were put in the set as an empty string, it would
        // match #FFF6, which has no clan name, and that entry would be hidden.
        if (!name.isEmpty())
            savedClanNames.insert(name);
    }
    // Trims and lowers in the same way as the set above, so " My Clan " and "my clan" count as the
    // same clan.
    const auto notInSavedClan = [&](const TagItem &item) {
        return !savedClanNames.contains(item.clanName.trimmed().toLower());
    };
    const int notices = playerNotices;
    players.sortLegacy(notInSavedClan);
    EXPECT_EQ(tagsOf(players.visible()), (QStringList{"#BBB2", "#CCC3", "#DDD4", "#EEE5", "#FFF6"}));
    EXPECT_EQ(playerNotices, notices + 1);
    for (int i = 0; i < players.items().size(); ++i)
        EXPECT_FALSE(players.hasLegacyMark(i));
    settle();
    EXPECT_EQ(persistedList(kPlayerKey).size(), 6);
    // The decision is now stored as "shown", so the entry is no longer legacy at the next load.
    // The clan name keeps its spaces because trimming was used only for the comparison.
    EXPECT_EQ(
        persistedList(kPlayerKey)[0],
        QStringLiteral(R"({"tag":"#AAA1","name":"","thLevel":0,"clanName":" My Clan ","shown":false})"));

    // Marks are gone: a second run changes nothing.
    players.sortLegacy([](const TagItem &) { return false; });
    EXPECT_EQ(playerNotices, notices + 1);
    EXPECT_EQ(players.visible().size(), 5);
}

TEST_F(SavedTagsStateTest, AStoredValueOfTheWrongKindFailsTheLoadAndIsNeverOverwritten)
{
    // breakIt prepares the failure, and listBefore is what must still be under the list key after
    // the later changes.
    struct Case {
        const char *what;
        std::function<void()> breakIt;
        PreferencesValue listBefore;
    } cases[] = {
        {"list stored as text", [this] { prefs.seed(kClanKey, QStringLiteral("#CCC1")); },
         QStringLiteral("#CCC1")},
        {"active stored as boolean",
         [this] {
             prefs.seed(kClanKey, QStringList{R"({"tag":"#CCC1","shown":true})"});
             prefs.seed(kClanKey + ".active", true);
         },
         QStringList{R"({"tag":"#CCC1","shown":true})"}},
        {"unreadable store",
         [this] {
             prefs.seed(kClanKey, QStringList{R"({"tag":"#CCC1","shown":true})"});
             prefs.setFailReads(true);
         },
         QStringList{R"({"tag":"#CCC1","shown":true})"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prefs.setFailReads(false);
        testsupport::await(prefs.clear());
        c.breakIt();
        // Uses a new object for each case, because a failed load affects how that object treats
        // later writes.
        SavedTagsState store(prefs, kClanKey, SavedTagsState::kClanMaxItems);
        int notices = 0;
        QObject::connect(&store, &SavedTagsState::changed, [&] { ++notices; });
        // PreferencesError covers both a value of the wrong kind and a store that cannot be read.
        EXPECT_THROW(testsupport::await(store.init()), PreferencesError);
        // In the second case the list itself is valid and only the active tag is not; even so,
        // nothing is taken over from a load that fails partway.
        EXPECT_TRUE(store.items().isEmpty());
        EXPECT_FALSE(store.activeTag().has_value());
        EXPECT_EQ(notices, 0);

        // The store still works in memory, but the stored list survives.
        prefs.setFailReads(false);
        EXPECT_TRUE(store.add(QStringLiteral("#NEW1")));
        store.syncRosterFromClan({member(QStringLiteral("#HHH1"), QString(), 3)});
        settle();
        EXPECT_EQ(tagsOf(store.items()), (QStringList{"#NEW1", "#HHH1"}));
        // One notification comes directly from the add and one from the sync, delivered inside
        // settle().
        EXPECT_EQ(notices, 2);
        EXPECT_EQ(prefs.persistedValue(kClanKey), c.listBefore);
    }
}

TEST_F(SavedTagsStateTest, ALaterSuccessfulInitWritesAgain)
{
    prefs.seed(kClanKey, QStringLiteral("#CCC1"));
    EXPECT_THROW(testsupport::await(clans.init()), PreferencesTypeError);
    // With the unusable value gone, the next init finds nothing stored, which counts as a
    // successful load of an empty list.
    testsupport::await(prefs.remove(kClanKey));
    testsupport::await(clans.init());
    clans.add(QStringLiteral("#NEW1"));
    settle();
    EXPECT_EQ(persistedList(kClanKey).size(), 1);
}

TEST_F(SavedTagsStateTest, WriteFailuresAreNotReportedAndMemoryKeepsTheChange)
{
    prefs.setFailWrites(true);
    EXPECT_TRUE(clans.add(QStringLiteral("#CCC1")));
    // settle() does not fit here, since its probe is a write too and writes are set to fail.
    QCoreApplication::processEvents();
    EXPECT_EQ(tagsOf(clans.items()), QStringList{"#CCC1"});
    EXPECT_FALSE(prefs.persistedValue(kClanKey).has_value());
}

TEST(SavedTagsPersistence, EntriesAndActiveTagsSurviveANewStoreOverTheSameFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    {
        FilePreferencesStore file(path);
        // The status is not checked because there is no file yet; the later load of the same path
        // must report Loaded.
        file.load();
        SavedTagsState players(file, kPlayerKey);
        SavedTagsState clans(file, kClanKey, SavedTagsState::kClanMaxItems);
        testsupport::await(players.init());
        testsupport::await(clans.init());
        players.add(QStringLiteral("#AAA1"), QStringLiteral("Ana"), 14, QStringLiteral("Clã Ñ"));
        players.addFavorite(QStringLiteral("#BBB2"), QStringLiteral("Bia"));
        // Adds a hidden entry, so that the reload also proves that this state is kept.
        players.syncRosterFromClan(
            {member(QStringLiteral("#HHH1"), QStringLiteral("Hid"), 11, QStringLiteral("C"))});
        players.select(QStringLiteral("#BBB2"));
        clans.add(QStringLiteral("#CCC1"), QStringLiteral("Clan"));
        // The sync is announced through the event queue, so events run while the lists still
        // exist.
        QCoreApplication::processEvents();
    } // the store writes what is pending before it goes
    awaitFileWrites();

    FilePreferencesStore file(path);
    ASSERT_EQ(file.load(), FilePreferencesStore::LoadStatus::Loaded);
    SavedTagsState players(file, kPlayerKey);
    SavedTagsState clans(file, kClanKey, SavedTagsState::kClanMaxItems);
    testsupport::await(players.init());
    testsupport::await(clans.init());
    EXPECT_EQ(players.items(), (QList<TagItem>{{"#AAA1", "Ana", 14, "Clã Ñ", false, true},
                                               {"#BBB2", "Bia", 0, "", true, true},
                                               {"#HHH1", "Hid", 11, "C", false, false}}));
    EXPECT_EQ(players.activeTag(), QStringLiteral("#BBB2"));
    EXPECT_EQ(clans.items(), (QList<TagItem>{{"#CCC1", "Clan", 0, "", false, true}}));
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#CCC1"));
    // The entries were written with their "shown" value, so none of them reads as legacy.
    for (int i = 0; i < players.items().size(); ++i)
        EXPECT_FALSE(players.hasLegacyMark(i));
}

TEST(SavedTagsPersistence, AfterCloseChangesNotifyButTheFileStaysByteIdentical)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    {
        FilePreferencesStore file(path);
        file.load();
        SavedTagsState clans(file, kClanKey, SavedTagsState::kClanMaxItems);
        // Gives the file some content, so that the comparison at the end has something to protect.
        clans.add(QStringLiteral("#CCC1"));
        QCoreApplication::processEvents();
    }
    awaitFileWrites();
    const QByteArray before = fileBytes(path);
    // An empty result would let the final comparison pass without proving anything.
    ASSERT_FALSE(before.isEmpty());

    {
        FilePreferencesStore file(path);
        ASSERT_EQ(file.load(), FilePreferencesStore::LoadStatus::Loaded);
        SavedTagsState clans(file, kClanKey, SavedTagsState::kClanMaxItems);
        testsupport::await(clans.init());
        int notices = 0;
        QObject::connect(&clans, &SavedTagsState::changed, [&] { ++notices; });
        EXPECT_TRUE(clans.close());
        EXPECT_TRUE(clans.isClosed());

        // After close() the list goes on working in memory and add() still reports success; only
        // the writing has stopped.
        EXPECT_TRUE(clans.add(QStringLiteral("#NEW1")));
        clans.select(QStringLiteral("#NEW1"), true);
        clans.toggleFavorite(QStringLiteral("#NEW1"));
        clans.syncRosterFromClan({member(QStringLiteral("#HHH1"), QString(), 3)});
        clans.updateMetadata(QStringLiteral("#CCC1"), QStringLiteral("Renamed"));
        clans.remove(QStringLiteral("#CCC1"));
        // The six calls above give one notification each. Those of the sync and the metadata
        // update are queued and arrive here, before the count is checked.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(notices, 6);
        EXPECT_EQ(tagsOf(clans.items()), (QStringList{"#NEW1", "#HHH1"}));
    }
    awaitFileWrites();
    EXPECT_EQ(fileBytes(path), before);
}

} // namespace saved_tags_state_test
