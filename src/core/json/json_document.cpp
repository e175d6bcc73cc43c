/*
 * Parses JSON into documents held by shared pointer, with one reusable parser per thread and a
 * single "null" parse that default-constructed documents share.
 */
#include "core/json/json_document.h"

namespace json {

namespace {

// A parser serves one thread at a time; its buffers are reused between parses.
simdjson::dom::parser &threadParser()
{
    thread_local simdjson::dom::parser parser;
    return parser;
}

const Document &nullDocument()
{
    static const Document doc = *Document::parse("null");
    return doc;
}

} // namespace

Document::Document() : Document(nullDocument()) {}

std::optional<Document> Document::parse(std::string_view text)
{
    // Each parse fills its own document, so reusing the thread's parser leaves earlier results
    // intact.
    auto doc = std::make_shared<simdjson::dom::document>();
    // simdjson reads past the end of its input, so the text is copied into a padded buffer.
    const simdjson::padded_string padded(text);
    Element root;
    if (threadParser().parse_into_document(*doc, padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return Document(std::move(doc), root);
}

Document Document::parseOrNull(std::string_view text)
{
    auto doc = parse(text);
    return doc ? *doc : Document();
}

std::string Document::compact() const
{
    return simdjson::minify(m_root);
}

} // namespace json
