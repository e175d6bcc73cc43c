#pragma once

// The typed key-value preferences store. Reads answer from memory at once; writes change memory at
// once and return a task that completes when the change is persisted, or fails when it could not be
// (memory keeps the change either way).

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <variant>

// A read or a write of the store failed.
class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key was read as one kind while it holds a value of another kind.
class PreferencesTypeError : public PreferencesError {
public:
    using PreferencesError::PreferencesError;
};

// One stored value: text, boolean, integer or list of texts.
using PreferencesValue = std::variant<QString, bool, qint64, QStringList>;

class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // Absent when the key holds nothing; PreferencesTypeError when it holds another kind.
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;
    virtual bool contains(const QString &key) const = 0;
    // Every key that holds a value, in no defined order.
    virtual QStringList keys() const = 0;

    virtual QCoro::Task<void> setString(QString key, QString value) = 0;
    virtual QCoro::Task<void> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<void> setInt(QString key, qint64 value) = 0;
    virtual QCoro::Task<void> setStringList(QString key, QStringList value) = 0;
    // Removing a missing key is no error.
    virtual QCoro::Task<void> remove(QString key) = 0;
    virtual QCoro::Task<void> clear() = 0;

    // The process-wide store that the application sets at start. Until one is set, a store in
    // memory only (nothing survives the process).
    static PreferencesStore &instance();
    // Not owned; nullptr restores the in-memory default.
    static void setInstance(PreferencesStore *store);
};

// Makes a store the process-wide one for its lifetime, then restores the previous one.
class ScopedPreferencesOverride {
public:
    explicit ScopedPreferencesOverride(PreferencesStore &store);
    ~ScopedPreferencesOverride();
    ScopedPreferencesOverride(const ScopedPreferencesOverride &) = delete;
    ScopedPreferencesOverride &operator=(const ScopedPreferencesOverride &) = delete;

private:
    PreferencesStore *m_previous;
};
