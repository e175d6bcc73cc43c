#pragma once

// The in-memory side shared by the preferences stores: values kept in a map, and writes coalesced,
// so that every change made during one turn of the event loop is persisted by one call of persist()
// on a later turn. All tasks of that turn complete (or fail) together once it is done.

#include "platform/preferences_store.h"

#include <QMap>

#include <memory>

class CoalescingPreferencesStore : public PreferencesStore {
public:
    ~CoalescingPreferencesStore() override;

    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;

    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> setBool(QString key, bool value) override;
    QCoro::Task<void> setInt(QString key, qint64 value) override;
    QCoro::Task<void> setStringList(QString key, QStringList value) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<void> clear() override;

    using Values = QMap<QString, PreferencesValue>;

protected:
    CoalescingPreferencesStore();

    // Persists a snapshot of all values; runs on the event loop. The task must not use the store
    // after its first suspension: the store may be destroyed while it runs.
    virtual QCoro::Task<void> persist(Values snapshot) = 0;
    // Called before every read; throws to make reads fail.
    virtual void checkReadable() const {}

    const Values &values() const { return m_values; }
    void replaceValues(Values values) { m_values = std::move(values); }
    int writeRequests() const { return m_writeRequests; }

    struct Batch;
    // The changes not yet handed to persist(), if any; the caller completes them with
    // completeLater(). For destructors that persist synchronously.
    std::shared_ptr<Batch> takePending();
    static void completeLater(std::shared_ptr<Batch> batch, std::exception_ptr error);

private:
    struct FlushState;
    template <typename T>
    std::optional<T> get(const QString &key, const char *kind) const;
    QCoro::Task<void> change(QString key, std::optional<PreferencesValue> value);
    static QCoro::Task<void> flush(std::shared_ptr<FlushState> state);
    static QCoro::Task<void> awaitBatch(std::shared_ptr<Batch> batch);

    Values m_values;
    std::shared_ptr<FlushState> m_flush;
    int m_writeRequests = 0;
};
