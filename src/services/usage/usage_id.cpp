/*
 * Builds identifier texts in two steps: make draws the random bits, and fromBytes fixes the
 * version and variant bits before writing the hexadecimal text.
 */
#include "services/usage/usage_id.h"

#include <QRandomGenerator>

namespace usage_id {

QString make()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<std::uint8_t, 16> bytes{};
    // Splits each 32-bit word into four bytes, lowest first: byte 5 is word 1 shifted right by 8.
    for (int i = 0; i < 16; ++i)
        bytes[size_t(i)] = std::uint8_t(words[size_t(i / 4)] >> (8 * (i % 4)));
    return fromBytes(bytes);
}

QString fromBytes(std::array<std::uint8_t, 16> bytes)
{
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    static const char kDigits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += QLatin1Char('-');
        text += QLatin1Char(kDigits[bytes[size_t(i)] >> 4]);
        text += QLatin1Char(kDigits[bytes[size_t(i)] & 0x0F]);
    }
    return text;
}

} // namespace usage_id
