#pragma once

// The parts of a community ranking page, built from the pure rules of community_rules:
//
//   period line     Current season · 01/12 → 01/01 · esport 5v5          Season closed
//   12
//   heading         title (AppText.title) / 4 / subtitle (AppText.body, textDim) / 16
//   podium            ┌ 2nd ┐ 8 ┌ 1st ┐ 8 ┌ 3rd ┐   bottom-aligned thirds, on chrome
//   12
//   card            rows from the 4th entry: medal 10 name / line   value / unit, dividers
//   32
//   sample note     Sample: n players · m clans tracked / 4 / Computed at dd/MM HH:mm
//   8
//   footer note
//
// Sizes of rows and podium cards are multiplied by `scale` (1.25 from an 800-px window).

#include "services/community/community_rules.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace community_pages {

struct Hooks {
    // A tap on an entry.
    std::function<void(const community_rules::RankEntry &entry)> open;
    // A long press on an entry.
    std::function<void(QWidget *context, const QString &tag)> copy;
};

// 1.25 from an 800-px window, else 1.
qreal scaleFor(int windowWidth);
// Puts the tag on the clipboard and shows "Tag #X copied." for 4 s.
void copyTag(QWidget *context, const QString &tag);
// The translated confirmation.
QString copiedText(const QString &tag);

// The message centred in body 12, 18 px above and below.
QWidget *emptyNote(const QString &message);
QWidget *heading(const QString &title, const QString &subtitle);
QWidget *periodLine(const QString &scopeKey, const CommunityScope &scope, bool previous);
QWidget *sampleNote(const QString &scopeKey, const CommunityScope &scope);
QWidget *footerNote(const QString &text);

// Heading, then the empty note, or the podium and the card of rows.
QWidget *ranking(const community_rules::Ranking &ranking, qreal scale, const Hooks &hooks);
QWidget *podium(const QList<community_rules::RankEntry> &entries, qreal scale, const Hooks &hooks);
QWidget *podiumCard(const community_rules::RankEntry &entry, int place, qreal scale, const Hooks &hooks);
QWidget *rankRow(const community_rules::RankEntry &entry, qreal scale, const Hooks &hooks);

} // namespace community_pages
