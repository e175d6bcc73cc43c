#pragma once

// The app store's update service. Only the phone builds have a store to ask: here check always
// answers false, so no update notice appears and available stays empty.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The version code of the available update, when there is one; tells its listeners when it changes.
class AvailableUpdate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    std::optional<int> value() const { return m_value; }
    // Emits changed only when the value differs from the current one.
    void setValue(std::optional<int> code);

signals:
    void changed();

private:
    std::optional<int> m_value;
};

class StoreUpdate {
public:
    // "<version code>|<milliseconds since the epoch>" of the last snooze.
    static inline const QString kSnoozeKey = QStringLiteral("store_update_snooze");
    static inline const QString kStoreName = QStringLiteral("Play Store");

    static AvailableUpdate &available();
    // Whether the pending update must be installed (the notice then cannot be dismissed).
    static bool mandatory();

    // Whether a newer version is offered; always false on this build.
    static QCoro::Task<bool> check();
    // Installs in place when the store allowed it at the last check, else opens the store page.
    static QCoro::Task<void> update();
    // Records the usage action "external_open" ("store"), opens the store application's page and,
    // when that is refused, the store's web page (a refusal there is ignored).
    static QCoro::Task<void> openStorePage();
    // Remembers the postponement of the available version; nothing without one. Write failures are
    // ignored.
    static QCoro::Task<void> snoozeCurrent();
};
