#pragma once

// The sheet that explains the player rating (OVR): its three weighted pillars, the dampening by the
// number of attacks and, for a given member, that member's points per pillar.
//
//   ▬ grip 42 × 4
//   [OVR 67]  How does the Player Rating (OVR) work?
//             eSports Analytics Formula (…)
//   ┌ [35%] Star efficiency …………… +28.4 pts ┐   one panel per pillar, then the frequency
//   │       description / formula             │
//   ⓘ participation note (or the no-attacks note)
//   [            Got it            ]

#include "data/models/clan_member_scouting.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace ovr_sheet {

// The member counts as rated from one attack.
bool rated(const std::optional<ClanMemberScouting> &member);
// "+28.4 pts" (a point as separator in every language) for the three pillars of a rated member.
QList<QString> pillarPoints(const ClanMemberScouting &member);
// "12 atq(s) · 4 guerra(s)".
QString frequencyPoints(const ClanMemberScouting &member);
// "OVR 67", "OVR 0–99" without a member.
QString badgeText(const std::optional<ClanMemberScouting> &member);
// The note under the pillars.
QString noteText(const std::optional<ClanMemberScouting> &member);

} // namespace ovr_sheet

class OvrExplanationSheet : public QWidget {
    Q_OBJECT

public:
    explicit OvrExplanationSheet(std::optional<ClanMemberScouting> member, QWidget *parent = nullptr);

    QWidget *closeButton() const { return m_close; }

private:
    QWidget *m_close = nullptr;
};

namespace visual_analytics_widgets {

// Opens the sheet over the context's window; completes when it closes.
QCoro::Task<void> showOvrExplanationModal(QWidget *context, std::optional<ClanMemberScouting> member = std::nullopt);

} // namespace visual_analytics_widgets
