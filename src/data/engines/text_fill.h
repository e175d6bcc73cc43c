#pragma once

// Three-language text templates kept as data, and the one function that fills them.
//
// A template marks an inserted value as {name} (letters, digits and "_"); every other character is
// literal. Tables of templates are constexpr arrays of TextTriple, looked up by key at compile time,
// so that a misspelt key does not build.

#include <QString>

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

struct TextTriple {
    const char *pt;
    const char *en;
    const char *es;
};

// One row of a text table.
struct KeyedText {
    std::string_view key;
    TextTriple text;
};

namespace text_fill {

using Values = std::initializer_list<std::pair<std::string_view, QString>>;

// The template in the current language (L10n::lang()) with each {name} replaced by its value.
// Values are inserted as they are and not searched again; a {name} without a value is left as it is.
QString fill(const TextTriple &t, Values values = {});
// The same over a template already in one language.
QString fillText(const QString &text, Values values);
QString fillText(const QString &text, std::span<const std::pair<std::string_view, QString>> values);

// The placeholder names of one template, sorted, each once.
std::vector<std::string> placeholders(std::string_view text);

// The row of `key`; stops the build when the table has none.
template <std::size_t N>
consteval TextTriple lookup(const KeyedText (&table)[N], std::string_view key)
{
    for (const KeyedText &row : table) {
        if (row.key == key)
            return row.text;
    }
    throw "no text under this key";
}

// The consecutive rows whose keys are `prefix`, ".", and more (the variants "swing.up.1",
// "swing.up.2", … of "swing.up"); stops the build when there is none or they are not together.
template <std::size_t N>
consteval std::span<const KeyedText> rows(const KeyedText (&table)[N], std::string_view prefix)
{
    const auto matches = [&](std::string_view key) {
        return key.size() > prefix.size() + 1 && key.substr(0, prefix.size()) == prefix && key[prefix.size()] == '.';
    };
    std::size_t first = N;
    std::size_t count = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (!matches(table[i].key))
            continue;
        if (first == N)
            first = i;
        else if (i != first + count)
            throw "the variants of this prefix are not together";
        ++count;
    }
    if (count == 0)
        throw "no text under this prefix";
    return std::span<const KeyedText>(table + first, count);
}

} // namespace text_fill
