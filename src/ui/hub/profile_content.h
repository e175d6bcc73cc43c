#pragma once

// The profile tab's content for one HomeData outside compare mode, for the hub body to host: the
// folding identity band with its band cards, and the sheet under it with the stale notice, the
// home actions, the player's scope section, the league and recent-wars sections by layout, the
// module tiles and the fan-content note. It is built for the column count of its window and built
// again when that changes.
//
//   ┌ IdentityBand ─ homeBand (≤ limitWidth − 40, centred) ───────────────┐
//   ├ BandSheet ──────────────────────────────────────────────────────────┤
//   │ SheetGrip                                                           │
//   │ block (≤ limitWidth, 20 each side):                                 │
//   │   [stale notice, 12] home actions [24, scope section]               │
//   │   narrow: 16, "Recent wars", recent-wars card                       │
//   │   wide:   32, section columns (player: "Recent wars" and its card)  │
//   │   [module header, ModuleColumns columns + 1 per row] 24 disclaimer  │
//   └─────────────────────────────────────────────────────────────────────┘

#include "data/hub/home_data.h"
#include "ui/hub/profile_home.h"

#include <QPointer>
#include <QWidget>

class BandFold;
class BandScaffold;
class HubProfileTabState;
class StagedParts;
class QVBoxLayout;

class ProfileContent : public QWidget {
    Q_OBJECT

public:
    // Bottom room under the last section: 16 and 24.
    static constexpr int kBottomRoom = 40;

    // env.isClan follows the state; without a fold the state's own is used; without a
    // viewOpponent hook the rows follow an opponent through the state.
    ProfileContent(HubProfileTabState &state, HomeData data, ProfileEnv env, QWidget *parent = nullptr);

    const HomeData &data() const { return m_data; }
    const ProfileEnv &env() const { return m_env; }
    // The column count the content is built for.
    int columns() const { return m_columns; }
    BandScaffold *scaffold() const { return m_scaffold; }
    // The band content and the sheet's block as built now.
    QWidget *band() const { return m_band; }
    QWidget *block() const { return m_block; }

    // The live board's scores changed: the band cards that show them are built again.
    void liveScoresChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildFor(int columns);
    QWidget *buildBlock(int columns);
    // The league, ranked and recent-wars sections of the layout, into the block's column.
    void addSections(QVBoxLayout *box, int columns);
    void remeasureList();

    QPointer<HubProfileTabState> m_state;
    HomeData m_data;
    ProfileEnv m_env;
    int m_columns = 0;
    BandScaffold *m_scaffold;
    QVBoxLayout *m_bandSlot;
    QVBoxLayout *m_blockSlot;
    QWidget *m_band = nullptr;
    QWidget *m_block = nullptr;
    // The block's parts below the home actions, built on later turns.
    StagedParts *m_staged = nullptr;
    bool m_building = false;
};

namespace profile_content {

// The tab's band fold: made on first use as a child of the state, so that it keeps its place
// across rebuilds of the content and lives as long as the state.
BandFold *bandFoldOf(HubProfileTabState &state);

// The module tiles of the home data, one per analysis page that the data opens; empty while no
// analysis page exists.
QList<QWidget *> moduleTiles(const HomeData &data, const ProfileEnv &env);
// The tiles of the analysis pages built above this folder, set by the interfaces that own them;
// moduleTiles lists them by order, lowest first. A source set again under its order replaces it.
using ModuleTileSource = std::function<QList<QWidget *>(const HomeData &data, const ProfileEnv &env)>;
void setModuleTileSource(ModuleTileSource source);
void setModuleTileSource(int order, ModuleTileSource source);

} // namespace profile_content

// The page for one HomeData, as the hub body hosts it.
QWidget *buildProfileContent(HubProfileTabState &state, const HomeData &data, ProfileEnv env,
                             QWidget *parent = nullptr);
