#pragma once

// Inflating a gzip stream (RFC 1952) with a cap on what it may grow to.

#include <QByteArray>

#include <variant>

namespace gzip {

enum class InflateFailure {
    Broken,   // not gzip, corrupt or cut short
    TooLarge, // would inflate beyond the cap
};

// The inflated stream, at most `limit` bytes. Inflates straight into the result, whose size at
// least doubles each time it fills (never past one byte above the cap), so the output is copied
// O(1) times per byte and a small bomb stops at the cap.
std::variant<QByteArray, InflateFailure> inflate(const QByteArray &in, qsizetype limit);

} // namespace gzip
