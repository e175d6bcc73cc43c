// The push channel's stream cut into records. The input is a run of messages, each a header byte
// (bit 0: binary, bit 1: take the records now, the rest: the length) and its bytes. Records are whole
// UTF-8 without separators, and records with the unfinished rest give back the accepted stream.

#include "data/live/hub_frame_splitter.h"
#include "fuzz_check.h"

#include <QList>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// QString::fromUtf8 drops a leading byte order mark, which inside the stream is a character like any.
bool wellFormed(const QByteArray &utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(utf8);
    return !decoder.hasError() && text.toUtf8() == utf8;
}

// The start of a character at the end of bytes that more bytes may complete (none when the bytes
// end on a character boundary).
qsizetype incompleteTail(const QByteArray &bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (c < 0x80)
            return 0;
        if (c >= 0xC0) {
            const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return length > back ? back : 0;
        }
    }
    return 0;
}

// Whether some bytes complete the start of a character into a well-formed one.
bool completable(const QByteArray &start)
{
    if (start.isEmpty())
        return true;
    const auto lead = static_cast<unsigned char>(start[0]);
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // Second bytes that cover the narrower ranges after E0, ED, F0 and F4.
    for (const char second : {'\x80', '\x90', '\xA0'}) {
        QByteArray full = start;
        if (full.size() == 1)
            full.append(second);
        while (full.size() < length)
            full.append('\x80');
        if (wellFormed(full))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HubFrameSplitter splitter;
    QByteArray stream; // what the splitter accepted, in order
    QByteArray tail;   // the incomplete character it holds back
    QList<QByteArray> records;

    const auto drain = [&] {
        while (std::optional<QByteArray> record = splitter.next()) {
            FUZZ_CHECK(!record->contains(HubFrameSplitter::kSeparator));
            FUZZ_CHECK(wellFormed(*record));
            records.append(*record);
        }
    };

    size_t at = 0;
    while (at < size) {
        const uint8_t header = data[at++];
        const size_t length = std::min<size_t>(header >> 2, size - at);
        const QByteArray bytes(reinterpret_cast<const char *>(data + at), qsizetype(length));
        at += length;
        if (header & 1) {
            const QByteArray joined = tail + bytes;
            const bool accepted = splitter.appendBinary(bytes);
            const qsizetype held = incompleteTail(joined);
            const QByteArray whole = joined.left(joined.size() - held);
            const QByteArray rest = joined.right(held);
            FUZZ_CHECK(accepted == (wellFormed(whole) && completable(rest)));
            if (accepted) {
                stream += whole;
                tail = rest;
            }
        } else {
            // A text message reaches the hub as a string: whole characters.
            const QByteArray utf8 = QString::fromUtf8(bytes).toUtf8();
            splitter.appendText(utf8);
            stream += utf8;
            tail.clear();
        }
        if (header & 2)
            drain();
    }
    drain();

    const QList<QByteArray> parts = stream.split(HubFrameSplitter::kSeparator);
    FUZZ_CHECK(records.size() == parts.size() - 1);
    for (qsizetype i = 0; i < records.size(); ++i)
        FUZZ_CHECK(records[i] == parts[i]);
    FUZZ_CHECK(splitter.pendingSize() == parts.last().size());
    return 0;
}
