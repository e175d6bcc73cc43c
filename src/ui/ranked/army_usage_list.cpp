/*
 * Ranks a player's army usage by a chosen metric and shows it as cards with expandable details.
 * The functions in army_usage turn the data into an order, numbers and texts, and
 * ArmyUsageList::rebuild() runs them in turn: pick the armies, find the reference for the bars,
 * build a card for each. New data, a set metric and a tap on the selector all end in rebuild(). A
 * card's details hold either one composition or the variations compared with the first, and their
 * copy buttons open army links.
 */
#include "ui/ranked/army_usage_list.h"

#include "core/l10n.h"
#include "data/ranked/army_groups.h"
#include "data/ranked/ranked_army.h"
#include "platform/url_launcher.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/components/entrance.h"
#include "ui/design/hub.h"
#include "ui/hub/hub_segmented.h"
#include "ui/ranked/army_change_list.h"
#include "ui/ranked/rank_widgets.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ranked_league_screen {

namespace army_usage {

// A percentage from 0 to 100 when the three-star count is within the total: 3 of 8 gives 37.5. A
// count of 0 gives 0 instead of dividing by zero.
double threeStarRate(qint64 threeStars, qint64 count)
{
    return count == 0 ? 0.0 : double(threeStars) * 100.0 / double(count);
}

// The number behind the sort order, the card's value and its bar. Metrics 1 to 3 are the
// three-star rate, destruction and trophies; anything else means the usage count.
double metricValue(const RankedArmyUsage &army, int metric)
{
    switch (metric) {
    case 1:
        return threeStarRate(army.threeStars, army.count);
    case 2:
        return army.avgDestruction;
    case 3:
        // Averages can be negative, as summaryText() allows for on defense. The size is used, so a
        // loss of 20 ranks above a gain of 10.
        return std::abs(army.avgTrophies);
    default:
        return double(army.count);
    }
}

// Must treat each metric as metricValue() does: percentages for 1 and 2, a decimal for trophies,
// and otherwise the count with a multiplication sign, such as 12×.
QString valueText(const RankedArmyUsage &army, int metric)
{
    switch (metric) {
    case 1:
    case 2:
        return pct(metricValue(army, metric));
    case 3:
        return dec(metricValue(army, metric));
    default:
        return QString::number(army.count) + QChar(0x00D7);
    }
}

QString unitText(int metric, bool defense)
{
    switch (metric) {
    case 1:
        return QStringLiteral("3★");
    case 2:
        return L10n::tr("destruição", "destruction", "destrucción");
    case 3:
        return L10n::tr("troféus", "trophies", "trofeos");
    default:
        return battleWord(defense);
    }
}

// The position in this list is the metric index, so the order must match the cases of
// metricValue() and unitText().
QStringList metricLabels()
{
    return {L10n::tr("Uso", "Usage", "Uso"), QStringLiteral("3★ %"),
            L10n::tr("Destruição", "Destruction", "Destrucción"), L10n::tr("Troféus", "Trophies", "Trofeos")};
}

// Returns at most kShown armies, with the unknown one last whatever its value: A, unknown, B
// becomes A, B, unknown. It gets a place only if the known armies leave one free.
QList<RankedArmyUsage> shown(const QList<RankedArmyUsage> &armies, int metric, bool selector)
{
    QList<RankedArmyUsage> ordered = armies;
    // Without the selector, or for usage, the incoming order is kept, so the caller must supply it
    // in the wanted order. The stable sort keeps that order among equal values too.
    if (selector && metric != 0) {
        std::stable_sort(ordered.begin(), ordered.end(), [metric](const RankedArmyUsage &a, const RankedArmyUsage &b) {
            return metricValue(a, metric) > metricValue(b, metric);
        });
    }
    QList<RankedArmyUsage> out;
    for (const RankedArmyUsage &a : ordered) {
        if (a.key != kUnknownKey && out.size() < kShown)
            out.append(a);
    }
    for (const RankedArmyUsage &a : ordered) {
        if (a.key == kUnknownKey && out.size() < kShown)
            out.append(a);
    }
    return out;
}

// The value that stands for a full bar. It is taken over all known armies, not just those shown.
// The unknown army counts only when there is no known one, so its own quotient can pass 1: 50 uses
// against a best of 20 give 2.5.
double referenceValue(const QList<RankedArmyUsage> &armies, const QList<RankedArmyUsage> &shownArmies, int metric)
{
    double top = 0;
    bool known = false;
    for (const RankedArmyUsage &a : armies) {
        if (a.key != kUnknownKey) {
            known = true;
            top = std::max(top, metricValue(a, metric));
        }
    }
    if (!known) {
        for (const RankedArmyUsage &a : shownArmies)
            top = std::max(top, metricValue(a, metric));
    }
    // The tiny floor keeps the division in rebuild() defined when all values are 0; the bars then
    // get 0.
    return std::max(top, 0.000000001);
}

QString summaryText(const RankedArmyUsage &army, bool defense)
{
    const QString rate = pct(threeStarRate(army.threeStars, army.count));
    if (defense) {
        // On defense the sign goes into the words and the number loses it: an average of -12 reads
        // as "you lost" with 12. Zero counts as kept.
        const QString kept = army.avgTrophies >= 0 ? L10n::tr("você manteve", "you kept", "mantuviste")
                                                   : L10n::tr("você perdeu", "you lost", "perdiste");
        return L10n::tr("Atacante", "Attacker", "Atacante") + QStringLiteral(": ") + dec(army.avgStars) +
               QStringLiteral("★ · ") + pct(army.avgDestruction) + QStringLiteral(" · 3★ ") +
               L10n::tr("em", "in", "en") + QLatin1Char(' ') + rate + QStringLiteral(" · ") + kept + QLatin1Char(' ') +
               dec(std::abs(army.avgTrophies)) + QLatin1Char(' ') +
               L10n::tr("troféus/defesa", "trophies/defense", "trofeos/defensa");
    }
    QString out;
    // A single variation is the army itself, so the count appears from two on.
    if (army.variations.size() >= 2) {
        out += QString::number(army.variations.size()) + QLatin1Char(' ') +
               L10n::tr("variações", "variations", "variaciones") + QStringLiteral(" · ");
    }
    // Unlike the defense text, this one passes the trophy average with its sign.
    return out + dec(army.avgStars) + QStringLiteral("★ · ") + pct(army.avgDestruction) + QStringLiteral(" · ") +
           dec(army.avgTrophies) + QLatin1Char(' ') + L10n::tr("troféus/ataque", "trophies/attack", "trofeos/ataque") +
           QStringLiteral(" · 3★ ") + rate;
}

QString variationText(const RankedArmyVariation &v)
{
    return QString::number(v.count) + QStringLiteral("× · ") + dec(v.avgStars) + QStringLiteral("★ · ") +
           pct(v.avgDestruction) + QStringLiteral(" · 3★ ") + pct(threeStarRate(v.threeStars, v.count));
}

namespace {
QString unitItem(const ArmyUnit &u)
{
    return QString::number(u.count) + QStringLiteral("× ") + u.label();
}
} // namespace

// Returns exactly four lists in a fixed order: heroes, troops, spells, clan castle. ArmyDetails
// pairs them with its titles by index, so both must change together. An empty group stays as an
// empty list.
QList<QStringList> detailItems(const ArmyComposition &army)
{
    QList<QStringList> out(4);
    for (const ArmyHero &h : army.heroes) {
        // One string holds a hero with its pet and equipment, joined by dots. A hero without a
        // name shows its id, so id 7 gives "#7".
        QStringList parts{h.name.value_or(QLatin1Char('#') + QString::number(h.id))};
        if (h.pet)
            parts << h.pet->label();
        for (const ArmyUnit &e : h.equipment)
            parts << e.label();
        out[0] << parts.join(QStringLiteral(" · "));
    }
    for (const ArmyUnit &u : army.troops)
        out[1] << unitItem(u);
    for (const ArmyUnit &u : army.spells)
        out[2] << unitItem(u);
    // Castle troops and castle spells share the last list, troops first.
    for (const ArmyUnit &u : army.clanCastleTroops)
        out[3] << unitItem(u);
    for (const ArmyUnit &u : army.clanCastleSpells)
        out[3] << unitItem(u);
    return out;
}

QString emptyText()
{
    return L10n::tr("Nenhuma batalha ranqueada no battlelog recente.", "No ranked battles in the recent battle log.",
                    "No hay batallas competitivas en el registro reciente.");
}

} // namespace army_usage

void openArmyLink(const QString &link)
{
    // Only links that isArmyLink() accepts reach the launcher; others are dropped without a
    // message. Both copy buttons come through here, so the check holds for each.
    if (!isArmyLink(link))
        return;
    UrlLauncher::current().open(QUrl(link));
}

namespace {

// One item of a composition: body 12 w500 in text on surfaceHi, corners 10, 8 × 4 inside.
class DetailChip : public QWidget {
public:
    DetailChip(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        // As wide as its text, narrower when the row is (then the text wraps; see heightForWidth).
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QString text() const { return m_text; }
    // Lets a long chip shrink to 48 px and wrap, while a shorter one keeps its full width as the
    // minimum.
    QSize minimumSizeHint() const override { return {std::min(sizeHint().width(), 48), sizeHint().height()}; }
    QSize sizeHint() const override
    {
        const QSizeF s = measureText(Hub::body(12, Hub::text(), 500), m_text);
        // The 16 and 8 are the 8-px side and 4-px top and bottom insets that paintEvent() leaves.
        // Rounding up keeps a fractional text width from forcing a wrap.
        return {int(std::ceil(s.width())) + 16, int(std::ceil(s.height())) + 8};
    }
    // Narrower than its text (a long item on a narrow window), the text wraps and the chip grows.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measured with the same style and insets as the painting, otherwise the wrapped text
        // would not fit. The wrap width stays at 1 or more on very narrow chips.
        const QSizeF s = measureText(Hub::body(12, Hub::text(), 500), m_text, std::max(1, width - 16));
        return int(std::ceil(s.height())) + 8;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        const TextStyle &style = Hub::body(12, Hub::text(), 500);
        drawText(p, QRectF(rect()).adjusted(8, 4, -8, -4), style, m_text, Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    QString m_text;
};

// A 16-px band with a 1-px rule in the outline colour across its middle.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Starting at 7.5, a 1-px rule is centred at 8, the middle of the band.
        p.fillRect(QRectF(0, 7.5, width(), 1), Hub::outline());
    }
};

// A maxLines of 0 leaves the label's own line limit as it is.
TextLabel *label(TextLabel::TextFn text, TextLabel::StyleFn style, QWidget *parent, int maxLines = 0)
{
    auto *l = new TextLabel(std::move(text), std::move(style), parent);
    if (maxLines > 0)
        l->setMaxLines(maxLines);
    return l;
}

// Keeps a copy of the text, so it stays as built when the language changes. It suits composed
// values, while headings use label() with a translating function.
TextLabel *fixedLabel(const QString &text, TextLabel::StyleFn style, QWidget *parent, int maxLines = 0)
{
    return label([text] { return text; }, std::move(style), parent, maxLines);
}

QWidget *makeCopyButton(const QString &link, QWidget *parent)
{
    // std::cref matters here: a lambda with a deduced return type would otherwise return a copy of
    // the style instead of referring to the shared one.
    auto *button = new TextButton([] { return L10n::tr("Copiar exército no jogo", "Copy army in game",
                                                       "Copiar ejército en el juego"); },
                                  [] { return std::cref(Hub::title(13)); }, parent);
    button->setIcon(QStringLiteral("content_copy"), 16);
    button->setColorSource([] { return Hub::accent(); });
    button->setObjectName(QStringLiteral("army-copy"));
    // The link is copied into the handler, as the reference passed in may be gone by the time of
    // the click.
    QObject::connect(button, &TextButton::clicked, button, [link] { openArmyLink(link); });
    return button;
}

} // namespace

// Shows one composition: a heading and wrapped chips for each group that has items, then a copy
// button if there is a link. m_copy is assigned only in that case.
ArmyDetails::ArmyDetails(const ArmyComposition &army, const std::optional<QString> &link, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    const QList<QStringList> groups = army_usage::detailItems(army);
    // Functions rather than strings, so that a heading can be translated again. The order follows
    // detailItems().
    const std::array<TextFn, 4> titles{
        [] { return L10n::tr("Heróis", "Heroes", "Héroes"); }, [] { return L10n::tr("Tropas", "Troops", "Tropas"); },
        [] { return L10n::tr("Feitiços", "Spells", "Hechizos"); },
        [] { return L10n::tr("Castelo do clã", "Clan castle", "Castillo del clan"); }};
    for (int g = 0; g < 4; ++g) {
        if (groups[g].isEmpty())
            continue;
        column->addSpacing(8);
        column->addWidget(label(titles[size_t(g)], [] { return std::cref(Hub::caption()); }, this));
        column->addSpacing(4);
        auto *chips = new QWidget(this);
        auto *flow = new FlowLayout(6, 6, chips);
        for (const QString &item : groups[g])
            flow->addWidget(new DetailChip(item, chips));
        column->addWidget(chips);
    }
    if (link) {
        column->addSpacing(6);
        m_copy = makeCopyButton(*link, this);
        column->addWidget(m_copy, 0, Qt::AlignLeft);
    }
}

// Shows the first variation in full and each of the others as its differences from it. Without
// variations only the empty layout remains. ArmyUsageList uses this widget from two variations on.
ArmyVariations::ArmyVariations(const RankedArmyUsage &army, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    if (army.variations.isEmpty())
        return;
    // Nothing is sorted here: the heading is right only if the data puts the most used variation
    // first.
    const RankedArmyVariation &first = army.variations.first();
    column->addWidget(label([] { return L10n::tr("A mais usada", "The most used", "La más usada"); },
                            [] { return std::cref(Hub::caption(Hub::accent())); }, this));
    column->addWidget(fixedLabel(army_usage::variationText(first), [] { return std::cref(Hub::body(11)); }, this));
    if (first.army)
        column->addWidget(new ArmyDetails(*first.army, first.link, this));
    auto *divider = new Divider(this);
    column->addWidget(divider);
    column->addWidget(label([] { return L10n::tr("O que muda nas outras", "What changes in the others",
                                                 "Qué cambia en las otras"); },
                            [] { return std::cref(Hub::caption(Hub::accent())); }, this));
    // If the first code cannot be parsed there is nothing to compare with, so the others show just
    // their figures and copy buttons.
    const std::optional<ParsedArmy> base = parseArmyCode(first.shareCode);
    // Starts at 1, because variation 0 is the base shown above.
    for (qsizetype k = 1; k < army.variations.size(); ++k) {
        const RankedArmyVariation &v = army.variations[k];
        column->addSpacing(8);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(fixedLabel(army_usage::variationText(v), [] { return std::cref(Hub::body(11, Hub::text())); },
                                  this),
                       1);
        if (v.link) {
            const QString link = *v.link;
            auto *copy = new CardIconButton(QStringLiteral("content_copy"),
                                            [] { return L10n::tr("Copiar exército no jogo", "Copy army in game",
                                                                 "Copiar ejército en el juego"); },
                                            [link] { openArmyLink(link); }, this);
            copy->setObjectName(QStringLiteral("variation-copy"));
            copy->setCompact(15, 24);
            row->addWidget(copy, 0, Qt::AlignVCenter);
        }
        column->addLayout(row);
        if (base) {
            // A code that fails to parse loses only its own change list. m_changeLists counts
            // those really added, so it can be lower than the number of other variations.
            if (const std::optional<ParsedArmy> other = parseArmyCode(v.shareCode)) {
                column->addWidget(new army_change_list::ArmyChangeList(army_groups::armyChanges(*base, *other), this));
                ++m_changeLists;
            }
        }
    }
}

// The outer column lasts as long as the widget. Inside it rebuild() replaces m_content, and
// creates the selector once there is something to rank.
ArmyUsageList::ArmyUsageList(QList<RankedArmyUsage> armies, bool defense, bool selector, QWidget *parent)
    : QWidget(parent), m_armies(std::move(armies)), m_defense(defense), m_withSelector(selector)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    rebuild();
}

void ArmyUsageList::setArmies(QList<RankedArmyUsage> armies)
{
    m_armies = std::move(armies);
    rebuild();
}

void ArmyUsageList::setMetricIndex(int metric)
{
    // Out-of-range values move to the nearest metric: -1 becomes 0 and 7 becomes 3.
    m_metric = std::clamp(metric, 0, 3);
    // The selector outlives a rebuild and would otherwise keep showing the old choice. One created
    // later starts from m_metric.
    if (m_selector)
        m_selector->setSelected(m_metric);
    rebuild();
}

void ArmyUsageList::rebuild()
{
    // The old content goes at once, not through deleteLater(), so two lists never share the
    // column. m_cards points at the old cards and has to be cleared with it.
    delete m_content;
    m_cards.clear();
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(m_content);
    const QList<RankedArmyUsage> list = army_usage::shown(m_armies, m_metric, m_withSelector);
    if (list.isEmpty()) {
        if (m_selector) {
            // With nothing to rank the selector goes too. It is deleted on the spot, which is why
            // its own tap handler must queue rebuild() instead of calling it.
            delete m_selector;
            m_selector = nullptr;
        }
        column->addWidget(new Empty([] { return army_usage::emptyText(); }, m_content));
        return;
    }
    if (m_withSelector && !m_selector) {
        // Created as a child of the list widget, not of m_content, so later rebuilds leave it in
        // place. The content is already in the column, hence the insertion at index 0 to stand
        // above it.
        m_selector = new HubSegmented([] { return army_usage::metricLabels(); }, m_metric, [this](int index) {
            m_metric = index;
            m_selector->setSelected(index);
            // The selector is still handling its tap: the list is rebuilt after it returns.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        }, this);
        m_column->insertWidget(0, m_selector);
        m_column->insertSpacing(1, 10);
    }
    // Takes all armies, so the bars keep their scale even if the best value belongs to an army
    // that is not shown.
    const double reference = army_usage::referenceValue(m_armies, list, m_metric);
    for (int i = 0; i < list.size(); ++i) {
        const RankedArmyUsage &a = list[i];
        const bool unknown = a.key == army_usage::kUnknownKey;
        // Stays null for an army without a composition, and the card is then built without
        // details.
        QWidget *details = nullptr;
        if (a.army) {
            // With fewer than two variations there is nothing to compare, so the plain composition
            // is shown with the army's own link.
            if (a.variations.size() < 2)
                details = new ArmyDetails(*a.army, a.link);
            else
                details = new ArmyVariations(a);
        }
        // The unknown army gets no rank number. As shown() puts it last, the known ones still
        // count 1, 2, 3 without a gap. The bar's share is the value over the reference: 15 uses
        // against a best of 20 give 0.75.
        auto *card = new rank_widgets::ArmyRankCard(
            {QStringLiteral("card-") + a.key, unknown ? std::nullopt : std::optional<qint64>(i + 1), a.label,
             army_usage::summaryText(a, m_defense), army_usage::valueText(a, m_metric),
             army_usage::unitText(m_metric, m_defense), army_usage::metricValue(a, m_metric) / reference, true, 3},
            details);
        card->setObjectName(QStringLiteral("card-") + a.key);
        m_cards.append(card);
        column->addWidget(new Entrance(i, card, QStringLiteral("army-") + a.key, m_content));
    }
}

} // namespace ranked_league_screen
