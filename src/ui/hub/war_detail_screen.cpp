/*
 * Shows one war as a scrolling page: a summary card, followed by the clan's members or by one
 * player's attacks and base defence. show() packs its arguments into a Config, and the screen
 * hands the war to WarDetailScreenState, from which all content is then read. Both signals of the
 * state lead to rebuild(), which replaces the whole content and keeps the scroll position. Tagging
 * runs from taggingEntry() through openTagging() to the coroutine runTagging(), which awaits the
 * installed sheet and gives its result to the state.
 */
#include "ui/hub/war_detail_screen.h"

#include "core/format.h"
#include "core/l10n.h"
#include "services/hub/war_detail_model.h"
#include "ui/components/cards.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/design/app_layout.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/hub/hub_tones.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// One opener shared by all screens. Being a local static it is created on the first call, so it
// can be installed at any point of the start; until then it is an empty function that tests false.
WarDetailScreen::TaggingSheetOpener &taggingSheet()
{
    static WarDetailScreen::TaggingSheetOpener opener;
    return opener;
}

constexpr int kDetailTopPadding = 16;
// The larger of the safe-area bottom inset (none on the desktop) and 16, plus 24.
constexpr int kDetailBottomPadding = 16 + 24;
constexpr int kDetailSummaryGap = 16;
constexpr int kDetailBadgeGap = 12;
// With the 12 px gap below this makes 48 px, the indent that puts a member's defence and tagging
// lines under the name.
constexpr int kDetailLeadingWidth = 36;
constexpr int kDetailLeadingGap = 12;
constexpr qreal kDetailStarSize = 14;
constexpr qreal kDetailDefenseIcon = 16;
constexpr int kDetailDefenseGap = 6;

using DetailStyleFn = TextLabel::StyleFn;

// Takes the text and the style as functions, so a label holds no string or colour fixed in the
// language and theme of its creation. The line limit is set here because the default of one line
// suits most callers.
TextLabel *detailText(TextLabel::TextFn text, DetailStyleFn style, int maxLines = 1, QWidget *parent = nullptr)
{
    auto *label = new TextLabel(std::move(text), std::move(style), parent);
    label->setMaxLines(maxLines);
    return label;
}

TextLabel *detailCaption(TextLabel::TextFn text, int maxLines = 1)
{
    return detailText(std::move(text), []() -> const TextStyle & { return AppText::caption(Hub::textDim()); },
                      maxLines);
}

// Three stars of an attack: gold up to the count, then the faint track colour.
class WarDetailStars : public QWidget {
public:
    // The count is also given as the accessible name, since the painted stars carry no text. The
    // fixed policy holds the widget at 42 × 14 px.
    explicit WarDetailStars(qint64 stars, QWidget *parent = nullptr) : QWidget(parent), m_stars(stars)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(QString::number(stars) + QStringLiteral("★"));
    }

    QSize sizeHint() const override { return {int(kDetailStarSize * 3), int(kDetailStarSize)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Paints three cells whatever the count: 2 gives gold, gold, faint; 0 gives three faint
        // ones; a number above 3 still gives three gold ones.
        for (int i = 0; i < 3; ++i) {
            const QRectF cell(i * kDetailStarSize, 0, kDetailStarSize, kDetailStarSize);
            icons::paint(p, cell, QStringLiteral("star_rounded"), i < m_stars ? Hub::gold() : Hub::surfaceHi(),
                         kDetailStarSize);
        }
    }

private:
    qint64 m_stars;
};

// The stars above the destruction, right-aligned.
QWidget *starsAndPercent(qint64 stars, double destruction)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new WarDetailStars(stars), 0, Qt::AlignRight);
    auto *pct = detailText([destruction] { return Format::percent(destruction); },
                           []() -> const TextStyle & { return AppText::caption(Hub::text(), true); });
    pct->setAlignment(Qt::AlignRight | Qt::AlignTop);
    column->addWidget(pct, 0, Qt::AlignRight);
    return box;
}

QWidget *leadingNumber(qint64 number)
{
    auto *label = detailText([number] { return QStringLiteral("#") + QString::number(number); },
                             []() -> const TextStyle & { return AppText::caption(Hub::textDim(), true); });
    // A fixed width makes the names after "#5" and "#15" start in the same column.
    label->setFixedWidth(kDetailLeadingWidth);
    return label;
}

// Stacks the rows in the order given and takes them over through the layout. The layout has no
// spacing and adds no lines, so callers set each row's divider themselves.
QWidget *listCard(const QList<QWidget *> &rows)
{
    auto *column = new QWidget;
    auto *box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    for (QWidget *row : rows)
        box->addWidget(row);
    return new AppCard(column, components::listCardPadding());
}

QWidget *emptyCard(const QString &icon, components::TextFn text)
{
    return new AppCard(new EmptyNote(icon, std::move(text)), components::contentCardPadding());
}

QWidget *valueRows(const QList<ValueRow::Fields> &fields)
{
    auto *column = new QWidget;
    auto *box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    bool first = true;
    // Iterates over copies because the divider is overwritten: the first row gets none and each
    // later one does, whatever the caller set. Three rows give false, true, true.
    for (ValueRow::Fields f : fields) {
        f.divider = !first;
        first = false;
        box->addWidget(new ValueRow(f));
    }
    return column;
}

} // namespace

// Opens the page over the context. The repository is kept as a plain pointer, so it must outlive
// the page.
void WarDetailScreen::show(QWidget *context, std::optional<RecentPlayerWar> playerWar, StatsRepository &repository,
                           const QString &name, const QString &tag, WarDetailOptions options)
{
    Config config;
    config.playerWar = std::move(playerWar);
    config.clanWar = std::move(options.clanWar);
    config.name = name;
    config.tag = tag;
    config.repository = &repository;
    config.onUpdated = std::move(options.onUpdated);
    config.onSelectPlayer = std::move(options.onSelectPlayer);
    // The builder holds its own copy of the config, as the arguments of show() are gone once it
    // returns.
    HubPage::open(context, [config]() -> QWidget * { return new WarDetailScreen(config); });
}

WarDetailScreen::WarDetailScreen(Config config, WarDetailScreenState::EditorResolver resolver,
                                 VerifiedAccounts *accounts, QWidget *parent)
    : QWidget(parent), m_config(std::move(config))
{
    // A resolver passed in wins over the repository's. With neither, the state gets an empty one.
    if (!resolver && m_config.repository)
        resolver = WarDetailScreenState::resolverFor(*m_config.repository);
    // The state gets copies of the wars, and from here on the content reads the war from the
    // state, not from m_config, so that a tagging applied later shows up.
    WarDetailScreenState::Config stateConfig{m_config.playerWar, m_config.clanWar, m_config.name, m_config.tag,
                                             m_config.onUpdated};
    m_state = new WarDetailScreenState(std::move(stateConfig), std::move(resolver), accounts, this);

    m_scroll = new QScrollArea;
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content take the viewport's width, so lines wrap and no horizontal bar is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the scroll area fills its background, so the page's surface shows
    // between the cards.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_page = new HubPage(war_detail::pageTitle(), m_scroll, {}, kMaxWidth);
    m_usage = new UsageScreen(QStringLiteral("war_detail"), m_page, this);
    m_usage->setActive(true);
    // Set as loaded and ok at once: the war arrives with the config, and the constructor waits for
    // nothing.
    m_usage->setLoading(false);
    m_usage->setResult(QStringLiteral("ok"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_usage);

    // A changed war alters the figures, a changed editor decides whether the tagging entries
    // exist; both are settled while building, so both need a full rebuild.
    connect(m_state, &WarDetailScreenState::warChanged, this, &WarDetailScreen::rebuild);
    connect(m_state, &WarDetailScreenState::editorChanged, this, &WarDetailScreen::rebuild);
    // The first build is called by hand. It reads m_state and m_scroll, so it has to come after
    // both are set up.
    rebuild();
}

void WarDetailScreen::setTaggingSheetOpener(TaggingSheetOpener opener)
{
    // Replaces the opener for all screens. A page already built keeps its entries until its next
    // rebuild, which is why openTagging() tests the opener again.
    taggingSheet() = std::move(opener);
}

bool WarDetailScreen::hasTaggingSheetOpener()
{
    return bool(taggingSheet());
}

WarDetailScreen::~WarDetailScreen()
{
    // Runs while the screen is still complete. The state is a child object and is itself deleted
    // only later, by the base destructor.
    m_state->dispose();
}

void WarDetailScreen::rebuild()
{
    // Read before the content is swapped, since the old widget's position goes with it. A scroll
    // bar limits the value set at the end to its range, so shorter content stops at its end.
    const int scrollTop = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    QWidget *next = buildContent();
    m_scroll->setWidget(next); // deletes the previous content
    // setWidget turns the fill on; the column lies on the page's surface.
    next->setAutoFillBackground(false);
    // The previous pointer is dangling after setWidget(), so it is replaced here.
    m_content = next;
    if (m_scroll->verticalScrollBar())
        m_scroll->verticalScrollBar()->setValue(scrollTop);
}

QWidget *WarDetailScreen::buildContent()
{
    auto *content = new QWidget;
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(AppLayout::kLimitPadding, kDetailTopPadding, AppLayout::kLimitPadding,
                            kDetailBottomPadding);
    box->setSpacing(0);
    // The methods called in the other branch dereference the optional wars without a test; this
    // check is what allows it.
    if (!m_state->hasWar()) {
        box->addWidget(emptyCard(QStringLiteral("info_outline_rounded"), &war_detail::noWarText));
    } else {
        box->addWidget(summaryCard());
        box->addSpacing(kDetailSummaryGap);
        box->addWidget(m_state->isClanView() ? clanMembers() : playerPerformance());
    }
    // Takes the spare height, so a short page keeps its cards at the top at their natural size.
    box->addStretch(1);
    return content;
}

// Builds the top card for either kind of war. The clan's war takes precedence when it is there;
// without it the player's must be, which hasWar() in buildContent() has settled.
QWidget *WarDetailScreen::summaryCard()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const std::optional<RecentClanWar> clan = m_state->clanWar();
    const std::optional<RecentPlayerWar> player = m_state->playerWar();
    const QString name = m_state->name();

    ResultBadge *badge = clan ? new ResultBadge(war_detail::clanOutcome(*clan), war_detail::clanBadgeIcon(*clan))
                              : new ResultBadge(war_detail::playerOutcome(*player), QStringLiteral("star_rounded"));
    badge->setObjectName(QStringLiteral("war_detail_badge"));
    // The labels' functions own copies of the war, because they can be called long after this
    // method returns and after the state has taken a new war.
    TextLabel::TextFn status = clan ? TextLabel::TextFn([war = *clan] { return war_detail::clanStatus(war); })
                                    : TextLabel::TextFn([war = *player] { return war_detail::playerStatus(war); });
    TextLabel::TextFn subtitle =
        clan ? TextLabel::TextFn([war = *clan, name] { return war_detail::subtitleLine(war, name); })
             : TextLabel::TextFn([war = *player, name] { return war_detail::subtitleLine(war, name); });

    auto *head = new QHBoxLayout;
    head->setSpacing(kDetailBadgeGap);
    head->addWidget(badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *statusLabel = detailText(std::move(status), []() -> const TextStyle & { return AppText::subtitle(Hub::text()); });
    statusLabel->setObjectName(QStringLiteral("war_detail_status"));
    texts->addWidget(statusLabel);
    auto *subtitleLabel = detailCaption(std::move(subtitle), 2);
    subtitleLabel->setObjectName(QStringLiteral("war_detail_subtitle"));
    texts->addWidget(subtitleLabel);
    head->addLayout(texts, 1);
    column->addLayout(head);
    column->addSpacing(kDetailSummaryGap);

    column->addWidget(detailCaption([isClan = bool(clan)] {
        return isClan ? L10n::tr("Placar", "Score", "Marcador") : L10n::tr("Estrelas", "Stars", "Estrellas");
    }));
    column->addSpacing(4);
    // A clan's war has two sides and shows a score; a player's shows one star count. Both carry
    // the same object name.
    if (clan) {
        auto *score = new ScoreText(QString::number(clan->stars), QString::number(clan->opponentStars), true, 40);
        score->setObjectName(QStringLiteral("war_detail_score"));
        column->addWidget(score, 0, Qt::AlignLeft);
    } else {
        auto *stars = detailText([n = player->stars] { return QString::number(n) + QStringLiteral("★"); },
                                 []() -> const TextStyle & { return AppText::display(Hub::text()); });
        stars->setObjectName(QStringLiteral("war_detail_score"));
        column->addWidget(stars, 0, Qt::AlignLeft);
    }
    column->addSpacing(8);

    const double efficiency = clan ? war_detail::clanEfficiencyFraction(*clan) : war_detail::playerEfficiency(*player);
    // The 0 is never shown: for a player the value below uses the efficiency instead.
    const double clanHitRate = clan ? clan->hitRate : 0;
    const double avgDestruction = clan ? clan->avgDestruction : player->avgDestruction;
    QList<ValueRow::Fields> rows;
    ValueRow::Fields eff;
    eff.label = [] { return L10n::tr("Aproveitamento de estrelas", "Star efficiency", "Aprovechamiento de estrellas"); };
    // A player's efficiency is a fraction and Format::percent takes percent, so 0.75 is passed as
    // 75. The meter beside it gets the fraction unscaled, and for a clan the text shows the hit
    // rate while the meter shows the efficiency.
    eff.value = [isClan = bool(clan), clanHitRate, efficiency] {
        return isClan ? Format::pct(clanHitRate) : Format::percent(efficiency * 100.0);
    };
    eff.middle = new StarMeter(efficiency);
    rows << eff;
    ValueRow::Fields destruction;
    destruction.label = [] { return L10n::tr("Destruição média", "Average destruction", "Destrucción media"); };
    destruction.value = [avgDestruction] { return Format::percent(avgDestruction); };
    rows << destruction;
    // A clan's average can be missing, and then the row is left out. A player's time is always
    // wrapped in the optional, so that row stays even at 0 seconds.
    const std::optional<qint64> seconds =
        clan ? war_detail::clanAverageSeconds(*clan) : std::optional<qint64>(player->durationSeconds);
    if (seconds) {
        ValueRow::Fields time;
        time.label = [] { return L10n::tr("Tempo médio", "Average time", "Tiempo medio"); };
        time.value = [s = *seconds] { return Format::duration(double(s)); };
        rows << time;
    }
    QWidget *values = valueRows(rows);
    values->setObjectName(QStringLiteral("war_detail_values"));
    column->addWidget(values);

    auto *card = new AppCard(body, components::contentCardPadding());
    card->setObjectName(QStringLiteral("war_detail_summary"));
    return card;
}

QWidget *WarDetailScreen::clanMembers()
{
    // Works on a copy, so the members being walked stay put even if the state changes its war.
    // References to them end with this method.
    const RecentClanWar war = *m_state->clanWar();
    auto *section = new QWidget;
    auto *box = new QVBoxLayout(section);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    const qsizetype count = war.members.size();
    box->addWidget(new SectionHeader(
        [] { return L10n::tr("Desempenho dos jogadores", "Player performance", "Rendimiento de los jugadores"); },
        detailCaption([count] {
            return QString::number(count) + QLatin1Char(' ') + L10n::tr("jogadores", "players", "jugadores");
        }),
        true));
    // The header above stays and reads 0 players; the note takes the place of the list card.
    if (war.members.isEmpty()) {
        box->addWidget(emptyCard(QStringLiteral("group_rounded"), [] {
            return L10n::tr("Nenhum membro detalhado disponível para esta guerra.",
                            "No detailed members available for this war.",
                            "No hay miembros detallados disponibles para esta guerra.");
        }));
        return section;
    }
    QList<QWidget *> rows;
    // The divider starts with the second member, so none lies at the card's top edge.
    for (qsizetype i = 0; i < war.members.size(); ++i)
        rows << memberRow(war.members[i], i > 0);
    QWidget *card = listCard(rows);
    card->setObjectName(QStringLiteral("war_detail_members"));
    box->addWidget(card);
    return section;
}

// Builds a member from up to three parts: the main row with the attack, the defence line, and the
// tagging line when editing is possible.
QWidget *WarDetailScreen::memberRow(const ClanWarMemberPerformance &member, bool divider)
{
    const RecentClanWar war = *m_state->clanWar();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("war_detail_member"));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);

    QWidget *trailing = new QWidget;
    auto *right = new QHBoxLayout(trailing);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(8);
    // A member without an attack gets a text in place of the stars, so that it does not look like
    // an attack that earned none.
    if (member.attacks < 1) {
        right->addWidget(detailText([war] { return war_detail::memberNoAttackText(war); },
                                    []() -> const TextStyle & { return AppText::caption(Hub::textDim(), true); }),
                         0, Qt::AlignVCenter);
    } else {
        right->addWidget(starsAndPercent(member.stars, member.destruction), 0, Qt::AlignVCenter);
    }
    TapSurface::TapFn onTap;
    // Chevron and tap come together: without a callback the row shows no arrow and onTap stays
    // empty.
    if (m_config.onSelectPlayer) {
        right->addWidget(
            new GlyphIcon(QStringLiteral("chevron_right_rounded"), 22, [] { return Hub::textDim(); }),
            0, Qt::AlignVCenter);
        QPointer<WarDetailScreen> self(this);
        // Callback and tag are captured as copies, because popping the page can destroy the screen
        // and its config before select is called.
        onTap = [self, select = m_config.onSelectPlayer, tag = member.tag] {
            // The page closes first; the hub then opens the player.
            if (self)
                HubPage::pop(self);
            select(tag);
        };
    }
    const QString name = member.name;
    auto *main = new ListRow({leadingNumber(member.mapPosition), [name] { return name; },
                              [member] { return war_detail::memberCaption(member); }, trailing, std::move(onTap),
                              divider});
    main->setObjectName(QStringLiteral("war_detail_member_main"));
    column->addWidget(main);

    const war_detail::MemberDefense defenseCase = war_detail::memberDefense(member);
    auto *defense = new QHBoxLayout;
    // 36 + 12 = 48 px, the number column and its gap in the main row.
    defense->setContentsMargins(kDetailLeadingWidth + kDetailLeadingGap, 0, 0, 0);
    defense->setSpacing(kDetailDefenseGap);
    defense->addWidget(
        new GlyphIcon(war_detail::memberDefenseIcon(defenseCase), kDetailDefenseIcon,
                      [defenseCase] { return toneColor(war_detail::memberDefenseTone(defenseCase)); }),
        0, Qt::AlignVCenter);
    // Two lines: on a phone the stars and percentage of a defence do not fit beside the time.
    auto *line = detailCaption([member] { return war_detail::memberDefenseLine(member); }, 2);
    line->setObjectName(QStringLiteral("war_detail_defense"));
    defense->addWidget(line, 1, Qt::AlignVCenter);
    // The time is shown only for a base that was attacked; otherwise there is no defence to time.
    if (member.opponentAttacks > 0) {
        auto *time = detailCaption([s = member.defenseDurationSeconds] { return Format::duration(double(s)); });
        time->setObjectName(QStringLiteral("war_detail_defense_time"));
        // Keeps the time at its own width, so the line beside it wraps when space is short.
        time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        defense->addWidget(time, 0, Qt::AlignVCenter);
    }
    column->addLayout(defense);
    if (QWidget *tagging = taggingEntry(&member))
        column->addWidget(tagging);
    return row;
}

// Builds the entry that opens the tagging sheet, for a member or, with null, for the player's own
// war. Returns null when there is no editor or no opener, and the callers then add nothing.
QWidget *WarDetailScreen::taggingEntry(const ClanWarMemberPerformance *member)
{
    if (!m_state->editor() || !taggingSheet())
        return nullptr;
    std::optional<QString> army;
    std::optional<QString> baseStyle;
    if (member) {
        army = member->army;
        baseStyle = member->baseStyle;
    } else if (const std::optional<RecentPlayerWar> &war = m_state->playerWar()) {
        army = war->army;
        baseStyle = war->baseStyle;
    }
    QPointer<WarDetailScreen> self(this);
    // The tap remembers the tag and not the pointer: the member belongs to the copy of the war
    // made in clanMembers(), which is gone when the tap comes.
    const QString memberTag = member ? member->tag : QString();
    auto tap = [self, memberTag] {
        if (!self)
            return;
        // Looks the member up in the state's present war, so the sheet starts from current values
        // and not from those at build time. If the clan's war no longer holds the tag, the tap
        // does nothing. Without a clan war found stays null, which openTagging() reads as the
        // player's own war.
        const std::optional<RecentClanWar> &war = self->m_state->clanWar();
        const ClanWarMemberPerformance *found = nullptr;
        if (war) {
            for (const ClanWarMemberPerformance &m : war->members)
                if (m.tag == memberTag) {
                    found = &m;
                    break;
                }
            if (!found)
                return;
        }
        self->openTagging(found);
    };
    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setSpacing(6);
    line->addWidget(new GlyphIcon(QStringLiteral("edit_rounded"), 16, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    auto *title = detailText([army, baseStyle] { return war_detail::taggingTitle(army, baseStyle); },
                             []() -> const TextStyle & { return AppText::caption(Hub::accent(), true); });
    title->setMaxLines(1);
    title->setObjectName(QStringLiteral("war_detail_tagging_title"));
    line->addWidget(title, 1, Qt::AlignVCenter);
    if (member) {
        // The member's line, indented to the name's column.
        line->setContentsMargins(6, 6, 6, 6);
        auto *surface = new TapSurface(tap, 8);
        auto *wrap = new QVBoxLayout(surface);
        wrap->setContentsMargins(0, 0, 0, 0);
        wrap->addWidget(content);
        surface->setObjectName(QStringLiteral("war_detail_tagging"));
        surface->setAccessibleName(war_detail::taggingTitle(army, baseStyle));
        auto *indent = new QWidget;
        auto *row = new QHBoxLayout(indent);
        // The outer margin is 36 + 12 - 6 = 42 px and the line's own adds 6, so the icon sits at
        // 48 under the name while the tap area reaches 6 px further left.
        row->setContentsMargins(kDetailLeadingWidth + kDetailLeadingGap - 6, 4, 0, 0);
        row->addWidget(surface, 1);
        return indent;
    }
    line->addWidget(new GlyphIcon(QStringLiteral("chevron_right_rounded"), 22, [] { return Hub::textDim(); }), 0,
                    Qt::AlignVCenter);
    // In the player's view the entry is a card of its own, with the whole card as tap target.
    auto *card = new AppCard(content, components::contentCardPadding(), tap);
    card->setObjectName(QStringLiteral("war_detail_tagging"));
    card->setAccessibleName(war_detail::taggingTitle(army, baseStyle));
    auto *wrap = new QWidget;
    auto *w = new QVBoxLayout(wrap);
    // The section's layout has no spacing, so this margin makes the 12 px gap above the card.
    w->setContentsMargins(0, 12, 0, 0);
    w->addWidget(card);
    return wrap;
}

// Fills the request for the sheet from the member, or from the player's war when member is null,
// then starts the coroutine.
void WarDetailScreen::openTagging(const ClanWarMemberPerformance *member)
{
    // Tested again because editor and opener can have changed since the entry was built, and the
    // editor is dereferenced below.
    if (!m_state->editor() || !taggingSheet())
        return;
    AttackTaggingRequest request;
    request.editor = *m_state->editor();
    request.repository = m_config.repository;
    request.warKey = m_state->warKey();
    // Stays empty for the player's own war; applyTagging() receives it together with the result.
    QString memberTag;
    if (member) {
        request.army = member->army;
        request.baseStyle = member->baseStyle;
        request.playerName = member->name;
        request.playerTag = member->tag;
        request.destruction = member->destruction;
        request.stars = member->stars;
        memberTag = member->tag;
    } else if (const std::optional<RecentPlayerWar> &war = m_state->playerWar()) {
        request.army = war->army;
        request.baseStyle = war->baseStyle;
        request.playerName = m_state->name();
        request.playerTag = m_state->tag();
        request.destruction = war->avgDestruction;
        request.stars = war->stars;
    }
    // Nothing awaits the task. The coroutine goes on after this method returns and lives on its
    // own parameters.
    auto task = runTagging(this, memberTag, std::move(request));
}

// Takes its parameters by value, since the caller's locals are gone by the time the sheet answers.
QCoro::Task<void> WarDetailScreen::runTagging(QPointer<WarDetailScreen> self, QString memberTag,
                                              AttackTaggingRequest request)
{
    const std::optional<AttackTagging> result = co_await taggingSheet()(self, std::move(request));
    // The page may have been closed while the sheet was open, so self is tested after the await.
    // An empty result is passed on too, leaving its handling to the state.
    if (self)
        self->m_state->applyTagging(memberTag, result);
}

// Lists the player's attacks, then the tagging entry if there is one, then how the base held. It
// needs the player's war to be set, which buildContent() sees to.
QWidget *WarDetailScreen::playerPerformance()
{
    const RecentPlayerWar war = *m_state->playerWar();
    auto *section = new QWidget;
    auto *box = new QVBoxLayout(section);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    box->addWidget(new SectionHeader([] { return L10n::tr("Ataques", "Attacks", "Ataques"); },
                                     detailCaption([war] { return war_detail::attacksCaption(war); }), true));
    const QList<PlayerAttackDetail> attackRows = war_detail::attackRows(war);
    if (attackRows.isEmpty()) {
        // The icon tells a war still running, where attacks may yet come, from one in which none
        // were made.
        const bool running = war_detail::inProgress(war);
        box->addWidget(emptyCard(running ? QStringLiteral("hourglass_top_rounded") : QStringLiteral("block_rounded"),
                                 [war] { return war_detail::noAttacksText(war); }));
    } else {
        QList<QWidget *> rows;
        for (qsizetype i = 0; i < attackRows.size(); ++i) {
            const PlayerAttackDetail a = attackRows[i];
            // The number is the attack's own order and not its index in the list. The empty tap
            // function leaves the row without an action.
            auto *row = new ListRow({leadingNumber(a.order), [t = a.targetName] { return t; },
                                     [s = a.durationSeconds] { return Format::duration(double(s)); },
                                     starsAndPercent(a.stars, a.destruction), {}, i > 0});
            row->setObjectName(QStringLiteral("war_detail_attack"));
            rows << row;
        }
        QWidget *card = listCard(rows);
        card->setObjectName(QStringLiteral("war_detail_attacks"));
        box->addWidget(card);
    }
    if (QWidget *tagging = taggingEntry(nullptr))
        box->addWidget(tagging);

    box->addWidget(new SectionHeader([] { return L10n::tr("Defesa da vila", "Base defense", "Defensa de la aldea"); }));
    // Icon, colour and text all derive from this one value, so they cannot disagree.
    const war_detail::BaseDefense defense = war_detail::baseDefense(war);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kDetailLeadingGap);
    row->addWidget(new GlyphIcon(war_detail::baseDefenseIcon(defense), 24,
                                 [defense] { return toneColor(war_detail::baseDefenseTone(defense)); }),
                   0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *strong = detailText([defense] { return war_detail::baseDefenseText(defense); },
                              []() -> const TextStyle & { return AppText::body(Hub::text(), true); });
    strong->setObjectName(QStringLiteral("war_detail_base_defense"));
    texts->addWidget(strong);
    // A base nobody attacked has no attack to describe, so the second line is left out.
    if (defense != war_detail::BaseDefense::untouched) {
        auto *caption = detailCaption([war] { return war_detail::baseDefenseCaption(war); }, 2);
        caption->setObjectName(QStringLiteral("war_detail_base_defense_caption"));
        texts->addWidget(caption);
    }
    row->addLayout(texts, 1);
    box->addWidget(new AppCard(body, components::contentCardPadding()));
    return section;
}
