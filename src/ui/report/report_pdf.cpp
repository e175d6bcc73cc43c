/*
 * Produces the PDF bytes of a report in two stages. build() is a coroutine that gathers into a Job
 * what the render needs: resource files, pictures, language and time. It then hands a closure
 * owning that Job to a worker, where render() sets the language, has the factory create the report
 * and returns its document. The pictures go through download(), which turns a refused address, a
 * failed transfer or an oversized body into an empty optional, so one bad picture does not stop
 * the export.
 */
#include "ui/report/report_pdf.h"

#include "core/async/worker.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "ui/report/report_base.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace report {

namespace {

QByteArray readFont(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Fonte do relatório indisponível: %1 (%2)")
                                     .arg(path, file.errorString())
                                     .toStdString());
    return file.readAll();
}

// The job's language for this thread while the render runs; the caller's afterwards.
class LanguageScope {
public:
    explicit LanguageScope(const QString &code) : m_previous(L10n::lang())
    {
        L10n::setLang(code == QLatin1String("en") || code == QLatin1String("es") ? code : QStringLiteral("pt"));
    }
    ~LanguageScope() { L10n::setLang(m_previous); }
    LanguageScope(const LanguageScope &) = delete;
    LanguageScope &operator=(const LanguageScope &) = delete;

private:
    QString m_previous;
};

} // namespace

QCoro::Task<std::optional<QByteArray>> download(std::optional<QString> address, int timeoutMs)
{
    if (!address || address->trimmed().isEmpty())
        co_return std::nullopt;
    const QUrl url(address->trimmed(), QUrl::StrictMode);
    // A picture address from the service never reads local files or other schemes.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        co_return std::nullopt;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QPointer<QNetworkReply> reply = manager.get(request);
    bool tooLarge = false;
    // A declared length over the limit stops the transfer early; when the server declares none,
    // total is -1 and the received count catches it. Aborting finishes the reply, which resumes
    // the wait below.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&tooLarge, r = reply.data()](qint64 received, qint64 total) {
        if (received > kImageMaxBytes || total > kImageMaxBytes) {
            tooLarge = true;
            r->abort();
        }
    });
    // The transfer time-out only counts silence; this one bounds the whole request.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(timeoutMs);
    co_await qCoro(reply.data()).waitForFinished();
    deadline.stop();
    // The QPointer is null if the reply was destroyed while this coroutine was suspended.
    if (!reply)
        co_return std::nullopt;
    std::optional<QByteArray> out;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!tooLarge && reply->error() == QNetworkReply::NoError && status == 200) {
        QByteArray body = reply->readAll();
        if (!body.isEmpty() && body.size() <= kImageMaxBytes)
            out = std::move(body);
    }
    reply->deleteLater();
    co_return out;
}

QByteArray render(const Job &job, const ReportFactory &factory)
{
    // Declared before the factory runs, so texts made while the report is constructed are already
    // in the job's language, and restored only after document() has returned or thrown.
    const LanguageScope language(job.language);
    std::unique_ptr<ReportBase> report = factory(job);
    if (!report)
        throw std::invalid_argument("Relatório desconhecido");
    return report->document();
}

QCoro::Task<QByteArray> build(ReportRecord data, QList<std::optional<QString>> addresses, ReportFactory factory,
                              Assets assets)
{
    Job job{std::move(data), {}, {}, {}, {}, std::nullopt, {}, {}, {}};
    if (QFile icon(assets.icon); icon.open(QIODevice::ReadOnly))
        job.icon = icon.readAll();
    job.regularFont = readFont(assets.regular);
    job.boldFont = readFont(assets.bold);
    job.blackFont = readFont(assets.black);
    job.lilitaFont = readFont(assets.lilita);

    // Every download starts before the first is awaited.
    std::vector<QCoro::Task<std::optional<QByteArray>>> downloads;
    // A QCoro task runs at once up to its first suspension, so this loop sends the requests. The
    // loop below awaits them in the same order, so images[i] belongs to addresses[i] and a picture
    // that failed keeps its place as an empty entry.
    for (const std::optional<QString> &address : addresses)
        downloads.push_back(download(address));
    for (auto &task : downloads)
        job.images.append(co_await std::move(task));

    // Copied on this side because the worker sets its own language from the job.
    job.language = L10n::lang();
    job.now = Clock::current().now();
    auto renderJob = [job = std::move(job), factory = std::move(factory)] { return render(job, factory); };
    co_return co_await worker::runLong(renderJob);
}

} // namespace report
