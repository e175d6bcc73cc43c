/*
 * Builds the notice for outdated data, the two-button scope choice and the banner for a scope
 * mismatch, along with the painted button that the choice is made of. The builder functions read
 * the HubProfileTabState once, when called, and the widgets they return do not follow it
 * afterwards; a new state shows when they are built again. Taps travel the other way, through a
 * QPointer to the state, so a widget that outlives the state does nothing. The panels ask for
 * their fill colour at each paint instead of storing it.
 */
#include "ui/hub/hub_scope_views.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "services/hub/hub_profile_tab_state.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kScopePanelPad = 4;
constexpr qreal kScopePanelRadius = 16;
constexpr int kBannerGap = 10;
constexpr qreal kBannerTint = 0.12;

// Shared by sizeHint and paintEvent: measuring with one style and drawing with another would make
// the button too narrow or too wide for its label.
const TextStyle &scopeLabelStyle()
{
    return Hub::body(13, std::nullopt, 800);
}

// A rounded panel in a colour read at paint time.
class ScopePanel : public QWidget {
public:
    // The fill function must not be empty, since paintEvent calls it without a check. It should
    // also stay cheap, as it runs at every paint.
    ScopePanel(std::function<QColor()> fill, qreal radius, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(std::move(fill)), m_radius(radius)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill());
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    std::function<QColor()> m_fill;
    qreal m_radius;
};

// Sets the alpha outright instead of scaling the one the colour has: a half-transparent colour
// passed with 0.12 comes back at 0.12, not 0.06.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}

} // namespace

// A click only runs onTap; it does not select the button. The selected look changes through
// setSelected, so the owner decides whether a tap took effect.
ClanScopeFilterButton::ClanScopeFilterButton(const QString &icon, const QString &label, bool selected,
                                             std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_selected(selected), m_fill(new AnimationController(kFadeMs, this))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_focus = new KeyboardFocus(this);
    // The fill starts at its end value, so a button that is built selected appears that way
    // without a fade.
    m_fill->setValue(selected ? 1 : 0);
    connect(m_fill, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void ClanScopeFilterButton::setSelected(bool selected)
{
    // Asking for the current state again leaves the animation alone, including one still running
    // towards it.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fill->animateTo(selected ? 1 : 0);
}

QSize ClanScopeFilterButton::sizeHint() const
{
    const QSizeF label = measureText(scopeLabelStyle(), text(), 1e6, 1);
    // Left margin 12, icon, gap 6, label on one line, right margin 12; paintEvent uses the same
    // numbers, so change them together. The sum is rounded up, as cutting the fraction would leave
    // the label slightly less than its measured width: a label of 70.2 beside a 16 px icon needs
    // 116.2 and gets 117.
    return QSize(int(std::ceil(12 + kIconSize + 6 + label.width() + 12)), int(kHeight));
}

QSize ClanScopeFilterButton::minimumSizeHint() const
{
    // Keeps 40 px for the label whatever its length, so a long clan label cannot force the row
    // wider; paintEvent wraps it onto a second line instead.
    return QSize(int(12 + kIconSize + 6 + 40 + 12), int(kHeight));
}

void ClanScopeFilterButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One value drives both fades: at 0.25 the accent fill is a quarter opaque and the text colour
    // is a quarter of the way to the on-accent ink, which keeps the label readable on the way.
    const qreal t = m_fill->value();
    if (t > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Hub::accent(), t));
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
    const QColor ink = mixColors(Hub::textDim(), Hub::onAccent(), t);
    const TextStyle &st = scopeLabelStyle();
    const qreal labelMax = width() - 12 - kIconSize - 6 - 12;
    const QSizeF label = measureText(st, text(), labelMax, 2);
    const qreal content = kIconSize + 6 + label.width();
    // Centres icon and label as one block: at width 200 with 100 px of content it starts at x =
    // 50. The lower bound of 12 keeps the left margin when the content does not fit.
    const qreal x = std::max<qreal>(12, (width() - content) / 2);
    icons::paint(p, QRectF(x, 0, kIconSize, height()), m_icon, ink, kIconSize);
    drawText(p, QRectF(x + kIconSize + 6, (height() - label.height()) / 2, labelMax, label.height()),
             st.withColor(ink), text(), Qt::AlignLeft | Qt::AlignTop, 2);
    // Painted last so that the ring lies over the accent fill.
    if (m_focus->ringShown())
        focus_ring::paint(p, QRectF(rect()), kRadius);
}

namespace hub_scope_views {

QWidget *staleNotice(HubProfileTabState &state, const QDateTime &time, QWidget *parent)
{
    QPointer<HubProfileTabState> guard(&state);
    auto *row = new TapSurface([guard] {
        if (guard)
            guard->retryCurrent();
    }, 14, parent);
    row->setObjectName(QStringLiteral("staleNotice"));
    auto *panel = new ScopePanel([] { return Hub::surfaceHi(); }, 14, row);
    // The panel covers the whole row, so without this it would take the clicks meant for the
    // TapSurface beneath it.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    layout->addWidget(new GlyphIcon(QStringLiteral("cloud_off"), 18, [] { return Hub::warn(); }));
    // The wording is worked out once, against the clock at build time; the notice does not age
    // while it stays on screen.
    const QString text = HubProfileTabState::staleText(time, Clock::current().now());
    auto *label = new TextLabel([text] { return text; }, []() -> const TextStyle & { return Hub::body(13); });
    label->setMaxLines(2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label, 1);
    layout->addWidget(new GlyphIcon(QStringLiteral("refresh"), 18, [] { return Hub::accent(); }));
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    return row;
}

// The label and both selected states are fixed at this call, and nothing here calls setSelected
// afterwards. After a tap has changed the scope, the selector has to be built again to show it.
QWidget *scopeSelector(HubProfileTabState &state, QWidget *parent)
{
    QPointer<HubProfileTabState> guard(&state);
    auto *panel = new ScopePanel([] { return Hub::surface(); }, kScopePanelRadius, parent);
    panel->setObjectName(QStringLiteral("scopeSelector"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(kScopePanelPad, kScopePanelPad, kScopePanelPad, kScopePanelPad);
    layout->setSpacing(kScopePanelPad);
    auto *clan = new ClanScopeFilterButton(QStringLiteral("shield"), state.scopeLabel(), state.clanScopeSelected(),
                                           [guard] {
                                               if (guard)
                                                   guard->chooseClanScope();
                                           });
    clan->setObjectName(QStringLiteral("clanScope"));
    auto *all = new ClanScopeFilterButton(QStringLiteral("public"),
                                          L10n::tr(QStringLiteral("Todos"), QStringLiteral("All"),
                                                   QStringLiteral("Todos")),
                                          state.allScopeSelected(), [guard] {
                                              if (guard)
                                                  guard->chooseAllScope();
                                          });
    all->setObjectName(QStringLiteral("allScope"));
    // The clan button takes the spare width for its longer, variable label, while the other keeps
    // to its size hint.
    layout->addWidget(clan, 1);
    layout->addWidget(all, 0);
    return panel;
}

// Returns an empty list when the scope matches, otherwise the gap and the banner, to be added in
// that order. They are two separate widgets, so with a null parent the caller must place both or
// it leaks one.
QList<QWidget *> clanScopeMismatchBanner(HubProfileTabState &state, std::function<void()> onOpenFilters,
                                         QWidget *parent)
{
    const std::optional<QString> text = state.scopeMismatchText();
    if (!text)
        return {};
    auto *gap = new QWidget(parent);
    gap->setFixedHeight(kBannerGap);
    auto *banner = new ScopePanel([] { return withAlpha(Hub::warn(), kBannerTint); }, 14, parent);
    banner->setObjectName(QStringLiteral("scopeMismatchBanner"));
    auto *column = new QVBoxLayout(banner);
    column->setContentsMargins(14, 12, 14, 6);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(new GlyphIcon(QStringLiteral("info"), 18, [] { return Hub::warn(); }), 0, Qt::AlignTop);
    // The label's text function runs long after this call, so it needs its own copy of the string
    // and not a reference to the local optional.
    const QString message = *text;
    auto *label = new TextLabel([message] { return message; },
                                []() -> const TextStyle & { return Hub::body(13, Hub::text()); });
    line->addWidget(label, 1);
    column->addLayout(line);
    auto *buttons = new TextButtonRow(Qt::AlignLeft);
    auto *career = new TextButton(
        [] {
            return L10n::tr(QStringLiteral("Ver carreira completa"), QStringLiteral("View full career"),
                            QStringLiteral("Ver carrera completa"));
        },
        []() -> const TextStyle & { return Hub::body(13, std::nullopt, 800); });
    career->setColorSource([] { return Hub::accent(); });
    career->setObjectName(QStringLiteral("viewFullCareer"));
    QPointer<HubProfileTabState> guard(&state);
    // The button is the connection's context, so the connection ends with it; the guard covers the
    // opposite case, a state that goes first.
    QObject::connect(career, &TextButton::clicked, career, [guard] {
        if (guard)
            guard->chooseAllScope();
    });
    auto *adjust = new TextButton(
        [] {
            return L10n::tr(QStringLiteral("Ajustar filtros"), QStringLiteral("Adjust filters"),
                            QStringLiteral("Ajustar filtros"));
        },
        []() -> const TextStyle & { return Hub::body(13, std::nullopt, 800); });
    adjust->setColorSource([] { return Hub::textDim(); });
    adjust->setObjectName(QStringLiteral("adjustFilters"));
    // The callback is moved into the connection and lives as long as it does. An empty one leaves
    // the button visible but without effect.
    QObject::connect(adjust, &TextButton::clicked, adjust, [onOpenFilters = std::move(onOpenFilters)] {
        if (onOpenFilters)
            onOpenFilters();
    });
    buttons->addWidget(career);
    buttons->addWidget(adjust);
    column->addWidget(buttons);
    return {gap, banner};
}

} // namespace hub_scope_views
