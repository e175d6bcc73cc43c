/*
 * Shows where an esports match can be watched, switches its reminder, and names the source of the
 * data. The streams sheet puts the blocks built by UpcomingMatchStreams::links(), which can also
 * stand elsewhere, in a frame capped to a share of the window. A tap on a chip ends in
 * UpcomingMatchStreams::openUrl(), as does the dialog's site button. The sheet and the dialog are
 * started from plain functions through small coroutines that nobody waits for, while the reminder
 * is a coroutine of its own that looks up the snack bar's host before it suspends.
 */
#include "ui/sheets/upcoming_match_streams.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "services/match_reminders.h"
#include "services/schedule/match_links.h"
#include "services/usage/usage.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Both margins go into the column's layout and are added again in MatchStreamsSheet::sizeHint();
// use the constants in both places, or the sheet asks for the wrong height.
constexpr int kStreamsSheetPad = 16;
constexpr int kStreamsSheetBottom = 24;
constexpr int kStreamBlockPad = 12;
constexpr qreal kStreamBlockRadius = 14;
constexpr int kStreamBlockGap = 8;
constexpr int kStreamChipGap = 8;
constexpr int kStreamChipLineGap = 6;
constexpr qreal kStreamChipIcon = 16;
constexpr qreal kStreamChipRadius = 10;

QString streamsSheetTitle()
{
    return L10n::tr("Transmissões", "Streams", "Transmisiones");
}

// The chip shows only the platform's icon and name, so two links on the same platform differ just
// by the address in the tooltip and by what a tap opens.
QWidget *streamLinkChip(const StreamLink &link)
{
    // The tap handler keeps its own copy, because the StreamLink is a reference into a match that
    // may be gone when the chip is tapped.
    const QString url = link.url;
    auto *box = new PaintedBox([] { return Hub::bg(); }, kStreamChipRadius, [] { return Hub::outline(); }, 1,
                               [url] { UpcomingMatchStreams::openUrl(url); });
    box->setObjectName(QStringLiteral("stream_link_chip"));
    const QString label = UpcomingMatchStreams::platformLabel(link.platform);
    box->setAccessibleName(label);
    box->setToolTip(url);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(new GlyphIcon(match_links::platformIcon(link.platform), kStreamChipIcon, [] { return Hub::accent(); }));
    row->addWidget(new TextLabel([label] { return label; },
                                 []() -> const TextStyle & { return Hub::body(12, Hub::text(), 500); }));
    return box;
}

// The sheet: a column over the sheet decoration.
class MatchStreamsSheet : public sheet_parts::SheetFrame {
public:
    explicit MatchStreamsSheet(const UpcomingMatch &match) : SheetFrame(UpcomingMatchStreams::kMaxHeightShare)
    {
        setObjectName(QStringLiteral("match_streams_sheet"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kStreamsSheetPad, kStreamsSheetPad, kStreamsSheetPad, kStreamsSheetBottom);
        column->setSpacing(0);
        auto *top = new QWidget;
        auto *topColumn = new QVBoxLayout(top);
        topColumn->setContentsMargins(0, 0, 0, 0);
        topColumn->setSpacing(0);
        topColumn->addWidget(new TextLabel(streamsSheetTitle, []() -> const TextStyle & { return Hub::title(18, Hub::text()); }));
        const QString subtitle = match.teamA + QStringLiteral(" vs ") + match.teamB + QStringLiteral(" · ") + match.competition;
        topColumn->addWidget(new TextLabel([subtitle] { return subtitle; },
                                           []() -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
        topColumn->addSpacing(12);
        column->addWidget(top);
        QScrollArea *scroll = sheet_parts::scrollBody(UpcomingMatchStreams::links(match));
        column->addWidget(scroll, 1);
        setParts(top, scroll->widget());
    }

    // Adds the column's margins to the frame's hint and caps the sum again, since the margins
    // could push a capped hint past the limit. With a window 1000 high and an inner height of 790,
    // wanted is 790 + 16 + 24 = 830 and the cap of 1000 × 0.8 = 800 wins; an inner height of 300
    // gives 340.
    QSize sizeHint() const override
    {
        const QSize inner = SheetFrame::sizeHint();
        const QWidget *win = window();
        const int wanted = inner.height() + kStreamsSheetPad + kStreamsSheetBottom;
        // window() returns the widget itself while it has no parent window; its own height would
        // be a circular limit, so the hint then gets no second cap.
        const int cap = win && win != this ? int(win->height() * UpcomingMatchStreams::kMaxHeightShare) : wanted;
        return {inner.width() + 2 * kStreamsSheetPad, std::min(wanted, cap)};
    }
};

} // namespace

void UpcomingMatchStreams::show(QWidget *context, const UpcomingMatch &match)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    // The match is copied into the builder, so the caller's reference need not outlive show().
    options.builder = [match]() -> QWidget * { return new MatchStreamsSheet(match); };
    // The context and options are parameters, not captures: a coroutine keeps its parameters in
    // its frame, whereas captures live in this temporary lambda and would be gone after the first
    // suspension.
    [](QWidget *ctx, SheetOptions opts) -> QCoro::Task<void> { co_await showHubSheet(ctx, std::move(opts)); }(
        context, std::move(options));
}

// Blocks follow the match's order, each with its gap below, the last one too. A match without
// streams gives an empty widget, not null. The result has no parent yet, so the caller has to
// place it.
QWidget *UpcomingMatchStreams::links(const UpcomingMatch &match)
{
    auto *out = new QWidget;
    out->setObjectName(QStringLiteral("match_stream_links"));
    auto *column = new QVBoxLayout(out);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const MatchStream &stream : match.streams) {
        auto *block = new PaintedBox([] { return Hub::surface(); }, kStreamBlockRadius);
        block->setObjectName(QStringLiteral("match_stream_block"));
        auto *b = new QVBoxLayout(block);
        b->setContentsMargins(kStreamBlockPad, kStreamBlockPad, kStreamBlockPad, kStreamBlockPad);
        b->setSpacing(0);
        const QString name = stream.name;
        b->addWidget(new TextLabel([name] { return name; }, []() -> const TextStyle & { return Hub::title(14, Hub::text()); }));
        b->addSpacing(8);
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(kStreamChipGap, kStreamChipLineGap, chips);
        for (const StreamLink &link : stream.links)
            flow->addWidget(streamLinkChip(link));
        b->addWidget(chips);
        column->addWidget(block);
        column->addSpacing(kStreamBlockGap);
    }
    return out;
}

QString UpcomingMatchStreams::platformLabel(const QString &platform)
{
    return match_links::platformLabel(platform);
}

void UpcomingMatchStreams::openUrl(const QString &text)
{
    match_links::openUrl(text);
}

namespace match_views {

void showSnack(QWidget *context, const QString &text)
{
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        return;
    auto *snack = new SnackBar(text, SnackBar::kDefaultDurationMs);
    snack->setBackground([] { return Hub::surfaceHi(); });
    snack->setFrame(12, [] { return Hub::outline(); }, 0);
    snack->setTextStyle([]() -> const TextStyle & { return Hub::body(13, Hub::text()); });
    host->showSnack(snack);
}

} // namespace match_views

QCoro::Task<void> UpcomingMatchReminder::toggle(QWidget *context, UpcomingMatch match)
{
    // A QPointer turns null if the host is deleted during the wait; a raw pointer would dangle at
    // the check before the snack bar.
    const QPointer<QWidget> host(OverlayHost::of(context));
    ReminderResult result = ReminderResult::failed;
    try {
        // An exception from the toggle becomes the failed outcome, so the user still gets a
        // message and the caller's task does not end with that exception.
        result = co_await MatchReminders::toggle(std::move(match));
    } catch (...) {
        result = ReminderResult::failed;
    }
    // Only a real switch is counted; denied, started and failed leave no usage record here.
    if (result == ReminderResult::on)
        Usage::instance().action(QStringLiteral("notifications"), QStringLiteral("on"));
    else if (result == ReminderResult::off)
        Usage::instance().action(QStringLiteral("notifications"), QStringLiteral("off"));
    QString text;
    // There is no default branch: a new ReminderResult value needs its own case, or the snack bar
    // would be given an empty text.
    switch (result) {
    case ReminderResult::on:
        text = L10n::tr("Você será avisado 10 min antes.", "You will be notified 10 min before.",
                        "Te avisaremos 10 min antes.");
        break;
    case ReminderResult::off:
        text = L10n::tr("Aviso cancelado.", "Reminder canceled.", "Aviso cancelado.");
        break;
    case ReminderResult::denied:
        text = L10n::tr("Sem permissão de notificação. Libere nas configurações do aparelho.",
                        "Notifications are not allowed. Enable them in the device settings.",
                        "Sin permiso de notificación. Actívalo en los ajustes del dispositivo.");
        break;
    case ReminderResult::started:
        text = L10n::tr("A partida já começou.", "The match has already started.", "La partida ya empezó.");
        break;
    case ReminderResult::failed:
        text = L10n::tr("Não foi possível criar o aviso.", "Could not create the reminder.", "No se pudo crear el aviso.");
        break;
    }
    if (host)
        match_views::showSnack(host, text);
}

// The button and its tap area are both fixed at kMinSide, whatever the icon size, so a small icon
// in the middle keeps a 32-px target; the radius of 32 / 2 = 16 makes it round.
CompetitiveTarvokInfoButton::CompetitiveTarvokInfoButton(qreal size, ColorFn color, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("data_source_button"));
    const ColorFn ink = color ? color : ColorFn([] { return Hub::textDim(); });
    QPointer<QWidget> self(this);
    auto *tap = new PaintedBox([] { return QColor(Qt::transparent); }, kMinSide / 2.0, {}, 0, [self] {
        if (self)
            CompetitiveTarvokInfoButton::show(self);
    });
    tap->setObjectName(QStringLiteral("data_source_tap"));
    tap->setFixedSize(kMinSide, kMinSide);
    const QString tip = L10n::tr("Origem dos dados", "Data source", "Origen de los datos");
    tap->setToolTip(tip);
    tap->setAccessibleName(tip);
    auto *inner = new QHBoxLayout(tap);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new GlyphIcon(QStringLiteral("info_outline"), size, ink), 0, Qt::AlignCenter);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(tap);
    setFixedSize(kMinSide, kMinSide);
}

// Worked out on the first call and kept for the rest of the run, so a later change of the
// configured address is not seen. An address that openableUrl() turns down gives an empty string.
QString CompetitiveTarvokInfoButton::site()
{
    static const QString kSite = [] {
        const std::optional<QUrl> url = match_links::openableUrl(AppConfig::esportsSiteUrl());
        return url ? url->toString() : QString();
    }();
    return kSite;
}

void CompetitiveTarvokInfoButton::show(QWidget *context)
{
    DialogSpec spec;
    spec.title = QStringLiteral("Competitive Tarvok Network");
    spec.text = L10n::tr("As partidas agendadas e as transmissões são dados capturados do Competitive Tarvok Network.",
                         "Scheduled matches and streams are data captured from Competitive Tarvok Network.",
                         "Las partidas programadas y las transmisiones son datos capturados de Competitive Tarvok Network.");
    spec.titleStyle = []() -> const TextStyle & { return Hub::title(16, Hub::text()); };
    spec.textStyle = []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); };
    DialogButton open;
    open.label = L10n::tr("Abrir site", "Open site", "Abrir sitio");
    open.objectName = QStringLiteral("data_source_open");
    // The stay-open button is identified by its object name, so open.objectName has to be assigned
    // before this copy.
    spec.stayOpenButton = open.objectName;
    spec.stayOpenAction = [] { UpcomingMatchStreams::openUrl(site()); };
    DialogButton ok;
    ok.label = QStringLiteral("OK");
    ok.objectName = QStringLiteral("data_source_ok");
    ok.result = true;
    spec.buttons = {open, ok};
    // The arguments are parameters so that they live in the coroutine's frame. The dialog's answer
    // is not used.
    [](QWidget *ctx, DialogSpec s) -> QCoro::Task<void> { co_await showHubDialog(ctx, std::move(s)); }(context,
                                                                                                      std::move(spec));
}
