#pragma once

// The accounts sheet over one saved-tags store ("My clans" or "My players"): the saved entries
// that match the query (favourites row, rows with star and delete buttons, choose by tap), the
// service's results under them, and adding by tag; a failed add shows a red banner with "Try
// again" under the body. The logic lives in AccountSheetState; this view binds to it and rebuilds
// its results on every change.
//
//   [        handle        ]                       [×]   top bar 16/10/12/4
//   My clans                                 3 clan(s)   title row, then 12
//   [🔍 Search clan by name or #tag...            ⌫]    field, then 12
//   results: favourites + saved list (<= 280) + Found | not-saved section | hint
//   [! error text                         Try again]    banner, outside the scrolling body

#include "services/accounts/account_sheet_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AnimationController;
class HomeShellState;
class QLineEdit;
class QVBoxLayout;
struct AccountsRequest;

class AccountSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int kListMaxHeight = 280;
    static constexpr qreal kMaxHeightShare = 0.88;
    static constexpr int kBannerMs = 200;

    explicit AccountSheet(AccountSheetState::Fields fields, QWidget *parent = nullptr);
    ~AccountSheet() override;

    // Opens the sheet for the shell's request over the context's window, inside a usage screen
    // named by the request; tells the shell when it has closed.
    static QCoro::Task<void> openFor(QWidget *context, QPointer<HomeShellState> state, AccountsRequest request);

    AccountSheetState *state() const { return m_state; }
    QLineEdit *field() const { return m_field; }
    QWidget *results() const { return m_results; }
    QWidget *banner() const { return m_banner; }
    // The banner's shown share of its height, 0 to 1.
    qreal bannerShare() const;
    // As tall as its content wants, at most kMaxHeightShare of the window; the sheet reads this
    // hint rather than a height for its width, so that new results grow the panel.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

    // The clan tracking notice; resolves when its button closed it.
    static QCoro::Task<void> showClanTrackingNoticeDialog(QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildResults();
    void syncBanner();
    QWidget *savedList(const QList<TagItem> &items);
    QWidget *savedRow(const TagItem &item);
    QWidget *hitTile(const SearchHit &hit);
    QWidget *leadingFor(int thLevel);
    QWidget *extraHits();
    QWidget *notSavedSection();
    QWidget *addByTagSection();
    QWidget *clanNotice();
    QWidget *searchingRow();
    QWidget *caption(const QString &text);
    QWidget *hint(const QString &text);
    void confirmDelete(const TagItem &item);

    AccountSheetState *m_state;
    QLineEdit *m_field;
    QWidget *m_clear;
    QWidget *m_top = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_results;
    QVBoxLayout *m_resultsLayout;
    QWidget *m_banner;
    QWidget *m_bannerBox;
    AnimationController *m_bannerAnim;
    bool m_bannerShown = false;
};
