/*
 * Fills {name} placeholders in text templates and lists the names a template uses. The fill
 * overloads end in the span version of fillText, which copies literal text and swaps in values
 * from left to right. The scan for placeholders follows the same name rule through isNameChar, so
 * both agree on what a placeholder is.
 */
#include "data/engines/text_fill.h"

#include "core/l10n.h"

#include <algorithm>

namespace text_fill {

namespace {

bool isNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// Bytes of a multi-byte UTF-8 character map above the ASCII range and are refused as name
// characters.
bool isNameChar(char c)
{
    return isNameChar(QLatin1Char(c));
}

// The end of the placeholder that opens at `open` (the index of its "}"), or -1.
qsizetype placeholderEnd(const QString &text, qsizetype open)
{
    qsizetype i = open + 1;
    while (i < text.size() && isNameChar(text[i]))
        ++i;
    // "{}", "{a b}" and an unclosed "{name" all give -1 and so stay literal text.
    return i > open + 1 && i < text.size() && text[i] == QLatin1Char('}') ? i : -1;
}

} // namespace

QString fillText(const QString &text, Values values)
{
    // Naming the span type selects the other overload; passing values on unchanged would call this
    // function again.
    return fillText(text, std::span<const std::pair<std::string_view, QString>>(values.begin(), values.size()));
}

QString fillText(const QString &text, std::span<const std::pair<std::string_view, QString>> values)
{
    QString out;
    out.reserve(text.size() + 32);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = placeholderEnd(text, open);
        if (close < 0) {
            // Only the brace is consumed, so a placeholder right behind it is still found:
            // "{{name}" gives "{" followed by the value.
            out += QLatin1Char('{');
            i = open + 1;
            continue;
        }
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        // If a name is given twice, the first value is used.
        const auto found = std::find_if(values.begin(), values.end(), [&](const auto &v) {
            return name == QLatin1String(v.first.data(), qsizetype(v.first.size()));
        });
        if (found != values.end())
            out += found->second;
        else
            out += QStringView(text).mid(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

QString fill(const TextTriple &t, Values values)
{
    return fillText(L10n::tr(t.pt, t.en, t.es), values);
}

std::vector<std::string> placeholders(std::string_view text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{')
            continue;
        std::size_t j = i + 1;
        while (j < text.size() && isNameChar(text[j]))
            ++j;
        if (j > i + 1 && j < text.size() && text[j] == '}')
            out.emplace_back(text.substr(i + 1, j - i - 1));
    }
    // unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace text_fill
