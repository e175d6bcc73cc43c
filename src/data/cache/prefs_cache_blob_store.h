#pragma once

// Texts kept as string entries of the process-wide preferences store. The filter bounds only keys()
// and clear(): reads and writes take any key.

#include "data/cache/cache_blob_store.h"

#include <functional>

class PrefsCacheBlobStore final : public CacheBlobStore {
public:
    explicit PrefsCacheBlobStore(std::function<bool(const QString &)> keyFilter);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<std::optional<QString>> readHead(QString key) override;
    QCoro::Task<void> write(QString key, QString text) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<QStringList> keys() override;
    QCoro::Task<void> clear() override;

private:
    std::function<bool(const QString &)> m_keyFilter;
};
