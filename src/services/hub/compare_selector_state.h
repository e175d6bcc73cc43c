#pragma once

// What the compare selector sheet holds and does, without widgets: the query as typed, the saved
// items that match it, the debounced remote search (only the newest query's answer is applied),
// the registration of a new tag and the sheet's result. The view binds to `changed` and forwards
// the user's intents; `closeRequested` carries the result: a tag, or kClear to leave compare mode.

#include "core/tag_form.h"
#include "data/models/profiles.h"
#include "services/accounts/tag_search_model.h"
#include "state/tag_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class SavedTagsState;

class CompareSelectorSheetState : public QObject, public TagSearchFront {
    Q_OBJECT

public:
    using RegisterFn = std::function<QCoro::Task<void>(QString tag)>;
    using SearchFn = std::function<QCoro::Task<QList<SearchHit>>(QString query)>;

    static inline const QString kClear = QStringLiteral("__CLEAR__");
    static constexpr int kDebounceMs = 450; // TagSearchModel::kDebounceMs
    static constexpr int kMinQuery = 3;     // TagSearchModel::kMinQuery

    struct Fields {
        SavedTagsState *savedTags = nullptr; // must outlive the state
        bool isClan = true;
        std::optional<QString> activeTag;
        std::optional<QString> compareTag;
        RegisterFn onRegister;
        SearchFn onSearch;
    };

    explicit CompareSelectorSheetState(Fields fields, QObject *parent = nullptr);
    ~CompareSelectorSheetState() override;

    const Fields &fields() const { return m_fields; }
    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> lastSubmitted() const { return m_lastSubmitted; }
    // The answer for the current query, without the item on screen.
    std::optional<QList<SearchHit>> hits() const;

    // "clã" / "clan" / "clan" or "jogador" / "player" / "jugador".
    QString noun() const;
    // The trimmed query looks like a new tag (tag_form::looksLikeTag).
    bool queryLooksLikeTag() const;

    // --- Intents.
    void onQueryChanged(const QString &text);
    // The shown saved items but the one on screen that match the trimmed, lower-cased query by
    // name (or tag when unnamed), tag or clan name.
    QList<TagItem> localMatches() const;
    QCoro::Task<void> searchRemote(QString query);
    QCoro::Task<void> submitNewTag(QString text);
    QCoro::Task<void> addHit(SearchHit hit);
    // A tap on a saved row: closes with its tag as stored, registers nothing.
    void pickSaved(const TagItem &item);
    // The exit row: closes with kClear.
    void clearCompare();
    // "Try again": submits lastSubmitted again.
    void retry();
    bool isActive(const QString &tag) const;

signals:
    void changed();
    void closeRequested(const QString &result);

private:
    void close(const QString &result);

    Fields m_fields;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_lastSubmitted;
    bool m_closed = false;
};
