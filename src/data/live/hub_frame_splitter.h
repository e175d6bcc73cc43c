#pragma once

// The push channel's stream cut into records: every record is JSON text ended by the separator
// 0x1E, and a record may be spread over several messages or share one with others. Text messages
// hold whole characters; a binary message may end inside a character, whose start then waits for
// the next message.

#include <QByteArray>

#include <optional>

class HubFrameSplitter {
public:
    static constexpr char kSeparator = '\x1e';

    // Appends the UTF-8 form of a text message; the start of a character left by binary messages
    // never completes and is dropped.
    void appendText(const QByteArray &utf8);
    // Appends the whole characters of a binary message, joined to the start of a character left by
    // the previous one. False, with nothing changed, when the bytes are not well-formed UTF-8
    // (overlong forms, surrogates and values past U+10FFFF included).
    bool appendBinary(const QByteArray &data);

    // The next record, without its separator; nullopt when no whole record is buffered.
    std::optional<QByteArray> next();
    // The bytes of the unfinished record once next() has given nullopt.
    qsizetype pendingSize() const { return m_buffer.size() - m_start; }

    void clear();

private:
    QByteArray m_buffer; // UTF-8; records before m_start are handed out
    qsizetype m_start = 0;
    qsizetype m_clean = 0; // [m_start, m_clean) holds no separator
    QByteArray m_utf8Tail; // the incomplete character at the end of the last binary message
};
