#include "platform/keychain_protected_store.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Jobs are deleted by us, on the event loop, after their result has been read.
struct LaterDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template <typename J>
using JobPtr = std::unique_ptr<J, LaterDeleter>;

template <typename J>
JobPtr<J> makeJob(const QString &key)
{
    JobPtr<J> job(new J(KeychainProtectedStore::kService));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and completes when it has finished.
QCoro::Task<void> run(QKeychain::Job *job)
{
    // Listening starts before the job does, so that no finish can be missed.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

// Names the operation, the key and the keychain's own description; the job holds no secret in it.
ProtectedStoreError failure(const char *operation, const QKeychain::Job &job)
{
    return ProtectedStoreError(QStringLiteral("keychain: %1 of \"%2\" failed (error %3: %4)")
                                   .arg(QLatin1String(operation), job.key())
                                   .arg(int(job.error()))
                                   .arg(job.errorString())
                                   .toStdString());
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainProtectedStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        throw failure("read", *job);
    }
}

QCoro::Task<void> KeychainProtectedStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw failure("write", *job);
}

QCoro::Task<void> KeychainProtectedStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure("remove", *job);
}
