#pragma once

// The sheet that offers a player without a war in the clan scope the clans the player did fight
// for in the period: a header naming the player and the scope, one tile per clan (tap toggles it)
// and "Show stats", which closes the sheet with the chosen tags. Closing it otherwise gives none.
//
//   [   ═══ handle   ]                                         [×]
//   [shield on accent square]  Choose the clans
//                              <player> has no wars in <scope> …
//   ┌ tile: (🛡) Name            #TAG · 5 wars              [☑] ┐  scrolls
//   └──────────────────────────────────────────────────────────┘
//   [               Show stats (gold)                ]
//   bottom inset (docked only)

#include "data/models/player_summary.h"
#include "services/hub/player_clans_prompt.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class Tarvok3DButton;
class TapSurface;

class PlayerClansSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMaxHeightShare = 0.88;
    static constexpr int kBottomInset = 16;

    PlayerClansSheet(PlayerClansPrompt prompt, bool floating, QWidget *parent = nullptr);

    const PlayerClansSheetState &selection() const { return m_state; }
    QList<TapSurface *> tiles() const { return m_tiles; }
    Tarvok3DButton *showButton() const { return m_show; }
    // "<tag> · 1 war" / "<tag> · <n> wars".
    static QString tileLine(const PlayerClan &clan);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle(const QString &tag);
    void sync();

    PlayerClansPrompt m_prompt;
    bool m_floating;
    PlayerClansSheetState m_state;
    QList<TapSurface *> m_tiles;
    Tarvok3DButton *m_show;
};

// Shows the sheet over the context's window inside the "player_clans" usage screen; resolves with
// the chosen tags, or none when dismissed.
QCoro::Task<std::optional<QStringList>> showPlayerClansSheet(QWidget *context, PlayerClansPrompt prompt);
