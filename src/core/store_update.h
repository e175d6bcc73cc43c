#pragma once

// The app store's update service. Only the phone builds have a store to ask: here check always
// answers false, so no update notice appears and available stays empty. parseVersion is live on
// every build (the app info reads the build number with it).

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// A version as (major, minor, patch); missing parts read as 0.
struct ParsedVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    bool operator==(const ParsedVersion &) const = default;
};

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

    // Reads "2.0.2"-style versions: the text is trimmed and cut at the first "+" or "-"; the rest
    // must be 1 to 3 "."-separated integers ("2.0" is (2, 0, 0), "2.0.2+15" is (2, 0, 2)). Anything
    // else ("2.x", "1.2.3.4", "") gives none.
    static std::optional<ParsedVersion> parseVersion(const QString &text);
};
