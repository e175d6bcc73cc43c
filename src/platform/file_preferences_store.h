#pragma once

// Preferences in one JSON file. Each value is stored with its kind, so that kinds survive a restart:
// {"key":{"t":"s","v":"text"}}, with the kinds "s" (text), "b" (boolean), "i" (integer) and
// "l" (list of texts). The file is replaced atomically (QSaveFile) off the event loop; the changes
// of one event-loop turn cause one write.

#include "platform/coalescing_preferences_store.h"

#include <memory>

class FilePreferencesStore final : public CoalescingPreferencesStore {
public:
    enum class LoadStatus {
        NotLoaded,  // load() has not run
        Loaded,     // the file was read
        Missing,    // no file yet: the store starts empty
        Corrupt,    // the file is no store file: the store starts empty
        Unreadable, // the file could not be read: the store starts empty
    };

    // Reads nothing until load().
    explicit FilePreferencesStore(QString filePath);
    // Changes not yet written are written before the store goes.
    ~FilePreferencesStore() override;

    // Replaces memory by the file's values, synchronously. On Corrupt or Unreadable the store is
    // empty and the next write would replace the file: callers that must keep it decide first.
    // Entries of an unknown kind are skipped.
    LoadStatus load();
    LoadStatus loadStatus() const { return m_status; }
    QString filePath() const { return m_path; }

    // The file text for the given values.
    static QByteArray serialize(const Values &values);

protected:
    QCoro::Task<void> persist(Values snapshot) override;

private:
    class Writer;
    std::shared_ptr<Writer> m_writer;
    QString m_path;
    LoadStatus m_status = LoadStatus::NotLoaded;
    quint64 m_generation = 0;
};
