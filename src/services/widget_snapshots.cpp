#include "services/widget_snapshots.h"

#include "core/format.h"
#include "core/l10n.h"

#include <algorithm>

namespace home_widget_kind {

QString keyPrefix(HomeWidgetKind kind)
{
    switch (kind) {
    case HomeWidgetKind::war:
        return QStringLiteral("war");
    case HomeWidgetKind::ranked:
        return QStringLiteral("rk");
    case HomeWidgetKind::match:
        return QStringLiteral("mt");
    case HomeWidgetKind::cwl:
        return QStringLiteral("cw");
    case HomeWidgetKind::wars:
        break;
    }
    return QStringLiteral("fw");
}

QString name(HomeWidgetKind kind)
{
    switch (kind) {
    case HomeWidgetKind::war:
        return QStringLiteral("war");
    case HomeWidgetKind::ranked:
        return QStringLiteral("ranked");
    case HomeWidgetKind::match:
        return QStringLiteral("match");
    case HomeWidgetKind::cwl:
        return QStringLiteral("cwl");
    case HomeWidgetKind::wars:
        break;
    }
    return QStringLiteral("wars");
}

} // namespace home_widget_kind

void WidgetPayload::set(const QString &key, const QString &value)
{
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

QString WidgetPayload::value(const QString &key) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return QString();
}

bool WidgetPayload::contains(const QString &key) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto &entry) { return entry.first == key; });
}

QStringList WidgetPayload::keys() const
{
    QStringList list;
    for (const auto &entry : m_entries)
        list.append(entry.first);
    return list;
}

namespace widget_snapshots {

namespace {

constexpr int kFollowedRows = 8;
constexpr int kMatchRows = 5;
constexpr qint64 kMatchKeptSecs = 7200;

QString msText(const std::optional<QDateTime> &at)
{
    return at ? QString::number(at->toMSecsSinceEpoch()) : QStringLiteral("0");
}

WidgetPayload nonePayload(const QString &prefix, const QString &label, const QString &message, const QDateTime &now)
{
    WidgetPayload payload;
    payload.set(prefix + QStringLiteral("_state"), QStringLiteral("none"));
    payload.set(prefix + QStringLiteral("_label"), label);
    payload.set(prefix + QStringLiteral("_title"), message);
    payload.set(prefix + QStringLiteral("_updated"), updatedLine(now));
    return payload;
}

QString attacksWord(qint64 n)
{
    return n == 1 ? L10n::tr("ataque", "attack", "ataque") : L10n::tr("ataques", "attacks", "ataques");
}

QString ownAttacksText(const LiveWar &war, const QString &playerTag, qint64 perMember)
{
    if (war.state != QLatin1String("inWar") || playerTag.isEmpty())
        return QString();
    const LiveMember *member = nullptr;
    for (const LiveMember &m : war.clan.members) {
        if (m.tag.compare(playerTag, Qt::CaseInsensitive) == 0) {
            member = &m;
            break;
        }
    }
    if (!member)
        return QString();
    const qint64 left = std::clamp<qint64>(perMember - member->attacks.size(), 0, perMember);
    if (left == 0)
        return L10n::tr("Você já atacou", "You already attacked", "Ya atacaste");
    const QString n = QString::number(left);
    return L10n::tr(QStringLiteral("Você tem ") + n + QLatin1Char(' ') + attacksWord(left),
                    QStringLiteral("You have ") + n + QLatin1Char(' ') + attacksWord(left) + QStringLiteral(" left"),
                    QStringLiteral("Te ") + (left == 1 ? QStringLiteral("queda") : QStringLiteral("quedan")) +
                        QLatin1Char(' ') + n + QLatin1Char(' ') + attacksWord(left));
}

QString sideDetail(const LiveWarSide &side, qint64 teamSize, qint64 perMember)
{
    QStringList parts;
    if (teamSize > 0) {
        parts.append(QString::number(side.attacksUsed()) + QLatin1Char('/') + QString::number(teamSize * perMember) +
                     QLatin1Char(' ') + L10n::tr("ataques", "attacks", "ataques"));
    }
    parts.append(Format::dec1(side.destructionPercentage) + QLatin1Char('%'));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

QString clockText(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm"));
}

QString updatedLine(const QDateTime &now)
{
    return L10n::tr("Atualizado", "Updated", "Actualizado") + QLatin1Char(' ') + clockText(now.toLocalTime());
}

WidgetPayload war(const std::optional<LiveWar> &live, const QDateTime &now, const QString &playerTag)
{
    const QString label = L10n::tr("Guerra ao vivo", "Live war", "Guerra en vivo");
    const bool prep = live && live->state == QLatin1String("preparation");
    const bool battle = live && live->state == QLatin1String("inWar");
    const bool ended = live && live->state == QLatin1String("warEnded");
    if (!prep && !battle && !ended)
        return nonePayload(QStringLiteral("war"), label, L10n::tr("Sem guerra agora", "No war right now", "Sin guerra ahora"), now);

    const qint64 teamSize = live->teamSize >= 1 ? live->teamSize : live->clan.members.size();
    const qint64 perMember = live->attacksPerMember >= 1 ? live->attacksPerMember : 2;
    QString format;
    if (live->isLeague()) {
        format = L10n::tr("Liga", "League", "Liga") + QStringLiteral(" · ") + L10n::tr("Rodada", "Round", "Ronda");
        if (live->round >= 1)
            format += QLatin1Char(' ') + QString::number(live->round) + QStringLiteral("/7");
    } else {
        format = live->isCompetitive() ? L10n::tr("Competitiva", "Competitive", "Competitiva")
                                      : L10n::tr("Clássica", "Classic", "Clásica");
    }
    if (teamSize > 0)
        format = QString::number(teamSize) + QLatin1Char('v') + QString::number(teamSize) + QStringLiteral(" · ") + format;

    std::optional<QDateTime> time;
    if (prep)
        time = live->startTime;
    else if (battle)
        time = live->endTime;

    WidgetPayload payload;
    payload.set(QStringLiteral("war_state"), prep ? QStringLiteral("prep") : (battle ? QStringLiteral("war") : QStringLiteral("ended")));
    payload.set(QStringLiteral("war_label"), prep ? L10n::tr("Preparação", "Preparation", "Preparación")
                                                  : (ended ? L10n::tr("Guerra encerrada", "War ended", "Guerra terminada") : label));
    payload.set(QStringLiteral("war_format"), format);
    payload.set(QStringLiteral("war_my_name"), live->clan.name);
    payload.set(QStringLiteral("war_op_name"), live->opponent.name);
    payload.set(QStringLiteral("war_my_stars"), QString::number(live->clan.stars));
    payload.set(QStringLiteral("war_op_stars"), QString::number(live->opponent.stars));
    payload.set(QStringLiteral("war_my_detail"), sideDetail(live->clan, teamSize, perMember));
    payload.set(QStringLiteral("war_op_detail"), sideDetail(live->opponent, teamSize, perMember));
    payload.set(QStringLiteral("war_mine"), ownAttacksText(*live, playerTag, perMember));
    payload.set(QStringLiteral("war_time_ms"), msText(time));
    payload.set(QStringLiteral("war_time_label"), prep ? L10n::tr("Começa em", "Starts in", "Empieza en")
                                                       : (battle ? L10n::tr("Termina em", "Ends in", "Termina en") : QString()));
    payload.set(QStringLiteral("war_updated"), updatedLine(now));
    return payload;
}

WidgetPayload followedWars(const QList<WidgetWar> &wars, const QDateTime &now)
{
    const QString label = L10n::tr("Guerras", "Wars", "Guerras");
    auto row = [](int n, const char *field) { return QStringLiteral("fw_%1_%2").arg(n).arg(QLatin1String(field)); };
    static const char *const kFields[] = {"my", "op", "ms", "os", "flag"};
    WidgetPayload payload;
    QList<WidgetWar> sorted = wars;
    if (wars.isEmpty()) {
        payload = nonePayload(QStringLiteral("fw"), label,
                              L10n::tr("Nenhuma guerra dos seus clãs agora", "None of your clans is at war right now",
                                       "Ningún clan tuyo está en guerra"),
                              now);
        payload.set(QStringLiteral("fw_count"), QStringLiteral("0"));
    } else {
        std::stable_sort(sorted.begin(), sorted.end(), [](const WidgetWar &a, const WidgetWar &b) {
            if (a.inWar != b.inWar)
                return a.inWar;
            if (bool(a.time) != bool(b.time))
                return bool(a.time);
            return a.time && *a.time < *b.time;
        });
        const bool anyInWar = std::any_of(wars.begin(), wars.end(), [](const WidgetWar &w) { return w.inWar; });
        payload.set(QStringLiteral("fw_state"), anyInWar ? QStringLiteral("war") : QStringLiteral("prep"));
        payload.set(QStringLiteral("fw_label"), label);
        payload.set(QStringLiteral("fw_count"), QString::number(wars.size()));
        payload.set(QStringLiteral("fw_updated"), updatedLine(now));
    }
    for (int n = 1; n <= kFollowedRows; ++n) {
        if (n <= sorted.size() && !wars.isEmpty()) {
            const WidgetWar &w = sorted[n - 1];
            payload.set(row(n, "my"), w.myName);
            payload.set(row(n, "op"), w.opName);
            payload.set(row(n, "ms"), w.inWar ? QString::number(w.myStars) : QString());
            payload.set(row(n, "os"), w.inWar ? QString::number(w.opStars) : QString());
            payload.set(row(n, "flag"), w.inWar ? QStringLiteral("war") : QStringLiteral("prep"));
        } else {
            for (const char *field : kFields)
                payload.set(row(n, field), QString());
        }
    }
    return payload;
}

WidgetPayload nextMatch(const QList<AgendaEntry> &entries, const QDateTime &now)
{
    const QString label = L10n::tr("Competitivo", "Competitive", "Competitivo");
    const QDateTime keptFrom = now.addSecs(-kMatchKeptSecs);
    QList<AgendaEntry> kept;
    for (const AgendaEntry &entry : entries) {
        if (entry.match.startsAt >= keptFrom)
            kept.append(entry);
    }
    auto byStart = [](const AgendaEntry &a, const AgendaEntry &b) { return a.match.startsAt < b.match.startsAt; };
    std::stable_sort(kept.begin(), kept.end(), byStart);
    if (kept.isEmpty())
        return nonePayload(QStringLiteral("mt"), label,
                           L10n::tr("Nenhuma partida marcada", "No match scheduled", "Ningún partido programado"), now);

    QList<AgendaEntry> chosen;
    for (const AgendaEntry &entry : kept) {
        if (entry.followed && chosen.size() < kMatchRows)
            chosen.append(entry);
    }
    for (const AgendaEntry &entry : kept) {
        if (!entry.followed && chosen.size() < kMatchRows)
            chosen.append(entry);
    }
    std::stable_sort(chosen.begin(), chosen.end(), byStart);
    auto started = [&](const AgendaEntry &e) { return e.match.startsAt <= now; };

    WidgetPayload payload;
    payload.set(QStringLiteral("mt_state"),
                std::any_of(chosen.begin(), chosen.end(), started) ? QStringLiteral("live") : QStringLiteral("ok"));
    payload.set(QStringLiteral("mt_label"), label);
    payload.set(QStringLiteral("mt_subtitle"), L10n::tr("próximas guerras", "upcoming wars", "próximas guerras"));
    payload.set(QStringLiteral("mt_count"), QString::number(chosen.size()));
    payload.set(QStringLiteral("mt_updated"), updatedLine(now));
    static const char *const kFields[] = {"when", "hour", "title", "sub", "flag", "stream"};
    for (int n = 1; n <= kMatchRows; ++n) {
        auto key = [n](const char *field) { return QStringLiteral("mt_%1_%2").arg(n).arg(QLatin1String(field)); };
        if (n > chosen.size()) {
            for (const char *field : kFields)
                payload.set(key(field), QString());
            continue;
        }
        const AgendaEntry &entry = chosen[n - 1];
        const UpcomingMatch &match = entry.match;
        const bool isStarted = started(entry);
        QString when;
        if (isStarted) {
            when = L10n::tr("Agora", "Now", "Ahora");
        } else {
            const qint64 days = now.toLocalTime().date().daysTo(match.startsAt.toLocalTime().date());
            when = days == 0 ? L10n::tr("Hoje", "Today", "Hoy")
                             : (days == 1 ? L10n::tr("Amanhã", "Tomorrow", "Mañana") : Format::dateShort(match.startsAt.toLocalTime()));
        }
        QStringList sub;
        if (!match.competition.isEmpty())
            sub.append(match.competition);
        if (entry.followed)
            sub.append(L10n::tr("clã que você acompanha", "a clan you follow", "clan que sigues"));
        payload.set(key("when"), when);
        payload.set(key("hour"), clockText(match.startsAt.toLocalTime()));
        payload.set(key("title"), match.teamA + QStringLiteral(" x ") + match.teamB);
        payload.set(key("sub"), sub.join(QStringLiteral(" · ")));
        payload.set(key("flag"), isStarted ? QStringLiteral("live") : (entry.followed ? QStringLiteral("followed") : QString()));
        payload.set(key("stream"), match.streams.isEmpty() ? QString() : QStringLiteral("1"));
    }
    return payload;
}

QString updating()
{
    return L10n::tr("Atualizando…", "Updating…", "Actualizando…");
}

QString offline(const QString &previousUpdated)
{
    QString text = L10n::tr("Sem conexão", "No connection", "Sin conexión");
    if (!previousUpdated.isEmpty())
        text += QStringLiteral(" · ") + previousUpdated;
    return text;
}

} // namespace widget_snapshots
