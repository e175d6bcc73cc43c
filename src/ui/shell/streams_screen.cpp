/*
 * Builds the page around one schedule widget and keeps the content's width limit in step with the
 * window. The constructor sets up the title, the body and the schedule, handing the schedule the
 * shell's two actions and a callback that pops this page. After that, control comes back here on a
 * resize, on a language change, which renames the page, and when the schedule asks to close.
 */
#include "ui/shell/streams_screen.h"

#include "core/l10n.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/schedule/esports_schedule_screen.h"
#include "ui/sheets/upcoming_match_streams.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

QString pageTitle()
{
    return L10n::tr("Transmissões", "Streams", "Transmisiones");
}

} // namespace

// The page starts at the narrow limit and followWindowWidth corrects it once the body is filled.
// The parameters are moved into the members, so the schedule must be given m_compare and
// m_openTeam.
StreamsScreen::StreamsScreen(StatsRepository &repository, CompareFn compare, OpenTeamFn openTeam,
                             QWidget *parent)
    : HubPage(pageTitle(), new QWidget, {new CompetitiveTarvokInfoButton(18, [] { return Hub::onBand(); })},
              kNarrowMaxWidth, parent),
      m_repository(repository),
      m_compare(std::move(compare)), m_openTeam(std::move(openTeam)), m_bottomInset(bottomInsetFor(0))
{
    setObjectName(QStringLiteral("streams_page"));
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { setTitle(pageTitle()); });

    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The schedule keeps the bottom inset below its own content.
    m_schedule = new EsportsScheduleScreen(m_repository, m_compare, m_openTeam, [this] { closePage(); },
                                           m_bottomInset, body());
    m_schedule->setObjectName(QStringLiteral("streams_schedule_area"));
    m_schedule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_schedule, 1);
    followWindowWidth();
}

// The threshold itself counts as wide: 1099 gives 960 and 1100 gives 1280.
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

// Sets the limit only when it differs, so a resize from 1200 to 1300 changes nothing.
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
