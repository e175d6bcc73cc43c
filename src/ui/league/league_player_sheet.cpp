/*
 * Shows one player's clan war league in a sheet with two tabs, the league on screen and the one of
 * the month before. The constructor works out the player's rounds and totals from the given
 * CwlData, so the first tab needs no loading. Opening the second tab for the first time starts a
 * coroutine that fetches past seasons; m_pastState records how far it got, and rebuild() swaps the
 * body for the one that fits the tab and that state. Both tabs share the summary tiles and the
 * attack and defence blocks. The showPlayerLeague() functions put the sheet on screen.
 */
#include "ui/league/league_player_sheet.h"

#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "ui/components/fit_text.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/velloran_loader.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

namespace {

QString dash()
{
    return QStringLiteral("-");
}

// The tile captions are functions shared by both tabs, so the two word their tiles alike and the
// language is chosen at the call, not at program start.
QString starsLabel()
{
    return L10n::tr("Estrelas", "Stars", "Estrellas");
}
QString attacksLabel()
{
    return L10n::tr("Ataques", "Attacks", "Ataques");
}
QString avgDestrLabel()
{
    return L10n::tr("Destr. média", "Avg destr.", "Destr. media");
}
QString avgDefLabel()
{
    return L10n::tr("Def. média", "Avg def.", "Def. media");
}
QString roundsLabel()
{
    return L10n::tr("Rodadas", "Rounds", "Rondas");
}
QString notAttacked()
{
    return L10n::tr("Sem ataques recebidos", "Not attacked", "Sin ataques recibidos");
}
QString didNotAttack()
{
    return L10n::tr("Não atacou", "Did not attack", "No atacó");
}

using Tile = std::pair<QString, QString>;

// Rows of three tiles, (width − 16) / 3 each, 8 px apart.
QWidget *summaryTiles(const QList<Tile> &tiles)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("summary-tiles"));
    QVBoxLayout *rows = column(w, 8);
    // Takes the tiles three at a time, with std::min stopping a short last row at the end of the
    // list.
    for (qsizetype i = 0; i < tiles.size(); i += 3) {
        auto *line = new QWidget;
        QBoxLayout *l = row(line, 8);
        for (qsizetype k = i; k < std::min(i + 3, tiles.size()); ++k) {
            auto *tile = new QWidget;
            QVBoxLayout *t = column(tile, 2);
            const QString value = tiles[k].second;
            auto *v = new FitText([value] { return value; }, [] { return std::cref(Hub::number(20, Hub::text())); });
            v->setAlignment(Qt::AlignCenter);
            // Joins caption and value, as in "Stars: 12", because the number read out alone would
            // not say what it counts.
            v->setAccessibleName(tiles[k].first + QStringLiteral(": ") + value);
            t->addWidget(v);
            TextLabel *cap = label(tiles[k].first, [] { return std::cref(Hub::caption(Hub::textDim())); });
            cap->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            t->addWidget(cap);
            l->addWidget(card(tile, QMargins(8, 10, 8, 10), 14, [] { return Hub::surfaceHi(); }), 1);
        }
        // Fills a short last row with stretches of the same weight so its tiles keep a third of
        // the width. With 4 tiles the second row has i = 3, and k runs over 4 and 5, adding two
        // stretches; a full row adds none.
        for (qsizetype k = tiles.size(); k < i + 3; ++k)
            l->addStretch(1);
        rows->addWidget(line);
    }
    return w;
}

// A framed hint with an icon. An empty onRetry leaves the button out, which is how the "no data"
// notes differ from the failed load.
QWidget *note(const QString &icon, const QString &text, std::function<void()> onRetry)
{
    auto *w = new QWidget;
    QVBoxLayout *c = column(w, 8);
    auto *top = new QWidget;
    QBoxLayout *r = row(top, 12);
    r->addWidget(painted(QSize(22, 22), [icon](QPainter &p, const QRectF &box) {
        icons::paint(p, box, icon, Hub::textDim(), 22);
    }), 0, Qt::AlignTop);
    // The 0 lifts the line limit, so a long explanation wraps in full instead of being elided.
    TextLabel *t = label(text, [] { return std::cref(Hub::body(12, Hub::text(), 500, 1.35)); }, 0);
    t->setObjectName(QStringLiteral("note-text"));
    r->addWidget(t, 1);
    c->addWidget(top);
    if (onRetry) {
        auto *b = new LeagueButton(QStringLiteral("refresh"), L10n::tr("Tentar de novo", "Try again", "Reintentar"), false,
                                   std::move(onRetry), QStringLiteral("note-retry"));
        c->addWidget(b, 0, Qt::AlignRight);
    }
    QWidget *box = card(w, QMargins(14, 12, 14, 12), 16);
    box->setObjectName(QStringLiteral("note"));
    return box;
}

// What one half of a card shows. stars decides the form: when set, the stars, destruction and
// detail are drawn and message is ignored; when empty, only message is drawn, in messageColor or
// else the dim text colour. Zero stars is a set value, so an attack that earned none still counts
// as an attack.
struct Block {
    QString label;
    std::optional<qint64> stars;
    std::optional<double> destruction;
    QString detail;
    QString message;
    std::optional<QColor> messageColor;
    bool inverted = false;
};

QWidget *resultBlock(const Block &b)
{
    auto *w = new QWidget;
    QVBoxLayout *l = column(w, 4);
    l->addWidget(label(b.label, [] { return std::cref(Hub::caption(Hub::textDim())); }));
    if (!b.stars) {
        // Resolved to one colour here and captured, so unlike the other labels this one keeps its
        // colour until the body is rebuilt.
        const QColor color = b.messageColor.value_or(Hub::textDim());
        TextLabel *m = label(b.message, [color] { return std::cref(Hub::body(12, color, 800)); }, 2);
        m->setObjectName(QStringLiteral("block-message"));
        l->addWidget(m);
    } else {
        auto *line = new QWidget;
        QBoxLayout *r = row(line, 8);
        r->addWidget(new Stars(*b.stars, 17, b.inverted), 0, Qt::AlignVCenter);
        // Added even when the destruction is unknown: the empty label takes the spare width and
        // keeps the stars at the left.
        r->addWidget(label(b.destruction ? pct(*b.destruction) : QString(),
                           [] { return std::cref(Hub::title(13, Hub::text())); }),
                     1, Qt::AlignVCenter);
        l->addWidget(line);
        if (!b.detail.isEmpty()) {
            TextLabel *d = label(b.detail, [] { return std::cref(Hub::body(10.5, Hub::textDim())); }, 2);
            d->setObjectName(QStringLiteral("block-detail"));
            l->addWidget(d);
        }
    }
    // Pushes the content to the top, so two blocks of unequal height still start on the same line.
    l->addStretch(1);
    return w;
}

// The shared head of round and past-war cards. The title takes the spare width, so a long clan
// name is elided before it squeezes the pill or the trailing chip; trailing may be null.
QWidget *cardTop(const QString &pillText, const QString &title, QWidget *trailing)
{
    auto *w = new QWidget;
    QBoxLayout *r = row(w, 8);
    auto *pill = new Chip(pillText, Hub::accent());
    r->addWidget(pill, 0, Qt::AlignVCenter);
    r->addWidget(label(title, [] { return std::cref(Hub::title(13, Hub::text())); }), 1, Qt::AlignVCenter);
    if (trailing)
        r->addWidget(trailing, 0, Qt::AlignVCenter);
    return w;
}

QWidget *twoBlocks(const Block &a, const Block &b)
{
    auto *w = new QWidget;
    QBoxLayout *r = row(w, 12);
    r->addWidget(resultBlock(a), 1);
    r->addWidget(resultBlock(b), 1);
    return w;
}

// Builds the card of one round of the current league, from the side of the clan the player fought
// for.
QWidget *roundCard(const CwlPlayerRound &pr)
{
    const CwlWar &war = pr.war;
    const std::optional<CwlResult> result = war.resultFor(pr.side.tag);
    Chip *chip;
    // Just a decided result gets the result chip. A live or pending one goes on to the next
    // branches, where the phase of the war is shown instead.
    if (result && (*result == CwlResult::win || *result == CwlResult::loss || *result == CwlResult::draw))
        chip = new Chip(resultLabel(result), resultColor(result));
    else if (war.isInWar())
        chip = new Chip(L10n::tr("Em andamento", "In progress", "En curso"), Hub::info());
    else
        chip = new Chip(L10n::tr("Preparação", "Preparation", "Preparación"), Hub::textDim());
    chip->setObjectName(QStringLiteral("round-chip"));

    Block attack;
    attack.label = L10n::tr("Ataque", "Attack", "Ataque");
    if (const std::optional<CwlAttack> a = pr.attack()) {
        attack.stars = a->stars;
        attack.destruction = a->destructionPercentage;
        // Builds "#5 → #7 Name" from the two map positions and the defender. Without the
        // defender's position it reads "#5 → Name"; without the defender too, trimmed() cuts the
        // trailing space and leaves "#5 →".
        QString detail = QStringLiteral("#") + QString::number(pr.position) + QStringLiteral(" → ");
        if (pr.defenderPosition)
            detail += QStringLiteral("#") + QString::number(*pr.defenderPosition) + QLatin1Char(' ');
        detail += pr.defender ? pr.defender->name : QString();
        attack.detail = detail.trimmed();
    } else {
        // No attack means different things by phase: missed once the war has ended, still open
        // while it runs, and merely lined up before it starts.
        attack.message = war.isEnded() ? didNotAttack()
                         : war.isInWar() ? L10n::tr("Ainda não atacou", "Has not attacked yet", "Aún no atacó")
                                         : L10n::tr("Escalado", "Lined up", "Alineado");
        // The warning colour is kept for a missed attack; the other messages leave messageColor
        // empty and fall back to the dim one.
        if (pr.missedAttack())
            attack.messageColor = Hub::bad();
    }
    Block defense;
    defense.label = L10n::tr("Defesa", "Defense", "Defensa");
    defense.inverted = true;
    // Needs both a count of at least 1 and the best attack itself, as the block is filled from the
    // latter. It shows the best hit taken, not a sum of several.
    if (pr.member.opponentAttacks >= 1 && pr.member.bestOpponentAttack) {
        defense.stars = pr.member.bestOpponentAttack->stars;
        defense.destruction = pr.member.bestOpponentAttack->destructionPercentage;
        if (pr.attacker) {
            // Gives "by Name (#3)", or "by Name" when the attacker's position is unknown. Without
            // an attacker the detail stays empty and resultBlock() leaves that line out.
            defense.detail = L10n::tr("por", "by", "por") + QLatin1Char(' ') + pr.attacker->name;
            if (pr.attackerPosition)
                defense.detail += QStringLiteral(" (#") + QString::number(*pr.attackerPosition) + QLatin1Char(')');
        }
    } else {
        // Before the war starts nobody could have attacked, so a dash stands there instead of "Not
        // attacked".
        defense.message = war.isPreparation() ? QStringLiteral("—") : notAttacked();
    }

    auto *w = new QWidget;
    QVBoxLayout *l = column(w, 10);
    l->addWidget(cardTop(roundWord() + QLatin1Char(' ') + QString::number(pr.round),
                         QStringLiteral("vs ") + pr.opponent.name, chip));
    l->addWidget(twoBlocks(attack, defense));
    QWidget *c = card(w, QMargins(14, 12, 14, 12), 16);
    c->setObjectName(QStringLiteral("player-round-%1").arg(pr.round));
    return c;
}

// The past-war counterpart of roundCard(). It has no result chip, shows the date in place of the
// round number, and treats a war without an attack as missed.
QWidget *pastWarCard(const CwlPastWar &war)
{
    Block attack;
    attack.label = L10n::tr("Ataque", "Attack", "Ataque");
    if (war.attacks >= 1) {
        attack.stars = war.stars;
        attack.destruction = war.destruction;
        if (war.defenderPosition)
            attack.detail = QStringLiteral("→ #") + QString::number(*war.defenderPosition);
    } else {
        attack.message = didNotAttack();
        attack.messageColor = Hub::bad();
    }
    Block defense;
    defense.label = L10n::tr("Defesa", "Defense", "Defensa");
    defense.inverted = true;
    if (war.defended) {
        defense.stars = war.bestOpponentAttackStars;
        defense.destruction = war.bestOpponentAttackDestruction;
    } else {
        defense.message = notAttacked();
    }
    auto *w = new QWidget;
    QVBoxLayout *l = column(w, 10);
    // When the opponent's name was not recorded, the title falls back to the player's own clan,
    // without the "vs".
    const QString against = war.opponentClanName.isEmpty() ? war.clanName : QStringLiteral("vs ") + war.opponentClanName;
    l->addWidget(cardTop(shortDate(war.timestamp), against, nullptr));
    l->addWidget(twoBlocks(attack, defense));
    QWidget *c = card(w, QMargins(14, 12, 14, 12), 16);
    c->setObjectName(QStringLiteral("past-war-%1").arg(war.timestamp.toMSecsSinceEpoch()));
    return c;
}

} // namespace

// Reads year and month from the start of the season text; whatever follows is ignored, so
// "2025-03-01" gives {2025, 3}. A month out of range is clamped, "2025-13" becoming December. Text
// that does not match falls back to today's local date.
YearMonth seasonYearMonth(const CwlGroup &group)
{
    static const QRegularExpression kPattern(QStringLiteral("^(\\d{4})-(\\d{2})"));
    const QRegularExpressionMatch m = kPattern.match(group.season);
    if (m.hasMatch())
        return {m.captured(1).toInt(), std::clamp(m.captured(2).toInt(), 1, 12)};
    const QDate today = QDate::currentDate();
    return {today.year(), today.month()};
}

// January wraps to December of the year before: {2025, 1} gives {2024, 12}.
YearMonth previousMonth(YearMonth ym)
{
    return ym.month == 1 ? YearMonth{ym.year - 1, 12} : YearMonth{ym.year, ym.month - 1};
}

QString monthName(int month)
{
    static const char *pt[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                               "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    static const char *en[] = {"January", "February", "March", "April", "May", "June",
                               "July", "August", "September", "October", "November", "December"};
    static const char *es[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio",
                               "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    // Clamping keeps the index within 0 to 11 for whatever number comes in: 0 reads as January and
    // 13 as December.
    const int i = std::clamp(month, 1, 12) - 1;
    return L10n::tr(pt[i], en[i], es[i]);
}

// Converted to local time first, so a war near midnight UTC gets the day of the user's own clock.
QString shortDate(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("dd/MM"));
}

QString oneDecimalStars(double value)
{
    return QString::number(std::round(value * 10) / 10, 'f', 1) + QStringLiteral("★");
}

// Normalizes the tag up front, because the search for the player below compares it with plain
// equality. The data is copied into the sheet, which can thus outlive the caller's object.
PlayerLeagueSheet::PlayerLeagueSheet(const CwlData &data, PastSeasonsFn loadPast, const QString &tag, QWidget *parent)
    : QWidget(parent), m_data(data), m_loadPast(std::move(loadPast)), m_tag(cwl_analyzer::normalizeTag(tag))
{
    m_rounds = CwlAnalyzer::playerRounds(m_data, m_tag);
    // Looks for the player's totals. If the tag is not in the list m_player stays empty, and the
    // header and the tiles use their fallbacks.
    for (const CwlPlayer &p : CwlAnalyzer::players(m_data)) {
        if (p.tag == m_tag) {
            m_player = p;
            break;
        }
    }
    m_current = seasonYearMonth(m_data.group());
    m_previous = previousMonth(m_current);

    // Name, town hall and clan come from the totals if found, else from the player's first round,
    // else the tag stands in for the name and the level stays 0, shown as a dash.
    QString name = m_tag, clanName;
    qint64 th = 0;
    if (m_player) {
        name = m_player->name;
        th = m_player->townHallLevel;
        clanName = m_player->clanName;
    } else if (!m_rounds.isEmpty()) {
        name = m_rounds.first().member.name;
        th = m_rounds.first().member.townHallLevel;
        clanName = m_rounds.first().side.name;
    }

    m_column = column(this, 16);
    auto *header = new QWidget;
    QBoxLayout *h = row(header, 12);
    const QString level = th >= 1 ? QString::number(th) : dash();
    // A 50 px disc with the caption in the band from 6 to 22 and the level from 22 to 44. Both are
    // painted text, so the accessible name set below repeats them.
    auto *hall = painted(QSize(50, 50), [level](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(tinted(Hub::accent(), 0.12));
        p.drawEllipse(r);
        const TextStyle &cap = Hub::caption(Hub::accent());
        const TextStyle &num = Hub::number(17, Hub::accent());
        p.setFont(cap.font);
        p.setPen(cap.color);
        p.drawText(QRectF(r.left(), r.top() + 6, r.width(), 16), Qt::AlignCenter, L10n::tr("CV", "TH", "CA"));
        p.setFont(num.font);
        p.setPen(num.color);
        p.drawText(QRectF(r.left(), r.top() + 22, r.width(), 22), Qt::AlignCenter, level);
    });
    hall->setObjectName(QStringLiteral("player-hall"));
    hall->setAccessibleName(L10n::tr("CV", "TH", "CA") + QLatin1Char(' ') + level);
    h->addWidget(hall, 0, Qt::AlignVCenter);
    auto *names = new QWidget;
    QVBoxLayout *n = column(names, 2);
    TextLabel *nameLabel = label(name, [] { return std::cref(Hub::title(17, Hub::text())); });
    nameLabel->setObjectName(QStringLiteral("player-name"));
    n->addWidget(nameLabel);
    const QString below = clanName.isEmpty() ? m_tag : clanName + QStringLiteral(" · ") + m_tag;
    TextLabel *belowLabel = label(below, [] { return std::cref(Hub::body(11, Hub::textDim())); });
    belowLabel->setObjectName(QStringLiteral("player-clan"));
    n->addWidget(belowLabel);
    h->addWidget(names, 1, Qt::AlignVCenter);
    m_column->addWidget(header);

    const auto sub = [](YearMonth ym) { return monthName(ym.month) + QLatin1Char(' ') + QString::number(ym.year); };
    m_tabs = new PillTabs({L10n::tr("Liga atual", "This league", "Liga actual"),
                           L10n::tr("Liga anterior", "Previous league", "Liga anterior")},
                          {sub(m_current), sub(m_previous)}, 0, [this](int i) { select(i); }, QStringLiteral("player-tab"));
    m_column->addWidget(m_tabs);
    rebuild();
}

// Clears the flag that a suspended runPast() shares. The coroutine is not cancelled with the
// sheet, and this is how it learns that the members are gone.
PlayerLeagueSheet::~PlayerLeagueSheet()
{
    *m_alive = false;
}

// Runs for a tap on the tab that is already selected too, since PillTabs reports those; it then
// just builds the body again.
void PlayerLeagueSheet::select(int index)
{
    if (index < 0 || index > 1)
        return;
    m_tab = index;
    m_tabs->setSelected(index);
    // Fetches on the first visit. Later visits reuse the loaded seasons or the running load, and
    // after a failure nothing is fetched until retry().
    if (index == 1 && m_pastState == PastState::none)
        loadPast();
    rebuild();
}

void PlayerLeagueSheet::retry()
{
    loadPast();
    rebuild();
}

void PlayerLeagueSheet::loadPast()
{
    // Set before the coroutine starts: a QCoro task runs at once up to its first suspension, so it
    // may already store done or failed before this method returns, and setting loading afterwards
    // would overwrite that.
    m_pastState = PastState::loading;
    ++m_requests;
    // Dropping the Task does not stop the coroutine, which runs on by itself. The raised
    // generation marks this load as the current one.
    auto task = runPast(++m_generation);
}

QCoro::Task<void> PlayerLeagueSheet::runPast(int generation)
{
    // Copied into the coroutine's own frame before it suspends. After the wait the sheet may be
    // destroyed, and reading m_alive itself would then touch freed memory.
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<QList<CwlPastSeason>> seasons;
    try {
        // With no loader set, seasons stays empty and the state ends as failed, just as when the
        // loader throws a std::exception.
        if (m_loadPast)
            seasons = co_await m_loadPast(m_tag, m_data.group().season);
    } catch (const std::exception &) {
        // Reported by the previous tab's note only.
    }
    // The order matters: m_generation may be read only once the flag has shown that the sheet
    // still exists. An answer to load 1 that arrives after load 2 began finds m_generation at 2
    // and is dropped.
    if (!*alive || generation != m_generation)
        co_return;
    // An empty optional means the load failed and offers a retry. An empty list is a good answer
    // and leads to the "no record" note.
    if (seasons) {
        m_past = *seasons;
        m_pastState = PastState::done;
    } else {
        m_pastState = PastState::failed;
    }
    // Builds by the selected tab, so an answer that arrives while the first tab is open leaves
    // that tab in view.
    rebuild();
}

void PlayerLeagueSheet::rebuild()
{
    // The old body is taken out and hidden now but deleted later, because the call may come from
    // the retry button inside it, whose click handler is still running.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = m_tab == 0 ? currentLeague() : previousLeague();
    m_column->addWidget(m_body);
}

QWidget *PlayerLeagueSheet::currentLeague()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("this-league"));
    QVBoxLayout *l = column(w, 10);
    if (m_rounds.isEmpty()) {
        l->addWidget(note(QStringLiteral("hourglass_empty_rounded"),
                          L10n::tr("Ainda não foi escalado nesta liga.", "Not lined up in this league yet.",
                                   "Todavía no fue alineado en esta liga."),
                          {}));
        return w;
    }
    // Counts the rounds whose war has left preparation, a running one included: 4 rounds lined up
    // with the last still in preparation give 3.
    qsizetype played = 0;
    for (const CwlPlayerRound &r : m_rounds) {
        if (!r.war.isPreparation())
            ++played;
    }
    QList<Tile> tiles;
    if (m_player) {
        const CwlPlayer &p = *m_player;
        // The averages are divided only when there is something to divide by, else a dash is
        // shown. Destruction of 270 over 3 attacks gives 90, and 5 stars given away over 2
        // defences give "2.5★".
        tiles = {{starsLabel(), QString::number(p.stars)},
                 {attacksLabel(), QStringLiteral("%1/%2").arg(p.attacks).arg(p.wars)},
                 {QStringLiteral("3★"), QString::number(p.threeStars)},
                 {avgDestrLabel(), p.attacks > 0 ? pct(p.destruction / double(p.attacks)) : dash()},
                 {avgDefLabel(), p.defenses > 0 ? oneDecimalStars(double(p.defenseStars) / double(p.defenses)) : dash()},
                 {roundsLabel(), QString::number(played)}};
    } else {
        // Lined up but missing from the totals: the round count is still known from m_rounds, and
        // the other tiles show dashes rather than zeros that would look like real scores.
        tiles = {{starsLabel(), dash()},   {attacksLabel(), dash()}, {QStringLiteral("3★"), dash()},
                 {avgDestrLabel(), dash()}, {avgDefLabel(), dash()},  {roundsLabel(), QString::number(played)}};
    }
    l->addWidget(summaryTiles(tiles));
    for (const CwlPlayerRound &r : m_rounds)
        l->addWidget(roundCard(r));
    return w;
}

QWidget *PlayerLeagueSheet::previousLeague()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("previous-league"));
    QVBoxLayout *l = column(w, 10);
    switch (m_pastState) {
    // A load not yet started looks the same as a running one; both show the loader and return
    // before the seasons are read.
    case PastState::none:
    case PastState::loading: {
        auto *loader = new VelloranLoader(64, 2800);
        loader->setObjectName(QStringLiteral("past-loader"));
        l->addWidget(loader, 0, Qt::AlignHCenter);
        return w;
    }
    case PastState::failed:
        l->addWidget(note(QStringLiteral("cloud_off_rounded"),
                          L10n::tr("Não deu para buscar a liga anterior.", "Could not load the previous league.",
                                   "No se pudo cargar la liga anterior."),
                          [this] { retry(); }));
        return w;
    case PastState::done:
        break;
    }
    // Points into m_past, which stays unchanged while this method runs; the widgets built below
    // take texts and values, not the pointer.
    const CwlPastSeason *season = nullptr;
    for (const CwlPastSeason &s : m_past) {
        // Matches the exact month before the shown season. With a current season of 2025-01 it
        // looks for 2024-12, and an older season in the list is not used in its place.
        if (s.year == m_previous.year && s.month == m_previous.month) {
            season = &s;
            break;
        }
    }
    if (!season || season->wars.isEmpty()) {
        l->addWidget(note(QStringLiteral("history_rounded"),
                          L10n::tr("Sem registro deste jogador na liga anterior. O app só mostra as guerras que o "
                                   "servidor chegou a acompanhar.",
                                   "No record of this player in the previous league. The app only shows wars the "
                                   "server followed.",
                                   "Sin registro de este jugador en la liga anterior. La app solo muestra las guerras "
                                   "que el servidor siguió."),
                          {}));
        return w;
    }
    // The number of wars recorded serves twice, as the total in the attacks tile and as the round
    // count.
    const qsizetype wars = season->wars.size();
    const std::optional<double> avgD = season->avgDestruction();
    const std::optional<double> avgDef = season->avgDefenseStars();
    l->addWidget(summaryTiles({{starsLabel(), QString::number(season->stars())},
                               {attacksLabel(), QStringLiteral("%1/%2").arg(season->attacks()).arg(wars)},
                               {QStringLiteral("3★"), QString::number(season->threeStars())},
                               {avgDestrLabel(), avgD ? pct(*avgD) : dash()},
                               {avgDefLabel(), avgDef ? oneDecimalStars(*avgDef) : dash()},
                               {roundsLabel(), QString::number(wars)}}));
    for (const CwlPastWar &war : season->wars)
        l->addWidget(pastWarCard(war));
    return w;
}

// Opens the sheet over the given context. The builder holds copies of its arguments, so it does
// not rely on the caller's references, and sheetFrame() wraps the sheet to give it scrolling and
// the height limit.
void showPlayerLeague(QWidget *context, const CwlData &data, PastSeasonsFn loadPast, const QString &tag)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    options.builder = [data, loadPast, tag]() -> QWidget * {
        auto *sheet = new PlayerLeagueSheet(data, loadPast, tag);
        sheet->setObjectName(QStringLiteral("player-league-sheet"));
        return sheetFrame({sheet});
    };
    // The sheet returns no value of interest, so the task is not awaited; the sheet stays open
    // after it goes out of scope.
    auto task = showHubSheet(context, std::move(options));
}

// Adapts the repository to the loader the sheet expects. Just its address is captured, and loads
// start later, on the second tab or a retry, so the repository must outlive the sheet.
void showPlayerLeague(QWidget *context, const CwlData &data, StatsRepository &repository, const QString &tag)
{
    StatsRepository *repo = &repository;
    showPlayerLeague(context, data, PastSeasonsFn([repo](QString playerTag, QString shownSeason) {
        return repo->getPlayerLeagueSeasons(std::move(playerTag), std::move(shownSeason));
    }), tag);
}

} // namespace clan_war_league_screen
