#pragma once

// The pieces every view of an esports match shares: the streams sheet with one block per stream and
// a chip per link, the reminder toggle with its snack bar, the hub's snack bar of the agenda, and
// the data-source button with its dialog. Links leave the app only as http or https addresses.
//
//   streams sheet (≤ 80 % of the window, 16 left, top, right, 24 below):
//     "Streams"                      Hub::title 18
//     teamA vs teamB · competition   Hub::body 11, textDim
//     12
//     ┌ stream block: surface, 14 corners, 12 padding, 8 below ┐
//     │ name (Hub::title 14)  8  [icon label] 8 [icon label]    │ chips wrap, 6 between lines
//     └─────────────────────────────────────────────────────────┘

#include "data/models/schedule.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class UpcomingMatchStreams {
public:
    static constexpr qreal kMaxHeightShare = 0.8;

    // Opens the match's streams sheet over the context's window; returns at once.
    static void show(QWidget *context, const UpcomingMatch &match);
    // The stream blocks of the match, to embed in a sheet or a card.
    static QWidget *links(const UpcomingMatch &match);
    static QString platformLabel(const QString &platform);
    // Opens an http or https address outside the app; anything else does nothing.
    static void openUrl(const QString &text);
};

class UpcomingMatchReminder {
public:
    // Switches the match's reminder and tells the outcome in a snack bar of the context's window
    // (taken before the wait, so it shows even when the context went meanwhile).
    static QCoro::Task<void> toggle(QWidget *context, UpcomingMatch match);
};

namespace match_views {

// The agenda's snack bar: surfaceHi, 12-px corners, Hub::body 13, for 4 s.
void showSnack(QWidget *context, const QString &text);

} // namespace match_views

// A compact information icon (at least 32 × 32) whose dialog names the source of the schedule and
// its streams; "Open site" opens the data site and leaves the dialog open.
class CompetitiveTarvokInfoButton : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;

    static constexpr int kMinSide = 32;

    // Without a colour the icon is Hub::textDim.
    explicit CompetitiveTarvokInfoButton(qreal size = 18, ColorFn color = {}, QWidget *parent = nullptr);

    static void show(QWidget *context);
    // The data site's home page.
    static QString site();
};
