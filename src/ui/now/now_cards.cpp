/*
 * Builds the war, agenda, news and community cards as widget trees from the data passed in.
 * nowWarCard() picks between a loader, a message and the war itself; message and war cards, like
 * miniWarCard(), get both a full body and a compact row and go through bandCard() to fold. Scores,
 * names and states are taken when a card is built, so new data needs a new card, while countdowns
 * tick by themselves and styles and colours are passed as functions. Callbacks that outlive the
 * build capture copies, not references to the arguments.
 */
#include "ui/now/now_cards.h"

#include "core/bool_notifier.h"
#include "core/format.h"
#include "core/l10n.h"
#include "services/usage/usage.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/folding_band_card.h"
#include "ui/components/cards.h"
#include "ui/components/identity_marks.h"
#include "ui/components/painted_box.h"
#include "ui/components/rows.h"
#include "ui/components/waiting_loader.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/now/countdown.h"
#include "ui/now/live_dot.h"
#include "ui/sheets/upcoming_match_streams.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPainter>
#include <QUrl>

namespace now_cards {

namespace {

constexpr int kLoaderCardHeight = 120;
constexpr qreal kLoaderSize = 48;
constexpr int kLoaderLapMs = 2800;
// Shared by the headers of warCard() and miniWarCard(), so the two line up whether or not a header
// holds the attack pill.
constexpr int kHeaderHeight = 30;

using ColorFn = std::function<QColor()>;

// Band cards are raised surfaces that take the palette's text colours.
QColor textDim()
{
    return Hub::textDim();
}

// The text is captured by value and stays fixed for the label's life; only the style is a
// function. With maxLines at 0 the label keeps its own default for the number of lines.
TextLabel *label(const QString &text, std::function<const TextStyle &()> style, int maxLines = 0)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style));
    if (maxLines > 0)
        l->setMaxLines(maxLines);
    return l;
}

// Passing w to the constructor installs the layout on it, so w must not have a layout yet. The
// margins are zeroed because Qt would otherwise take them from the widget style.
QVBoxLayout *column(QWidget *w, int spacing = 0)
{
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Without a widget the layout has no owner, and the caller has to nest it with addLayout(), as
// messageCard() does for its title and button lines.
QHBoxLayout *row(QWidget *w = nullptr, int spacing = 0)
{
    auto *layout = w ? new QHBoxLayout(w) : new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The footer of a band card: a hairline along its top, 14 px, then its row.
class BandFooter : public QWidget {
public:
    // Both widgets become children of the footer through the layout. The right one may be null, as
    // in a war card with neither a result nor a time; the left one must exist.
    explicit BandFooter(QWidget *left, QWidget *right)
    {
        auto *layout = row(this);
        layout->setContentsMargins(0, 14, 0, 0);
        layout->addWidget(left, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        if (right)
            layout->addWidget(right, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Painted inside the 14 px top margin, so the line takes no room from the row.
        p.fillRect(QRectF(0, 0, width(), 1), Hub::outline());
    }
};

QString preparationText()
{
    return L10n::tr("Preparação", "Preparation", "Preparación");
}

QString opponentFallback()
{
    return L10n::tr("Adversário", "Opponent", "Rival");
}

// The clan's stars, a star and the opponent's stars on one baseline.
QWidget *starsRow(qint64 stars, qint64 opponentStars, qreal size, qreal iconSize, int iconSpace)
{
    auto *w = new QWidget;
    auto *layout = row(w);
    // The size is captured by value because the style function outlives this call. The explicit
    // reference return type matters in these lambdas: without it they would return a copy, and the
    // std::function would hand out a reference to a temporary that is already gone.
    layout->addWidget(label(QString::number(stars), [size]() -> const TextStyle & { return Hub::number(size, Hub::accent()); }),
                      0, Qt::AlignVCenter);
    layout->addSpacing(iconSpace);
    layout->addWidget(new GlyphIcon(QStringLiteral("star_rounded"), iconSize, textDim), 0, Qt::AlignVCenter);
    layout->addSpacing(iconSpace);
    layout->addWidget(label(QString::number(opponentStars),
                            [size]() -> const TextStyle & { return Hub::number(size, Hub::info()); }),
                      0, Qt::AlignVCenter);
    // Takes the spare width, which keeps the score together at the left.
    layout->addStretch(1);
    return w;
}

// Takes the place of the large starsRow() in a full card while the war is still being prepared and
// there is no score to show.
QWidget *preparationBig()
{
    return label(preparationText(), []() -> const TextStyle & { return Hub::number(32, Hub::info()); }, 1);
}

QWidget *chevron()
{
    return new GlyphIcon(QStringLiteral("chevron_right_rounded"), 22, textDim);
}

// A card of the band: its full body and its compact row, folding with the band.
QWidget *bandCard(AnimationController *fold, QWidget *body, QWidget *compact, std::function<void()> onTap,
                  const char *name)
{
    // The body and the compact row are separate widget trees. A widget has only one parent, so
    // callers create whatever appears in both forms twice.
    auto *card = new FoldingBandCard(fold, body, compact, std::move(onTap));
    card->setObjectName(QLatin1String(name));
    return card;
}

// Builds a card with an icon, a title and a text; folded, only the icon and the title remain. The
// card's own tap comes from onTap, while the optional button runs in.onOpenLive, so the two can
// lead to different places.
QWidget *messageCard(const NowWarCardInputs &in, const QString &icon, const QString &title, const QString &text,
                     bool withAction, std::function<void()> onTap, const char *name)
{
    auto *body = new QWidget;
    auto *col = column(body);
    auto *head = row(nullptr, 10);
    head->addWidget(new GlyphIcon(icon, 22, textDim), 0, Qt::AlignVCenter);
    head->addWidget(label(title, []() -> const TextStyle & { return Hub::title(17, Hub::text()); }, 1), 1);
    col->addLayout(head);
    col->addSpacing(6);
    // No line limit is set here, unlike for the title, since this text is a whole sentence.
    col->addWidget(label(text, []() -> const TextStyle & { return Hub::body(13, Hub::textDim(), 500, 1.35); }));
    if (withAction) {
        col->addSpacing(12);
        auto *button = new PaintedBox(
            [] { return QColor(Qt::transparent); }, 14,
            [] {
                // The outline is the accent colour at 60 % alpha, worked out inside the function
                // so that it follows the accent of the moment.
                QColor c = Hub::accent();
                c.setAlphaF(0.6);
                return c;
            },
            1, in.onOpenLive);
        button->setObjectName(QStringLiteral("now-see-live"));
        auto *inner = row(button, 8);
        inner->setContentsMargins(14, 8, 14, 8);
        inner->addWidget(new GlyphIcon(QStringLiteral("sports_kabaddi"), 18, [] { return Hub::accent(); }));
        inner->addWidget(label(L10n::tr("Ver outras guerras ao vivo", "See other live wars", "Ver otras guerras en vivo"),
                               []() -> const TextStyle & { return Hub::title(13, Hub::accent()); }, 1));
        // The button shares its line with a stretch; added straight to the column it would be
        // given the card's full width.
        auto *line = row(nullptr);
        line->addWidget(button);
        line->addStretch(1);
        col->addLayout(line);
    }
    auto *compact = new BandCompactRow(new GlyphIcon(icon, 20, textDim), title);
    return bandCard(in.fold, body, compact, std::move(onTap), name);
}

// A plain box of fixed height that takes no fold controller, so unlike the other results of
// nowWarCard() it has no compact row.
QWidget *loaderCard()
{
    auto *box = new PaintedBox([] { return Hub::bandRaised(); }, 20);
    box->setObjectName(QStringLiteral("now-war-loading"));
    box->setFixedHeight(kLoaderCardHeight);
    auto *layout = column(box);
    layout->addWidget(new WaitingLoader(kLoaderSize, kLoaderLapMs), 0, Qt::AlignCenter);
    return box;
}

// Asks now_rules once for the state, the attacks and the time, then uses the same answers for the
// full body and the compact row, so that the two forms can't disagree.
QWidget *warCard(const NowWarCardInputs &in, const LiveWar &war)
{
    const bool prep = now_rules::isPreparationState(war);
    const bool ended = now_rules::isEndedState(war);
    // Only whether a value is present counts below: it decides on the attack pill and on the
    // accent colour of the compact icon. The number itself isn't displayed.
    const std::optional<qint64> left = now_rules::attacksLeft(war, in.playerTag);
    const std::optional<now_rules::PendingAttacks> pending = now_rules::clanPending(war);
    const std::optional<QDateTime> time = now_rules::warTime(war);
    const QString titleLine = warTitleLine(war, in.clanName);
    const QString resultText = ended ? now_rules::warOutcomeText(now_rules::warOutcome(war)) : QString();
    const QString shield = QStringLiteral("shield_rounded");
    // A league war shows the war league's icon, the shield while it has none.
    const auto headerIcon = [&war, &in, shield](ColorFn color) -> QWidget * {
        if (!war.isLeague())
            return new GlyphIcon(shield, 20, std::move(color));
        // The fallback painter is kept by the icon and runs at paint time, so it holds its own
        // copies of the shield name and the colour function.
        auto *icon = new WarLeagueIcon(in.leagueIcon.value_or(QString()), [shield, color](QPainter &p, const QRectF &box) {
            icons::paint(p, box, shield, color(), 20);
        }, 20);
        icon->setObjectName(QStringLiteral("now-war-league-icon"));
        return icon;
    };

    auto *body = new QWidget;
    auto *col = column(body);
    auto *header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto *head = row(header, 10);
    head->addWidget(headerIcon(textDim), 0, Qt::AlignVCenter);
    head->addWidget(label(war.isLeague() ? L10n::tr("Guerra de liga", "League war", "Guerra de liga")
                                         : L10n::tr("Guerra de clã", "Clan war", "Guerra de clan"),
                          []() -> const TextStyle & { return Hub::title(15, Hub::text()); }, 1),
                    0, Qt::AlignVCenter);
    if (left) {
        auto *pill = new PaintedBox([] { return Hub::accentLight(); }, 8);
        pill->setObjectName(QStringLiteral("now-attack-pill"));
        auto *inner = row(pill);
        inner->setContentsMargins(10, 4, 10, 4);
        inner->addWidget(label(L10n::tr("Atacar", "Attack", "Atacar"),
                               []() -> const TextStyle & { return Hub::title(12, Hub::accent()); }, 1));
        head->addWidget(pill, 0, Qt::AlignVCenter);
    }
    head->addStretch(1);
    // The arrow appears only when there is something to open; an empty std::function tests as
    // false.
    if (in.onOpen)
        head->addWidget(chevron(), 0, Qt::AlignVCenter);
    col->addWidget(header);
    col->addSpacing(24);
    col->addWidget(label(titleLine, []() -> const TextStyle & { return Hub::body(14, Hub::textDim()); }, 1));
    col->addSpacing(4);
    // An ended war shows its stars as well; only preparation replaces them.
    col->addWidget(prep ? preparationBig() : starsRow(war.clan.stars, war.opponent.stars, 40, 20, 8));
    col->addSpacing(24);
    // The row and its 14 px bottom margin exist only when the rules give a count, so without one
    // the footer follows the 24 px gap directly.
    if (pending) {
        auto *pendingRow = new QWidget;
        pendingRow->setObjectName(QStringLiteral("now-pending"));
        auto *line = row(pendingRow, 8);
        line->setContentsMargins(0, 0, 0, 14);
        line->addWidget(label(L10n::tr("Ataques pendentes", "Pending attacks", "Ataques pendientes"),
                              []() -> const TextStyle & { return Hub::body(14, Hub::textDim()); }, 1),
                        1);
        // With 3 of 30 left the row reads "3" in the accent colour and then "of 30"; at 0 the
        // number turns to the colour for good.
        const bool done = pending->left == 0;
        line->addWidget(label(QString::number(pending->left),
                              [done]() -> const TextStyle & { return Hub::title(15, done ? Hub::good() : Hub::accent()); }, 1));
        line->addWidget(label(L10n::tr("de ", "of ", "de ") + QString::number(pending->total),
                              []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }, 1));
        col->addWidget(pendingRow);
    }
    QWidget *footerValue = nullptr;
    // The end is tested before the time, so an ended war that still has a time shows its result
    // and not a countdown. With neither, the value stays null and BandFooter leaves that side
    // empty.
    if (ended)
        footerValue = label(resultText, []() -> const TextStyle & { return Hub::title(15, Hub::text()); }, 1);
    else if (time)
        footerValue = new Countdown(*time, []() -> const TextStyle & { return Hub::title(15, Hub::text()); }, false);
    col->addWidget(new BandFooter(label(footerLabel(war), []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }, 1),
                                  footerValue));

    // The compact row has no attack pill, so the icon's accent colour is what tells that an attack
    // is left.
    QWidget *leading = headerIcon(left ? ColorFn([] { return Hub::accent(); }) : ColorFn(textDim));
    // A second widget with the same choice as footerValue, which already belongs to the body. Its
    // countdown uses the compact format, for example "2h 07m" where the footer has "02:07:05".
    QWidget *trailing2 = nullptr;
    if (ended)
        trailing2 = label(resultText, []() -> const TextStyle & { return Hub::body(13, Hub::textDim(), 700); }, 1);
    else if (time)
        trailing2 = new Countdown(*time, []() -> const TextStyle & { return Hub::body(13, Hub::textDim(), 700); }, true);
    // The flag means started, hence the negation: both a running and an ended war pass true and
    // get their stars.
    auto *compact = new BandCompactRow(leading, titleLine, compactScore(!prep, war.clan.stars, war.opponent.stars), trailing2);
    return bandCard(in.fold, body, compact, in.onOpen, "now-war");
}

} // namespace

// Both names are trimmed before the test, so a name of spaces counts as missing. The clan then
// falls back to clanName and the opponent to a translated word: with clanName "A" and no names in
// the war, the English line is "A x Opponent".
QString warTitleLine(const LiveWar &war, const QString &clanName)
{
    QString clan = war.clan.name.trimmed();
    if (clan.isEmpty())
        clan = clanName;
    QString opponent = war.opponent.name.trimmed();
    if (opponent.isEmpty())
        opponent = opponentFallback();
    return clan + QStringLiteral(" x ") + opponent;
}

// The last return takes every state that is neither ended nor preparation. The label has to fit
// the value beside it in warCard(), which also tests for the end first.
QString footerLabel(const LiveWar &war)
{
    if (now_rules::isEndedState(war))
        return L10n::tr("Resultado", "Result", "Resultado");
    if (now_rules::isPreparationState(war))
        return L10n::tr("Começa em", "Starts in", "Empieza en");
    return L10n::tr("Termina em", "Ends in", "Termina en");
}

// The small counterpart of the large score, for compact rows: a 20 px number and a 14 px star
// instead of 40 and 20. Before the start the stars are ignored and the preparation text is
// returned.
QWidget *compactScore(bool started, qint64 stars, qint64 opponentStars)
{
    if (!started)
        return label(preparationText(), []() -> const TextStyle & { return Hub::body(13, Hub::info(), 700); }, 1);
    return starsRow(stars, opponentStars, 20, 14, 3);
}

// The order of the tests is the rule here: loading without a war, then no clan, then a war in a
// known state, and last the card for no war.
QWidget *nowWarCard(const NowWarCardInputs &in)
{
    // The loader is only for when there is no war to show; during a reload the war already held
    // stays on screen. It comes before the clan test, so a missing clan isn't announced while data
    // is still loading.
    if (in.loading && !in.war)
        return loaderCard();
    if (!in.hasClan) {
        // The empty callback leaves this card without a tap action.
        return messageCard(in, QStringLiteral("shield_rounded"), L10n::tr("Sem clã no momento", "No clan right now", "Sin clan por ahora"),
                           L10n::tr("Quando o jogador entrar num clã, a guerra dele aparece aqui.",
                                    "When the player joins a clan, its war shows up here.",
                                    "Cuando el jugador entre a un clan, su guerra aparece aquí."),
                           false, {}, "now-war-no-clan");
    }
    // A war whose state the rules don't recognise falls through to the card for no war. The
    // presence test has to come first, as the state is read through the optional.
    if (in.war && now_rules::isWarState(in.war->state))
        return warCard(in, *in.war);
    const QString n = in.clanName;
    // The clan's name goes into the sentence only when it is known; otherwise a wording without a
    // name avoids a gap in the middle.
    const QString text = n.isEmpty()
                             ? L10n::tr("O placar aparece aqui quando a guerra começar.",
                                        "The score shows up here when the war starts.",
                                        "El marcador aparece aquí cuando empiece la guerra.")
                             : L10n::tr(QStringLiteral("Quando a ") + n + QStringLiteral(" entrar em guerra, o placar aparece aqui."),
                                        QStringLiteral("When ") + n + QStringLiteral(" starts a war, the score shows up here."),
                                        QStringLiteral("Cuando ") + n + QStringLiteral(" entre en guerra, el marcador aparece aquí."));
    // liveAvailable may be null, which counts as no live wars. Its value is read once, here, so a
    // later change shows only when the card is built again.
    return messageCard(in, QStringLiteral("bedtime_rounded"), L10n::tr("Sem guerra agora", "No war right now", "Sin guerra ahora"),
                       text, in.liveAvailable && in.liveAvailable->value(), in.onOpenClanTab, "now-war-none");
}

// Has the same layout as warCard(), but everything hangs on the single flag inWar: the mark, the
// score or preparation text, and whether war.date is labelled as the end or the start.
QWidget *miniWarCard(const LiveStripWar &war, std::function<void()> onTap, AnimationController *fold)
{
    const QString opponent = war.opponentName.isEmpty() ? opponentFallback() : war.opponentName;
    const QString titleLine = war.clanName + QStringLiteral(" x ") + opponent;
    // Called twice, for the header and for the compact row, as each needs its own widget. The
    // reference to war isn't kept by the widgets it returns.
    auto mark = [&war]() -> QWidget * {
        if (war.inWar)
            return new LiveDot([] { return Hub::bad(); });
        return new GlyphIcon(QStringLiteral("hourglass_top_rounded"), 20, [] { return Hub::info(); });
    };
    auto *body = new QWidget;
    auto *col = column(body);
    auto *header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto *head = row(header, 10);
    auto *markBox = new QWidget;
    // A fixed box gives the live dot and the hourglass the same 20 px, so the title starts at the
    // same place in both states.
    markBox->setFixedSize(20, 20);
    auto *markLayout = column(markBox);
    markLayout->addWidget(mark(), 0, Qt::AlignCenter);
    head->addWidget(markBox, 0, Qt::AlignVCenter);
    head->addWidget(label(L10n::tr("Ao vivo agora", "Live now", "En vivo ahora"),
                          []() -> const TextStyle & { return Hub::title(15, Hub::text()); }, 1),
                    1, Qt::AlignVCenter);
    head->addWidget(chevron(), 0, Qt::AlignVCenter);
    col->addWidget(header);
    col->addSpacing(24);
    col->addWidget(label(titleLine, []() -> const TextStyle & { return Hub::body(14, Hub::textDim()); }, 1));
    col->addSpacing(4);
    col->addWidget(war.inWar ? starsRow(war.stars, war.opponentStars, 40, 20, 8) : preparationBig());
    col->addSpacing(24);
    // The countdowns below both run to war.date; only this label says which moment it is.
    const QString footer = war.inWar ? L10n::tr("Termina em", "Ends in", "Termina en") : L10n::tr("Começa em", "Starts in", "Empieza en");
    col->addWidget(new BandFooter(label(footer, []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }, 1),
                                  new Countdown(war.date, []() -> const TextStyle & { return Hub::title(15, Hub::text()); }, false)));
    auto *compact = new BandCompactRow(mark(), titleLine, compactScore(war.inWar, war.stars, war.opponentStars),
                                       new Countdown(war.date, []() -> const TextStyle & { return Hub::body(13, Hub::textDim(), 700); }, true));
    return bandCard(fold, body, compact, std::move(onTap), "now-mini-war");
}

QWidget *upcomingWars(const QList<AgendaEntry> &entries, std::function<void()> onTap, const QString &icon,
                      const QString &title, const QString &emptyText, const QDateTime &now)
{
    // Only the first entry is shown and nothing is sorted here, so the caller has to put the next
    // war at the front of the list.
    auto *content = new QWidget;
    auto *col = column(content);
    col->addWidget(new CardHeader({icon, [] { return Hub::accent(); }, nullptr, [title] { return title; }, nullptr, true}));
    col->addSpacing(24);
    if (entries.isEmpty()) {
        col->addWidget(label(emptyText, []() -> const TextStyle & { return Hub::body(14); }));
    } else {
        const UpcomingMatch &match = entries.first().match;
        const QString teams = match.teamA + QStringLiteral(" x ") + match.teamB;
        col->addWidget(new KeyValue({[] { return L10n::tr("Próxima guerra", "Next war", "Próxima guerra"); },
                                     [teams] { return teams; }, {}, nullptr, {}, nullptr, KeyValue::kSecondary}));
        col->addSpacing(24);
        const QString when = now_rules::whenLabel(match.startsAt, now);
        // A start exactly at now counts as begun. Both this and the label use the now that was
        // passed in, so they agree with each other and stay as they are until the card is rebuilt.
        const bool isNow = match.startsAt <= now;
        // Converted to the viewer's time zone: a start at 18:00 UTC reads 15:00 at UTC-3.
        const QString hour = match.startsAt.toLocalTime().toString(QStringLiteral("HH:mm"));
        ValueRow::Fields fields;
        fields.label = [when] { return when; };
        fields.value = [hour] { return hour; };
        if (isNow)
            fields.valueColor = [] { return Hub::bad(); };
        if (!match.streams.isEmpty()) {
            auto *streams = new PaintedBox([] { return QColor(Qt::transparent); }, 18, {}, 0);
            QPointer<PaintedBox> guard(streams);
            // The tap is set after construction because it needs a pointer to the button itself.
            // The QPointer turns null if the button is deleted, and match is copied since the
            // reference into entries may not last until the tap.
            streams->setOnTap([guard, match] {
                if (guard)
                    UpcomingMatchStreams::show(guard, match);
            });
            streams->setObjectName(QStringLiteral("now-agenda-streams"));
            // The button holds just an icon, so the same text serves as tooltip and as the name
            // for screen readers.
            const QString tip = L10n::tr("Ver transmissões", "See streams", "Ver transmisiones");
            streams->setToolTip(tip);
            streams->setAccessibleName(tip);
            streams->setFixedSize(36, 36);
            auto *icon = new QHBoxLayout(streams);
            icon->setContentsMargins(0, 0, 0, 0);
            icon->addWidget(new GlyphIcon(QStringLiteral("live_tv"), 22, [] { return Hub::good(); }), 0, Qt::AlignCenter);
            fields.trailing = streams;
        }
        col->addWidget(new ValueRow(fields));
    }
    auto *card = new AppCard(content, components::contentCardPadding(), std::move(onTap));
    card->setObjectName(QStringLiteral("now-agenda"));
    return card;
}

// A post at hand wins over loading, which only chooses between the two texts of the empty card.
// Like the agenda, it shows just the first item of the list.
QWidget *newsCard(const QList<NewsPost> &posts, bool loading)
{
    auto *content = new QWidget;
    auto *col = column(content);
    const bool hasPost = !posts.isEmpty();
    col->addWidget(new CardHeader({QStringLiteral("newspaper_rounded"), [] { return Hub::bad(); }, nullptr,
                                   [] { return L10n::tr("Notícias", "News", "Noticias"); }, nullptr, hasPost}));
    col->addSpacing(24);
    // Stays empty when there is no post, so the card gets no action; the header's last argument,
    // hasPost, follows the same condition.
    std::function<void()> onTap;
    if (!hasPost) {
        col->addWidget(label(loading ? L10n::tr("Carregando…", "Loading…", "Cargando…")
                                     : L10n::tr("Sem notícias no momento.", "No news right now.", "Sin noticias por ahora."),
                             []() -> const TextStyle & { return Hub::body(14); }));
    } else {
        const NewsPost &post = posts.first();
        col->addWidget(label(Format::dateShort(post.publishedAt), []() -> const TextStyle & { return Hub::body(13); }, 1));
        col->addSpacing(4);
        col->addWidget(label(post.title, []() -> const TextStyle & { return Hub::title(16); }, 3));
        // Copied out because post refers into the caller's list, while the tap comes later.
        const QString url = post.url;
        onTap = [url] {
            Usage::instance().action(QStringLiteral("external_open"), QStringLiteral("news"));
            UpcomingMatchStreams::openUrl(url);
        };
    }
    auto *card = new AppCard(content, components::contentCardPadding(), onTap);
    card->setObjectName(QStringLiteral("now-news"));
    return card;
}

// Shows the leader of a ranking and, when the list has one, the viewer's own row below it. Without
// rows only the header remains.
QWidget *communityCard(const CommunityTop &top, std::function<void()> onTap)
{
    auto *content = new QWidget;
    auto *col = column(content);
    const QString kind = top.kind;
    const QString title = top.title;
    col->addWidget(new CardHeader({QStringLiteral("leaderboard_rounded"),
                                   [kind] {
                                       // Clans get the good colour and attackers the warning one;
                                       // any other kind gets the info colour.
                                       if (kind == QLatin1String("clans"))
                                           return Hub::good();
                                       return kind == QLatin1String("attackers") ? Hub::warn() : Hub::info();
                                   },
                                   nullptr, [title] { return title; }, nullptr, bool(onTap)}));
    if (!top.rows.isEmpty()) {
        col->addSpacing(24);
        // A copy, since the functions below read it after the caller's data may be gone.
        const CommunityTopRow first = top.rows.first();
        col->addWidget(new KeyValue({[] { return L10n::tr("1º lugar", "1st place", "1.er lugar"); },
                                     [first] { return first.name; }, {}, nullptr, {}, nullptr, KeyValue::kSecondary}));
        col->addSpacing(24);
        const QString metric = top.metric;
        ValueRow::Fields fields;
        fields.label = [metric] { return metric; };
        fields.value = [first] { return first.value; };
        col->addWidget(new ValueRow(fields));
        for (const CommunityTopRow &r : top.rows) {
            // A viewer in first place is already shown above, so a row with the leader's rank is
            // skipped. One marked as the viewer's at rank 5 gives the label "5º · " followed by
            // its name.
            if (!r.me || r.rank == first.rank)
                continue;
            ValueRow::Fields mine;
            const QString labelText = QString::number(r.rank) + QStringLiteral("º · ") + r.name;
            const QString value = r.value;
            mine.label = [labelText] { return labelText; };
            mine.value = [value] { return value; };
            mine.divider = true;
            auto *mineRow = new ValueRow(mine);
            mineRow->setObjectName(QStringLiteral("now-community-me"));
            col->addWidget(mineRow);
            // One row of the viewer's is enough; later matches are ignored.
            break;
        }
    }
    auto *card = new AppCard(content, components::contentCardPadding());
    // The tap belongs to this wrapper, so the card inside is created without one. onTap is moved
    // only now because the header above still had to test whether it is set.
    auto *pressable = new Pressable(card, std::move(onTap), 0.98);
    pressable->setObjectName(QStringLiteral("now-community"));
    return pressable;
}

} // namespace now_cards
