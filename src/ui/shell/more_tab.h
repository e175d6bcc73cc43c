#pragma once

// The More tab: a short menu to the pages and sheets outside the data tabs. It holds no data; each
// entry runs an action the shell hands it, and an entry whose action is empty is left out.
//
//   ┌ IdentityBand: "Mais" (28 w800 onBand), padding 20 / 16 / 20 / 44 ─┐
//   ├ SheetTop ──────────────────────────────────────────────────────────┤
//   │ limit(2 columns when there is room for more than one, else 1):      │
//   │   support card                                                      │
//   │   [Follow: streams, accounts] [App: settings, backup]  side by side │
//   │   (Masonry 2, gap 16, run gap 32, 32 below the card) or stacked     │
//   │   24 / "Velloran <version>"                                         │
//   └──────────────────────────────────────── bottom inset (0) + 24 ──────┘

#include <QWidget>

#include <functional>

class QScrollArea;

class MoreTab : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> openStreams;
        std::function<void()> openSettings;
        std::function<void()> openSupport;
        std::function<void()> openVerifiedAccounts;
        std::function<void()> openBackup;
    };

    explicit MoreTab(Actions actions, QWidget *parent = nullptr);

    // Whether the sections stand side by side now.
    bool sectionsSideBySide() const { return m_sideBySide; }
    QScrollArea *list() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildContent(bool sideBySide);

    Actions m_actions;
    QScrollArea *m_scroll;
    bool m_sideBySide = false;
    bool m_built = false;
};
