/*
 * Draws a tile with a count badge and builds the sheet of match cards that a tap opens.
 * UpcomingMatchesState owns the matches: its changed signal runs sync(), which renews the tooltips
 * and starts or stops the pulse, and paintEvent() reads the count and the pulse back. openSheet()
 * freezes the visible matches into a snapshot and card() turns each into a row with stream,
 * opponent and menu actions. Section, sheet and menu can disappear at different times, so their
 * callbacks hold QPointers and test them before use.
 */
#include "ui/hub/upcoming_matches_section.h"

#include "core/l10n.h"
#include "services/schedule/esports_schedule_rules.h"
#include "services/schedule/match_links.h"
#include "services/schedule/upcoming_matches_state.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/animation_burst.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/sheets/upcoming_match_streams.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kUpcomingLabelGap = 8;
constexpr int kUpcomingLabelWidth = 84;
constexpr int kUpcomingMenuItemHeight = 48;

using UpcomingStyleFn = std::function<const TextStyle &()>;

// Pads to two digits with a zero: 7 gives "07", 12 stays "12".
QString upcomingTwo(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Converts to local time before taking the fields, since the day itself can change with the zone.
// The order is day, then month in each language, without the year: 5 March, 9:07 local gives
// "05/03 · 09:07".
QString upcomingWhen(const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    return upcomingTwo(local.date().day()) + QLatin1Char('/') + upcomingTwo(local.date().month()) + QStringLiteral(" · ") +
           upcomingTwo(local.time().hour()) + QLatin1Char(':') + upcomingTwo(local.time().minute());
}

QString upcomingTooltip(int count)
{
    // Zero gets the plain caption, so no tooltip reads "(0)".
    if (count == 0)
        return L10n::tr("Próximas partidas", "Upcoming matches", "Próximas partidas");
    const QString n = QString::number(count);
    return L10n::tr(QStringLiteral("Próximas partidas (") + n + QLatin1Char(')'),
                    QStringLiteral("Upcoming matches (") + n + QLatin1Char(')'),
                    QStringLiteral("Próximas partidas (") + n + QLatin1Char(')'));
}

// One line of the match menu. A disabled entry is still listed, but its onChoose is not wired to
// the row.
struct UpcomingMenuEntry {
    QString icon;
    QString label;
    bool enabled = true;
    std::function<void()> onChoose;
};

// The match menu: 48-px entries on surfaceHi, an icon and a label, dim when disabled; arrows,
// Tab, Return and Space work in it, Esc and a click outside close it.
class UpcomingMatchMenu : public QWidget {
public:
    // Builds all rows at once from the entries. The Popup flag makes this a window of its own in
    // spite of the parent, which then only owns it and bounds its life.
    UpcomingMatchMenu(QList<UpcomingMenuEntry> entries, QWidget *parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setObjectName(QStringLiteral("upcoming_match_menu"));
        // Closing also deletes the menu, so the code that opens it keeps no pointer and builds a
        // new one for each tap.
        setAttribute(Qt::WA_DeleteOnClose);
        // Leaves the corners outside the rounded rectangle of paintEvent() see-through; otherwise
        // they would show as a filled box.
        setAttribute(Qt::WA_TranslucentBackground);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(0);
        QPointer<UpcomingMatchMenu> self(this);
        for (const UpcomingMenuEntry &e : entries) {
            std::function<void()> tap;
            if (e.enabled) {
                // Closes the popup before running the action, so that a sheet opened by the action
                // does not compete with a popup that still holds the input. Deletion on close is
                // deferred to the event loop, which keeps this lambda and its copy of choose alive
                // until the call ends.
                tap = [self, choose = e.onChoose] {
                    if (self)
                        self->close();
                    if (choose)
                        choose();
                };
            }
            auto *item = new PaintedBox([] { return QColor(Qt::transparent); }, 0, {}, 0, tap);
            item->setObjectName(QStringLiteral("upcoming_menu_item"));
            item->setAccessibleName(e.label);
            item->setFixedHeight(kUpcomingMenuItemHeight);
            item->setMinimumWidth(200);
            auto *row = new QHBoxLayout(item);
            row->setContentsMargins(16, 0, 20, 0);
            row->setSpacing(10);
            const bool on = e.enabled;
            row->addWidget(new GlyphIcon(e.icon, 18, [on] { return on ? Hub::accent() : Hub::textDim(); }));
            row->addWidget(sheet_parts::label(e.label, on ? UpcomingStyleFn([]() -> const TextStyle & { return Hub::body(13, Hub::text()); })
                                             : UpcomingStyleFn([]() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }),
                                 1),
                           1);
            column->addWidget(item);
            m_items.append(item);
        }
        // showAt() places the menu by width() and height(), so the size must be settled here,
        // before it is shown.
        adjustSize();
    }

    // Opens below the anchor with the right edges aligned, then corrects the place to fit the
    // screen and puts the focus on a row.
    void showAt(QWidget *anchor)
    {
        // For an anchor 32 px wide and a menu 200 px wide the offset is 32 - 200 = -168, so the
        // menu grows to the left.
        QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - width(), anchor->height()));
        if (const QScreen *screen = anchor->screen()) {
            const QRect area = screen->availableGeometry();
            // The inner max keeps the upper bound from falling under the lower one, which
            // std::clamp does not allow. With area.left() 0, area.right() 179 and a 200 px menu
            // the bound would be -21; it becomes 0 and the menu starts at the left edge.
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
            // With too little room below, the menu flips so that its bottom edge meets the
            // anchor's top.
            if (at.y() + height() > area.bottom())
                at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        }
        move(at);
        show();
        // Focuses the first row that accepts focus, so the keyboard works without a click first.
        for (QWidget *item : m_items) {
            if (item->focusPolicy() != Qt::NoFocus) {
                item->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Hub::outline(), 1));
        p.setBrush(Hub::surfaceHi());
        // The half-pixel inset centres the 1 px outline on pixel centres, which keeps it sharp and
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Up and Down walk the same focus chain as Tab. Other keys go on to QWidget, whose handler
        // closes a popup on Esc.
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QList<QWidget *> m_items;
};

} // namespace

// Creates the pulse and the tap surface first and the state after them, because sync() uses all
// three. The source, the names and the live-match callback are moved on to the state; only the
// caption and the opponent callback stay here.
UpcomingMatchesSection::UpcomingMatchesSection(QString label, QString teamName, std::shared_ptr<ScheduleSource> source,
                                               std::optional<QString> liveOpponent, OpenClanFn onOpenClan,
                                               LiveMatchFn onLiveMatch, std::optional<QString> reportedLiveId,
                                               QWidget *parent)
    : QWidget(parent), m_onOpenClan(std::move(onOpenClan)), m_label(std::move(label)),
      m_alert(new AnimationController(kAlertMs, this))
{
    setObjectName(QStringLiteral("upcoming_matches_section"));
    m_burst = std::make_unique<AnimationBurst>(m_alert, 2, true, 0.0);
    QPointer<UpcomingMatchesSection> self(this);
    m_tap = new TapSurface([self] {
        if (self)
            self->openSheet();
    }, 12, this);
    m_tap->setObjectName(QStringLiteral("upcoming_matches_tap"));
    m_tap->setAccessibleName(m_label);
    // paintEvent() derives the icon's scale from m_alert, so each new value needs a repaint.
    connect(m_alert, &AnimationController::valueChanged, this, [this] { update(); });
    m_state = new UpcomingMatchesState(std::move(source), std::move(teamName), std::move(liveOpponent),
                                       std::move(onLiveMatch), std::move(reportedLiveId), this);
    connect(m_state, &UpcomingMatchesState::changed, this, &UpcomingMatchesSection::sync);
    // Called by hand because the connection above only brings later changes, while the tile must
    // show the state's first count too.
    sync();
}

UpcomingMatchesSection::~UpcomingMatchesSection()
{
    // Disposed while m_alert still exists: the controller is a child object, deleted by the base
    // destructor after this class's members are gone.
    m_burst->dispose();
}

int UpcomingMatchesSection::badgeCount() const
{
    return m_state->count();
}

qreal UpcomingMatchesSection::pulse() const
{
    // Eases the controller's linear value. At 0 the result is 0, so the icon rests at its plain
    // size.
    return anim::ease(anim::Curve::easeInOut, m_alert->value());
}

bool UpcomingMatchesSection::pulsing() const
{
    return m_burst->running();
}

// The height is 4 + 60 + 8 plus the caption measured at 84 px: a caption 18 px high gives 90.
// Rounding up keeps a fractional text height from being cut. heightForWidth() returns this same
// height for any width.
QSize UpcomingMatchesSection::sizeHint() const
{
    const TextStyle &st = Hub::body(13, Hub::text(), 600);
    const int labelH = int(std::ceil(measureText(st, m_label, kUpcomingLabelWidth).height()));
    return {std::max(kUpcomingLabelWidth, kSquare), kTileTop + kSquare + kUpcomingLabelGap + labelH};
}

void UpcomingMatchesSection::sync()
{
    setToolTip(upcomingTooltip(badgeCount()));
    // The tap surface covers the whole section and gets the hover in its place, so it needs the
    // tooltip as well.
    m_tap->setToolTip(toolTip());
    syncAlert();
    update();
}

void UpcomingMatchesSection::syncAlert()
{
    // The state decides whether to pulse and is told whether motion is reduced. Stopping can leave
    // m_alert between two values, so it is set to 0 to bring the icon back to its resting size.
    if (m_state->pulses(motion::reduced())) {
        m_burst->start();
    } else {
        m_burst->stop();
        m_alert->setValue(0);
    }
}

void UpcomingMatchesSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Asks about reduced motion again on a palette or style change, which does not come through
    // the state's changed signal.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        syncAlert();
}

void UpcomingMatchesSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tap surface is in no layout and has to be resized by hand; it takes taps on the caption
    // and badge too.
    m_tap->setGeometry(rect());
}

void UpcomingMatchesSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the square in the width given: at 84 px it starts at 12, and the badge, 44 px
    // further, at 56.
    const qreal left = (width() - kSquare) / 2.0;
    const QRectF square(left, kTileTop, kSquare, kSquare);
    p.setPen(Qt::NoPen);
    p.setBrush(Hub::surface());
    p.drawRoundedRect(square, 18, 18);
    const qreal scale = 1 + kPulseScale * pulse();
    p.save();
    // Moves the origin to the square's centre before scaling, so the icon grows evenly around its
    // middle. At a pulse of 0.5 the factor is 1 + 0.28 × 0.5 = 1.14. The restore below keeps
    // caption and badge from being scaled.
    p.translate(square.center());
    p.scale(scale, scale);
    icons::paint(p, QRectF(-12, -12, 24, 24), QStringLiteral("calendar_month"), Hub::text(), 24);
    p.restore();
    const QRectF text(0, square.bottom() + kUpcomingLabelGap, width(), height() - square.bottom() - kUpcomingLabelGap);
    drawText(p, text, Hub::body(13, Hub::text(), 600), m_label, Qt::AlignHCenter | Qt::AlignTop, 2);
    const int count = badgeCount();
    if (count >= 1) {
        const TextStyle &st = Hub::title(12, QColor(0x11, 0x11, 0x14));
        const QString n = QString::number(count);
        // The badge fits its number but never gets narrower than 14 px: a text 13 px wide gives
        // 19, one 5 px wide gives 14. It is painted last, over the top of the square.
        const qreal w = std::max<qreal>(14, measureText(st, n).width() + 6);
        const QRectF badge(left + kBadgeLeft, 0, w, std::max<qreal>(14, measureText(st, n).height()));
        p.setBrush(Hub::gold());
        p.drawRoundedRect(badge, 8, 8);
        drawText(p, badge, st, n, Qt::AlignCenter);
    }
}

// Copies the matches and the loading flag before building anything. The sheet therefore shows the
// moment of the tap and does not follow later changes; opening it again takes a new copy.
void UpcomingMatchesSection::openSheet()
{
    const QList<UpcomingMatch> snapshot = m_state->visible();
    const bool loading = m_state->loading();
    QPointer<UpcomingMatchesSection> self(this);
    SheetOptions options;
    options.backgroundColor = Hub::surface();
    options.builder = [self, snapshot, loading]() -> QWidget * {
        auto *sheet = new sheet_parts::SheetFrame(0.8);
        sheet->setObjectName(QStringLiteral("upcoming_matches_sheet"));
        auto *column = new QVBoxLayout(sheet);
        column->setContentsMargins(16, 16, 16, 12);
        column->setSpacing(0);
        auto *top = new QWidget;
        auto *topBox = new QVBoxLayout(top);
        topBox->setContentsMargins(0, 0, 0, 12);
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new GlyphIcon(QStringLiteral("calendar_month"), 20, [] { return Hub::textDim(); }));
        // An empty list takes the singular title as well, above the note that no war is scheduled.
        const QString title = snapshot.size() <= 1 ? L10n::tr("Próxima partida", "Next match", "Próxima partida")
                                                   : L10n::tr("Próximas partidas", "Upcoming matches", "Próximas partidas");
        TextLabel *titleLabel = sheet_parts::label(title, []() -> const TextStyle & { return Hub::title(17, Hub::text()); }, 1);
        titleLabel->setObjectName(QStringLiteral("upcoming_sheet_title"));
        header->addWidget(titleLabel, 1);
        header->addWidget(new CompetitiveTarvokInfoButton(18));
        topBox->addLayout(header);
        column->addWidget(top);
        auto *body = new QWidget;
        auto *list = new QVBoxLayout(body);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        // Loading comes before the list: while it lasts the spinner row is shown even if the
        // snapshot already holds matches.
        if (!loading && !snapshot.isEmpty()) {
            for (const UpcomingMatch &m : snapshot) {
                // The cards are built by the section, so none can be added once it is gone.
                if (self)
                    list->addWidget(self->card(m, sheet));
            }
        } else {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 24, 0, 24);
            row->addStretch(1);
            if (loading) {
                row->addWidget(new SmallSpinner(16, [] { return Hub::accent(); }));
                row->addSpacing(10);
            } else {
                row->addWidget(new GlyphIcon(QStringLiteral("event_busy"), 18, [] { return Hub::textDim(); }));
                row->addSpacing(8);
            }
            TextLabel *text = sheet_parts::label(loading ? L10n::tr("Buscando agenda...", "Loading schedule...", "Buscando agenda...")
                                            : L10n::tr("Nenhuma guerra agendada", "No scheduled war", "Ninguna guerra programada"),
                                    []() -> const TextStyle & { return Hub::body(13, Hub::text()); }, 2);
            text->setObjectName(QStringLiteral("upcoming_sheet_empty"));
            row->addWidget(text);
            row->addStretch(1);
            list->addLayout(row);
        }
        QScrollArea *scroll = sheet_parts::scrollBody(body);
        column->addWidget(scroll, 1);
        sheet->setParts(top, body);
        return sheet;
    };
    // The lambda captures nothing and takes its values as parameters: these are kept in the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    [](QWidget *ctx, SheetOptions opts) -> QCoro::Task<void> { co_await showHubSheet(ctx, std::move(opts)); }(
        this, std::move(options));
}

// Builds one match's row. The sheet is passed in so that the opponent tap can close it, and the
// outer widget exists for its 8 px bottom margin, the only gap between cards in a list without
// spacing.
QWidget *UpcomingMatchesSection::card(const UpcomingMatch &match, QWidget *sheet)
{
    const QString team = m_state->teamName();
    const QString opponent = match.opponentOf(team);
    const bool streamable = esports_schedule::hasStream(match);
    QPointer<UpcomingMatchesSection> self(this);
    // One function serves both the card's tap and the menu's first entry. Without a stream it
    // stays empty and that entry is disabled.
    std::function<void()> openStreams;
    if (streamable) {
        openStreams = [self, match] {
            if (self)
                UpcomingMatchStreams::show(self, match);
        };
    }
    auto *outer = new QWidget;
    auto *outerBox = new QVBoxLayout(outer);
    outerBox->setContentsMargins(0, 0, 0, 8);
    auto *box = new PaintedBox([] { return Hub::surface(); }, 16, {}, 0, openStreams);
    box->setObjectName(QStringLiteral("upcoming_match_card"));
    box->setAccessibleName(QStringLiteral("vs ") + opponent);
    outerBox->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(0);
    auto *logo = new NetworkImage(QSize(36, 36), [](QPainter &p, const QRectF &r) {
        icons::paint(p, r, QStringLiteral("emoji_events"), Hub::accent(), 28);
    });
    logo->setFadeDuration(150);
    // Without a logo address nothing is requested, and the icon painter given above is the only
    // picture.
    if (match.competitionLogoUrl)
        logo->setUrl(*match.competitionLogoUrl);
    row->addWidget(logo);
    row->addSpacing(12);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    QPointer<QWidget> sheetGuard(sheet);
    // Has its own tap surface, so the name opens the opponent while the rest of the card opens the
    // streams. The sheet closes first, to be out of the way of the clan page, and the two guards
    // are tested apart because either object may be gone.
    auto *title = new TapSurface([self, sheetGuard, opponent] {
        if (sheetGuard)
            closeHubSheet(sheetGuard);
        if (self && self->m_onOpenClan)
            self->m_onOpenClan(opponent);
    }, 6);
    title->setObjectName(QStringLiteral("upcoming_open_opponent"));
    title->setAccessibleName(QStringLiteral("vs ") + opponent);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    titleRow->addWidget(sheet_parts::label(QStringLiteral("vs ") + opponent,
                              []() -> const TextStyle & { return Hub::title(14, Hub::text()); }, 2));
    titleRow->addWidget(new GlyphIcon(QStringLiteral("open_in_new"), 13, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    middle->addWidget(title);
    middle->addWidget(sheet_parts::label(match.competition.isEmpty() ? QStringLiteral("—") : match.competition,
                            []() -> const TextStyle & { return Hub::body(11, Hub::textDim()); }, 1));
    row->addLayout(middle, 1);
    row->addSpacing(8);

    auto *end = new QVBoxLayout;
    end->setSpacing(3);
    TextLabel *whenLabel = sheet_parts::label(upcomingWhen(match.startsAt), []() -> const TextStyle & { return Hub::title(13, Hub::accent()); }, 1);
    whenLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    end->addWidget(whenLabel, 0, Qt::AlignRight);
    auto *streamLine = new QHBoxLayout;
    streamLine->setSpacing(4);
    // Icon, colour and caption follow match.streamed; whether a tap opens something follows
    // hasStream(), a separate test.
    const bool streamed = match.streamed;
    streamLine->addWidget(new GlyphIcon(streamed ? QStringLiteral("videocam") : QStringLiteral("videocam_off"), 14,
                                        [streamed] { return streamed ? Hub::good() : Hub::textDim(); }));
    streamLine->addWidget(sheet_parts::label(streamed ? L10n::tr("Ver transmissão", "Watch stream", "Ver transmisión")
                                         : L10n::tr("Sem transmissão", "Not streamed", "Sin transmisión"),
                                streamed ? UpcomingStyleFn([]() -> const TextStyle & { return Hub::body(10, Hub::good()); })
                                         : UpcomingStyleFn([]() -> const TextStyle & { return Hub::body(10, Hub::textDim()); }),
                                1));
    end->addLayout(streamLine);
    row->addLayout(end);

    // The match menu.
    const QString calendarTitle = UpcomingMatchCalendar::title(team, opponent, match.competition);
    // The entries are made once with the card and copied into the button's callback, so each
    // opening of the menu offers the same two actions.
    QList<UpcomingMenuEntry> entries = {
        {QStringLiteral("live_tv"), L10n::tr("Ver transmissão", "Watch stream", "Ver transmisión"), streamable, openStreams},
        {QStringLiteral("event_available"), L10n::tr("Adicionar ao calendário", "Add to calendar", "Añadir al calendario"),
         true, [match, calendarTitle] { UpcomingMatchCalendar::add(match, calendarTitle); }},
    };
    auto *menuButton = new PaintedBox([] { return QColor(Qt::transparent); }, 16, {}, 0);
    QPointer<PaintedBox> menuGuard(menuButton);
    // Set after construction because the callback needs a guarded pointer to the button itself,
    // which anchors the menu and is its parent.
    menuButton->setOnTap([menuGuard, entries] {
        if (!menuGuard)
            return;
        auto *menu = new UpcomingMatchMenu(entries, menuGuard);
        menu->showAt(menuGuard);
    });
    menuButton->setObjectName(QStringLiteral("upcoming_match_menu_button"));
    menuButton->setFixedSize(32, 32);
    auto *dots = new QHBoxLayout(menuButton);
    dots->setContentsMargins(0, 0, 0, 0);
    dots->addWidget(new GlyphIcon(QStringLiteral("more_vert"), 20, [] { return Hub::textDim(); }), 0, Qt::AlignCenter);
    row->addWidget(menuButton, 0, Qt::AlignVCenter);
    return outer;
}
