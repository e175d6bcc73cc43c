#pragma once

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace json {

using Element = simdjson::dom::element;

// An owned, immutable parsed JSON document. Copies share the same parse; elements taken from
// root() stay valid while any copy lives. Safe to read from several threads.
class Document {
public:
    // The document "null".
    Document();

    // Parses JSON text; nullopt when the text is not valid JSON.
    static std::optional<Document> parse(std::string_view text);
    // Parses text known to be valid (written by us); "null" when it is not.
    static Document parseOrNull(std::string_view text);

    Element root() const { return m_root; }
    // A document whose root is `inner`, an element of this document, sharing this parse.
    Document sub(Element inner) const { return Document(m_doc, inner); }
    bool isNull() const { return m_root.is_null(); }
    // The document as compact JSON text.
    std::string compact() const;

private:
    Document(std::shared_ptr<simdjson::dom::document> doc, Element root) : m_doc(std::move(doc)), m_root(root)
    {}

    std::shared_ptr<simdjson::dom::document> m_doc;
    Element m_root;
};

} // namespace json
