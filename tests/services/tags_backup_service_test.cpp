/*
 * Tests the backup code that carries saved clans and players from one installation to another.
 * Export turns the shown entries into compact JSON, gzips it, encodes it as URL-safe Base64 and
 * adds a prefix; import undoes these steps and also accepts older layouts, plain JSON and loose
 * records found in text. Import consists of decodeBackup, which only reads, and applyBackup, which
 * changes the stores, and both can report a BackupFormatError. The helpers here pack and unpack
 * with zlib directly, so the service is not checked against itself. Later tests bound the memory
 * used on oversized input and the number of notices and writes of a restore.
 */
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "platform/memory_preferences_store.h"
#include "services/tags_backup_service.h"
#include "state/saved_tags_state.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

#include <functional>
#include <optional>

namespace tags_backup_service_test {

namespace {

// Written by another gzip and Base64 writer (Python's gzip and base64 modules) from
// {"v":2,"c":[["2PQ8","Rei dos Lagos"],["9VJQ","Águia",0,"Sem Clã"]],"ac":"2PQ8","fc":["9VJQ"],
//  "p":[["PLQ2","Ana",14,"Rei dos Lagos"],["YY80","Bo"]],"ap":"YY80","fp":["PLQ2"]}
const QString kGoldenCode = QStringLiteral(
    "VL-B2-H4sIAAAAAAAAA6tWKlOyMtJRSlayio5WMgoItFDSUQpKzVRIyS9W8ElMzy9WitWJVrIM8woEShxuTC_NTFTSMdBRCk7NVXDOObxY"
    "KTZWRykRqB2mOQ1kFEQDUKYAbG6AT6ARUMoxD6jX0ASbBZGRFgZAFU75EPOA2mBCaSAjICbE1gIAa9Oaca8AAAA=");

// Keeps the store's order, so comparing the result with a list checks positions as well as
// membership.
QStringList tagsOf(const QList<TagItem> &items)
{
    QStringList out;
    for (const TagItem &item : items)
        out.append(item.tag);
    return out;
}

// Compresses in a single deflate call, independently of the service, so that tests can build
// payloads the exporter would not write.
QByteArray gzip(const QByteArray &in)
{
    z_stream zs{};
    // Window bits of 15 + 16 ask zlib for the largest window, 15, inside a gzip wrapper instead of
    // a zlib one.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so one Z_FINISH call can reach Z_STREAM_END without
    // the buffer having to grow.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(in.size()))) + 32, '\0');
    // zlib declares its input pointer without const by default but does not write through it,
    // which is why the cast is acceptable.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // The buffer was made for the worst case; total_out is the length really produced, and the
    // rest must not end up in the Base64.
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

QByteArray gunzip(const QByteArray &in)
{
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    // A fixed 1 MiB is ample for the small exports unpacked here. A payload that inflates to more
    // would not reach Z_STREAM_END and would fail the expectation below.
    QByteArray out(1 << 20, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(zs.total_out));
    inflateEnd(&zs);
    return out;
}

QString urlBase64(const QByteArray &bytes)
{
    // Without the option to omit it, Qt keeps the "=" padding, and the tests of padded and
    // unpadded forms rely on that.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

// The JSON inside a current code.
QByteArray payloadOf(const QString &code)
{
    // Six is the length of "VL-B2-". The strict decoder reports bad Base64 instead of skipping it,
    // and the function then returns an empty array, which matches no expected JSON.
    auto bytes = QByteArray::fromBase64Encoding(code.mid(6).toLatin1(), QByteArray::Base64UrlEncoding);
    return bytes ? gunzip(*bytes) : QByteArray();
}

// Peak resident size in kB since the last reset, from /proc/self/status.
qint64 peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmHWM is the kernel's high-water mark of resident memory, so it still shows a buffer that
    // was already freed when the file is read.
    const QRegularExpression hwm(QStringLiteral(R"(VmHWM:\s+(\d+) kB)"));
    const auto m = hwm.match(QString::fromLatin1(status.readAll()));
    // -1 stands for an unreadable file or a missing line; the caller checks for a positive value
    // before using it as a baseline.
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// Writing 5 to clear_refs makes Linux set the high-water mark back to the current resident size,
// so that later growth can be measured from there.
bool resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Gives each test an empty clan store and an empty player store over one shared preferences store,
// as the service always works on the pair.
class TagsBackupServiceTest : public ::testing::Test {
protected:
    // The stores' writes complete on later turns of the event loop.
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Declared before the two stores that write to it, so it is destroyed after them.
    MemoryPreferencesStore prefs;
    // The clan store is given a limit on its entries, and its own key keeps its list apart from
    // the players' in the same preferences.
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};

    BackupRestoreCounts import(const QString &text) { return TagsBackupService::importBackup(clans, players, text); }

    // True only for a BackupFormatError. Input that is accepted gives false, and an exception of
    // another type passes through and fails the test.
    bool failsWithFormatError(const QString &text)
    {
        try {
            import(text);
        } catch (const BackupFormatError &e) {
            // The message is compared word for word, so changing the text in the service breaks
            // every row that expects an error.
            EXPECT_STREQ(e.what(), "Formato de backup inválido");
            return true;
        }
        return false;
    }

    // A store pair with hidden members, favourites (a hidden one too) and untrimmed texts.
    void fillSample()
    {
        clans.add(QStringLiteral("#2PQ8"), QStringLiteral(" Rei dos Lagos "));
        clans.add(QStringLiteral("#9VJQ"), QStringLiteral("Águia"), 0, QStringLiteral(" Sem Clã "));
        // The last argument, false, saves the entry as hidden, so it must be absent from an
        // export.
        clans.add(QStringLiteral("#LLQ0"), QStringLiteral("Escondido"), 0, QString(), false);
        clans.toggleFavorite(QStringLiteral("#9VJQ"));
        // Selected explicitly after the adds, because adding an entry can itself change which tag
        // is active.
        clans.select(QStringLiteral("#9VJQ"));
        players.add(QStringLiteral("#PLQ2"), QStringLiteral("Ana"), 14, QStringLiteral("Rei dos Lagos"));
        players.add(QStringLiteral("#YY80"), QStringLiteral("Bo"), 9);
        players.add(QStringLiteral("#GRJC"), QStringLiteral("Membro"), 11, QStringLiteral("Rei"), false);
        players.toggleFavorite(QStringLiteral("#PLQ2"));
        players.select(QStringLiteral("#YY80"));
    }
};

} // namespace

TEST_F(TagsBackupServiceTest, TheCodeHoldsCompactJsonOfTheShownItemsOnlyInKeyOrder)
{
    fillSample();
    const QString code = TagsBackupService::exportBackup(clans, players);
    ASSERT_TRUE(code.startsWith(QStringLiteral("VL-B2-")));
    // No blanks, "+" or "/", so the code survives being placed in a link or selected as a single
    // word.
    EXPECT_FALSE(code.contains(QRegularExpression(QStringLiteral("[\\s+/]"))));
    EXPECT_EQ(code.size() % 4, 2); // the six prefix characters, then padded Base64
    // Texts are trimmed, tags lose their hash and default values at the end of an entry are
    // dropped: the first clan has only tag and name. Águia keeps its level 0 because the clan name
    // after it must stay at index 3. The hidden #LLQ0 and #GRJC do not appear.
    EXPECT_EQ(QString::fromUtf8(payloadOf(code)),
              QStringLiteral(R"({"v":2,"c":[["2PQ8","Rei dos Lagos"],["9VJQ","Águia",0,"Sem Clã"]],"ac":"9VJQ",)"
                             R"("fc":["9VJQ"],"p":[["PLQ2","Ana",14,"Rei dos Lagos"],["YY80","Bo",9]],"ap":"YY80",)"
                             R"("fp":["PLQ2"]})"));
    // Level 6, 15-bit window: the gzip header's extra-flags byte says "default compression".
    const auto bytes = QByteArray::fromBase64Encoding(code.mid(6).toLatin1(), QByteArray::Base64UrlEncoding);
    ASSERT_TRUE(bytes);
    // 1F 8B are the two bytes that open every gzip stream. Byte 8 holds the extra flags, where
    // zlib writes 2 for its strongest level, 4 for its fastest and 0 otherwise.
    EXPECT_EQ(quint8(bytes.decoded.at(0)), 0x1F);
    EXPECT_EQ(quint8(bytes.decoded.at(1)), 0x8B);
    EXPECT_EQ(quint8(bytes.decoded.at(8)), 0);
}

TEST_F(TagsBackupServiceTest, EmptyStoresGiveOnlyTheVersionAndTwoEmptyListsAndRestoreNothing)
{
    const QString code = TagsBackupService::exportBackup(clans, players);
    // The keys for active tags and favourites are left out when there is nothing to put in them,
    // rather than written as null or empty lists.
    EXPECT_EQ(payloadOf(code), QByteArray(R"({"v":2,"c":[],"p":[]})"));
    int changes = 0;
    QObject::connect(&clans, &SavedTagsState::changed, [&changes] { ++changes; });
    QObject::connect(&players, &SavedTagsState::changed, [&changes] { ++changes; });
    EXPECT_EQ(import(code), (BackupRestoreCounts{0, 0}));
    // A restore that changes nothing must not make the listeners rebuild.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(clans.items().isEmpty());
    EXPECT_FALSE(clans.activeTag());
}

TEST_F(TagsBackupServiceTest, ARoundTripReproducesTheShownEntriesFavouritesAndActiveTags)
{
    fillSample();
    const QString code = TagsBackupService::exportBackup(clans, players);

    MemoryPreferencesStore otherPrefs;
    SavedTagsState otherClans(otherPrefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
    SavedTagsState otherPlayers(otherPrefs, SavedTagsState::kPlayerStorageKey);
    // Two of three entries on each side, as the hidden ones were never exported.
    EXPECT_EQ(TagsBackupService::importBackup(otherClans, otherPlayers, code), (BackupRestoreCounts{2, 2}));

    // The source stores keep the blanks around names as they were added, while the export trims
    // them, so the expected items need the same trimming before the comparison.
    auto trimmed = [](QList<TagItem> items) {
        for (TagItem &item : items) {
            item.name = item.name.trimmed();
            item.clanName = item.clanName.trimmed();
        }
        return items;
    };
    EXPECT_EQ(otherClans.items(), trimmed(clans.visible()));
    EXPECT_EQ(otherPlayers.items(), trimmed(players.visible()));
    EXPECT_EQ(tagsOf(otherClans.favorites()), QStringList{QStringLiteral("#9VJQ")});
    EXPECT_EQ(tagsOf(otherPlayers.favorites()), QStringList{QStringLiteral("#PLQ2")});
    EXPECT_EQ(otherClans.activeTag(), clans.activeTag());
    EXPECT_EQ(otherPlayers.activeTag(), QStringLiteral("#YY80"));
    // Lets the writes of the local stores complete while these stores and their preferences still
    // exist.
    QCoreApplication::processEvents();
}

TEST_F(TagsBackupServiceTest, AGoldenCodeOfAnotherWriterDecodes)
{
    EXPECT_EQ(import(kGoldenCode), (BackupRestoreCounts{2, 2}));
    // The fields of a TagItem in order: tag, name, level, clan name, favourite, shown. "fc" lists
    // only 9VJQ, so only the second clan is a favourite, and restored entries are shown.
    const QList<TagItem> expectedClans{{QStringLiteral("#2PQ8"), QStringLiteral("Rei dos Lagos"), 0, QString(), false, true},
                                       {QStringLiteral("#9VJQ"), QStringLiteral("Águia"), 0, QStringLiteral("Sem Clã"), true, true}};
    // YY80 comes without a level or a clan name in the code, so it gets 0 and an empty text.
    const QList<TagItem> expectedPlayers{
        {QStringLiteral("#PLQ2"), QStringLiteral("Ana"), 14, QStringLiteral("Rei dos Lagos"), true, true},
        {QStringLiteral("#YY80"), QStringLiteral("Bo"), 0, QString(), false, true}};
    EXPECT_EQ(clans.items(), expectedClans);
    EXPECT_EQ(players.items(), expectedPlayers);
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#2PQ8"));
    EXPECT_EQ(players.activeTag(), QStringLiteral("#YY80"));
}

// The reader's forms of input, each against fresh empty stores.
struct InputRow {
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores, without repeats.
    const char *name;
    // A function rather than a string, so the input is built while the row's test runs and a
    // failed check inside it counts against that test.
    std::function<QString()> text;
    std::optional<BackupRestoreCounts> counts; // none: the format error
    // Expected in the stores' form and order, with the hash that the payload leaves out.
    QStringList clanTags;
    QStringList playerTags;
};

const QByteArray kSmallJson = R"({"v":2,"c":[["2PQ8","Rei"]],"p":[["PLQ2","Ana",14]]})";

QString smallCode()
{
    return QStringLiteral("VL-B2-") + urlBase64(gzip(kSmallJson));
}

// A payload whose Base64 has "-", "_" and padding, so that each alternative form differs.
const QByteArray kAwkwardJson = R"({"v":2,"c":[["2PQ8",">>>???~~~ÿ"]],"p":[]})";

// The JSON is not gzipped here, because compression would change the bytes and with them the
// characters the Base64 has to contain. The rows using it thus also show that the current prefix
// may stand before uncompressed JSON.
QString awkwardCode()
{
    return QStringLiteral("VL-B2-") + urlBase64(kAwkwardJson);
}

class TagsBackupInputTest : public TagsBackupServiceTest, public ::testing::WithParamInterface<InputRow> {};

TEST_P(TagsBackupInputTest, ReadsTheFormAsTheRowSays)
{
    const InputRow &row = GetParam();
    // A row without counts must fail before anything is saved, so both stores are checked to be
    // still empty.
    if (!row.counts) {
        EXPECT_TRUE(failsWithFormatError(row.text()));
        EXPECT_TRUE(clans.items().isEmpty());
        EXPECT_TRUE(players.items().isEmpty());
        return;
    }
    EXPECT_EQ(import(row.text()), *row.counts);
    EXPECT_EQ(tagsOf(clans.items()), row.clanTags);
    EXPECT_EQ(tagsOf(players.items()), row.playerTags);
}

const QStringList kOneClan{QStringLiteral("#2PQ8")};
const QStringList kOnePlayer{QStringLiteral("#PLQ2")};

// Malformed and merely empty input are told apart. "{}" is a valid backup with nothing in it and
// counts 0 and 0, while a word, a link or blanks are format errors. With "v" as the text "2" the
// object is read as the older layout, whose lists are called "clans" and "players", so its "c" is
// ignored and the counts are 0 and 0 as well.
INSTANTIATE_TEST_SUITE_P(
    Forms, TagsBackupInputTest,
    ::testing::Values(
        InputRow{"CurrentCode", smallCode, BackupRestoreCounts{1, 1}, kOneClan, kOnePlayer},
        InputRow{"SplitOverLinesAndSpaces",
                 [] {
                     QString c = smallCode();
                     // The later position is filled first, so that 9 still means the tenth
                     // character of the code. Both positions lie behind the six-character prefix,
                     // inside the Base64 itself.
                     c.insert(20, QStringLiteral("\n  "));
                     c.insert(9, QStringLiteral(" \r\n\t"));
                     return QStringLiteral("  ") + c + QStringLiteral("\n");
                 },
                 BackupRestoreCounts{1, 1}, kOneClan, kOnePlayer},
        InputRow{"WithoutPrefix", [] { return smallCode().mid(6); }, BackupRestoreCounts{1, 1}, kOneClan, kOnePlayer},
        InputRow{"OlderPrefixV2", [] { return QStringLiteral("VL-BACKUP-V2-") + smallCode().mid(6); },
                 BackupRestoreCounts{1, 1}, kOneClan, kOnePlayer},
        InputRow{"OlderPrefixWithPlainJson",
                 [] { return QStringLiteral("VL-BACKUP-") + QString::fromUtf8(kSmallJson); },
                 BackupRestoreCounts{1, 1}, kOneClan, kOnePlayer},
        InputRow{"StandardAlphabet",
                 [] {
                     QString payload = awkwardCode().mid(6);
                     // Without both characters in the payload the replacement below would change
                     // nothing, and the row would pass without testing the other alphabet.
                     EXPECT_TRUE(payload.contains(QLatin1Char('-')) && payload.contains(QLatin1Char('_')));
                     payload.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
                     return QStringLiteral("VL-B2-") + payload;
                 },
                 BackupRestoreCounts{1, 0}, kOneClan, {}},
        InputRow{"WithoutPadding",
                 [] {
                     QString c = awkwardCode();
                     // Makes sure there is padding to remove; otherwise this row would repeat the
                     // ordinary form.
                     EXPECT_TRUE(c.endsWith(QLatin1Char('=')));
                     while (c.endsWith(QLatin1Char('=')))
                         c.chop(1);
                     return c;
                 },
                 BackupRestoreCounts{1, 0}, kOneClan, {}},
        InputRow{"PaddingAsPercentEscape",
                 [] { return awkwardCode().replace(QLatin1Char('='), QStringLiteral("%3D")); },
                 BackupRestoreCounts{1, 0}, kOneClan, {}},
        InputRow{"Base64OfUncompressedJson", [] { return urlBase64(kSmallJson); }, BackupRestoreCounts{1, 1},
                 kOneClan, kOnePlayer},
        InputRow{"PlainJsonWithWhitespace",
                 [] { return QStringLiteral("{ \"v\": 2,\n \"c\": [ [\"2PQ8\", \"Rei\"] ],\n \"p\": [] }"); },
                 BackupRestoreCounts{1, 0}, kOneClan, {}},
        InputRow{"AWord", [] { return QStringLiteral("hello"); }, std::nullopt, {}, {}},
        InputRow{"AWebLink", [] { return QStringLiteral("https://example.com/link/?clan=2PQ8"); }, std::nullopt, {},
                 {}},
        InputRow{"Blank", [] { return QStringLiteral("   "); }, std::nullopt, {}, {}},
        InputRow{"VersionAsTextReadsTheOlderLayout", [] { return QStringLiteral(R"({"v":"2","c":[["2PQ8","x"]]})"); },
                 BackupRestoreCounts{0, 0}, {}, {}},
        InputRow{"EmptyObject", [] { return QStringLiteral("{}"); }, BackupRestoreCounts{0, 0}, {}, {}},
        InputRow{"OlderLayout",
                 [] {
                     // The clan list also holds an entry with an empty tag and a bare number. Both
                     // are skipped without an error, so one clan is counted.
                     return QStringLiteral(R"({"clans":[{"tag":"#2PQ8","name":"Rei","thLevel":0},{"tag":""},7],)"
                                           R"("players":[{"tag":"#PLQ2","name":"Ana","thLevel":14,"favorite":true}]})");
                 },
                 BackupRestoreCounts{1, 1}, kOneClan, kOnePlayer},
        InputRow{"ArrayOfRecordsIsSalvagedIntoTheClanStore",
                 [] {
                     // This is valid JSON, but an array rather than an object, so its records are
                     // picked out by pattern. Nothing in a loose record says whether it is a clan
                     // or a player, and all of them go to the clan store. The blanks around the
                     // colon and after the tag must not hide the second one.
                     return QStringLiteral(R"([{"tag":"#2PQ8","name":"Rei","thLevel":3,"clanName":"X"},)"
                                           R"({"tag": "#PLQ2" , "name":"Ana"}])");
                 },
                 BackupRestoreCounts{2, 0}, QStringList{QStringLiteral("#2PQ8"), QStringLiteral("#PLQ2")}, {}},
        InputRow{"RecordsInProseAreSalvaged",
                 [] { return QStringLiteral(R"(my list: {"tag":"#9vjq","name":"Águia"} end)"); },
                 BackupRestoreCounts{1, 0}, QStringList{QStringLiteral("#9VJQ")}, {}},
        InputRow{"SalvagedRecordsTooShortAreAFormatError",
                 [] { return QStringLiteral(R"([{"tag":"#AB","name":"x"}])"); }, std::nullopt, {}, {}}),
    [](const ::testing::TestParamInfo<InputRow> &info) { return std::string(info.param.name); });

TEST_F(TagsBackupServiceTest, Version2EntriesAreReadTolerantlyAndPlayersCountOnlyWhenAccepted)
{
    // Element 0 may lack "#" or be a number; element 2 counts only as a number (fractions cut);
    // a 3-character tag is refused. Players now count only when the store took them: the short
    // one is not counted (a deliberate change from counting every entry).
    const QString text = QStringLiteral(
        R"({"v":2,"c":[["2pq8","A","12","ignored"],[" #9VJQ ","B",7.9],["#AB","short"],[],[8822]],)"
        R"("p":[["#PL","tiny"],["YY80"]]})");
    // Three clans remain of five entries: "#AB" is too short and the empty entry has no tag. Of
    // the players only YY80 is long enough.
    EXPECT_EQ(import(text), (BackupRestoreCounts{3, 1}));
    ASSERT_EQ(clans.items().size(), 3);
    // The level "12" is text and reads as 0. The fourth element is still taken as the clan name,
    // whatever its content says, since a bad level does not invalidate the rest of the entry.
    EXPECT_EQ(clans.items()[0], (TagItem{QStringLiteral("#2PQ8"), QStringLiteral("A"), 0, QStringLiteral("ignored"), false, true}));
    EXPECT_EQ(clans.items()[1].thLevel, 7);
    // The tag was the bare number 8822, which is turned into text and given its hash.
    EXPECT_EQ(clans.items()[2].tag, QStringLiteral("#8822"));
    EXPECT_EQ(tagsOf(players.items()), QStringList{QStringLiteral("#YY80")});
}

TEST_F(TagsBackupServiceTest, AFullClanStoreRefusesNewClansButUpdatesAndCountsSavedOnes)
{
    // Fills the store with #2P000, #2P001 and so on, so the index of an entry equals the number in
    // its tag. Each add is asserted, because the store must be exactly full for the refusal below.
    for (int i = 0; i < SavedTagsState::kClanMaxItems; ++i)
        ASSERT_TRUE(clans.add(QStringLiteral("#2P%1").arg(i, 3, 10, QLatin1Char('0'))));
    const QString text = QStringLiteral(R"({"v":2,"c":[["2P007","Updated",0,"C"],["9VJQ","New"]],"p":[]})");
    // 2P007 is already saved, so it is updated and counted although the store is full; 9VJQ would
    // need a new place and is refused without an error.
    EXPECT_EQ(import(text), (BackupRestoreCounts{1, 0}));
    EXPECT_EQ(clans.items().size(), SavedTagsState::kClanMaxItems);
    // Still at index 7: an update changes the entry in place and does not move it to the end.
    EXPECT_EQ(clans.items()[7].name, QStringLiteral("Updated"));
    EXPECT_EQ(clans.items()[7].clanName, QStringLiteral("C"));
}

TEST_F(TagsBackupServiceTest, ActiveTagsAreNormalisedAndSelectedOnlyWhenSaved)
{
    struct Row {
        const char *json;
        // No value means that no tag may be active after the import.
        std::optional<QString> clan;
        std::optional<QString> player;
    };
    const Row rows[] = {
        // Normalised: lower case, letter O, no "#", blanks.
        {R"({"v":2,"c":[["2PQ8"],["9VJQ"]],"ac":" 2pq8 ","p":[["PL02"],["YY80"]],"ap":"plo2"})",
         QStringLiteral("#2PQ8"), QStringLiteral("#PL02")},
        // A tag the store does not hold is not selected: the last added stays active.
        {R"({"v":2,"c":[["2PQ8"],["9VJQ"]],"ac":"LLL0","p":[["PL02"]],"ap":null})", QStringLiteral("#9VJQ"),
         QStringLiteral("#PL02")},
        // The older layout's keys, likewise.
        {R"({"clans":[{"tag":"#2PQ8"},{"tag":"#9VJQ"}],"activeClan":"#2pq8","players":[{"tag":"#YY80"}],)"
         R"("activePlayer":"#GRJC"})",
         QStringLiteral("#2PQ8"), QStringLiteral("#YY80")},
        // Nothing saved: nothing becomes active.
        {R"({"v":2,"c":[],"ac":"2PQ8","p":[],"ap":"YY80"})", std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        // Fresh stores for each row, since an active tag or a saved entry from the row before
        // would change the result.
        MemoryPreferencesStore p;
        SavedTagsState c(p, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
        SavedTagsState pl(p, SavedTagsState::kPlayerStorageKey);
        TagsBackupService::importBackup(c, pl, QString::fromUtf8(row.json));
        EXPECT_EQ(c.activeTag(), row.clan) << row.json;
        EXPECT_EQ(pl.activeTag(), row.player) << row.json;
        // Completes the pending writes before the preferences and stores of this row go out of
        // scope.
        QCoreApplication::processEvents();
    }
}

TEST_F(TagsBackupServiceTest, FavouritesOfTagsNotSavedAreIgnoredAndNothingIsEverRemoved)
{
    clans.add(QStringLiteral("#LLQ0"), QStringLiteral("Kept"));
    // "fc" names one clan that is saved and one that is not, and "fp" is a text where a list
    // belongs. Neither may stop the restore.
    const QString text = QStringLiteral(R"({"v":2,"c":[["2PQ8"]],"fc":["2PQ8","9VJQ"],"p":[],"fp":"PLQ2"})");
    EXPECT_EQ(import(text), (BackupRestoreCounts{1, 0}));
    // The entry saved earlier keeps its place and the restored one is added behind it: a restore
    // merges and does not replace. 9VJQ appears only among the favourites and must not become an
    // entry through that.
    EXPECT_EQ(tagsOf(clans.items()), (QStringList{QStringLiteral("#LLQ0"), QStringLiteral("#2PQ8")}));
    EXPECT_EQ(tagsOf(clans.favorites()), QStringList{QStringLiteral("#2PQ8")});
}

TEST_F(TagsBackupServiceTest, AnOlderLayoutLevelThatIsNoNumberReadsAsZeroAndTheRestoreGoesOn)
{
    // Three wrong types for a level, a text, an object and an array, one in each entry. All have
    // to read as 0 while the entries themselves are still saved and counted.
    const QString text = QStringLiteral(
        R"({"clans":[{"tag":"#2PQ8","thLevel":"high"},{"tag":"#9VJQ","thLevel":{}}],)"
        R"("players":[{"tag":"#PLQ2","name":"Ana","thLevel":[1]}]})");
    EXPECT_EQ(import(text), (BackupRestoreCounts{2, 1}));
    EXPECT_EQ(clans.items()[0].thLevel, 0);
    EXPECT_EQ(players.items()[0].name, QStringLiteral("Ana"));
}

TEST_F(TagsBackupServiceTest, AGzipBombAndAHugePasteAreFormatErrorsWithoutAMemorySpike)
{
    // 64 MiB of zeros in about 64 KiB of gzip, as a current code.
    const QString bomb = QStringLiteral("VL-B2-") + urlBase64(gzip(QByteArray(64 << 20, '\0')));
    // Confirms that the code is short although it inflates to 67,108,864 bytes, so the test is
    // about the inflated size and not about a long input.
    ASSERT_LT(bomb.size(), 200'000);
    // A 100 MB paste (of Base64 characters), made before the peak is measured.
    const QString paste = QStringLiteral("VL-B2-") + QString(100'000'000, QLatin1Char('A'));
    // Just past the cap after inflating: still the format error.
    const QString justOver = urlBase64(gzip(QByteArray(TagsBackupService::kMaxPayloadBytes + 1, ' ')));

    // Comes after the inputs are built, so the memory they occupy is part of the baseline and not
    // of the growth.
    ASSERT_TRUE(resetPeakRss()) << "no /proc/self/clear_refs";
    const qint64 before = peakRssKb();
    // Rules out the -1 of a failed reading, which would make the difference below meaningless.
    ASSERT_GT(before, 0);
    EXPECT_TRUE(failsWithFormatError(bomb));
    EXPECT_TRUE(failsWithFormatError(paste));
    EXPECT_TRUE(failsWithFormatError(justOver));
    const qint64 grown = peakRssKb() - before;
    // The inflate stops at the 4 MiB cap and the paste is never copied: without the cap the bomb
    // alone would add its 64 MiB, and a copy of the paste 200 MB. (The bound leaves room for the
    // sanitizer's quarantine of the freed buffers and its shadow memory.)
    EXPECT_LT(grown, 48 * 1024) << grown << " kB";
    // Puts the measured growth into the test report, so that a slow rise shows before the bound is
    // reached.
    RecordProperty("peak_rss_growth_kb", int(grown));
    EXPECT_TRUE(clans.items().isEmpty());
}

TEST_F(TagsBackupServiceTest, APayloadInflatingToExactlyTheCapIsReadAndItsDecodingTouchesNoStore)
{
    // Padded with spaces to the cap: the inflate grows its buffer many times and ends right on it.
    QByteArray json = QByteArrayLiteral(R"({"v":2,"c":[["2PQ8","Rei"]],"ac":"2PQ8","p":[["PLQ2","Ana",14]],"fp":["PLQ2"]})");
    // JSON allows blanks after the value, so the padding brings the text to the exact size without
    // changing its meaning. With the test of one byte more, this fixes the cap as inclusive.
    json.append(QByteArray(TagsBackupService::kMaxPayloadBytes - json.size(), ' '));
    ASSERT_EQ(json.size(), TagsBackupService::kMaxPayloadBytes);
    const QString code = QStringLiteral("VL-B2-") + urlBase64(gzip(json));

    // Decoding is given no store at all. Its result is a plain payload that can be examined, or
    // dropped, before anything is changed.
    const BackupPayload payload = TagsBackupService::decodeBackup(code);
    EXPECT_TRUE(clans.items().isEmpty());
    EXPECT_TRUE(players.items().isEmpty());
    ASSERT_EQ(payload.clans.size(), 1);
    // The payload already has the tag in the stores' form, with the hash that was missing in the
    // JSON.
    EXPECT_EQ(payload.clans[0].tag, QStringLiteral("#2PQ8"));
    ASSERT_EQ(payload.players.size(), 1);
    EXPECT_EQ(payload.players[0].level, 14);

    // Only this call changes the stores, and its counts are those of a whole import.
    EXPECT_EQ(TagsBackupService::applyBackup(clans, players, payload), (BackupRestoreCounts{1, 1}));
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#2PQ8"));
    ASSERT_EQ(players.favorites().size(), 1);
    EXPECT_EQ(players.favorites()[0].tag, QStringLiteral("#PLQ2"));
    // The whole import reads it the same way.
    MemoryPreferencesStore otherPrefs;
    SavedTagsState otherClans(otherPrefs, SavedTagsState::kClanStorageKey);
    SavedTagsState otherPlayers(otherPrefs, SavedTagsState::kPlayerStorageKey);
    EXPECT_EQ(TagsBackupService::importBackup(otherClans, otherPlayers, code), (BackupRestoreCounts{1, 1}));
}

// Each entry used to notify and rewrite its whole list: hundreds of rebuilds of every screen.
TEST_F(TagsBackupServiceTest, ALargeRestoreNotifiesAndWritesEachStoreOnce)
{
    // The source stores write to preferences of their own, so building them does not add to the
    // writes counted on the fixture's preferences.
    MemoryPreferencesStore fromPrefs;
    SavedTagsState fromClans(fromPrefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
    SavedTagsState fromPlayers(fromPrefs, SavedTagsState::kPlayerStorageKey);
    // All 40 must fit under the clan limit, because the import below is expected to count every
    // one of them.
    for (int i = 0; i < 40; ++i)
        fromClans.add(QStringLiteral("#CLAN%1").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 300; ++i)
        fromPlayers.add(QStringLiteral("#PLAY%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("P"), 12);
    fromClans.toggleFavorite(QStringLiteral("#CLAN007"));
    fromPlayers.toggleFavorite(QStringLiteral("#PLAY123"));
    const QString code = TagsBackupService::exportBackup(fromClans, fromPlayers);

    int clanNotices = 0;
    int playerNotices = 0;
    QObject::connect(&clans, &SavedTagsState::changed, [&] { ++clanNotices; });
    QObject::connect(&players, &SavedTagsState::changed, [&] { ++playerNotices; });
    // Taken right before the import, so that the difference covers the restore alone.
    const int writesBefore = prefs.writeCount();
    EXPECT_EQ(import(code), (BackupRestoreCounts{40, 300}));
    // One notice stands for all the entries, the favourite and the active tag together, so a
    // listener sees only the finished state.
    EXPECT_EQ(clanNotices, 1);
    EXPECT_EQ(playerNotices, 1);
    // A list and an active tag for each store.
    EXPECT_EQ(prefs.writeCount() - writesBefore, 4);
    EXPECT_EQ(tagsOf(clans.favorites()), QStringList{QStringLiteral("#CLAN007")});
    EXPECT_EQ(players.items().size(), 300);
}

TEST_F(TagsBackupServiceTest, PatternFoundRecordsThatNoStoreAcceptsAreAFormatErrorOnApply)
{
    // Not JSON, so the records are found by pattern; a tag too short is refused by the store.
    const BackupPayload payload = TagsBackupService::decodeBackup(QStringLiteral(R"(x {"tag":"#A","name":"a"} y)"));
    // The flag tells applyBackup that the records were guessed from text and not read from a known
    // layout, which decides how an empty result is treated.
    EXPECT_TRUE(payload.salvaged);
    // Decoding keeps a tag that is too short; whether a tag is acceptable is settled by the store
    // when the payload is applied.
    ASSERT_EQ(payload.clans.size(), 1);
    // With salvaged records, accepting none means the text was no backup at all, so this throws. A
    // backup in a known layout that yields nothing returns counts of 0 instead.
    EXPECT_THROW(TagsBackupService::applyBackup(clans, players, payload), BackupFormatError);
    EXPECT_TRUE(clans.items().isEmpty());
    // Without a single record to find, decoding fails by itself and applyBackup is never reached.
    EXPECT_THROW(TagsBackupService::decodeBackup(QStringLiteral("no records here")), BackupFormatError);
}

} // namespace tags_backup_service_test
