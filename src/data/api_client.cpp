#include "data/api_client.h"

#include "core/app_config.h"
#include "core/app_info.h"
#include "core/async/worker.h"
#include "core/gzip_inflate.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "data/api_exception.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <stdexcept>
#include <variant>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

std::atomic<int> s_workerDecodes{0};

constexpr int kIdleConnectionSeconds = 40;

QString withStatus(const QString &prefix, int status)
{
    return prefix + QString::number(status) + QStringLiteral(").");
}

QString communicationError(int status)
{
    return withStatus(L10n::tr("Erro na comunicação (", "Communication error (", "Error de comunicación ("),
                      status);
}

QString processingError(int status)
{
    return withStatus(L10n::tr("Erro ao processar requisição (", "Error processing request (",
                               "Error al procesar la solicitud ("),
                      status);
}

QString savingError(int status)
{
    return withStatus(
        L10n::tr("Erro ao salvar informações (", "Error saving data (", "Error al guardar los datos ("),
        status);
}

QString recordNotFound()
{
    return L10n::tr("Registro não encontrado.", "Record not found.", "Registro no encontrado.");
}

QString unexpectedReply()
{
    return L10n::tr("Resposta inesperada do servidor.", "Unexpected response from the server.",
                    "Respuesta inesperada del servidor.");
}

QString replyTooLarge()
{
    return L10n::tr("Resposta do servidor grande demais.", "The server's response is too large.",
                    "La respuesta del servidor es demasiado grande.");
}

QString networkRequestFailed()
{
    return L10n::tr("Falha na requisição de rede.", "Network request failed.", "Falló la solicitud de red.");
}

QString unexpectedError(const QString &description)
{
    return L10n::tr("Erro inesperado: ", "Unexpected error: ", "Error inesperado: ") + description;
}

bool isBlank(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (!QChar::isSpace(uchar(c)))
            return false;
    }
    return true;
}

const json::Document &okDocument()
{
    static const json::Document doc = json::Document::parseOrNull(R"({"ok":true})");
    return doc;
}

// Failures the socket reports: no connection, reset, unreachable host, failed name look-up.
bool isSocketFailure(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// TLS and HTTP protocol failures end in the "unexpected" row, still as transport failures.
bool isTlsOrProtocolFailure(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

QByteArray encodedQuery(const ApiClient::Query &query)
{
    QByteArray out;
    for (const auto &[key, value] : query) {
        if (!out.isEmpty())
            out += '&';
        // Everything but the unreserved characters is encoded: "#" as %23, "+" as %2B.
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

ApiException errorForStatus(int status, const QByteArray &body, const QString &notFoundText,
                            const std::function<QString(int)> &errorText)
{
    QString message = status == 404 ? notFoundText : errorText(status);
    std::optional<QString> reason;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(body);
    if (!utf8.hasError()) {
        const QByteArray bytes = text.toUtf8();
        if (const auto doc = json::Document::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
            doc && doc->root().is_object()) {
            if (const auto m = json::member(doc->root(), "message"))
                message = ApiClient::shortMessage(json::textForm(*m));
            if (const auto r = json::member(doc->root(), "reason"))
                reason = ApiClient::shortMessage(json::textForm(*r));
        }
    }
    if (status == 503 && reason == QLatin1String("upstreamUnavailable")) {
        message =
            L10n::tr("O Tarvok of Clans não está respondendo agora. Tente de novo em instantes.",
                     "Tarvok of Clans is not responding right now. Try again shortly.",
                     "Tarvok of Clans no está respondiendo ahora. Inténtalo de nuevo en unos instantes.");
    }
    return ApiException(message, status, reason, false);
}

} // namespace

namespace {

// Takes a reply's body as it arrives, at most kBodySliceBytes per event, into one buffer reserved
// for the announced length: no event copies (or inflates) much of a large body, and the pieces the
// library hands over are copied once. A body announced or grown beyond the cap stops the download.
class BodyReader final : public QObject {
public:
    static constexpr qint64 kBodySliceBytes = 64 * 1024;

    // What the library holds of a body before it stops reading the socket: a body refused at the cap
    // has cost the loop no more than this.
    static constexpr qint64 kLibraryBufferBytes = 4 * kBodySliceBytes;

    explicit BodyReader(QNetworkReply *reply) : QObject(reply), m_reply(reply)
    {
        reply->setReadBufferSize(kLibraryBufferBytes);
        // A body announced beyond the cap is refused with its headers, before any of it is read.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            if (m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > ApiClient::kMaxReplyBytes)
                refuse();
        });
        connect(reply, &QNetworkReply::readyRead, this, [this] { takeSlice(); });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
            if (got > ApiClient::kMaxReplyBytes || total > ApiClient::kMaxReplyBytes)
                refuse();
        });
    }

    bool tooLarge() const { return m_tooLarge; }
    QByteArray takeBody() { return std::move(m_body); }

    // Takes one slice of what the reply holds and has the rest taken in a later event; the bytes
    // taken (0 when nothing was there or the body was refused).
    qint64 takeSlice()
    {
        if (m_tooLarge)
            return 0;
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > ApiClient::kMaxReplyBytes) {
            refuse();
            return 0;
        }
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return 0;
        if (m_body.isEmpty() && announced > 0)
            m_body.reserve(qsizetype(announced));
        const qsizetype start = m_body.size();
        const qint64 want = std::min(available, kBodySliceBytes);
        m_body.resize(start + qsizetype(want));
        const qint64 got = m_reply->read(m_body.data() + start, want);
        m_body.resize(start + qsizetype(std::max<qint64>(got, 0)));
        if (m_body.size() > ApiClient::kMaxReplyBytes) {
            refuse();
            return 0;
        }
        if (got > 0 && !m_slicePosted && m_reply->bytesAvailable() > 0) {
            m_slicePosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_slicePosted = false;
                    takeSlice();
                },
                Qt::QueuedConnection);
        }
        return std::max<qint64>(got, 0);
    }

private:
    void refuse()
    {
        if (m_tooLarge)
            return;
        m_tooLarge = true;
        m_body = QByteArray();
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_slicePosted = false;
};

// The decoded reply, or nothing when it could not be decoded.
using DecodeOutcome = std::optional<json::Document>;

DecodeOutcome decodeOutcome(const QByteArray &bytes, const json::Document &empty)
{
    try {
        return ApiClient::decodeBody(bytes, empty);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}


} // namespace

ApiClient::ApiClient() : ApiClient(Timeouts{}) {}

ApiClient::ApiClient(Timeouts timeouts)
    : m_timeouts(timeouts), m_client(std::make_unique<QNetworkAccessManager>())
{}

ApiClient::~ApiClient()
{
    // Requests still under way end as failures; their coroutines no longer touch this client. The
    // replies outlive the manager: their coroutines resume from the event loop and delete them.
    const auto replies = m_client->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        reply->abort();
        reply->setParent(nullptr);
    }
}

QCoro::Task<json::Document> ApiClient::get(const QString &path, Query query)
{
    return send(Verb::Get, path, communicationError, recordNotFound(), std::nullopt, json::Document(),
                std::move(query), m_timeouts.get);
}

QCoro::Task<json::Document> ApiClient::getSlow(const QString &path, Query query)
{
    return send(Verb::Get, path, communicationError, recordNotFound(), std::nullopt, json::Document(),
                std::move(query), m_timeouts.getSlow);
}

QCoro::Task<json::Document> ApiClient::post(const QString &path, std::optional<json::Ordered> body)
{
    return send(Verb::Post, path, processingError, recordNotFound(), std::move(body), okDocument(), {},
                m_timeouts.post);
}

QCoro::Task<json::Document> ApiClient::put(const QString &path, json::Ordered body)
{
    return send(Verb::Put, path, savingError, writeNotFoundText(), std::move(body), okDocument(), {},
                m_timeouts.put);
}

QString ApiClient::writeNotFoundText()
{
    return L10n::tr("Registro de guerra ou jogador não encontrado.", "War or player record not found.",
                    "Registro de guerra o jugador no encontrado.");
}

int ApiClient::workerDecodes()
{
    return s_workerDecodes.load();
}

int ApiClient::nestingDepth(const QByteArray &bytes, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return limit + 1;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

QString ApiClient::shortMessage(const QString &message)
{
    if (message.size() <= kMaxMessageLength)
        return message;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, message);
    graphemes.setPosition(int(kMaxMessageLength));
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    const qsizetype cut = std::max<qsizetype>(graphemes.position(), 0);
    return message.left(cut).trimmed() + QChar(0x2026);
}

json::Document ApiClient::decodeBody(const QByteArray &bytes, const json::Document &empty)
{
    if (!simdjson::validate_utf8(bytes.constData(), size_t(bytes.size())))
        throw std::runtime_error("invalid UTF-8");
    if (isBlank(bytes))
        return empty;
    if (nestingDepth(bytes, kMaxNesting) > kMaxNesting)
        throw std::runtime_error("nested too deeply");
    if (auto doc = json::Document::parse(std::string_view(bytes.constData(), size_t(bytes.size()))))
        return *doc;
    json::Ordered status;
    status["status"] = QString::fromUtf8(bytes).trimmed().toStdString();
    return json::Document::parseOrNull(json::dump(status));
}

QCoro::Task<json::Document> ApiClient::send(Verb verb, QString path, ErrorText errorText,
                                            QString notFoundText, std::optional<json::Ordered> body,
                                            json::Document empty, Query query,
                                            std::chrono::milliseconds timeout)
{
    QUrl url(AppConfig::apiBaseUrl() + path);
    if (!query.empty())
        url.setQuery(QString::fromLatin1(encodedQuery(query)), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
                         kIdleConnectionSeconds);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Asked for here, the library hands the body over as it came instead of inflating it on the
    // loop: it is inflated on a worker below.
    request.setRawHeader("Accept-Encoding", "gzip");
    const QString version = AppInfo::full();
    if (!version.isEmpty()) {
        request.setRawHeader("X-App-Version", version.toUtf8());
        request.setRawHeader("X-App-Platform", AppInfo::platform().toUtf8());
    }
    QByteArray payload;
    if (verb != Verb::Get) {
        request.setRawHeader("accept", "*/*");
        request.setRawHeader("Content-Type", "application/json");
        if (body)
            payload = QByteArray::fromStdString(json::dump(*body));
    }

    QNetworkReply *reply = nullptr;
    switch (verb) {
    case Verb::Get:
        reply = m_client->get(request);
        break;
    case Verb::Post:
        reply = m_client->post(request, payload);
        break;
    case Verb::Put:
        reply = m_client->put(request, payload);
        break;
    case Verb::Patch:
        reply = m_client->sendCustomRequest(request, "PATCH", payload);
        break;
    }

    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(timeout);

    auto *reader = new BodyReader(reply);

    // From here on only the reply and the coroutine's own values are used: the client may be gone.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    timer->stop();
    // What the reply still holds is taken a slice per event as well; the reply stays until then.
    while (reader->takeSlice() > 0)
        co_await QCoro::sleepFor(0ms);
    reply->deleteLater();

    const auto error = reply->error();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reader->tooLarge())
        throw ApiException(replyTooLarge());
    const QByteArray bytes = reader->takeBody();

    if (*timedOut) {
        throw ApiException(L10n::tr("O servidor demorou para responder. Tente de novo.",
                                    "The server took too long to respond. Try again.",
                                    "El servidor tardó en responder. Inténtalo de nuevo."),
                           std::nullopt, std::nullopt, true);
    }
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool gzipped = (encoding == "gzip" || encoding == "x-gzip") && !bytes.isEmpty();
    if (status >= 400) {
        // Only a short error text is worth inflating, and that takes no time on the loop.
        QByteArray text = bytes;
        if (gzipped) {
            auto inflated = gzip::inflate(bytes, kInlineDecodeLimit);
            text = std::holds_alternative<QByteArray>(inflated) ? std::get<QByteArray>(std::move(inflated))
                                                                : QByteArray();
        }
        throw errorForStatus(status, text, notFoundText, errorText);
    }
    // A status below 400 does not make a reply whole: a reset mid-body, a redirect loop or a body
    // that does not decompress fail in transport whatever status came first.
    // A body shorter than its announced length was cut off, even when the library let it pass.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool cutOff =
        error == QNetworkReply::NoError && announced.isValid() && bytes.size() < announced.toLongLong();
    if (!statusAttr.isValid() || error != QNetworkReply::NoError || cutOff) {
        if (isSocketFailure(error) || cutOff) {
            throw ApiException(
                L10n::tr("Não foi possível conectar ao servidor. Verifique se a API está ativa.",
                         "Could not connect to the server. Check that the API is up.",
                         "No se pudo conectar al servidor. Verifica que la API esté activa."),
                std::nullopt, std::nullopt, true);
        }
        if (isTlsOrProtocolFailure(error))
            throw ApiException(unexpectedError(reply->errorString()), std::nullopt, std::nullopt, true);
        throw ApiException(networkRequestFailed(), std::nullopt, std::nullopt, true);
    }

    // An encoding that was not asked for cannot be read.
    if (!encoding.isEmpty() && encoding != "identity" && !gzipped && !bytes.isEmpty())
        throw ApiException(networkRequestFailed(), std::nullopt, std::nullopt, true);

    // Decoding failures come back as values: the throw happens here, outside any awaiting.
    DecodeOutcome outcome;
    if (gzipped) {
        s_workerDecodes.fetch_add(1);
        using Unpacked = std::variant<DecodeOutcome, gzip::InflateFailure>;
        const auto job = [bytes, empty]() -> Unpacked {
            auto inflated = gzip::inflate(bytes, kMaxReplyBytes);
            if (const auto *failure = std::get_if<gzip::InflateFailure>(&inflated))
                return *failure;
            return decodeOutcome(std::get<QByteArray>(inflated), empty);
        };
        Unpacked unpacked = co_await worker::run(job);
        if (const auto *failure = std::get_if<gzip::InflateFailure>(&unpacked)) {
            if (*failure == gzip::InflateFailure::TooLarge)
                throw ApiException(replyTooLarge());
            // A body that does not inflate is broken in transport.
            throw ApiException(networkRequestFailed(), std::nullopt, std::nullopt, true);
        }
        outcome = std::get<DecodeOutcome>(std::move(unpacked));
    } else if (bytes.size() > kInlineDecodeLimit) {
        s_workerDecodes.fetch_add(1);
        const auto job = [bytes, empty] { return decodeOutcome(bytes, empty); };
        outcome = co_await worker::run(job);
    } else {
        outcome = decodeOutcome(bytes, empty);
    }
    if (!outcome)
        throw ApiException(unexpectedReply(), std::nullopt, std::nullopt, false);
    co_return std::move(*outcome);
}
