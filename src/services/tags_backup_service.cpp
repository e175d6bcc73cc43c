/*
 * Turns the two saved-tag stores into one text code and reads such codes back. Export builds a
 * JSON object, compresses it, encodes it as Base64 and adds the prefix. Import runs in two stages:
 * decodeBackup undoes those layers tolerantly and fills a BackupPayload without touching a store,
 * then applyBackup writes the payload into both stores. Each decoding layer that does not fit
 * falls back to a simpler reading, down to a pattern search for single records; only an oversized
 * text or one with no records at all ends in BackupFormatError.
 */
#include "services/tags_backup_service.h"

#include "core/gzip_inflate.h"
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/tag_form.h"
#include "state/saved_tags_state.h"
#include "state/tag_item.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
namespace backup_code {

// The payload is too large to be a backup: the whole import stops with the format error.
struct BackupTooLarge {};

// Removes the first "#" wherever it stands, so "#ABC" becomes "ABC"; withHash puts it back when
// the code is read.
QString withoutFirstHash(const QString &tag)
{
    QString out = tag;
    const qsizetype at = out.indexOf(QLatin1Char('#'));
    if (at >= 0)
        out.remove(at, 1);
    return out;
}

// Fields are read back by position, so trailing ones may be left out but not middle ones. A level
// of 12 without a clan gives ["ABC","Ana",12]. A clan without a level gives
// ["ABC","Ana",0,"Clan"], where the 0 keeps the clan name in fourth place. With neither, the entry
// has two parts.
json::Ordered backupEntry(const TagItem &item, const QString &trimmedTag)
{
    json::Ordered entry = json::Ordered::array();
    entry.push_back(json::toStd(withoutFirstHash(trimmedTag)));
    entry.push_back(json::toStd(item.name.trimmed()));
    const bool hasClan = !item.clanName.isEmpty();
    if (item.thLevel > 0 || hasClan)
        entry.push_back(item.thLevel);
    if (hasClan)
        entry.push_back(json::toStd(item.clanName.trimmed()));
    return entry;
}

// The list is written even when it is empty, while the active tag and the favourites get a key
// only when there are some; the reader takes a missing key as none.
void writeStore(json::Ordered &out, const SavedTagsState &store, const char *listKey, const char *activeKey,
                const char *favoritesKey)
{
    json::Ordered list = json::Ordered::array();
    json::Ordered favorites = json::Ordered::array();
    for (const TagItem &item : store.visible()) {
        const QString tag = item.tag.trimmed();
        if (tag.isEmpty())
            continue;
        list.push_back(backupEntry(item, tag));
    }
    for (const TagItem &item : store.favorites())
        favorites.push_back(json::toStd(withoutFirstHash(item.tag)));
    out[listKey] = std::move(list);
    if (const std::optional<QString> active = store.activeTag())
        out[activeKey] = json::toStd(withoutFirstHash(*active));
    if (!favorites.empty())
        out[favoritesKey] = std::move(favorites);
}

// gzip (RFC 1952) at level 6, 15-bit window, memory level 8, default strategy.
QByteArray gzipBytes(const QByteArray &in)
{
    return gzip::compress(in);
}

// The inflated stream; none when it is not valid gzip. Throws BackupTooLarge past the cap.
std::optional<QByteArray> gunzipBytes(const QByteArray &in)
{
    auto inflated = gzip::inflate(in, TagsBackupService::kMaxPayloadBytes);
    if (const auto *failure = std::get_if<gzip::InflateFailure>(&inflated)) {
        // Only the size failure is thrown. Other failures return none, and payloadText then tries
        // the bytes as plain text.
        if (*failure == gzip::InflateFailure::TooLarge)
            throw BackupTooLarge{};
        return std::nullopt;
    }
    return std::get<QByteArray>(std::move(inflated));
}

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict standard Base64: only the alphabet, "=" only as the last one or two of a length that is a
// multiple of four.
std::optional<QByteArray> strictBase64(const QByteArray &text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return std::nullopt;
    // Padding is counted first so that the loop can refuse "=" anywhere else. "QQ==" checks only
    // "QQ" and passes; "Q===" also counts two, then meets the remaining "=" among the characters
    // and fails.
    qsizetype padding = 0;
    if (text.endsWith("=="))
        padding = 2;
    else if (text.endsWith('='))
        padding = 1;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Char(text[i]))
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding |
                                                           QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QByteArray urlToStandard(QByteArray text)
{
    text.replace('-', '+');
    text.replace('_', '/');
    return text;
}

// Percent escapes first, "-"/"_" as "+"/"/", missing padding added where the length allows it.
std::optional<QByteArray> lenientBase64(const QByteArray &text)
{
    // Percent escapes must go first, since a "%3D" counts as three characters and would spoil the
    // length test below. A "+" stays a "+" here.
    QByteArray plain = urlToStandard(QByteArray::fromPercentEncoding(text));
    if (!plain.endsWith('=')) {
        // Seven characters leave a remainder of 3 and get one "="; six leave 2 and get two. A
        // remainder of 1 cannot be Base64, so it is left for strictBase64 to refuse.
        if (plain.size() % 4 == 2)
            plain.append("==");
        else if (plain.size() % 4 == 3)
            plain.append('=');
    }
    return strictBase64(plain);
}

// Tries the readings from the most to the least complete: the whole text, then the text cut to
// full groups of four, then that cut through Qt's URL-safe decoder. None means the text is not
// Base64, and payloadText takes it as it stands.
std::optional<QByteArray> decodeBytes(const QByteArray &text)
{
    if (auto bytes = lenientBase64(text))
        return bytes;
    if (text.size() < 4)
        return std::nullopt;
    // Drops an incomplete last group, so 10 characters become 8 and the bytes before the damage
    // are still read.
    const QByteArray cut = text.left(text.size() / 4 * 4);
    if (auto bytes = strictBase64(urlToStandard(cut)))
        return bytes;
    auto url = QByteArray::fromBase64Encoding(cut, QByteArray::Base64UrlEncoding |
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (url)
        return *url;
    return std::nullopt;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // Must follow the conversion to QString above, which is what does the decoding and sets the
    // error state. Invalid bytes give none here, whereas QString::fromUtf8 would put replacement
    // characters in their place.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Finds the JSON text under whichever layers are present. Text that is not Base64 is returned
// unchanged, and decoded bytes without a gzip header are read as UTF-8. BackupTooLarge is not
// caught here, so an oversized stream does not fall through to the plain reading.
QString payloadText(const QString &compactText)
{
    const QByteArray ascii = compactText.toUtf8();
    const std::optional<QByteArray> bytes = decodeBytes(ascii);
    if (!bytes)
        return compactText;
    // The casts matter: where char is signed, the second header byte would compare as a negative
    // number and never equal 0x8B.
    if (bytes->size() >= 2 && quint8(bytes->at(0)) == 0x1F && quint8(bytes->at(1)) == 0x8B) {
        if (const std::optional<QByteArray> inflated = gunzipBytes(*bytes)) {
            if (std::optional<QString> text = strictUtf8(*inflated))
                return *text;
        }
    }
    return QString::fromUtf8(*bytes);
}

// Trims first, so " ABC" and "#ABC " become "#ABC" in both cases.
QString withHash(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1Char('#')) ? trimmed : QLatin1Char('#') + trimmed;
}

// Selects the normalised tag only when the store holds it as a shown entry.
void selectIfSaved(SavedTagsState &store, const QString &tag)
{
    const QString normalized = tag_form::store(tag);
    for (const TagItem &item : store.visible()) {
        if (item.tag == normalized) {
            store.select(normalized);
            return;
        }
    }
}

QString elementText(json::Element e)
{
    return e.is_null() ? QString() : json::textForm(e);
}

// Skips anything that is not a non-empty array and keeps the order of the rest. Only the tag is
// required: a missing name or clan name reads as empty and a missing level as 0.
QList<BackupPayload::Entry> readEntries(const json::Value &list)
{
    QList<BackupPayload::Entry> out;
    for (const json::Element entry : json::elements(list)) {
        const std::vector<json::Element> parts = json::elements(json::Value(entry));
        if (!entry.is_array() || parts.empty())
            continue;
        BackupPayload::Entry e;
        e.tag = withHash(elementText(parts[0]));
        e.name = parts.size() >= 2 ? elementText(parts[1]) : QString();
        if (parts.size() >= 3 && parts[2].is_number()) {
            const double value = json::toReal(json::Value(parts[2]));
            // The range is tested before the cast because converting a double that does not fit in
            // an int is undefined. 12.9 becomes 12; 3000000000 and values that are not finite
            // become 0.
            e.level = std::isfinite(value) && std::abs(value) < 2147483647.0 ? int(std::trunc(value)) : 0;
        }
        e.clanName = parts.size() >= 4 ? elementText(parts[3]) : QString();
        out.append(std::move(e));
    }
    return out;
}

// The favourites are kept as elements of the parsed document rather than copied out, so root must
// belong to payload.document. The active tags get back the "#" that export removed.
void readVersion2(BackupPayload &payload, json::Element root)
{
    payload.clans = readEntries(json::member(root, "c"));
    if (const json::Value active = json::member(root, "ac"))
        payload.activeClan = withHash(json::textForm(*active));
    payload.players = readEntries(json::member(root, "p"));
    if (const json::Value active = json::member(root, "ap"))
        payload.activePlayer = withHash(json::textForm(*active));
    payload.clanFavorites = json::member(root, "fc");
    payload.playerFavorites = json::member(root, "fp");
}

QList<BackupPayload::Entry> readRecords(const json::Value &list)
{
    QList<BackupPayload::Entry> out;
    for (const json::Element record : json::objects(list)) {
        // Tolerant: a level that is not a number reads as 0.
        const TagItem item = TagItem::fromJson(record);
        if (!item.tag.isEmpty())
            out.append({item.tag, item.name, item.thLevel, item.clanName});
    }
    return out;
}

// Used for any JSON object whose "v" is not the number 2, including one without "v". Tags are
// taken as written, without withHash, an empty active tag counts as none, and the favourites stay
// unset.
void readOlderLayout(BackupPayload &payload, json::Element root)
{
    payload.clans = readRecords(json::member(root, "clans"));
    if (const QString active = json::readText(root, "activeClan"); !active.isEmpty())
        payload.activeClan = active;
    payload.players = readRecords(json::member(root, "players"));
    if (const QString active = json::readText(root, "activePlayer"); !active.isEmpty())
        payload.activePlayer = active;
}

// Works on text that does not parse as a JSON object, such as a code cut off in the middle. A
// record needs "tag" directly followed by "name"; "thLevel" and "clanName" are optional but must
// come in that order before the next "}". From {"tag":"#ABC","name":"Ana","thLevel":12 it reads
// #ABC, Ana and 12 although the brace never closes.
QList<BackupPayload::Entry> salvageRecords(const QString &text)
{
    static const QRegularExpression record(QStringLiteral(
        R"re(\{\s*"tag"\s*:\s*"([^"]+)"\s*,\s*"name"\s*:\s*"([^"]*)"(?:[^}]*"thLevel"\s*:\s*(\d+))?(?:[^}]*"clanName"\s*:\s*"([^"]*)")?)re"));
    QList<BackupPayload::Entry> out;
    auto it = record.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString tag = m.captured(1).trimmed();
        if (tag.isEmpty())
            continue;
        bool ok = false;
        const int level = m.captured(3).toInt(&ok);
        // A level that is absent or too large for an int fails the conversion and becomes 0.
        out.append({tag, m.captured(2), ok ? level : 0, m.captured(4)});
    }
    return out;
}

// Counts successful adds, not distinct tags.
int addEntries(SavedTagsState &store, const QList<BackupPayload::Entry> &entries)
{
    int counted = 0;
    for (const BackupPayload::Entry &e : entries) {
        if (store.add(e.tag, e.name, e.level, e.clanName))
            ++counted;
    }
    return counted;
}

QString dropPrefix(const QString &text)
{
    // The longer old prefix must be tried before the shorter one, which it starts with; the other
    // way round, "V2-" would be left in front of the payload.
    for (const QString &prefix :
         {TagsBackupService::kPrefix, TagsBackupService::kLegacyPrefixV2, TagsBackupService::kLegacyPrefix}) {
        if (text.startsWith(prefix))
            return text.mid(prefix.size());
    }
    return text;
}

// Lets a code that was wrapped over several lines be decoded, since strictBase64 refuses any
// whitespace.
QString withoutWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

} // namespace backup_code
} // namespace

BackupFormatError::BackupFormatError() : std::runtime_error("Formato de backup inválido") {}

QString TagsBackupService::exportBackup(const SavedTagsState &clans, const SavedTagsState &players)
{
    json::Ordered object = json::Ordered::object();
    object["v"] = 2;
    backup_code::writeStore(object, clans, "c", "ac", "fc");
    backup_code::writeStore(object, players, "p", "ap", "fp");
    const QByteArray compressed = backup_code::gzipBytes(QByteArray::fromStdString(json::dump(object)));
    // The trailing "=" signs stay, because the option to omit them is not given. Base64 is pure
    // ASCII, so fromLatin1 loses nothing.
    return kPrefix + QString::fromLatin1(compressed.toBase64(QByteArray::Base64UrlEncoding));
}

BackupRestoreCounts TagsBackupService::importBackup(SavedTagsState &clans, SavedTagsState &players,
                                                    const QString &text)
{
    // Decoding finishes before applyBackup starts, so a text that cannot be read throws while both
    // stores are still untouched.
    return applyBackup(clans, players, decodeBackup(text));
}

BackupPayload TagsBackupService::decodeBackup(const QString &text)
{
    // Checked before any copy, so that a huge paste costs nothing beyond itself.
    if (text.size() > kMaxPayloadBytes)
        throw BackupFormatError();
    // Trimming comes first because dropPrefix matches only at the very start of the text.
    const QString compact = backup_code::withoutWhitespace(backup_code::dropPrefix(text.trimmed()));
    QString payloadText;
    try {
        payloadText = backup_code::payloadText(compact);
    } catch (const backup_code::BackupTooLarge &) {
        // BackupTooLarge is private to this source file, so callers get the public error type
        // instead.
        throw BackupFormatError();
    }
    BackupPayload payload;
    const QByteArray utf8 = payloadText.toUtf8();
    if (std::optional<json::Document> doc = json::Document::parse(std::string_view(utf8.constData(),
                                                                                    size_t(utf8.size())));
        doc && doc->root().is_object()) {
        // Moved into the payload before root is taken, so that the favourites' elements refer to
        // the document that travels with them.
        payload.document = std::move(*doc);
        const json::Element root = payload.document.root();
        const json::Value version = json::member(root, "v");
        if (version && version->is_number() && json::toReal(version) == 2.0)
            backup_code::readVersion2(payload, root);
        else
            backup_code::readOlderLayout(payload, root);
        return payload;
    }
    // Reached when the text is no JSON object. Every record found goes into the clans list, and
    // the salvaged flag makes applyBackup insist that at least one is accepted.
    payload.clans = backup_code::salvageRecords(payloadText);
    if (payload.clans.isEmpty())
        throw BackupFormatError();
    payload.salvaged = true;
    return payload;
}

// For each store the adds come before the selection, because a successful add makes its own tag
// active and would override an earlier choice. The favourites follow once the entries of both
// stores are in.
BackupRestoreCounts TagsBackupService::applyBackup(SavedTagsState &clans, SavedTagsState &players,
                                                   const BackupPayload &payload)
{
    BackupRestoreCounts counts;
    // Each store notifies and saves once: a save writes the whole list, and listeners rebuild.
    clans.batch([&] {
        players.batch([&] {
            counts.clans = backup_code::addEntries(clans, payload.clans);
            // Thrown before the players are touched. A payload read from JSON may end with zero
            // accepted clans without an error.
            if (payload.salvaged && counts.clans == 0)
                throw BackupFormatError();
            if (payload.activeClan)
                backup_code::selectIfSaved(clans, *payload.activeClan);
            // Like clans, players count only when the store accepted them.
            counts.players = backup_code::addEntries(players, payload.players);
            if (payload.activePlayer)
                backup_code::selectIfSaved(players, *payload.activePlayer);
            if (payload.clanFavorites)
                clans.restoreFavorites(*payload.clanFavorites);
            if (payload.playerFavorites)
                players.restoreFavorites(*payload.playerFavorites);
        });
    });
    return counts;
}
