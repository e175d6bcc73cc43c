#pragma once

// The sheet in which compare mode picks the clan or player to compare the one on screen with:
// saved items that match the query, a remote search by name when none matches, and a new tag
// registered before it is returned. The logic lives in CompareSelectorSheetState; this view binds
// to it and rebuilds its results on every change.
//
//   [ handle ]                                         [×]   top bar 16/12/12/4
//   [⚔] Compare Clan / Select another to compare stats      header, then 12
//   [× Exit Comparator Mode                        →]        only with a compared tag, then 12
//   [🔍 Search clan by name or #tag...            ⌫]        field, then 10
//   results: saved list | search section | hint

#include "services/hub/compare_selector_state.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

class CompareSelectorSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int kListMaxHeight = 240;
    static constexpr qreal kMaxHeightShare = 0.88;

    explicit CompareSelectorSheet(CompareSelectorSheetState::Fields fields, QWidget *parent = nullptr);
    ~CompareSelectorSheet() override;

    // Opens the sheet over the context's window; resolves with a normalised tag, kClear, or none
    // when the sheet was dismissed.
    static QCoro::Task<std::optional<QString>> open(QWidget *context, CompareSelectorSheetState::Fields fields);

    CompareSelectorSheetState *state() const { return m_state; }
    QLineEdit *field() const { return m_field; }
    QWidget *results() const { return m_results; }
    QSize sizeHint() const override;

signals:
    // The result the sheet closes with (also emitted when it is not inside a sheet).
    void finished(const QString &result);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildResults();
    QWidget *savedList(const QList<TagItem> &items);
    QWidget *searchSection();
    QWidget *hint(const QString &text);
    QWidget *errorBanner();
    QWidget *leadingBadge(int thLevel);
    QWidget *tile(const QString &title, const QString &tag, const QString &clanName, int thLevel, bool active,
                  bool savedRow, std::function<void()> onTap);

    CompareSelectorSheetState *m_state;
    QLineEdit *m_field;
    QWidget *m_clear;
    QWidget *m_top = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_results;
    QVBoxLayout *m_resultsLayout;
};
