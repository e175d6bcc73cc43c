/*
 * Turns a good JSON reply into a misshapen or oversized one, and makes two bodies from nothing.
 * mangled checks the name, cuts the text or parses it, lets one recursive walker change the tree
 * in place and writes it out again; duplicated keys are written straight to text instead. swelled
 * finds the longest array and repeats its elements in the text. No state is kept between calls, so
 * the same input gives the same bytes.
 */
#include "hostile_forms.h"

namespace sample_service::hostile {

namespace {

void nullScalars(Json &v)
{
    if (v.is_object() || v.is_array()) {
        for (auto &child : v)
            nullScalars(child);
    } else {
        v = nullptr;
    }
}

void numbersAsText(Json &v)
{
    if (v.is_object() || v.is_array()) {
        for (auto &child : v)
            numbersAsText(child);
    } else if (v.is_number()) {
        // The sign is put in front whatever the number is, so -3 becomes " +-3 ".
        v = " +" + v.dump() + " ";
    }
}

void numbersAsObjects(Json &v)
{
    if (v.is_object() || v.is_array()) {
        for (auto &child : v)
            numbersAsObjects(child);
    } else if (v.is_number()) {
        // The walk does not enter the new object, so the number inside is not wrapped a second
        // time.
        v = Json{{"value", v}};
    }
}

// Matches "tag" and "clanTag", but not "tags" or "TAG".
bool isTagName(const std::string &key)
{
    const auto endsWith = [&key](std::string_view tail) {
        return key.size() >= tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith("tag") || endsWith("Tag");
}

// `turn` is shared through the whole recursion, so the two texts alternate across the document and
// do not start again in each object. Texts that are array elements have no name of their own and
// stay as they are.
void junkTags(Json &v, int &turn)
{
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it->is_string() && isTagName(it.key()))
                *it = (turn++ % 2 == 0) ? "#." : "../";
            else
                junkTags(*it, turn);
        }
    } else if (v.is_array()) {
        for (auto &child : v)
            junkTags(child, turn);
    }
}

// Every array emptied (emptyLists), cut to its first element (firstOnly), or with every second
// element a text in place of what it held (junkRecords).
void reshapeArrays(Json &v, const QString &mangle)
{
    if (v.is_object()) {
        for (auto &child : v)
            reshapeArrays(child, mangle);
        return;
    }
    if (!v.is_array())
        return;
    if (mangle == u"emptyLists") {
        v = Json::array();
        return;
    }
    // The loop below still visits the element that is kept, so arrays inside it are cut as well.
    if (mangle == u"firstOnly" && v.size() > 1)
        v.erase(v.begin() + 1, v.end());
    // Positions count anew in each array: four records become record, "junk", record, "junk", and
    // the kept ones are searched for further arrays.
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (mangle == u"junkRecords" && i % 2 == 1)
            v[i] = "junk";
        else
            reshapeArrays(v[i], mangle);
    }
}

QByteArray emptyOfKind(const Json &v)
{
    if (v.is_object())
        return "{}";
    if (v.is_array())
        return "[]";
    return "null";
}

// Writes text because a Json object holds a key once. {"a":{"b":1}} becomes
// {"a":{},"a":{"b":null,"b":1}}.
void writeDuplicated(const Json &v, QByteArray &out)
{
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            // Dumped as a JSON text so that the name gets its quotes and escapes.
            const QByteArray key = dumpJson(Json(it.key()));
            out += key + ':' + emptyOfKind(*it) + ',' + key + ':';
            writeDuplicated(*it, out);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const auto &child : v) {
            if (!first)
                out += ',';
            first = false;
            writeDuplicated(child, out);
        }
        out += ']';
    } else {
        out += dumpJson(v);
    }
}

// The longest array in v, or null.
Json *longestArray(Json &v)
{
    // An empty array does not qualify, so a found list has at least one element; swelled relies on
    // this when it divides by the item count.
    Json *best = v.is_array() && !v.empty() ? &v : nullptr;
    // Needed to end the recursion: iterating over a scalar Json yields the scalar itself.
    if (!v.is_object() && !v.is_array())
        return best;
    for (auto &child : v) {
        Json *inner = longestArray(child);
        // Strictly longer, so on a tie the outer or earlier array stays.
        if (inner && (!best || inner->size() > best->size()))
            best = inner;
    }
    return best;
}

} // namespace

bool knownMangle(const QString &mangle)
{
    static const QStringList kNames = {QStringLiteral("truncate"),         QStringLiteral("nulls"),
                                       QStringLiteral("numbersAsText"),    QStringLiteral("numbersAsObjects"),
                                       QStringLiteral("duplicateKeys"),    QStringLiteral("junkTags"),
                                       QStringLiteral("emptyLists"),       QStringLiteral("firstOnly"),
                                       QStringLiteral("junkRecords")};
    return kNames.contains(mangle);
}

std::optional<QByteArray> mangled(const QString &mangle, const QByteArray &body)
{
    // Has to come first: the last branch below takes any name left over as "duplicateKeys". A name
    // added to the list needs a branch of its own.
    if (!knownMangle(mangle))
        return std::nullopt;
    if (mangle == u"truncate")
        return body.left(body.size() / 2);
    // The last argument turns exceptions off; text that does not parse comes back as a discarded
    // value.
    Json v = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (v.is_discarded())
        return body;
    if (mangle == u"nulls") {
        nullScalars(v);
    } else if (mangle == u"numbersAsText") {
        numbersAsText(v);
    } else if (mangle == u"numbersAsObjects") {
        numbersAsObjects(v);
    } else if (mangle == u"junkTags") {
        int turn = 0;
        junkTags(v, turn);
    } else if (mangle == u"emptyLists" || mangle == u"firstOnly" || mangle == u"junkRecords") {
        reshapeArrays(v, mangle);
    } else {
        QByteArray out;
        out.reserve(body.size() * 2);
        writeDuplicated(v, out);
        return out;
    }
    return dumpJson(v);
}

QByteArray swelled(const QByteArray &body, int size)
{
    Json v = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    Json *list = v.is_discarded() ? nullptr : longestArray(v);
    if (!list)
        return body;
    // The elements are copied out as text before the marker overwrites the list they live in.
    QList<QByteArray> items;
    for (const auto &e : *list)
        items.append(dumpJson(e));
    // The list is written in place of a marker text, so that the rest of the reply stays as it was.
    const QByteArray marker = "\"__swell__\"";
    *list = "__swell__";
    const QByteArray whole = dumpJson(v);
    const qsizetype at = whole.indexOf(marker);
    QByteArray out;
    out.reserve(size + 4096);
    out += whole.left(at);
    out += '[';
    // Runs until the size is reached and each element has been written at least once, so a small
    // `size` still keeps the whole list. Three items go out as 0, 1, 2, 0, 1 and so on; the rest
    // of the reply comes on top of `size`.
    for (qsizetype i = 0; out.size() < size || i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        out += items[i % items.size()];
    }
    out += ']';
    out += whole.mid(at + marker.size());
    return out;
}

QByteArray nested(int depth)
{
    QByteArray out;
    // Depth 3 gives "[[[1]]]", 3 * 2 + 1 = 7 bytes; depth 0 gives a plain 1.
    out.reserve(depth * 2 + 1);
    out += QByteArray(depth, '[');
    out += '1';
    out += QByteArray(depth, ']');
    return out;
}

QByteArray loginPage()
{
    return "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>\n"
           "<body><form method=\"post\" action=\"/login\"><input name=\"user\"><input name=\"password\" "
           "type=\"password\"><button>Sign in</button></form></body></html>\n";
}

} // namespace sample_service::hostile
