#pragma once

// The process-wide lists of known army slugs and base-style slugs that the tagging sheets offer,
// starting from built-in defaults, kept in the preferences and grown by the slugs found in war data.
// It also owns the slug rule (normalize) and the display rule (label) of army and base-style texts.
// No operation reports an error: reading failures give the defaults, writing failures are ignored.

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

class PreferencesStore;

class TacticalCatalog : public QObject {
    Q_OBJECT

public:
    static inline const QString kArmiesKey = QStringLiteral("tactical_catalog_armies_v1");
    static inline const QString kBasesKey = QStringLiteral("tactical_catalog_bases_v1");

    // The process-wide catalog, created on first use over PreferencesStore::instance().
    static TacticalCatalog &instance();

    // A catalog over the process-wide store, looked up at each use.
    TacticalCatalog();
    // A catalog over the given store, which must outlive it.
    explicit TacticalCatalog(PreferencesStore &store);

    static QStringList defaultArmies();
    static QStringList defaultBaseStyles();

    bool isLoaded() const { return m_loaded; }
    QStringList armies() const { return m_armies; }
    QStringList baseStyles() const { return m_bases; }

    // Reads both lists when not loaded yet; notifies (also when nothing changed).
    QCoro::Task<void> load();
    // Reads the lists again.
    QCoro::Task<void> reload();
    // Adds the label's slug at the front when new; completes with the slug (empty for an unusable
    // label, which changes nothing).
    QCoro::Task<QString> addArmy(QString label);
    QCoro::Task<QString> addBaseStyle(QString label);
    QCoro::Task<void> removeArmy(QString label);
    QCoro::Task<void> removeBaseStyle(QString label);
    QCoro::Task<void> resetToDefaults();
    // Appends every new slug at the end; null or unusable texts are skipped.
    QCoro::Task<void> ingestFromApi(QStringList armyTexts, QStringList baseStyleTexts);

    // Slugs follow tactical_slug::normalize.

signals:
    // After every change of the lists or of the loaded state.
    void changed();

private:
    PreferencesStore &store() const;
    QCoro::Task<QString> add(QStringList TacticalCatalog::*list, QString label);
    QCoro::Task<void> removeFrom(QStringList TacticalCatalog::*list, QString label);
    QCoro::Task<void> persist();

    PreferencesStore *m_store = nullptr;
    QStringList m_armies;
    QStringList m_bases;
    bool m_loaded = false;
};
