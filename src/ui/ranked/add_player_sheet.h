#pragma once

// The sheet in which the ranked league screen picks another player: to add to the comparison or to
// switch to. Favourites as quick picks, the saved players filtered as the user types, the service's
// players after a pause, and a typed tag; a picked player out of the Legend leagues is refused with
// a notice.
//
//   Add to comparison                                  (title 16)
//   ┌ 🔍 Search by name, clan or #tag ………………… ✕ ┐     (14-px corners, accent border focused)
//   [ⓘ #TAG is not in Legend I, II or III: …]           (warn 12 %)
//   list (≤ 55 % of the window):
//     Favorites  (★ Ana) (★ Bo)
//     Typed tag       [+👤] Add #2PPQ
//     Saved players   [★] Ana / #TAG · TH 16 · Clan / 🏆 Legend II
//     In the database [🌐] Bo / #TAG · TH 15 · Clan   (spinner while searching)
//     hint

#include "services/ranked/add_player_sheet_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class TextLabel;

namespace ranked_league_screen {

// The league of a row: the league icon (or a trophy), the league's name or "unranked", and
// "· no data" for a league without ranked data.
class LeagueLine : public QWidget {
    Q_OBJECT

public:
    explicit LeagueLine(const PlayerProfile &profile, QWidget *parent = nullptr);
};

class AddPlayerSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kListShare = 0.55;

    explicit AddPlayerSheet(AddPlayerSheetState::Inputs inputs, QWidget *parent = nullptr);

    // Opens the sheet over the context's window; the picked tag, or none when dismissed.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, AddPlayerSheetState::Inputs inputs);

    AddPlayerSheetState *state() const { return m_state; }
    QLineEdit *field() const { return m_field; }
    QWidget *notice() const { return m_notice; }
    // The rows now listed, by object name "row-<TAG>".
    QWidget *row(const QString &tag) const;
    QStringList sectionTitles() const { return m_sections; }
    std::optional<QString> hintText() const { return m_hint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void fitList();
    QWidget *tile(const QString &icon, const QString &title, const QString &tag, const QString &clan, int townHall);
    void section(const QString &title);

    AddPlayerSheetState *m_state;
    QLineEdit *m_field;
    QWidget *m_clear;
    QWidget *m_notice;
    TextLabel *m_noticeText;
    QScrollArea *m_list;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QStringList m_sections;
    std::optional<QString> m_hint;
};

} // namespace ranked_league_screen
