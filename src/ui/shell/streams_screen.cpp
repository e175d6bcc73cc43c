#include "ui/shell/streams_screen.h"

#include "core/l10n.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/text_label.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCardPad = 20;
constexpr int kCardGap = 8;
constexpr qreal kIconSize = 32;

QString pageTitle()
{
    return L10n::tr("Transmissões", "Streams", "Transmisiones");
}

// The schedule's place while the schedule screen is not part of the application: one card.
//
//   ┌ Hub::card ─────────────────────────────────┐
//   │ kCardPad   calendar (32, textDim)           │
//   │            kCardGap                         │
//   │            title (Hub::title 16, centred)   │
//   │            kCardGap                         │
//   │            text (Hub::body 13, centred)     │
//   └────────────────────────────────── kCardPad ┘
class ScheduleComingCard : public QWidget {
public:
    explicit ScheduleComingCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("streams_schedule_placeholder"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kCardPad, kCardPad + int(kIconSize) + kCardGap, kCardPad, kCardPad);
        column->setSpacing(kCardGap);
        auto *title = new TextLabel(
            [] { return L10n::tr("Agenda das partidas", "Match schedule", "Calendario de partidas"); },
            []() -> const TextStyle & { return Hub::title(16); }, this);
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto *text = new TextLabel(
            [] {
                return L10n::tr("A agenda das partidas competitivas e das transmissões ainda não está "
                                "disponível nesta versão.",
                                "The schedule of competitive matches and streams is not available in this "
                                "version yet.",
                                "El calendario de partidas competitivas y transmisiones aún no está "
                                "disponible en esta versión.");
            },
            []() -> const TextStyle & { return Hub::body(13, Hub::textDim(), 500, 1.35); }, this);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(title);
        column->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card().paint(p, QRectF(rect()));
        const QRectF icon((width() - kIconSize) / 2, kCardPad, kIconSize, kIconSize);
        icons::paint(p, icon, QStringLiteral("calendar_month_rounded"), Hub::textDim(), kIconSize);
    }
};

} // namespace

StreamsScreen::StreamsScreen(StatsRepository &repository, CompareFn compare, OpenTeamFn openTeam,
                             QWidget *parent)
    : HubPage(pageTitle(), new QWidget, {}, kNarrowMaxWidth, parent), m_repository(repository),
      m_compare(std::move(compare)), m_openTeam(std::move(openTeam)), m_bottomInset(bottomInsetFor(0))
{
    setObjectName(QStringLiteral("streams_page"));
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { setTitle(pageTitle()); });

    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(kPad, kPad, kPad, int(m_bottomInset));
    column->setSpacing(0);
    m_schedule = new ScheduleComingCard(body());
    column->addWidget(m_schedule);
    column->addStretch();
    followWindowWidth();
}

qreal StreamsScreen::maxWidthFor(int windowWidth)
{
    return windowWidth >= kWideFrom ? kWideMaxWidth : kNarrowMaxWidth;
}

qreal StreamsScreen::bottomInsetFor(qreal systemBottomInset)
{
    return std::max(systemBottomInset, kMinBottomInset);
}

void StreamsScreen::closePage()
{
    HubPage::pop(this);
}

void StreamsScreen::followWindowWidth()
{
    const qreal wanted = maxWidthFor(window()->width());
    if (wanted != maxWidth())
        setMaxWidth(wanted);
}

void StreamsScreen::resizeEvent(QResizeEvent *event)
{
    // The page fills the window, so its resizes follow the window's.
    followWindowWidth();
    HubPage::resizeEvent(event);
}
