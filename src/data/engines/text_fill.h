#pragma once

// Three-language text templates kept as data, and the one function that fills them.
//
// A template marks an inserted value as {name} (letters, digits and "_"); every other character is
// literal. Tables of templates are constexpr arrays of TextTriple, looked up by key at compile time,
// so that a misspelt key does not build.

#include <QString>

#include <initializer_list>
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

} // namespace text_fill
