/*
 * Directs addresses to a settable process-wide launcher or, with none set, to one that answers
 * false.
 */
#include "platform/url_launcher.h"

namespace {

class RefusingUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl &) override { return false; }
};

UrlLauncher *g_launcher = nullptr;

} // namespace

UrlLauncher &UrlLauncher::current()
{
    static RefusingUrlLauncher refusing;
    return g_launcher ? *g_launcher : refusing;
}

void UrlLauncher::setCurrent(UrlLauncher *launcher)
{
    g_launcher = launcher;
}

bool RecordingUrlLauncher::open(const QUrl &url)
{
    // Recorded whatever the answer, so refused and repeated addresses appear in the list too.
    m_opened.append(url);
    return m_answer;
}

ScopedUrlLauncherOverride::ScopedUrlLauncherOverride(UrlLauncher &launcher) : m_previous(g_launcher)
{
    // The launcher must outlive this scope, since only its address is kept.
    g_launcher = &launcher;
}

ScopedUrlLauncherOverride::~ScopedUrlLauncherOverride()
{
    g_launcher = m_previous;
}
