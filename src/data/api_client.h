#pragma once

#include "core/json/json_document.h"
#include "core/json/json_write.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;

// The only component that speaks HTTP to the statistics service. Every call resolves to the
// decoded JSON reply or fails with ApiException, whose message is in the current language.
class ApiClient {
public:
    using Query = std::vector<std::pair<QString, QString>>;

    // Limits of the whole exchange, per verb.
    struct Timeouts {
        std::chrono::milliseconds get{15000};
        std::chrono::milliseconds getSlow{30000};
        std::chrono::milliseconds post{30000};
        std::chrono::milliseconds put{15000};
    };

    // Replies larger than this are decoded on a background worker.
    static constexpr qsizetype kInlineDecodeLimit = 65536;
    // A reply body larger than this is aborted while it downloads and fails as too large.
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;
    // Bodies nested deeper than this are refused before they are parsed.
    static constexpr int kMaxNesting = 256;
    // Redirects followed for one request; one more fails it.
    static constexpr int kMaxRedirects = 5;
    // Messages taken from error bodies are cut to this many characters.
    static constexpr qsizetype kMaxMessageLength = 200;

    ApiClient();
    explicit ApiClient(Timeouts timeouts);
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // A blank reply gives null.
    QCoro::Task<json::Document> get(const QString &path, Query query = {});
    QCoro::Task<json::Document> getSlow(const QString &path, Query query = {});
    // A blank reply gives {"ok": true}.
    QCoro::Task<json::Document> post(const QString &path, std::optional<json::Ordered> body = std::nullopt);
    QCoro::Task<json::Document> put(const QString &path, json::Ordered body);

    // How many replies were decoded on a worker since the process started (a diagnostic counter).
    static int workerDecodes();

    // Decodes a successful reply: strict UTF-8; blank gives `empty`; text that is not JSON gives
    // {"status": trimmed text}. Throws std::runtime_error on malformed UTF-8 and on nesting deeper
    // than kMaxNesting.
    static json::Document decodeBody(const QByteArray &bytes, const json::Document &empty);
    // The deepest nesting of arrays and objects in JSON text (brackets inside strings not counted),
    // or `limit` + 1 as soon as it goes beyond `limit`.
    static int nestingDepth(const QByteArray &bytes, int limit);
    // A message cut to kMaxMessageLength characters at a character boundary, "…" marking the cut.
    static QString shortMessage(const QString &message);
    // The message of a write whose war or player the service does not know.
    static QString writeNotFoundText();

private:
    enum class Verb { Get, Post, Put, Patch };
    using ErrorText = std::function<QString(int status)>;

    QCoro::Task<json::Document> send(Verb verb, QString path, ErrorText errorText, QString notFoundText,
                                     std::optional<json::Ordered> body, json::Document empty, Query query,
                                     std::chrono::milliseconds timeout);

    Timeouts m_timeouts;
    std::unique_ptr<QNetworkAccessManager> m_client;
};
