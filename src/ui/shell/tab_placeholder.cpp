/*
 * Maps tab indexes to labels and icons, and paints a card describing a tab directly with QPainter,
 * without child widgets. Texts are worked out from the tab index, the language and the two tag
 * stores each time they are needed, so a change in any of them only has to schedule a repaint. The
 * card's height comes from measuring the same texts that the painting then draws, so cardHeight
 * and paintEvent must apply the same paddings, gaps and styles in the same order.
 */
#include "ui/shell/tab_placeholder.h"

#include "core/l10n.h"
#include "state/saved_tags_state.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "services/home_shell_state.h"

#include <QPainter>

#include <algorithm>

namespace shell_tabs {

// An index outside the five cases gives an empty string, as it does in icon and in the
// description.
QString label(int tab)
{
    switch (tab) {
    case HomeShellState::kClanTab:
        return L10n::tabClan();
    case HomeShellState::kPlayerTab:
        return L10n::tabPlayer();
    case HomeShellState::kNowTab:
        return L10n::tr("Agora", "Now", "Ahora");
    case HomeShellState::kCommunityTab:
        return L10n::tr("Comunidade", "Community", "Comunidad");
    case HomeShellState::kMoreTab:
        return L10n::tr("Mais", "More", "Más");
    default:
        return {};
    }
}

QString icon(int tab)
{
    switch (tab) {
    case HomeShellState::kClanTab:
        return QStringLiteral("shield_outlined");
    case HomeShellState::kPlayerTab:
        return QStringLiteral("person_outline_rounded");
    case HomeShellState::kNowTab:
        return QStringLiteral("bolt_rounded");
    case HomeShellState::kCommunityTab:
        return QStringLiteral("leaderboard_outlined");
    case HomeShellState::kMoreTab:
        return QStringLiteral("grid_view_rounded");
    default:
        return {};
    }
}

} // namespace shell_tabs

namespace {

const TextStyle &placeholderTitleStyle()
{
    return Hub::title(18);
}

const TextStyle &descriptionStyle()
{
    return Hub::body(14);
}

const TextStyle &accountStyle()
{
    return Hub::body(13, Hub::text(), 700);
}

// Falls back in steps: an active item with a name gives "Ana (#ABC)", one without a name gives
// "#ABC", an active tag without an item gives that tag, and nothing active gives an empty string,
// which the callers turn into their "none saved" line. The two-argument arg() fills both places in
// one pass, so a "%2" inside a name stays as typed.
QString activeName(const SavedTagsState &store)
{
    const std::optional<TagItem> item = store.activeItem();
    if (item)
        return item->name.isEmpty() ? item->tag : QStringLiteral("%1 (%2)").arg(item->name, item->tag);
    const std::optional<QString> tag = store.activeTag();
    return tag ? *tag : QString();
}

QString clanLine(const SavedTagsState &clans)
{
    const QString name = activeName(clans);
    if (name.isEmpty())
        return L10n::tr("Nenhum clã salvo", "No saved clan", "Ningún clan guardado");
    return L10n::tr("Clã ativo: %1", "Active clan: %1", "Clan activo: %1").arg(name);
}

QString playerLine(const SavedTagsState &players)
{
    const QString name = activeName(players);
    if (name.isEmpty())
        return L10n::tr("Nenhum jogador salvo", "No saved player", "Ningún jugador guardado");
    return L10n::tr("Jogador ativo: %1", "Active player: %1", "Jugador activo: %1").arg(name);
}

} // namespace

// Each signal needs only update(), because paintEvent reads the texts, colours and sizes afresh.
// With this as the context object, the connections end when the view is destroyed.
TabPlaceholder::TabPlaceholder(int tab, SavedTagsState &playerTags, SavedTagsState &clanTags, QWidget *parent)
    : QWidget(parent), m_tab(tab), m_playerTags(playerTags), m_clanTags(clanTags)
{
    auto repaint = [this] { update(); };
    connect(&m_playerTags, &SavedTagsState::changed, this, repaint);
    connect(&m_clanTags, &SavedTagsState::changed, this, repaint);
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, repaint);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, repaint);
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, repaint);
}

// The inset moves the card through cardRect, which is computed on demand, so a repaint is enough
// and an unchanged value is skipped.
void TabPlaceholder::setHeaderInset(int inset)
{
    if (inset == m_headerInset)
        return;
    m_headerInset = inset;
    update();
}

QString TabPlaceholder::title() const
{
    return shell_tabs::label(m_tab);
}

QString TabPlaceholder::description() const
{
    switch (m_tab) {
    case HomeShellState::kClanTab:
        return L10n::tr("O perfil do clã e o painel de guerras ao vivo ficam aqui.",
                        "The clan's profile and the live wars board go here.",
                        "El perfil del clan y el panel de guerras en vivo van aquí.");
    case HomeShellState::kPlayerTab:
        return L10n::tr("O perfil do jogador fica aqui.", "The player's profile goes here.",
                        "El perfil del jugador va aquí.");
    case HomeShellState::kNowTab:
        return L10n::tr("Sua guerra, as guerras seguidas, ranqueada, liga e novidades ficam aqui.",
                        "Your war, followed wars, ranked, league and news go here.",
                        "Tu guerra, las guerras seguidas, clasificatoria, liga y noticias van aquí.");
    case HomeShellState::kCommunityTab:
        return L10n::tr("Os rankings da comunidade ficam aqui.", "The community rankings go here.",
                        "Los rankings de la comunidad van aquí.");
    case HomeShellState::kMoreTab:
        return L10n::tr("Programação, configurações, apoio, contas verificadas e backup ficam aqui.",
                        "Schedule, settings, support, verified accounts and backup go here.",
                        "Calendario, ajustes, apoyo, cuentas verificadas y copia de seguridad van aquí.");
    default:
        return {};
    }
}

// The clan comes before the player where both are shown. Tabs that belong to neither return an
// empty list, which adds no height to the card.
QStringList TabPlaceholder::accountLines() const
{
    switch (m_tab) {
    case HomeShellState::kClanTab:
        return {clanLine(m_clanTags)};
    case HomeShellState::kPlayerTab:
        return {playerLine(m_playerTags)};
    case HomeShellState::kNowTab:
        return {clanLine(m_clanTags), playerLine(m_playerTags)};
    default:
        return {};
    }
}

// Adds up the rows that paintEvent draws. At a width of 560 the text gets 520 and the title 520 -
// 28 - 8 = 484. With a title 24 high, a description of 20 and one account line of 18, the height
// is 20 + 28 + 8 + 20 + 8 + 18 + 20 = 122; the title row counts 28 because the icon is taller than
// the text.
qreal TabPlaceholder::cardHeight(qreal width) const
{
    const qreal textWidth = width - 2 * kPad;
    qreal h =
        kPad + std::max<qreal>(kIcon, measureText(placeholderTitleStyle(), title(), textWidth - kIcon - kGap).height());
    h += kGap + measureText(descriptionStyle(), description(), textWidth).height();
    for (const QString &line : accountLines())
        h += kGap + measureText(accountStyle(), line, textWidth).height();
    return h + kPad;
}

// The margins come off before the limit is applied. A view 800 wide gives min(560, 768) = 560 with
// its left edge at 120; a view 400 wide gives 368 at 16. The outer max keeps the width from going
// negative in a view narrower than both margins.
QRectF TabPlaceholder::cardRect() const
{
    const qreal w = std::max<qreal>(0, std::min<qreal>(kMaxWidth, width() - 2 * kMargin));
    return {(width() - w) / 2, qreal(m_headerInset + kMargin), w, cardHeight(w)};
}

// Walks y down the card in the order cardHeight sums it. A row added or a gap changed here needs
// the same change there, or the card no longer fits its content.
void TabPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Hub::bg());
    const QRectF card = cardRect();
    Hub::card(Hub::surface()).paint(p, card);

    const qreal left = card.left() + kPad;
    const qreal textWidth = card.width() - 2 * kPad;
    qreal y = card.top() + kPad;
    const QSizeF titleSize = measureText(placeholderTitleStyle(), title(), textWidth - kIcon - kGap);
    // The taller of icon and title sets the row, and each is centred in it, so a title that wraps
    // leaves the icon at mid-height.
    const qreal rowHeight = std::max<qreal>(kIcon, titleSize.height());
    icons::paint(p, QRectF(left, y + (rowHeight - kIcon) / 2, kIcon, kIcon), shell_tabs::icon(m_tab),
                 Hub::gold(), kIcon);
    drawText(p,
             QRectF(left + kIcon + kGap, y + (rowHeight - titleSize.height()) / 2, textWidth - kIcon - kGap,
                    titleSize.height()),
             placeholderTitleStyle(), title());
    y += rowHeight + kGap;
    const QString what = description();
    const qreal whatHeight = measureText(descriptionStyle(), what, textWidth).height();
    drawText(p, QRectF(left, y, textWidth, whatHeight), descriptionStyle(), what);
    y += whatHeight;
    for (const QString &line : accountLines()) {
        // The gap goes before each line, so none is left over after the last one, matching
        // cardHeight.
        y += kGap;
        const qreal lineHeight = measureText(accountStyle(), line, textWidth).height();
        drawText(p, QRectF(left, y, textWidth, lineHeight), accountStyle(), line);
        y += lineHeight;
    }
}
