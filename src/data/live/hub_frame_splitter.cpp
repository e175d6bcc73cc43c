#include "data/live/hub_frame_splitter.h"

#include <algorithm>

namespace {

// The length of the leading part of bytes made of whole, well-formed UTF-8 characters; what follows
// it is the start of a character that may still complete. nullopt when an ill-formed sequence appears.
std::optional<qsizetype> wholeUtf8Prefix(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            length = 3;
        } else if (c == 0xED) {
            length = 3;
            high = 0x9F;
        } else if (c == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            length = 4;
        } else if (c == 0xF4) {
            length = 4;
            high = 0x8F;
        } else {
            return std::nullopt;
        }
        for (int k = 1; k < length; ++k) {
            if (i + k >= n)
                return i;
            const unsigned char d = b[i + k];
            if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF))
                return std::nullopt;
        }
        i += length;
    }
    return n;
}

} // namespace

void HubFrameSplitter::appendText(const QByteArray &utf8)
{
    m_utf8Tail.clear();
    m_buffer.append(utf8);
}

bool HubFrameSplitter::appendBinary(const QByteArray &data)
{
    const QByteArray joined = m_utf8Tail + data;
    const std::optional<qsizetype> whole = wholeUtf8Prefix(joined);
    if (!whole)
        return false;
    m_utf8Tail = joined.mid(*whole);
    m_buffer.append(joined.constData(), *whole);
    return true;
}

std::optional<QByteArray> HubFrameSplitter::next()
{
    const qsizetype end = m_buffer.indexOf(kSeparator, std::max(m_start, m_clean));
    if (end < 0) {
        // Handed-out records go, and what stays has been searched.
        m_buffer.remove(0, m_start);
        m_start = 0;
        m_clean = m_buffer.size();
        return std::nullopt;
    }
    QByteArray record = m_buffer.mid(m_start, end - m_start);
    m_start = end + 1;
    return record;
}

void HubFrameSplitter::clear()
{
    m_buffer.clear();
    m_start = 0;
    m_clean = 0;
    m_utf8Tail.clear();
}
