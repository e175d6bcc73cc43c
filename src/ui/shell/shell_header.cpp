#include "ui/shell/shell_header.h"

#include "core/l10n.h"
#include "state/filter_state.h"
#include "ui/design/animation.h"
#include "ui/design/app_layout.h"
#include "ui/design/app_palette.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "state/home_shell_state.h"
#include "ui/shell/shell_account.h"
#include "ui/widgets/center_in_gap.h"
#include "ui/widgets/crossed_swords.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/heart_icon.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kHeaderHoverAlpha = 0.08;
constexpr qreal kHeaderPressAlpha = 0.16;

// Paints over the button's icon, above every child.
class OverlayPainter : public QWidget {
public:
    using PaintFn = std::function<void(QPainter &)>;
    OverlayPainter(PaintFn paint, QWidget *parent) : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p);
    }

private:
    PaintFn m_paint;
};

GlyphIcon *bandGlyph(const QString &name, qreal size)
{
    return new GlyphIcon(name, size, [] { return Hub::onBand(); });
}

// The filters badge's rectangle for a count: its top 6 px above the icon's top, its right edge
// 8 px beyond the icon's right edge.
QRectF badgeRect(const QRectF &icon, const QString &count)
{
    const TextStyle &style = AppText::caption(Hub::onGold(), true);
    const QSizeF text = measureText(style, count);
    const qreal width = std::max(ShellHeader::kBadgeMinWidth, text.width() + 2 * ShellHeader::kBadgePadH);
    const qreal height = text.height() + 2 * ShellHeader::kBadgePadV;
    return QRectF(icon.right() + 8 - width, icon.top() - 6, width, height);
}

} // namespace

// --- HeaderIconButton

HeaderIconButton::HeaderIconButton(QWidget *icon, std::function<QString()> tooltip,
                                   std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_tooltip(std::move(tooltip))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(kSize, kSize);
    m_icon->setParent(this);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay = new OverlayPainter(
        [this](QPainter &p) {
            if (m_overlayFn)
                m_overlayFn(p, iconRect());
        },
        this);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &HeaderIconButton::retranslate);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        update();
        m_icon->update();
        m_overlay->update();
    });
    retranslate();
}

QRectF HeaderIconButton::iconRect() const
{
    const QSizeF box = m_icon->sizeHint();
    return QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

void HeaderIconButton::setOverlay(OverlayFn overlay)
{
    m_overlayFn = std::move(overlay);
    m_overlay->update();
}

void HeaderIconButton::updateOverlay()
{
    m_overlay->update();
}

void HeaderIconButton::retranslate()
{
    const QString tip = m_tooltip ? m_tooltip() : QString();
    setToolTip(tip);
    setAccessibleName(tip);
}

void HeaderIconButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_icon->setGeometry(AppLayout::pixelRect(iconRect()));
    m_overlay->setGeometry(rect());
}

void HeaderIconButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void HeaderIconButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // Only focus reached by the keyboard is shown; a click's focus is not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void HeaderIconButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}

void HeaderIconButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void HeaderIconButton::paintEvent(QPaintEvent *)
{
    const qreal ink = isDown() ? kHeaderPressAlpha : (m_hovered || m_keyboardFocus) ? kHeaderHoverAlpha : 0;
    if (ink <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = Hub::onBand();
    c.setAlphaF(ink);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF centre = QRectF(rect()).center();
    p.drawEllipse(centre, kInk / 2.0, kInk / 2.0);
}

// --- ShellChipSwitcher

ShellChipSwitcher::ShellChipSwitcher(QWidget *parent)
    : QWidget(parent), m_in(new AnimationController(kInMs, this)),
      m_out(new AnimationController(kOutMs, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_in->setValue(1);
    m_out->setValue(1);
    connect(m_in, &AnimationController::valueChanged, this, &ShellChipSwitcher::place);
    connect(m_out, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_in, &AnimationController::finished, this, &ShellChipSwitcher::finish);
    connect(m_out, &AnimationController::finished, this, [this] {
        m_outgoing = QPixmap();
        update();
    });
}

ShellChipSwitcher::~ShellChipSwitcher() = default;

void ShellChipSwitcher::setChip(ShellAccount *chip, bool animate)
{
    ShellAccount *old = m_chip;
    m_chip = chip;
    m_chip->setParent(this);
    m_outgoing = QPixmap();
    if (old && animate && isVisible()) {
        m_outgoingRect = old->geometry();
        m_outgoing = old->grab();
    }
    delete old;
    if (!m_outgoing.isNull()) {
        // The new chip fades through an effect of its own; the old one is only a picture now.
        auto *effect = new QGraphicsOpacityEffect(m_chip);
        m_chip->setGraphicsEffect(effect);
        m_in->setValue(0);
        m_out->setValue(0);
        m_in->animateTo(1, kInMs, anim::Curve::easeOutCubic);
        m_out->animateTo(1, kOutMs, anim::Curve::easeInCubic);
    } else {
        m_in->setValue(1);
        m_out->setValue(1);
    }
    m_chip->show();
    updateGeometry();
    place();
    update();
}

bool ShellChipSwitcher::isSwitching() const
{
    return m_in->isAnimating() || m_out->isAnimating();
}

qreal ShellChipSwitcher::incomingOffset() const
{
    return m_chip ? kSlide * m_chip->height() * (1 - m_in->value()) : 0;
}

qreal ShellChipSwitcher::incomingOpacity() const
{
    return m_in->value();
}

qreal ShellChipSwitcher::outgoingOpacity() const
{
    return m_outgoing.isNull() ? 0 : 1 - m_out->value();
}

void ShellChipSwitcher::finish()
{
    if (m_chip)
        m_chip->setGraphicsEffect(nullptr);
    place();
}

void ShellChipSwitcher::place()
{
    if (!m_chip)
        return;
    const int h = std::min(height(), m_chip->sizeHint().height());
    const int y = (height() - h) / 2 + int(std::lround(incomingOffset()));
    m_chip->setGeometry(0, y, width(), h);
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_chip->graphicsEffect()))
        effect->setOpacity(incomingOpacity());
}

QSize ShellChipSwitcher::sizeHint() const
{
    return m_chip ? m_chip->sizeHint() : QSize(0, 0);
}

QSize ShellChipSwitcher::minimumSizeHint() const
{
    return m_chip ? m_chip->minimumSizeHint() : QSize(0, 0);
}

void ShellChipSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ShellChipSwitcher::paintEvent(QPaintEvent *)
{
    const qreal opacity = outgoingOpacity();
    if (opacity <= 0)
        return;
    QPainter p(this);
    p.setOpacity(opacity);
    // Both chips are stacked at the left and centred vertically.
    const QSize size = m_outgoing.deviceIndependentSize().toSize();
    p.drawPixmap(QPoint(0, (height() - size.height()) / 2), m_outgoing);
}

// --- ShellHeader

ShellHeader::ShellHeader(HomeShellState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_accountRow(new QWidget(this)), m_liveRow(new QWidget(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
        syncFilters();
        updateGeometry();
    });
    syncFilters();
    sync();
}

ShellHeader::~ShellHeader()
{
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
    return L10n::tr("Voltar", "Back", "Atrás");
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

    m_backToLive = new HeaderIconButton(bandGlyph(QStringLiteral("arrow_back_rounded"), kBackIconSize),
                                        &ShellHeader::backToLiveTooltip, [this] { m_state.returnToLive(); });
    m_backToLive->setObjectName(QStringLiteral("header_back_live"));
    m_accountLayout->addWidget(m_backToLive);

    m_switcher = new ShellChipSwitcher;
    m_accountLayout->addWidget(m_switcher, 1);

    auto *heart =
        new HeartBeat(QStringLiteral("favorite_rounded"), kSupportIconSize, [] { return Hub::bad(); });
    m_support = new HeaderIconButton(heart, &ShellHeader::supportTooltip, [this] { m_state.openSupport(); });
    m_support->setObjectName(QStringLiteral("header_support"));
    m_accountLayout->addWidget(m_support);

    // The live wars button is built by syncLiveWarsButton, between the support and filters buttons.
    m_filters = new HeaderIconButton(bandGlyph(QStringLiteral("tune_rounded"), kFiltersIconSize),
                                     &L10n::filtersTitle, [this] { m_state.openFilters(); });
    m_filters->setObjectName(QStringLiteral("header_filters"));
    m_filters->setOverlay([this](QPainter &p, const QRectF &icon) {
        if (m_filterCount <= 0)
            return;
        const QString count = QString::number(m_filterCount);
        const QRectF badge = badgeRect(icon, count);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::gold());
        p.drawRoundedRect(badge, kBadgeRadius, kBadgeRadius);
        drawText(p, badge, AppText::caption(Hub::onGold(), true), count, Qt::AlignCenter,
                 1);
    });
    m_accountLayout->addWidget(m_filters);
}

void ShellHeader::buildLiveHeader()
{
    auto *back = new HeaderIconButton(bandGlyph(QStringLiteral("arrow_back_rounded"), kBackIconSize),
                                      &ShellHeader::backTooltip, [this] { m_state.closeLive(); });
    back->setObjectName(QStringLiteral("header_live_back"));

    auto *right = new QWidget;
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto *streams =
        new HeaderIconButton(bandGlyph(QStringLiteral("live_tv_rounded"), kLiveHeaderIconSize),
                             &ShellHeader::streamsTooltip, [this] { m_state.openEsportsSchedule(); });
    streams->setObjectName(QStringLiteral("header_streams"));
    auto *addClan =
        new HeaderIconButton(bandGlyph(QStringLiteral("group_add_outlined"), kLiveHeaderIconSize),
                             &ShellHeader::addClanTooltip, [this] { m_state.openAccounts(true); });
    addClan->setObjectName(QStringLiteral("header_add_clan"));
    rightLayout->addWidget(streams);
    rightLayout->addWidget(addClan);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(new MeasureWidth(&m_leftProbe, back));
    row->addStretch(1);
    row->addLayout(new MeasureWidth(&m_rightProbe, right));
    m_liveLayout = new CenterInGapLayout(&m_leftProbe, &m_rightProbe, row, nullptr);
    m_liveLayout->setContentsMargins(0, 0, 0, 0);
    m_liveRow->setLayout(m_liveLayout);
}

int ShellHeader::rowHeight() const
{
    return AppLayout::shortLandscapeOf(this) ? kShortRowHeight : kRowHeight;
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
    return m_liveWars ? static_cast<AnimatedCrossedSwords *>(m_liveWars->icon()) : nullptr;
}

bool ShellHeader::liveWarsDotShown() const
{
    return m_liveWars && m_liveWarsBuiltFor[1];
}

void ShellHeader::setInsets(int top, int right)
{
    m_insets = QMargins(0, top, right, 0);
    updateGeometry();
    layoutRow();
    update();
}

QSize ShellHeader::sizeHint() const
{
    const int width = kPadLeft + m_accountRow->sizeHint().width() + m_insets.right() + kPadRight;
    return {width, m_insets.top() + rowHeight()};
}

QSize ShellHeader::minimumSizeHint() const
{
    return {0, m_insets.top() + rowHeight()};
}

void ShellHeader::sync()
{
    const bool live = m_state.liveMode();
    m_accountRow->setVisible(!live);
    m_liveRow->setVisible(live);
    m_backToLive->setVisible(m_state.canReturnToLive() &&
                             m_state.selectedTab() == HomeShellState::kPlayerTab);
    syncChip();
    syncLiveWarsButton();
    syncLiveControls();
}

void ShellHeader::syncChip()
{
    const bool isClan = m_state.selectedTab() == HomeShellState::kClanTab;
    SavedTagsState &tags = isClan ? m_state.clanTags() : m_state.playerTags();
    ShellAccount *current = m_switcher->chip();
    if (current && current->isClan() == isClan) {
        current->setTags(tags);
        return;
    }
    auto *chip = new ShellAccount(isClan, tags, m_state.repository(), [this] { tapChip(); });
    chip->setObjectName(QStringLiteral("header_account"));
    m_switcher->setChip(chip, current != nullptr);
}

void ShellHeader::tapChip()
{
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
    if (m_liveWarsBuilt && m_liveWarsBuiltFor[0] == available && m_liveWarsBuiltFor[1] == now)
        return;
    m_liveWarsBuilt = true;
    m_liveWarsBuiltFor[0] = available;
    m_liveWarsBuiltFor[1] = now;
    delete m_liveWars;
    m_liveWars = nullptr;
    if (!available)
        return;
    auto *swords = new AnimatedCrossedSwords(
        kLiveIconSize, now, [] { return Hub::onBand(); }, [] { return Hub::gold(); });
    m_liveWars = new HeaderIconButton(
        swords, [now] { return liveWarsTooltip(now); }, [this] { m_state.openLive(); });
    m_liveWars->setObjectName(QStringLiteral("header_live_wars"));
    if (now) {
        // The red dot: its top 2 px above the icon's top, its right edge 3 px beyond the icon's.
        m_liveWars->setOverlay([](QPainter &p, const QRectF &icon) {
            p.setPen(Qt::NoPen);
            p.setBrush(Hub::bad());
            p.drawEllipse(QRectF(icon.right() + 3 - kDotSize, icon.top() - 2, kDotSize, kDotSize));
        });
    }
    m_accountLayout->insertWidget(m_accountLayout->indexOf(m_filters), m_liveWars);
}

void ShellHeader::syncFilters()
{
    m_filterCount = std::max(0, m_state.filters().activeFilterCount());
    m_filters->updateOverlay();
}

void ShellHeader::syncLiveControls()
{
    // The clan tab hands over a widget; anything else shows nothing.
    QWidget *controls = qobject_cast<QWidget *>(m_state.liveHeaderControls());
    if (controls == m_controls)
        return;
    releaseLiveControls();
    if (!controls)
        return;
    m_controls = controls;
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
                delete m_liveLayout->takeAt(i);
                break;
            }
        }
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
    return QWidget::eventFilter(watched, event);
}

void ShellHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRow();
}

void ShellHeader::layoutRow()
{
    const QRect row(kPadLeft, m_insets.top(), std::max(0, width() - kPadLeft - m_insets.right() - kPadRight),
                    rowHeight());
    m_accountRow->setGeometry(row);
    m_liveRow->setGeometry(row);
}

void ShellHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::color(AppPalette::current().band));
}
