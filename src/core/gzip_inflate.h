#pragma once

// gzip streams (RFC 1952): written, and inflated with a cap on what they may grow to.

#include <QByteArray>

#include <variant>

namespace gzip {

enum class InflateFailure {
    Broken,   // not gzip, corrupt or cut short
    TooLarge, // would inflate beyond the cap
};

// `in` as gzip at level 6, 15-bit window, memory level 8, default strategy; empty on failure.
QByteArray compress(const QByteArray &in);

// The inflated stream, at most `limit` bytes. Inflates straight into the result, whose size at
// least doubles each time it fills (never past one byte above the cap), so the output is copied
// O(1) times per byte and a small bomb stops at the cap.
std::variant<QByteArray, InflateFailure> inflate(const QByteArray &in, qsizetype limit);

} // namespace gzip
