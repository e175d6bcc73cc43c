#pragma once

// The lineup simulator: the figures a picked lineup would be expected to reach in the next war,
// how each moved with the last change, and the picking area (presets, the lineup, the bench); in
// compare mode both clans side by side with the better side marked.
//
//   ┌ AppCard: [psychology] Lineup simulator                      (?) ┐
//   │ subtitle                                                        │
//   │ single:  KeyValue efficiency [change] / expected score          │
//   │          ValueRows destruction, duration, fail rate; Defense    │
//   │ compare: Attack, KpiGrid of four CompareKpiBoxes, score, Defense │
//   └─────────────────────────────────────────────────────────────────┘
//   Lineup                                                SectionHeader
//   ┌ AppCard: per side [● name] [Top 5 OVR] … Selected: k of n       ┐
//   │          hint, lineup chips, bench hint, bench chips [+k on bench] │
//   └─────────────────────────────────────────────────────────────────┘

#include "ui/analytics/lineup_model.h"
#include "ui/widgets/tap_surface.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AnimationController;
class CompareKpiBox;
class FlowLayout;
class PillChip;
class TextLabel;
class KeyboardFocus;
class QVBoxLayout;

// One member as a pill: fill by state, name, OVR, efficiency, hold share, the change a bench member
// would bring, and a close mark when it can be removed (Delete removes it from the keyboard).
class LineupChip : public TapSurface {
    Q_OBJECT

public:
    struct Fields {
        ClanMemberScouting member;
        bool selected = false;
        bool swapping = false;
        std::optional<double> delta;
        TapFn onTap;
        TapFn onRemove;
        // The fill the member had before the change: the chip's fill moves from it over 150 ms.
        std::optional<QColor> fromFill;
    };

    static constexpr int kFillMs = 150;
    // The fill of a state: swapping, a lineup member, a bench member.
    static QColor fillOf(bool selected, bool swapping);

    explicit LineupChip(Fields fields, QWidget *parent = nullptr);
    // New fields for the same chip (a rebuild keeps its chips).
    void setFields(Fields fields);

    const Fields &fields() const { return m_fields; }
    // "+0.1" or "−0.1"; empty below 0.05.
    static QString deltaText(const std::optional<double> &delta);
    // "61%", "—" without attacks; "50%", "—" without defences.
    static QString efficiencyText(const ClanMemberScouting &m);
    static QString holdText(const ClanMemberScouting &m);
    // The close mark's place, empty without a remove action.
    QRectF closeRect() const;
    // The fill drawn now.
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Fields m_fields;
    QString m_name;
    bool m_pressOnClose = false;
    AnimationController *m_fill = nullptr;
};

class LineupSimulatorCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGridBreakpoint = 620;

    struct Config {
        QList<ClanMemberScouting> members;
        std::optional<QList<ClanMemberScouting>> rivalMembers;
        std::optional<QString> clanName;
        std::optional<QString> rivalName;
    };

    explicit LineupSimulatorCard(Config config, QWidget *parent = nullptr);

    // New lists select again (the bench flags stay); the same lists keep the selections.
    void setConfig(Config config);
    bool compareMode() const { return m_config.rivalMembers.has_value(); }

    // 0 the first clan, 1 the rival.
    lineup_model::Side &side(int i) { return i == 0 ? m_a : m_b; }
    const lineup_model::Side &side(int i) const { return i == 0 ? m_a : m_b; }

    // What the chips and buttons run, also for tests and benchmarks.
    void selectTopN(int side, int n);
    void tapLineup(int side, const QString &tag);
    void tapBench(int side, const QString &tag);
    void remove(int side, const QString &tag);
    void toggleBench(int side);

    // The figures card and each side's picking block as built now.
    QWidget *figures() const { return m_figures; }
    QWidget *block(int side) const { return side == 0 ? m_blockA : m_blockB; }

private:
    void rebuildFigures();
    void rebuildBlock(int side);
    QWidget *singleFigures();
    QWidget *compareFigures();
    void updateCompareFigures();
    QWidget *selectionBlock(int side);
    void refreshBlock(int side);
    LineupChip *chipFor(int side, LineupChip::Fields fields);

    // A side's picking block: built once per member list, its texts and chips refreshed.
    struct Block {
        QWidget *root = nullptr;
        TextLabel *count = nullptr;
        TextLabel *hint = nullptr;
        FlowLayout *lineupFlow = nullptr;
        TextLabel *benchHint = nullptr;
        QWidget *benchHost = nullptr;
        FlowLayout *benchFlow = nullptr;
        PillChip *toggle = nullptr;
        QHash<QString, LineupChip *> chips;
        qsizetype membersFor = -1;
        bool builtForCompare = false;
    };
    Block m_blocks[2];

    // The figures of compare mode as built last, changed in place.
    struct CompareView {
        QWidget *root = nullptr;
        QList<CompareKpiBox *> boxes;
        TextLabel *scoreA = nullptr;
        TextLabel *scoreB = nullptr;
        TextLabel *defences = nullptr;
        bool noDefences = false;
    };
    CompareView m_compare;

    Config m_config;
    lineup_model::Side m_a;
    lineup_model::Side m_b;
    QVBoxLayout *m_figuresSlot = nullptr;
    QVBoxLayout *m_blockSlotA = nullptr;
    QVBoxLayout *m_blockSlotB = nullptr;
    QWidget *m_figures = nullptr;
    QWidget *m_blockA = nullptr;
    QWidget *m_blockB = nullptr;
    QWidget *m_rivalGap = nullptr;
    // Each side's chips as last built: tag → fill state (0 bench, 1 lineup, 2 swapping).
    QHash<QString, int> m_lastState[2];
};
