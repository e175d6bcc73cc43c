/*
 * Packs and unpacks gzip data in memory through zlib. Compression sizes its buffer up front and
 * finishes in one call, while inflation loops, growing the result until the stream ends, fails or
 * passes the cap. Each exit after a successful init releases the zlib state first.
 */
#include "core/gzip_inflate.h"

#include <zlib.h>

#include <algorithm>

namespace gzip {

QByteArray compress(const QByteArray &in)
{
    z_stream zs{};
    // Adding 16 to the window bits selects the gzip wrapper instead of the zlib one.
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(in.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const auto written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(written);
    return out;
}

std::variant<QByteArray, InflateFailure> inflate(const QByteArray &in, qsizetype limit)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return InflateFailure::Broken;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    QByteArray out;
    qsizetype used = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // The one byte above the limit tells an exact fit from an overflow: with a limit of 100
        // the buffer stops at 101, and a 101st byte gives TooLarge.
        if (used == out.size())
            out.resize(std::min(std::max(out.size() * 2, std::max(in.size() * 4, qsizetype(16384))), limit + 1));
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + used);
        zs.avail_out = uInt(out.size() - used);
        rc = ::inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR, which zlib returns when it can make no progress, also ends here as Broken.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return InflateFailure::Broken;
        }
        const qsizetype produced = out.size() - qsizetype(zs.avail_out) - used;
        used += produced;
        if (used > limit) {
            inflateEnd(&zs);
            return InflateFailure::TooLarge;
        }
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            // Truncated stream: no more input and nothing more to give.
            inflateEnd(&zs);
            return InflateFailure::Broken;
        }
    }
    inflateEnd(&zs);
    out.truncate(used);
    return out;
}

} // namespace gzip
