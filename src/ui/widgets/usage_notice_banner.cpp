/*
 * Shows a usage notice card on request of the usage service and reports how long it has been in
 * front of the user. The service's visibility signal drives sync(), which starts or cancels a
 * one-second timer and shows or hides the card; tick() adds up the time and reports it. The banner
 * has no layout of its own, so it answers size questions from the card and positions it in
 * place(). The buttons act on the service, and the card goes once the service says it is no longer
 * visible.
 */
#include "ui/widgets/usage_notice_banner.h"

#include "core/app_lifecycle.h"
#include "core/l10n.h"
#include "services/usage/privacy_policy.h"
#include "services/usage/usage.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The card's box; its contents are laid out by a column.
class NoticeCard : public QWidget {
public:
    explicit NoticeCard(QWidget *parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The card's height depends on how the text wraps; its column layout supplies the value
        // for a given width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration card = Hub::card(std::nullopt, 18);
        // On the light theme's white bar a white card needs an edge.
        if (AppPalette::current().isLight)
            card.border = BorderSide{Hub::outline(), 1};
        card.paint(p, QRectF(rect()));
    }
};

const TextStyle &buttonStyle()
{
    return Hub::body(12, Hub::accent(), 800);
}

} // namespace

UsageNoticeBanner::UsageNoticeBanner(std::function<void()> openSettings, QWidget *parent, Usage *usage)
    : QWidget(parent), m_usage(usage ? *usage : Usage::instance()), m_scheduler(Scheduler::current()),
      m_openSettings(std::move(openSettings)), m_card(new NoticeCard(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_card->setObjectName(QStringLiteral("usage_notice"));
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kGap);

    auto *text = new TextLabel(
        [] {
            // The label calls this again when the language changes, so the translation must be
            // looked up inside the function, not captured.
            return L10n::tr("Para melhorar o app, registramos quais telas e recursos são usados, com um "
                            "identificador aleatório. Os dados de uso não incluem seu nome nem tags. Você "
                            "pode desligar isso em Ajustes.",
                            "To improve the app, we record which screens and features are used, with a "
                            "random identifier. Usage data does not include your name or tags. You can turn "
                            "this off in Settings.",
                            "Para mejorar la app, registramos qué pantallas y funciones se usan, con un "
                            "identificador aleatorio. Los datos de uso no incluyen tu nombre ni tags. Puedes "
                            "desactivarlo en Ajustes.");
        },
        []() -> const TextStyle & { return Hub::body(12, Hub::text(), 500, 1.35); }, m_card);
    column->addWidget(text);

    auto *buttons = new TextButtonRow(Qt::AlignRight, m_card);
    buttons->setSpacing(0, 0);
    auto *privacy = new TextButton(
        [] { return L10n::tr("Política de privacidade", "Privacy policy", "Política de privacidad"); },
        buttonStyle);
    privacy->setObjectName(QStringLiteral("usage_notice_privacy"));
    connect(privacy, &TextButton::clicked, this, [this] { usage_notice::openPrivacyPolicy(&m_usage); });
    auto *settings =
        new TextButton([] { return L10n::tr("Configurações", "Settings", "Ajustes"); }, buttonStyle);
    settings->setObjectName(QStringLiteral("usage_notice_settings"));
    connect(settings, &TextButton::clicked, this, [this] {
        // Acknowledged before the callback runs, so the notice is dealt with even when no callback
        // was given.
        m_usage.noticeAcknowledged();
        if (m_openSettings)
            m_openSettings();
    });
    auto *ok = new TextButton([] { return L10n::tr("Entendi", "Got it", "Entendido"); }, buttonStyle);
    ok->setObjectName(QStringLiteral("usage_notice_ok"));
    connect(ok, &TextButton::clicked, this, [this] { m_usage.noticeAcknowledged(); });
    buttons->addWidget(privacy);
    buttons->addWidget(settings);
    buttons->addWidget(ok);
    column->addWidget(buttons);

    m_card->setVisible(false); // explicitly, so that showing the banner does not show it
    // The signal reports only later changes, so the call below picks up a notice that is already
    // visible.
    connect(&m_usage, &Usage::noticeVisibleChanged, this, &UsageNoticeBanner::sync);
    sync();
}

UsageNoticeBanner::~UsageNoticeBanner()
{
    // The periodic callback captures this banner and must not outlive it.
    cancelTimer();
}

bool UsageNoticeBanner::isShowingNotice() const
{
    // Uses the flag and not the card's isVisible(), which is false while an ancestor is hidden and
    // would give a zero size before the first show.
    return m_showing;
}

void UsageNoticeBanner::cancelTimer()
{
    // A handle of 0 means that no timer runs, so repeated calls do nothing.
    if (m_timer != 0)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
}

void UsageNoticeBanner::sync()
{
    // May be called at any time: the timer and the card are touched only when their state differs
    // from what the service says. m_visibleMs is not reset here, so a notice that goes away after
    // 4 seconds and comes back goes on from 4000.
    const bool visible = m_usage.noticeVisible();
    if (!visible) {
        cancelTimer();
        m_hasTimer = false;
    } else if (!m_hasTimer) {
        m_hasTimer = true;
        m_timer = m_scheduler.schedulePeriodic(kTickMs, [this] { tick(); });
    }
    if (visible != m_showing) {
        m_showing = visible;
        m_card->setVisible(visible);
        // The size hints jump between zero and the card's size, so the parent's layout must ask
        // again. place() then sets the card's geometry even if the banner itself is not resized.
        updateGeometry();
        place();
    }
}

void UsageNoticeBanner::tick()
{
    // A tick while the route is covered or the app is not resumed is dropped, not made up for
    // later.
    if (!m_currentRoute || !AppLifecycle::instance().isResumed())
        return;
    // The service gets the running total, not the step: 1000, 2000 and so on. The tenth counted
    // tick reports 10000 and ends the timer.
    m_visibleMs += kTickMs;
    m_usage.noticeShown(m_visibleMs);
    if (m_visibleMs >= kSeenMs)
        cancelTimer(); // m_hasTimer stays: the count is over for this banner
}

int UsageNoticeBanner::cardWidth(int width) const
{
    return std::max(0, std::min(width, kMaxWidth));
}

QSize UsageNoticeBanner::sizeHint() const
{
    if (!isShowingNotice())
        return {0, 0};
    // The height is asked for at the capped width, as narrower text wraps onto more lines.
    const int w = std::min(kMaxWidth, m_card->sizeHint().width());
    return {w, m_card->heightForWidth(w)};
}

QSize UsageNoticeBanner::minimumSizeHint() const
{
    if (!isShowingNotice())
        return {0, 0};
    // No minimum height is given, because the height needed depends on the width and comes from
    // heightForWidth().
    return {m_card->minimumSizeHint().width(), 0};
}

int UsageNoticeBanner::heightForWidth(int width) const
{
    if (!isShowingNotice())
        return 0;
    return m_card->heightForWidth(cardWidth(width));
}

void UsageNoticeBanner::place()
{
    if (!isShowingNotice())
        return;
    const int w = cardWidth(width());
    // In a banner 800 wide the card is 560 wide and starts at x = 120; at 400 it fills the width
    // from x = 0.
    m_card->setGeometry((width() - w) / 2, 0, w, m_card->heightForWidth(w));
}

void UsageNoticeBanner::resizeEvent(QResizeEvent *)
{
    place();
}

bool UsageNoticeBanner::event(QEvent *event)
{
    // Qt posts this to the parent when the card's own size needs change, for example after a new
    // language. Without a layout here, nothing else would resize the card.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}
