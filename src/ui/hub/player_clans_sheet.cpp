/*
 * Lets the user pick one or more clans and hands the picked tags to the awaiting caller. A tap on
 * a tile goes to toggle(), which changes m_state and then calls sync(). sync() makes the tiles
 * read their selection again and gives the show button its action or takes it away. That action
 * closes the sheet with the tags in a QVariant, and showPlayerClansSheet() turns it back into a
 * string list. m_state is the only place the selection is kept.
 */
#include "ui/hub/player_clans_sheet.h"

#include "core/l10n.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr qreal kClanTileRadius = 16;
constexpr qreal kClanTileTint = 0.16;

QColor clansAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// A glyph on a tinted shape: a faint accent square (header) or a round badge (tiles).
class ClansBadge : public QWidget {
public:
    ClansBadge(bool round, int size, QWidget *parent = nullptr) : QWidget(parent), m_round(round)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_round ? Hub::surfaceHi() : clansAlpha(Hub::accent(), 0.14));
        if (m_round)
            p.drawEllipse(QRectF(rect()));
        else
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        // The glyph scales with the badge: 26.4 px in the 48 px header square, 22 px in a 40 px
        // tile badge.
        icons::paint(p, QRectF(rect()), QStringLiteral("shield"), Hub::accent(), height() * 0.55);
    }

private:
    bool m_round;
};

// A clan of the list; its look follows the selection.
class ClanTile : public TapSurface {
public:
    // The tile keeps no copy of the selection; it asks the selected callback when it syncs and
    // when it paints. The constructor already calls it through sync(), so whatever the callback
    // reads must exist before the tile does.
    ClanTile(const PlayerClan &clan, std::function<bool()> selected, TapFn onTap)
        : TapSurface(std::move(onTap), kClanTileRadius), m_selected(std::move(selected))
    {
        setObjectName(clan.tag);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(new ClansBadge(true, 40));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // The labels capture copies of the texts, so they don't depend on the clan reference once
        // the constructor returns.
        const QString name = clan.name;
        auto *nameLabel = new TextLabel([name] { return name; },
                                        []() -> const TextStyle & { return Hub::body(15, Hub::text(), 800); });
        nameLabel->setMaxLines(1);
        const QString line = PlayerClansSheet::tileLine(clan);
        auto *lineLabel = new TextLabel([line] { return line; }, []() -> const TextStyle & { return Hub::body(12); });
        lineLabel->setMaxLines(1);
        texts->addWidget(nameLabel);
        texts->addWidget(lineLabel);
        row->addLayout(texts, 1);
        m_check = new GlyphIcon(QString(), 24, {});
        row->addWidget(m_check);
        // Comes last because sync() writes to m_check.
        sync();
    }

    void sync()
    {
        const bool on = m_selected();
        m_check->setName(on ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"));
        // Both lambdas are wrapped in ColorFn because each has a type of its own and the
        // conditional operator needs a common one.
        m_check->setColorSource(on ? GlyphIcon::ColorFn([] { return Hub::accent(); })
                                   : GlyphIcon::ColorFn([] { return Hub::textDim(); }));
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The painter has its own block so that it ends before the base class paints; Qt
            // allows only one active painter on a widget at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const bool on = m_selected();
            const qreal border = on ? 2 : 1;
            // A pen is centred on its path, so the box moves in by half the border: 1 px for the
            // selected border of 2, 0.5 px for the plain border of 1. The stroke then stays inside
            // the widget.
            const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
            p.setPen(QPen(on ? Hub::accent() : Hub::outline(), border));
            p.setBrush(on ? clansAlpha(Hub::accent(), kClanTileTint) : Hub::surface());
            p.drawRoundedRect(box, kClanTileRadius, kClanTileRadius);
        }
        TapSurface::paintEvent(event);
    }

private:
    std::function<bool()> m_selected;
    GlyphIcon *m_check;
};

} // namespace

QString PlayerClansSheet::tileLine(const PlayerClan &clan)
{
    // Only a count of exactly 1 takes the singular, so 0 gives "0 wars". The arg() call belongs to
    // the plural branch alone, as the singular text has no placeholder.
    const QString wars = clan.wars == 1 ? L10n::tr(QStringLiteral("1 guerra"), QStringLiteral("1 war"),
                                                   QStringLiteral("1 guerra"))
                                        : L10n::tr(QStringLiteral("%1 guerras"), QStringLiteral("%1 wars"),
                                                   QStringLiteral("%1 guerras"))
                                              .arg(clan.wars);
    return clan.tag + QStringLiteral(" · ") + wars;
}

// m_state is built from m_prompt, not from the parameter, which has been moved from by then. This
// relies on m_prompt being declared before m_state in the class.
PlayerClansSheet::PlayerClansSheet(PlayerClansPrompt prompt, bool floating, QWidget *parent)
    : QWidget(parent), m_prompt(std::move(prompt)), m_floating(floating),
      m_state(m_prompt.clans, m_prompt.currentClanTag)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, m_floating ? 20 : kBottomInset);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(new GamerDragHandle, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(sheet_parts::closeButton(this, QStringLiteral("close"), SheetStyle::picker()));
    column->addLayout(top);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new ClansBadge(false, 48), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new TextLabel(
        [] {
            return L10n::tr(QStringLiteral("Escolha os clãs"), QStringLiteral("Choose the clans"),
                            QStringLiteral("Elige los clanes"));
        },
        []() -> const TextStyle & { return Hub::title(18); });
    const QString player = m_prompt.playerName;
    const QString scope = m_prompt.scopeText;
    auto *text = new TextLabel(
        [player, scope] {
            // The two-argument arg() fills both places in one pass. With chained calls, a player
            // name that contains "%2" would have the scope inserted into it.
            return L10n::tr(QStringLiteral("%1 não tem guerras em %2 com o período e os filtros atuais. Selecione um ou "
                                           "mais destes clãs para ver as estatísticas."),
                            QStringLiteral("%1 has no wars in %2 for the current period and filters. Select one or "
                                           "more of these clans to see the stats."),
                            QStringLiteral("%1 no tiene guerras en %2 con el período y los filtros actuales. "
                                           "Selecciona uno o más de estos clanes para ver las estadísticas."))
                .arg(player, scope);
        },
        []() -> const TextStyle & { return Hub::body(13); });
    texts->addWidget(title);
    texts->addWidget(text);
    header->addLayout(texts, 1);
    column->addLayout(header);

    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    for (const PlayerClan &clan : m_prompt.clans) {
        const QString tag = clan.tag;
        // Each callback owns a copy of the tag and reads m_state through this, so a tile always
        // shows the current selection.
        auto *tile = new ClanTile(clan, [this, tag] { return m_state.isSelected(tag); },
                                  [this, tag] { toggle(tag); });
        listLayout->addWidget(tile);
        m_tiles.append(tile);
    }
    listLayout->addStretch(1);
    QScrollArea *scroll = clear_scroll::area();
    clear_scroll::setContent(scroll, list);
    // Takes the smaller of the list's own height and 288 px. A list of 140 px asks for just 140,
    // while one of 600 px asks for 288 and scrolls the rest.
    scroll->setMinimumHeight(std::min<int>(list->sizeHint().height(), 72 * 4));
    column->addWidget(scroll, 1);

    m_show = Tarvok3DButton::gold(
        Tarvok3DButton::Label([] {
            return L10n::tr(QStringLiteral("Ver estatísticas"), QStringLiteral("Show stats"),
                            QStringLiteral("Ver estadísticas"));
        }),
        {});
    m_show->setObjectName(QStringLiteral("showStats"));
    column->addWidget(m_show);
    // Sets the button's first action from the initial selection; until here its tap handler is
    // empty.
    sync();
}

QSize PlayerClansSheet::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // Caps the height at a share of the window the sheet is in at the time of the call: in a
    // window 1000 px tall the hint is at most 880 px.
    if (const QWidget *w = window())
        hint.setHeight(std::min(hint.height(), int(w->height() * kMaxHeightShare)));
    return hint;
}

void PlayerClansSheet::toggle(const QString &tag)
{
    m_state.toggle(tag);
    sync();
}

void PlayerClansSheet::sync()
{
    // The downcast holds because m_tiles is filled only with ClanTile objects, in the constructor.
    // Adding another kind of tile to the list would break it.
    for (TapSurface *tile : m_tiles)
        static_cast<ClanTile *>(tile)->sync();
    // With nothing selected the button loses its action, so this path can't close the sheet with
    // an empty selection.
    if (m_state.selected().isEmpty()) {
        m_show->setOnTap({});
        return;
    }
    // The chosen tags are worked out when the button is tapped, not here.
    m_show->setOnTap([this] { closeHubSheet(this, QVariant(m_state.chosen(m_prompt.clans))); });
}

void PlayerClansSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Hub::sheetDecoration(m_floating).paint(p, QRectF(rect()));
}

QCoro::Task<std::optional<QStringList>> showPlayerClansSheet(QWidget *context, PlayerClansPrompt prompt)
{
    // Decided once, on opening: the sheet keeps its floating or docked look if the window is
    // resized later. Without a context it is docked.
    const bool floating = context && context->window()->width() >= HubSheetLayer::kFloatingFromWidth;
    SheetOptions options;
    options.backgroundColor = QColor(Qt::transparent);
    // The lambda owns the prompt and, not being mutable, can only copy it into the sheet. The
    // builder therefore stays usable after a call.
    options.builder = [prompt = std::move(prompt), floating]() -> QWidget * {
        auto *sheet = new PlayerClansSheet(prompt, floating);
        auto *screen = new UsageScreen(QStringLiteral("player_clans"), sheet);
        screen->setResult(QStringLiteral("ok"));
        return screen;
    };
    const QVariant result = co_await showHubSheet(context, std::move(options));
    // An invalid variant means the sheet closed without a choice. It becomes nullopt, so callers
    // can tell it from a list of tags.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toStringList();
}
