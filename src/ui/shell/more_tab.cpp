/*
 * Builds the More menu as one scrollable column: title band, support card, two sections of rows
 * and the version line. Nothing is updated in place: rebuild measures the available columns, makes
 * a whole new content tree through buildContent and swaps it into the scroll area. It runs from
 * the constructor, on a language change, and when a resize or show finds that the one-column or
 * two-column choice no longer holds. Taps go straight to the actions stored at construction, and
 * those also decide which entries exist.
 */
#include "ui/shell/more_tab.h"

#include "core/app_info.h"
#include "core/l10n.h"
#include "ui/band/band_sheet.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/rows.h"
#include "ui/design/app_layout.h"
#include "ui/design/app_text.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/heart_icon.h"
#include "ui/widgets/masonry.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMoreBottomPad = 24;
constexpr int kMoreVersionGap = 24;

// The 44-px rounded square in badSoft with the heart.
class MoreHeartTile : public QWidget {
public:
    MoreHeartTile() { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration{Hub::badSoft(), CornerRadii::all(12), std::nullopt, std::nullopt}.paint(p, QRectF(rect()));
        // The heart is centred in the 44-px tile: 11 + 22 + 11 across and 12 + 20 + 12 down.
        HeartIcon::paint(p, QRectF(11, 12, 22, 20), Hub::bad());
    }
};

// Makes one menu row with an icon, two texts and a chevron. Texts and colours are passed on as
// functions, so this code fixes neither the language nor the palette. The object name identifies
// the row in the widget tree.
QWidget *moreRow(const QString &icon, components::TextFn title, components::TextFn subtitle,
                 std::function<void()> onTap, bool first, const QString &name)
{
    ListRow::Fields f;
    f.leading = new GlyphIcon(icon, 24, [] { return Hub::text(); });
    f.title = std::move(title);
    f.subtitle = std::move(subtitle);
    f.trailing = new GlyphIcon(QStringLiteral("chevron_right_rounded"), 22, [] { return Hub::textDim(); });
    f.onTap = std::move(onTap);
    // The divider belongs to the row below it, so the first row of a card has none.
    f.divider = !first;
    auto *row = new ListRow(f);
    row->setObjectName(name);
    return row;
}

} // namespace

MoreTab::MoreTab(Actions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("more_tab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = clear_scroll::area(this);
    column->addWidget(m_scroll);
    // The tab is the receiver, so the connection ends with it. A full rebuild also lays the rows
    // out again for texts of a different length.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { rebuild(); });
    rebuild();
}

void MoreTab::rebuild()
{
    // Stored before building, because resizeEvent and showEvent compare against it to decide
    // whether the present layout still fits.
    m_sideBySide = AppLayout::columnsOf(this) > 1;
    // takeWidget hands ownership back to the caller, so the old tree has to be disposed of here.
    // On the first run there is none and it returns null.
    QWidget *old = m_scroll->takeWidget();
    clear_scroll::setContent(m_scroll, buildContent(m_sideBySide));
    // Deferred deletion keeps the old widgets alive until control returns to the event loop, in
    // case the rebuild was started from within one of them.
    if (old)
        old->deleteLater();
    m_built = true;
}

// Returns a new, unparented tree that the scroll area takes over in rebuild. The layout is fixed
// by the argument, so changing between one and two columns means building again.
QWidget *MoreTab::buildContent(bool sideBySide)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, kMoreBottomPad);
    column->setSpacing(0);

    auto *title = new TextLabel([] { return L10n::tr("Mais", "More", "Más"); },
                                []() -> const TextStyle & { return AppText::nunito(800, Hub::onBand(), 28, 1.2); });
    column->addWidget(new IdentityBand(title, QMargins(20, 16, 20, 44)));
    column->addWidget(new SheetTop());

    auto *content = new QWidget;
    auto *items = new QVBoxLayout(content);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);

    // An empty std::function tests false, and calling one would throw, so each entry is built only
    // when its action is set.
    if (m_actions.openSupport) {
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        row->addWidget(new MoreHeartTile, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new TextLabel([] { return L10n::tr("Apoie o projeto", "Support the project", "Apoya el proyecto"); },
                                       []() -> const TextStyle & { return AppText::subtitle(Hub::text()); }));
        texts->addWidget(new TextLabel(
            [] {
                return L10n::tr(QStringLiteral("O Velloran é independente, sem anúncios e sem mensalidade. A doação ajuda "
                                               "a pagar os servidores."),
                                QStringLiteral("Velloran is independent, with no ads and no subscription. Donations help "
                                               "pay for the servers."),
                                QStringLiteral("Velloran es independiente, sin anuncios ni suscripción. La donación ayuda "
                                               "a pagar los servidores."));
            },
            []() -> const TextStyle & { return AppText::body(Hub::textDim()); }));
        // The texts take all the spare width, which keeps the heart at the left edge and the
        // chevron at the right.
        row->addLayout(texts, 1);
        row->addWidget(new GlyphIcon(QStringLiteral("chevron_right_rounded"), 22, [] { return Hub::textDim(); }), 0,
                       Qt::AlignVCenter);
        // The action goes to the card and not to the chevron, so the card as a whole is the tap
        // target.
        auto *card = new AppCard(inner, components::contentCardPadding(), m_actions.openSupport);
        card->setObjectName(QStringLiteral("more_support"));
        items->addWidget(card);
    }

    // Wraps ready-made rows in a titled section: the header on top, then all rows inside one
    // shared card. Callers pass a non-empty list, otherwise the card would stand empty under its
    // header.
    auto section = [sideBySide](components::TextFn title, QList<QWidget *> rows, const QString &name) -> QWidget * {
        auto *box = new QWidget;
        box->setObjectName(name);
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(new SectionHeader(std::move(title), nullptr, sideBySide));
        auto *list = new QWidget;
        auto *listCol = new QVBoxLayout(list);
        listCol->setContentsMargins(0, 0, 0, 0);
        listCol->setSpacing(0);
        for (QWidget *r : rows)
            listCol->addWidget(r);
        col->addWidget(new AppCard(list, components::listCardPadding()));
        return box;
    };
    // The rows of each section are collected first, so that a section without entries can be
    // dropped together with its header.
    QList<QWidget *> follow;
    if (m_actions.openStreams) {
        follow << moreRow(QStringLiteral("live_tv_rounded"),
                          [] { return L10n::tr("Transmissões e agenda", "Streams and schedule", "Transmisiones y agenda"); },
                          [] {
                              return L10n::tr("Guerras competitivas e onde assistir", "Competitive wars and where to watch",
                                              "Guerras competitivas y dónde verlas");
                          },
                          m_actions.openStreams, follow.isEmpty(), QStringLiteral("more_streams"));
    }
    if (m_actions.openVerifiedAccounts) {
        // Whether this row is first depends on what was added before it. With streams present the
        // list holds one row, so this one gets a divider; without streams the list is empty and it
        // starts the card with none. The argument is evaluated before the row is appended.
        follow << moreRow(QStringLiteral("verified_user_outlined"),
                          [] { return L10n::tr("Minhas contas do Tarvok", "My Tarvok accounts", "Mis cuentas de Tarvok"); },
                          [] {
                              return L10n::tr("Contas verificadas com o token do jogo", "Accounts verified with the game token",
                                              "Cuentas verificadas con el token del juego");
                          },
                          m_actions.openVerifiedAccounts, follow.isEmpty(), QStringLiteral("more_accounts"));
    }
    QList<QWidget *> app;
    if (m_actions.openSettings) {
        app << moreRow(QStringLiteral("settings_outlined"), &L10n::settingsTitle,
                       [] {
                           return L10n::tr("Tema, idioma, tamanho do texto e dados", "Theme, language, text size and data",
                                           "Tema, idioma, tamaño del texto y datos");
                       },
                       m_actions.openSettings, app.isEmpty(), QStringLiteral("more_settings"));
    }
    if (m_actions.openBackup) {
        app << moreRow(QStringLiteral("cloud_sync_outlined"),
                       [] { return L10n::tr("Backup e restauração", "Backup and restore", "Respaldo y restauración"); },
                       [] {
                           return L10n::tr("Exporte ou recupere seus clãs e jogadores", "Export or restore your clans and players",
                                           "Exporta o recupera tus clanes y jugadores");
                       },
                       m_actions.openBackup, app.isEmpty(), QStringLiteral("more_backup"));
    }
    QList<QWidget *> sections;
    if (!follow.isEmpty())
        sections << section([] { return L10n::tr("Acompanhar", "Follow", "Seguir"); }, follow, QStringLiteral("more_follow"));
    if (!app.isEmpty())
        sections << section([] { return QStringLiteral("App"); }, app, QStringLiteral("more_app"));
    if (sideBySide) {
        // The 32-px gap separates the support card from the grid, so it is left out when there is
        // no card. The stacked layout adds no spacing of its own here.
        if (m_actions.openSupport)
            items->addSpacing(32);
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("more_sections"));
        // Two columns, 16 px apart, with 32 px between sections in the same column.
        auto *masonry = new Masonry(2, 16, 32, grid);
        for (QWidget *s : sections)
            masonry->addWidget(s);
        items->addWidget(grid);
    } else {
        for (QWidget *s : sections)
            items->addWidget(s);
    }

    const QString version = AppInfo::version();
    // Without a version the line and the gap above it both disappear.
    if (!version.isEmpty()) {
        items->addSpacing(kMoreVersionGap);
        auto *line = new TextLabel([version] { return QStringLiteral("Velloran ") + version; },
                                   []() -> const TextStyle & { return AppText::caption(Hub::textDim()); });
        line->setObjectName(QStringLiteral("more_version"));
        line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        items->addWidget(line);
    }
    // Spare height collects below the last entry instead of spreading between the cards.
    items->addStretch(1);
    // Any column count above one is treated as two, so a window with room for three still gets a
    // two-column width limit.
    column->addWidget(AppLayout::limit(sideBySide ? 2 : 1, content), 1);
    return list;
}

void MoreTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the one-column boundary causes a rebuild; other resizes are left to the
    // layouts. The flag holds back resize events that arrive before the first content exists.
    if (m_built && (AppLayout::columnsOf(this) > 1) != m_sideBySide)
        rebuild();
}

void MoreTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The column count may have changed while the tab was hidden, so it is checked again before
    // the tab is seen.
    if ((AppLayout::columnsOf(this) > 1) != m_sideBySide)
        rebuild();
}

void MoreTab::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Hub::bg());
}
