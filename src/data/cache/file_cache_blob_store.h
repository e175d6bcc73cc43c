#pragma once

// A folder with one file per key: the key percent-encoded, then ".json". A write goes to a
// temporary file beside it that then replaces the key's file in one step, so readers see the old
// or the new whole text. File work runs on pool threads; a write called before a clear never puts
// its file in place after it.

#include "data/cache/cache_blob_store.h"

#include <QByteArray>
#include <QDateTime>

#include <memory>
#include <optional>

class FileCacheBlobStore final : public CacheBlobStore {
public:
    // The folder need not exist; the first write creates it.
    explicit FileCacheBlobStore(QString directory);

    QString directory() const { return m_directory; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<std::optional<QString>> readHead(QString key) override;
    QCoro::Task<void> write(QString key, QString text) override;
    // Fails on bytes that are not UTF-8, as read() does; a leading byte order mark is dropped.
    QCoro::Task<std::optional<QByteArray>> readUtf8(QString key) override;
    QCoro::Task<void> writeUtf8(QString key, QByteArray bytes) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<QStringList> keys() override;
    // Moves the folder aside at once and deletes it on a pool thread.
    QCoro::Task<void> clear() override;
    // Removes the temporary files of writes that never finished, those older than this store, and
    // folders that a clear moved aside and did not finish deleting.
    QCoro::Task<void> removeLeftovers() override;

    // Makes every later write fail after its temporary file is written and before the rename.
    void setFailBeforeReplaceForTesting(bool fail) { m_failBeforeReplace = fail; }

    // Keeps ASCII letters, digits and - _ . ! ~ ' ( ); every other byte of the UTF-8 form becomes
    // %XX (upper-case hex). "*" is encoded too: it is not allowed in Windows file names.
    static QString encodeKey(const QString &key);
    // Any %XX decodes; nullopt for a broken escape or bytes that are not UTF-8.
    static std::optional<QString> decodeKey(const QString &name);
    // The path of the key's file.
    QString fileOf(const QString &key) const;

private:
    struct Wipes;

    QString m_directory;
    std::shared_ptr<Wipes> m_wipes;
    QDateTime m_createdAt;
    bool m_failBeforeReplace = false;
};
