#include "ui/league/league_rounds.h"

#include "core/l10n.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

namespace {

bool decided(std::optional<CwlResult> r)
{
    return r && (*r == CwlResult::win || *r == CwlResult::loss || *r == CwlResult::draw);
}

// One round of the timeline: the line behind, the circle with the number, the icon under it.
class TimelineNode : public QWidget {
public:
    TimelineNode(int number, bool first, bool last, std::optional<CwlResult> result, CwlRoundState state,
                 bool selected, bool current)
        : m_number(number), m_first(first), m_last(last), m_result(result), m_state(state), m_selected(selected),
          m_current(current)
    {
        setMinimumSize(40, 66);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    }
    QSize sizeHint() const override { return {44, 66}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const NodeLook look = nodeLook(m_result, m_state);
        const qreal cy = 22;
        const qreal cx = width() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::outline());
        const qreal x0 = m_first ? cx : 0;
        const qreal x1 = m_last && !m_first ? cx : width();
        p.drawRect(QRectF(x0, cy - 1, x1 - x0, 2));
        const qreal d = m_selected ? 40 : 34;
        const QRectF circle(cx - d / 2, cy - d / 2, d, d);
        QColor fill, border, ink;
        if (m_selected) {
            fill = border = Hub::accent();
            ink = Hub::onAccent();
        } else if (m_state == CwlRoundState::undefined) {
            fill = Hub::surface();
            border = Hub::outline();
            ink = Hub::textDim();
        } else {
            // Opaque under the tint, so the line does not show through.
            fill = Hub::surface();
            border = look.tone;
            ink = Hub::text();
        }
        const qreal bw = m_current && !m_selected ? 2.2 : 1.5;
        p.setBrush(fill);
        p.setPen(QPen(border, bw));
        p.drawEllipse(circle.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2));
        if (!m_selected && m_state != CwlRoundState::undefined) {
            p.setPen(Qt::NoPen);
            p.setBrush(tinted(look.tone, 0.16));
            p.drawEllipse(circle.adjusted(bw, bw, -bw, -bw));
        }
        const TextStyle &st = Hub::title(m_selected ? 16 : 14, ink);
        p.setFont(st.font);
        p.setPen(ink);
        p.drawText(circle, Qt::AlignCenter, QString::number(m_number));
        if (!look.icon.isEmpty())
            icons::paint(p, QRectF(cx - 7.5, 47, 15, 15), look.icon, look.tone, 15);
    }

private:
    int m_number;
    bool m_first, m_last;
    std::optional<CwlResult> m_result;
    CwlRoundState m_state;
    bool m_selected, m_current;
};

QWidget *matchTeam(const CwlWar &war, const CwlWarSide &side, bool highlight, bool mirrored)
{
    auto *w = new QWidget;
    QBoxLayout *l = row(w, 8);
    auto *badge = new Badge(side.badge.value_or(QString()), side.clanLevel, 38);
    auto *text = new QWidget;
    QVBoxLayout *t = column(text, 2);
    TextLabel *name = label(side.name, [highlight]() -> const TextStyle & {
        return Hub::title(13, highlight ? Hub::accent() : Hub::text());
    }, 2);
    TextLabel *detail = label(sideDetail(war, side), [] { return std::cref(Hub::body(11, Hub::textDim())); }, 1);
    if (mirrored) {
        name->setAlignment(Qt::AlignRight | Qt::AlignTop);
        detail->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    t->addWidget(name);
    t->addWidget(detail);
    if (mirrored) {
        l->addWidget(text, 1);
        l->addWidget(badge, 0, Qt::AlignVCenter);
    } else {
        l->addWidget(badge, 0, Qt::AlignVCenter);
        l->addWidget(text, 1);
    }
    return w;
}

QWidget *matchCard(const CwlWar &war, const QString &own, const QDateTime &now)
{
    const CwlWarSide *mine = war.side(own);
    const CwlWarSide left = mine ? *mine : war.clan;
    const CwlWarSide *other = war.otherSide(left.tag);
    const CwlWarSide right = other ? *other : war.opponent;
    const bool ownWar = mine != nullptr;
    const std::optional<CwlResult> result = ownWar ? war.resultFor(own) : std::nullopt;

    auto *body = new QWidget;
    QVBoxLayout *l = column(body, 10);
    auto *top = new QWidget;
    QBoxLayout *r = row(top, 6);
    r->addWidget(matchTeam(war, left, ownWar, false), 1);
    auto *centre = new QWidget;
    centre->setFixedWidth(88);
    QVBoxLayout *c = column(centre, 2);
    QString score;
    if (!war.isPreparation())
        score = QString::number(left.stars) + QStringLiteral(" – ") + QString::number(right.stars);
    else
        score = war.startTime ? remaining(now.msecsTo(*war.startTime)) : QStringLiteral("—");
    // A countdown is words ("under 1 min"), in a smaller style on up to two lines.
    const bool words = war.isPreparation();
    TextLabel *s = label(score, [words]() -> const TextStyle & {
        return words ? Hub::title(13, Hub::text()) : Hub::number(20, Hub::text());
    }, 2);
    s->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    s->setObjectName(QStringLiteral("match-score"));
    c->addWidget(s);
    QString status;
    QColor statusColor = Hub::textDim();
    if (war.isInWar()) {
        status = L10n::tr("Em andamento", "In progress", "En curso");
        statusColor = Hub::info();
    } else if (war.isPreparation()) {
        status = L10n::tr("Preparação", "Preparation", "Preparación");
    } else {
        status = L10n::tr("Encerrada", "Ended", "Terminada");
    }
    TextLabel *st = label(status, [statusColor] { return std::cref(Hub::body(11, statusColor, 700)); });
    st->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c->addWidget(st);
    if (decided(result)) {
        const QColor rc = resultColor(result);
        TextLabel *rl = label(resultLabel(result), [rc] { return std::cref(Hub::body(12, rc, 800)); });
        rl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        rl->setObjectName(QStringLiteral("match-result"));
        c->addWidget(rl);
    }
    r->addWidget(centre, 0, Qt::AlignVCenter);
    r->addWidget(matchTeam(war, right, false, true), 1);
    r->addWidget(new OpenArrow, 0, Qt::AlignVCenter);
    l->addWidget(top);
    if (!war.isPreparation())
        l->addWidget(new BalanceBar(left.stars, right.stars, ownWar));
    return card(body, QMargins(12, 12, 8, 12), 18, [ownWar] { return ownWar ? Hub::accentLight() : Hub::surface(); });
}

// Places the cards in one column, or two from kTwoColumnsFrom, 10 px apart.
class MatchGrid : public QWidget {
public:
    void add(QWidget *card)
    {
        card->setParent(this);
        m_cards.append(card);
    }
    int columnsAt(int w) const { return w >= RoundsPanel::kTwoColumnsFrom ? 2 : 1; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return arrange(w, false); }
    QSize sizeHint() const override { return {360, arrange(360, false)}; }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(width(), true); }

private:
    int arrange(int w, bool apply) const
    {
        const int cols = columnsAt(w);
        const int cw = (w - (cols - 1) * 10) / cols;
        int y = 0;
        for (int i = 0; i < m_cards.size(); i += cols) {
            int h = 0;
            for (int k = 0; k < cols && i + k < m_cards.size(); ++k)
                h = std::max(h, m_cards[i + k]->heightForWidth(cw) > 0 ? m_cards[i + k]->heightForWidth(cw)
                                                                        : m_cards[i + k]->sizeHint().height());
            if (apply) {
                for (int k = 0; k < cols && i + k < m_cards.size(); ++k)
                    m_cards[i + k]->setGeometry((cw + 10) * k, y, cw, h);
            }
            y += h + 10;
        }
        return std::max(0, y - 10);
    }

    QList<QWidget *> m_cards;
};

} // namespace

QString weekday(const QDateTime &time)
{
    switch (time.toLocalTime().date().dayOfWeek()) {
    case 1:
        return L10n::tr("segunda-feira", "Monday", "lunes");
    case 2:
        return L10n::tr("terça-feira", "Tuesday", "martes");
    case 3:
        return L10n::tr("quarta-feira", "Wednesday", "miércoles");
    case 4:
        return L10n::tr("quinta-feira", "Thursday", "jueves");
    case 5:
        return L10n::tr("sexta-feira", "Friday", "viernes");
    case 6:
        return L10n::tr("sábado", "Saturday", "sábado");
    default:
        break;
    }
    return L10n::tr("domingo", "Sunday", "domingo");
}

NodeLook nodeLook(std::optional<CwlResult> result, CwlRoundState state)
{
    if (result && *result != CwlResult::pending) {
        switch (*result) {
        case CwlResult::win:
            return {resultColor(result), QStringLiteral("check_rounded")};
        case CwlResult::loss:
            return {resultColor(result), QStringLiteral("close_rounded")};
        case CwlResult::draw:
            return {resultColor(result), QStringLiteral("remove_rounded")};
        default:
            return {resultColor(result), QStringLiteral("flash_on_rounded")};
        }
    }
    const QColor tone = state == CwlRoundState::inWar ? Hub::info() : Hub::textDim();
    switch (state) {
    case CwlRoundState::ended:
        return {tone, QStringLiteral("check_rounded")};
    case CwlRoundState::inWar:
        return {tone, QStringLiteral("flash_on_rounded")};
    case CwlRoundState::preparation:
        return {tone, QStringLiteral("schedule_rounded")};
    case CwlRoundState::undefined:
        break;
    }
    return {tone, QString()};
}

RoundsPanel::RoundsPanel(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings,
                         int selectedRound, std::function<void(int)> onRound, PlayerFn onPlayer, QWidget *parent)
    : QWidget(parent)
{
    const QString own = cwl_analyzer::normalizeTag(tag);
    const CwlRound round = CwlAnalyzer::round(data, selectedRound, own);
    const QDateTime now = QDateTime::currentDateTime();
    const QList<std::optional<CwlResult>> *ownResults = nullptr;
    for (const CwlStanding &s : standings) {
        if (s.clan.tag == own) {
            ownResults = &s.results;
            break;
        }
    }
    if (round.state == CwlRoundState::inWar && round.endTime) {
        m_countdown = L10n::tr("Termina em", "Ends in", "Termina en") + QLatin1Char(' ') +
                      remaining(now.msecsTo(*round.endTime));
    } else if (round.state == CwlRoundState::preparation && round.startTime) {
        m_countdown = L10n::tr("Começa em", "Starts in", "Empieza en") + QLatin1Char(' ') +
                      remaining(now.msecsTo(*round.startTime));
    }

    QVBoxLayout *l = column(this, 12);
    l->addWidget(new Section(L10n::tr("Rodadas", "Rounds", "Rondas")));

    auto *timeline = new QWidget;
    QBoxLayout *t = row(timeline, 0);
    const int total = data.totalRounds();
    const int current = data.currentRound();
    for (int n = 1; n <= total; ++n) {
        std::optional<CwlResult> result;
        if (ownResults && ownResults->size() >= n)
            result = (*ownResults)[n - 1];
        auto *node = new TimelineNode(n, n == 1, n == total, result, data.roundState(n), n == selectedRound,
                                      n == current);
        Pressable *press = tappable(node, [onRound, n] {
            if (onRound)
                onRound(n);
        }, QStringLiteral("round-%1").arg(n), 0.96, 20);
        press->setAccessibleName(roundWord() + QLatin1Char(' ') + QString::number(n));
        press->setAccessibleDescription(n == selectedRound ? QStringLiteral("selected") : QString());
        m_nodes.append(press);
        t->addWidget(press, 1);
    }
    l->addWidget(card(timeline, QMargins(8, 12, 8, 8), 18));

    auto *header = new QWidget;
    QBoxLayout *h = row(header, 8);
    QString head = roundWord() + QLatin1Char(' ') + QString::number(round.index);
    if (round.startTime)
        head += QStringLiteral(" · ") + weekday(*round.startTime);
    TextLabel *headLabel = label(head, [] { return std::cref(Hub::title(14, Hub::text())); });
    headLabel->setObjectName(QStringLiteral("round-header"));
    h->addWidget(headLabel, 1);
    if (!m_countdown.isEmpty()) {
        TextLabel *cd = label(m_countdown, [] { return std::cref(Hub::title(13, Hub::accent())); });
        cd->setObjectName(QStringLiteral("round-countdown"));
        cd->setAlignment(Qt::AlignRight | Qt::AlignTop);
        h->addWidget(cd, 0);
    }
    l->addWidget(header);

    if (round.isUndefined()) {
        auto *note = new QWidget;
        QBoxLayout *nl = row(note, 12);
        nl->addWidget(painted(QSize(22, 22), [](QPainter &p, const QRectF &r) {
            icons::paint(p, r, QStringLiteral("hourglass_empty_rounded"), Hub::textDim(), 22);
        }), 0, Qt::AlignTop);
        nl->addWidget(label(L10n::tr("Confrontos a definir: a Tarvok libera a rodada quando a anterior começa.",
                                     "Matchups to be decided: Tarvok opens the round when the previous one starts.",
                                     "Enfrentamientos por definir: Tarvok abre la ronda cuando empieza la anterior."),
                            [] { return std::cref(Hub::body(12, Hub::textDim())); }, 0),
                      1);
        QWidget *c = card(note, QMargins(16, 14, 16, 14), 18);
        c->setObjectName(QStringLiteral("round-undefined"));
        l->addWidget(c);
    } else {
        auto *grid = new MatchGrid;
        for (int i = 0; i < round.wars.size(); ++i) {
            const CwlWar war = round.wars[i];
            Pressable *press = nullptr;
            press = tappable(matchCard(war, own, now), [war, own, onPlayer, grid] {
                showWar(grid, war, own, onPlayer);
            }, QStringLiteral("match-%1").arg(i), 0.98, 18);
            press->setAccessibleName(war.clan.name + QStringLiteral(" – ") + war.opponent.name);
            m_cards.append(press);
            grid->add(press);
        }
        m_grid = grid;
        l->addWidget(grid);
    }
}

void RoundsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_grid)
        m_columns = static_cast<MatchGrid *>(m_grid)->columnsAt(m_grid->width() > 0 ? m_grid->width() : width());
}

} // namespace clan_war_league_screen
