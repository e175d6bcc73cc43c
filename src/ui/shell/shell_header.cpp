/*
 * Draws the header band and keeps two rows in the same place, showing the account row outside live
 * mode and the live row inside it. The constructor builds both rows once; after that each state
 * change runs sync, which sets visibility and then brings the chip, the live wars button and the
 * live controls in line with the state. The filter count has its own signal and path. The chip,
 * the live wars button and the borrowed controls come and go, so code that uses them has to allow
 * for null or for a replaced widget.
 */
#include "ui/shell/shell_header.h"

#include "core/l10n.h"
#include "state/filter_state.h"
#include "ui/design/animation.h"
#include "ui/design/app_layout.h"
#include "ui/design/app_palette.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "services/home_shell_state.h"
#include "ui/nav/hub_page.h"
#include "ui/shell/header_icon_button.h"
#include "ui/shell/shell_account.h"
#include "ui/shell/shell_chip_switcher.h"
#include "ui/widgets/center_in_gap.h"
#include "ui/widgets/crossed_swords.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/heart_icon.h"
#include "ui/widgets/keyboard_focus.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

GlyphIcon *bandGlyph(const ShellHeaderStyle &st, const QString &name, qreal size)
{
    // The callback holds its own copy of the role and calls it whenever a colour is asked for, so
    // the colour is not fixed when the glyph is built.
    const style::Role icon = st.icon;
    return new GlyphIcon(name, size, [icon] { return icon(); });
}

// The filters badge's rectangle for a count: its top 6 px above the icon's top, its right edge
// 8 px beyond the icon's right edge.
QRectF badgeRect(const ShellHeaderStyle &st, const QRectF &icon, const QString &count)
{
    const TextStyle &style = AppText::caption(st.badgeText(), true);
    const QSizeF text = measureText(style, count);
    // The right edge is fixed, so a wider count grows the badge to the left. With a 20 px text, 5
    // px padding and a 16 px minimum the width is 30; a 4 px text would need 14 and gets 16.
    const qreal width = std::max(st.badgeMinWidth, text.width() + 2 * st.badgePadH);
    const qreal height = text.height() + 2 * st.badgePadV;
    return QRectF(icon.right() + 8 - width, icon.top() - 6, width, height);
}

} // namespace

ShellHeader::ShellHeader(HomeShellState &state, QWidget *parent, const ShellHeaderStyle &st)
    : QWidget(parent), m_st(st), m_state(state), m_accountRow(new QWidget(this)), m_liveRow(new QWidget(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both rows have to exist before the sync calls below, which use the back button, the
    // switcher, the filters button and the live layout.
    buildAccountHeader();
    buildLiveHeader();
    connect(&m_state, &HomeShellState::changed, this, &ShellHeader::sync);
    connect(&m_state.filters(), &FilterState::changed, this, &ShellHeader::syncFilters);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        if (m_liveWars)
            m_liveWars->retranslate();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] {
        // The badge is measured from its text, so a new text scale changes its size even though
        // the count stays the same.
        syncFilters();
        updateGeometry();
    });
    syncFilters();
    sync();
}

ShellHeader::~ShellHeader()
{
    // While shown, the borrowed controls are children of the live row. They have to go back to
    // their own parent before QWidget's destructor deletes the row with its children.
    releaseLiveControls();
}

QString ShellHeader::backToLiveTooltip()
{
    return L10n::tr("Voltar para a guerra ao vivo", "Back to the live war", "Volver a la guerra en vivo");
}

QString ShellHeader::supportTooltip()
{
    return L10n::tr("Apoiar o Velloran", "Support Velloran", "Apoyar a Velloran");
}

QString ShellHeader::liveWarsTooltip(bool liveNow)
{
    return liveNow ? L10n::tr("Guerras ao vivo", "Live wars", "Guerras en vivo")
                   : L10n::tr("Guerra em preparação", "War in preparation", "Guerra en preparación");
}

QString ShellHeader::backTooltip()
{
    return HubPage::backTooltip();
}

QString ShellHeader::streamsTooltip()
{
    return L10n::tr("Transmissões", "Streams", "Transmisiones");
}

QString ShellHeader::addClanTooltip()
{
    return L10n::tr("Adicionar clã", "Add clan", "Añadir clan");
}

void ShellHeader::buildAccountHeader()
{
    m_accountLayout = new QHBoxLayout(m_accountRow);
    m_accountLayout->setContentsMargins(0, 0, 0, 0);
    m_accountLayout->setSpacing(0);

    m_backToLive = new HeaderIconButton(bandGlyph(m_st, QStringLiteral("arrow_back_rounded"), m_st.backIconSize),
                                        &ShellHeader::backToLiveTooltip, [this] { m_state.returnToLive(); }, nullptr, m_st.button);
    m_backToLive->setObjectName(QStringLiteral("header_back_live"));
    m_accountLayout->addWidget(m_backToLive);

    m_switcher = new ShellChipSwitcher(nullptr, m_st);
    // The stretch gives the chip the width that the buttons leave over.
    m_accountLayout->addWidget(m_switcher, 1);

    auto *heart =
        new HeartBeat(QStringLiteral("favorite_rounded"), m_st.supportIconSize, m_st.support);
    m_support = new HeaderIconButton(heart, &ShellHeader::supportTooltip, [this] { m_state.openSupport(); }, nullptr, m_st.button);
    m_support->setObjectName(QStringLiteral("header_support"));
    m_accountLayout->addWidget(m_support);

    // The live wars button is built by syncLiveWarsButton, between the support and filters buttons.
    m_filters = new HeaderIconButton(bandGlyph(m_st, QStringLiteral("tune_rounded"), m_st.filtersIconSize),
                                     &L10n::filtersTitle, [this] { m_state.openFilters(); }, nullptr, m_st.button);
    m_filters->setObjectName(QStringLiteral("header_filters"));
    // The painter reads m_filterCount when it runs, so syncFilters only has to store the new count
    // and refresh the overlay.
    m_filters->setOverlay([this](QPainter &p, const QRectF &icon) {
        if (m_filterCount <= 0)
            return;
        const QString count = QString::number(m_filterCount);
        const QRectF badge = badgeRect(m_st, icon, count);
        p.setPen(Qt::NoPen);
        p.setBrush(m_st.badge());
        p.drawRoundedRect(badge, m_st.badgeRadius, m_st.badgeRadius);
        drawText(p, badge, AppText::caption(m_st.badgeText(), true), count, Qt::AlignCenter,
                 1);
    });
    m_accountLayout->addWidget(m_filters);
}

void ShellHeader::buildLiveHeader()
{
    auto *back = new HeaderIconButton(bandGlyph(m_st, QStringLiteral("arrow_back_rounded"), m_st.backIconSize),
                                      &ShellHeader::backTooltip, [this] { m_state.closeLive(); }, nullptr, m_st.button);
    back->setObjectName(QStringLiteral("header_live_back"));

    auto *right = new QWidget;
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto *streams =
        new HeaderIconButton(bandGlyph(m_st, QStringLiteral("live_tv_rounded"), m_st.liveHeaderIconSize),
                             &ShellHeader::streamsTooltip, [this] { m_state.openEsportsSchedule(); }, nullptr, m_st.button);
    streams->setObjectName(QStringLiteral("header_streams"));
    auto *addClan =
        new HeaderIconButton(bandGlyph(m_st, QStringLiteral("group_add_outlined"), m_st.liveHeaderIconSize),
                             &ShellHeader::addClanTooltip, [this] { m_state.openAccounts(true); }, nullptr, m_st.button);
    addClan->setObjectName(QStringLiteral("header_add_clan"));
    rightLayout->addWidget(streams);
    rightLayout->addWidget(addClan);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The two wrappers report the widths of the button groups to the probes, and the live layout
    // centres the controls between them. With the starting values 46 and 124, a 400 px row leaves
    // a gap of 230 px.
    row->addLayout(new MeasureWidth(&m_leftProbe, back));
    row->addStretch(1);
    row->addLayout(new MeasureWidth(&m_rightProbe, right));
    m_liveLayout = new CenterInGapLayout(&m_leftProbe, &m_rightProbe, row, nullptr);
    m_liveLayout->setContentsMargins(0, 0, 0, 0);
    m_liveRow->setLayout(m_liveLayout);
}

int ShellHeader::rowHeight() const
{
    return AppLayout::shortLandscapeOf(this) ? m_st.shortRowHeight : m_st.rowHeight;
}

bool ShellHeader::showsLiveHeader() const
{
    return m_state.liveMode();
}

ShellAccount *ShellHeader::chip() const
{
    return m_switcher->chip();
}

AnimatedCrossedSwords *ShellHeader::liveWarsSwords() const
{
    // The cast holds because syncLiveWarsButton gives this button no other kind of icon.
    return m_liveWars ? static_cast<AnimatedCrossedSwords *>(m_liveWars->icon()) : nullptr;
}

bool ShellHeader::liveWarsDotShown() const
{
    // The stored flag alone is not enough: with no live war available there is no button, and the
    // answer is false.
    return m_liveWars && m_liveWarsBuiltFor[1];
}

void ShellHeader::setInsets(int top, int right)
{
    m_insets = QMargins(0, top, right, 0);
    updateGeometry();
    // A new inset may leave the header's size unchanged, and then no resize event would move the
    // rows.
    layoutRow();
    update();
}

QSize ShellHeader::sizeHint() const
{
    const int width = m_st.padLeft + m_accountRow->sizeHint().width() + m_insets.right() + m_st.padRight;
    return {width, m_insets.top() + rowHeight()};
}

QSize ShellHeader::minimumSizeHint() const
{
    // A minimum width of 0 lets the header become narrower than its row asks for; only the height
    // is held.
    return {0, m_insets.top() + rowHeight()};
}

void ShellHeader::sync()
{
    const bool live = m_state.liveMode();
    // Leaving live mode hides the live row with the control the keyboard was on.
    QWidget *focus = QApplication::focusWidget();
    // This has to be read before the rows change visibility, because hiding the live row takes the
    // focus away from its child.
    const bool focusLeavesWithRow = !live && focus && m_liveRow->isAncestorOf(focus);
    m_accountRow->setVisible(!live);
    m_liveRow->setVisible(live);
    m_backToLive->setVisible(m_state.canReturnToLive() &&
                             m_state.selectedTab() == HomeShellState::kPlayerTab);
    syncChip();
    syncLiveWarsButton();
    syncLiveControls();
    // This comes last because syncLiveWarsButton may just have deleted or replaced the button.
    // Focus is moved only when the button exists and the keyboard is in use.
    if (focusLeavesWithRow && m_liveWars && keyboard_focus::keyboardInUse())
        m_liveWars->setFocus(Qt::OtherFocusReason);
}

void ShellHeader::syncChip()
{
    // Every tab but Clan uses the player tags, so going from Player to Now keeps the same chip.
    const bool isClan = m_state.selectedTab() == HomeShellState::kClanTab;
    SavedTagsState &tags = isClan ? m_state.clanTags() : m_state.playerTags();
    ShellAccount *current = m_switcher->chip();
    // A chip of the right kind stays and only gets its tags again; an animated switch happens only
    // when the kind changes.
    if (current && current->isClan() == isClan) {
        current->setTags(tags);
        return;
    }
    auto *chip = new ShellAccount(isClan, tags, m_state.repository(), [this] { tapChip(); });
    chip->setObjectName(QStringLiteral("header_account"));
    // The first chip has nothing to replace and appears without animation. The switcher owns the
    // chip and deletes the one before it.
    m_switcher->setChip(chip, current != nullptr);
    // This has to follow setChip, which brings the chip into this window: Qt can only chain
    // widgets of the same window.
    syncTabOrder();
}

void ShellHeader::syncTabOrder()
{
    QWidget *previous = m_backToLive;
    for (QWidget *next : {static_cast<QWidget *>(m_switcher->chip()), static_cast<QWidget *>(m_support),
                          static_cast<QWidget *>(m_liveWars), static_cast<QWidget *>(m_filters)}) {
        // A missing widget is skipped and the chain goes on from the last one present: without a
        // live wars button, support is followed directly by filters.
        if (!next)
            continue;
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void ShellHeader::tapChip()
{
    // Now shows the player chip too, but opens the accounts with the second argument set. Tabs
    // without a case of their own behave like Player.
    switch (m_state.selectedTab()) {
    case HomeShellState::kNowTab:
        m_state.openAccounts(false, true);
        break;
    case HomeShellState::kClanTab:
        m_state.openAccounts(true);
        break;
    default:
        m_state.openAccounts(false);
        break;
    }
}

void ShellHeader::syncLiveWarsButton()
{
    const bool available = m_state.liveAvailable();
    const bool now = m_state.liveNow();
    // sync runs on every state change, so an unchanged pair of flags must leave the button alone;
    // rebuilding it would lose its focus and start new swords.
    if (m_liveWarsBuilt && m_liveWarsBuiltFor[0] == available && m_liveWarsBuiltFor[1] == now)
        return;
    m_liveWarsBuilt = true;
    m_liveWarsBuiltFor[0] = available;
    m_liveWarsBuiltFor[1] = now;
    delete m_liveWars;
    m_liveWars = nullptr;
    if (!available)
        return;
    auto *swords = new AnimatedCrossedSwords(m_st.liveIconSize, now, m_st.icon, m_st.liveAccent);
    m_liveWars = new HeaderIconButton(
        swords, [now] { return liveWarsTooltip(now); }, [this] { m_state.openLive(); }, nullptr, m_st.button);
    m_liveWars->setObjectName(QStringLiteral("header_live_wars"));
    if (now) {
        // The red dot: its top 2 px above the icon's top, its right edge 3 px beyond the icon's.
        const ShellHeaderStyle &st = m_st;
        m_liveWars->setOverlay([&st](QPainter &p, const QRectF &icon) {
            p.setPen(Qt::NoPen);
            p.setBrush(st.dot());
            // For an icon ending at x = 30 and an 8 px dot, the left edge is 30 + 3 - 8 = 25 and
            // the right edge 33.
            p.drawEllipse(QRectF(icon.right() + 3 - st.dotSize, icon.top() - 2, st.dotSize, st.dotSize));
        });
    }
    // Asking for the filters button's index puts the new button directly before it, whatever
    // stands to the left. The tab order is then rebuilt, since the new button has no place in it
    // yet.
    m_accountLayout->insertWidget(m_accountLayout->indexOf(m_filters), m_liveWars);
    syncTabOrder();
}

void ShellHeader::syncFilters()
{
    // A negative count is stored as 0, which the overlay takes as no badge.
    m_filterCount = std::max(0, m_state.filters().activeFilterCount());
    m_filters->updateOverlay();
}

void ShellHeader::syncLiveControls()
{
    // The clan tab hands over a widget; anything else shows nothing.
    QWidget *controls = qobject_cast<QWidget *>(m_state.liveHeaderControls());
    if (controls == m_controls)
        return;
    // The view shown until now is handed back first, while m_controls and m_controlsHome still
    // describe it.
    releaseLiveControls();
    if (!controls)
        return;
    m_controls = controls;
    // The parent has to be noted before addWidget, which makes the live row the parent.
    m_controlsHome = controls->parentWidget();
    // addWidget takes the view into the live row; the layout's item replaces no other.
    m_liveLayout->addWidget(controls);
    controls->show();
}

void ShellHeader::releaseLiveControls()
{
    if (m_liveLayout && m_controls) {
        for (int i = m_liveLayout->count() - 1; i >= 0; --i) {
            QLayoutItem *item = m_liveLayout->itemAt(i);
            if (item && item->widget() == m_controls) {
                // takeAt passes the item to the caller, who must delete it; the widget itself
                // lives on.
                delete m_liveLayout->takeAt(i);
                break;
            }
        }
        // A home that has been destroyed meanwhile reads as null through its QPointer, so the view
        // is never given a dead parent.
        if (m_controlsHome && m_controlsHome != m_liveRow) {
            m_controls->hide();
            m_controls->setParent(m_controlsHome);
        }
    }
    m_controls = nullptr;
    m_controlsHome = nullptr;
}

void ShellHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The row height follows the window's shape, which can change without our width changing.
    QWidget *top = window();
    // The header may be shown in a different window than before, so the filter moves along with
    // it. When the header is itself the window, its own resizeEvent is enough and no filter is
    // set.
    if (top != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = top;
        if (m_window && m_window != this)
            m_window->installEventFilter(this);
    }
    updateGeometry();
    layoutRow();
}

bool ShellHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        updateGeometry();
        layoutRow();
    }
    // The resize is only observed here and still reaches the window.
    return QWidget::eventFilter(watched, event);
}

void ShellHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRow();
}

void ShellHeader::layoutRow()
{
    // At a width of 400 with paddings of 16 and 8 and no right inset, the rows are 376 px wide. A
    // header narrower than its paddings gives 0, not a negative width.
    const QRect row(m_st.padLeft, m_insets.top(), std::max(0, width() - m_st.padLeft - m_insets.right() - m_st.padRight),
                    rowHeight());
    m_accountRow->setGeometry(row);
    m_liveRow->setGeometry(row);
}

void ShellHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The fill covers the whole widget, including the insets and paddings that the rows leave
    // free.
    p.fillRect(rect(), m_st.band());
}
