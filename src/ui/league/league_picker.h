#pragma once

// The league page's clan switch: a sheet with the saved clans (favourites first, the favourites'
// shortcut row), the typed tag's entry and the clans found by name; it closes with the clan to open
// (a ClanPick in its QVariant), or with nothing.

#include "services/league/clan_picker_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace clan_war_league_screen {

class ClanPickerSheet : public QWidget {
    Q_OBJECT

public:
    ClanPickerSheet(QList<TagItem> saved, QString currentTag, ClanPickerState::SearchFn search,
                    QWidget *parent = nullptr);

    ClanPickerState *state() const { return m_state; }
    QLineEdit *field() const { return m_field; }
    // The list's entries, named "pick-saved-<tag>", "pick-tag", "pick-found-<tag>".
    QList<QWidget *> entries() const;

    // Opens the sheet over the context's window; none when it closes without a clan.
    static QCoro::Task<std::optional<ClanPick>> pick(QWidget *context, QList<TagItem> saved, QString currentTag,
                                                     ClanPickerState::SearchFn search);

private:
    void rebuildList();
    void choose(const ClanPick &pick);

    ClanPickerState *m_state;
    QLineEdit *m_field = nullptr;
    QWidget *m_progress = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QPointer<QWidget> m_list;
};

} // namespace clan_war_league_screen

Q_DECLARE_METATYPE(ClanPick)
