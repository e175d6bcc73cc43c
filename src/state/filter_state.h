#pragma once

// The global filters of the statistics views: the analysis period (by preset code) and its
// comparison period, war type, modality, team size and the clan scope (the active clan, clans chosen
// one by one, or every saved clan). The fields are public: screens read them, and a screen with
// filters of its own may set them directly. The setters change the state and notify first, then
// write; their task completes when the write is done and fails when it fails.

#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/war_type_filter.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class PreferencesStore;

class FilterState : public QObject {
    Q_OBJECT

public:
    static inline const QString kPresetKey = QStringLiteral("global_filter_preset_v2");
    static inline const QString kWarTypeKey = QStringLiteral("global_filter_wartype_v2");
    static inline const QString kModalityKey = QStringLiteral("global_filter_modality_v2");
    static inline const QString kTeamSizeKey = QStringLiteral("global_filter_teamsize_v2");
    static inline const QString kAllClansKey = QStringLiteral("global_filter_all_clans_v2");
    static inline const QString kSelectedClansKey = QStringLiteral("global_filter_selected_clans_v2");

    // Preset codes: the current month, the previous month, the last 7 and the last 30 days.
    static inline const QString kPresetMonth = QStringLiteral("month");
    static inline const QString kPresetLast = QStringLiteral("last");
    static inline const QString kPresetWeek = QStringLiteral("7");
    static inline const QString kPresetThirty = QStringLiteral("30");

    // Defaults; nothing is read. Over the process-wide store, looked up at each use.
    explicit FilterState(QObject *parent = nullptr);
    // Over the given store, which must outlive the object.
    explicit FilterState(PreferencesStore &store, QObject *parent = nullptr);

    DatePeriod period = DatePeriod::currentMonth();
    // The code that produced `period`.
    QString preset = kPresetMonth;
    // Whether the comparison period follows `period`.
    bool compareEnabled = true;
    // `preset` was set by applyMonthFallback, not by the user.
    bool presetFromFallback = false;
    // The user chose "month" explicitly during the life of this object.
    bool monthChosenByUser = false;
    WarTypeFilter warType = WarTypeFilter::all;
    std::optional<Modality> modality;
    // Wars of this size against this size.
    std::optional<int> teamSize;
    // Tags in the order chosen, each once.
    QStringList selectedClans;
    // Every saved clan is in scope.
    bool allClans = false;

    // The period compared with; on first read the period before `period`.
    const DatePeriod &comparePeriod() const;

    // Reads the stored filters, then notifies. A read that fails (PreferencesError, e.g. a value of
    // the wrong kind) throws: the fields read before it keep their new values, and nothing is
    // notified.
    QCoro::Task<void> load();

    // Acts when the code differs from `preset` or the preset came from the fallback.
    QCoro::Task<void> setPreset(QString code);
    // Each acts only when the value differs; all and none remove the key.
    QCoro::Task<void> setWarType(WarTypeFilter value);
    QCoro::Task<void> setModality(std::optional<Modality> value);
    QCoro::Task<void> setTeamSize(std::optional<int> value);
    // `specific` (copied, order kept) becomes the selection; none empties it.
    QCoro::Task<void> setClanSelectionMode(bool all, std::optional<QStringList> specific = std::nullopt);
    // Adds "#TAG" at the end, or removes "#TAG" and "TAG" when the tag is selected; clears allClans.
    QCoro::Task<void> toggleClan(QString tag);
    // Back to the defaults and the current month; the compare flag and monthChosenByUser stay.
    QCoro::Task<void> resetAll();

    // "month" becomes the last 30 days while the user has not chosen "month"; nothing is written.
    void applyMonthFallback();
    // Nothing is written.
    void toggleCompare();

    // Whether the tag is selected, with or without "#", in any case.
    bool isClanSelected(const QString &tag) const;
    // 0 to 5: team size, modality, war type, a preset other than "month" unless from the fallback,
    // and a clan scope other than the active clan.
    int activeFilterCount() const;
    // The clans a summary is built for; none when there is no clan to build for.
    std::optional<QStringList> resolveClans(const std::optional<QString> &activeTag, bool allowMultiple,
                                            const QStringList &savedTags) const;
    // The one selected clan, normalised, when it is among the saved tags.
    std::optional<QString> singleClanAmong(const QStringList &savedTags) const;

signals:
    // After load and after every change.
    void changed();

private:
    PreferencesStore &store() const;
    void applyPresetPeriod(const QString &code);
    // Starts the writes of the clan scope, in order.
    std::vector<QCoro::Task<void>> saveClanFilters();
    static QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> writes);

    PreferencesStore *m_store = nullptr;
    mutable std::optional<DatePeriod> m_comparePeriod;
};
