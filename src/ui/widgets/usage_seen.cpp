/*
 * Registers a wrapper widget as a visibility probe and answers whether enough of it can be seen.
 * Registration is tried at construction and again when the name or the enabled flag changes, as
 * the recorder may have started in between.
 */
#include "ui/widgets/usage_seen.h"

#include "services/usage/usage.h"
#include "services/usage/usage_probes.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kMinVisiblePx = 120.0;

} // namespace

UsageSeen::UsageSeen(const QString &name, QWidget *child, QWidget *parent, UsageProbes *probes)
    : QWidget(parent), m_name(name), m_probes(probes ? probes : &UsageProbes::instance())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    watch();
}

UsageSeen::~UsageSeen()
{
    // The registry was given a pointer to this object, so it must be removed before the object
    // goes.
    unwatch();
}

void UsageSeen::setProbeEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    watch();
}

void UsageSeen::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    watch();
}

void UsageSeen::watch()
{
    if (m_enabled && m_probes->usage().isStarted()) {
        if (!m_registered) {
            // Set before the call, so that a nested watch() could not add the probe twice.
            m_registered = true;
            m_probes->addProbe(this);
        }
    } else {
        unwatch();
    }
}

void UsageSeen::unwatch()
{
    if (!m_registered)
        return;
    m_registered = false;
    m_probes->removeProbe(this);
}

bool UsageSeen::usageVisible() const
{
    if (!isVisible() || width() <= 0 || height() <= 0)
        return false;
    QWidget *win = window();
    if (!win || win == this)
        return false;
    const QRect box(mapTo(win, QPoint(0, 0)), size());
    const QRect shown = box.intersected(win->rect());
    if (shown.isEmpty())
        return false;
    // A 400 by 200 box needs 120 by 100 pixels inside the window; a 100 by 60 box needs 50 by 30.
    if (shown.width() < std::min(kMinVisiblePx, box.width() / 2.0) ||
        shown.height() < std::min(kMinVisiblePx, box.height() / 2.0))
        return false;
    const int x = shown.left() + shown.width() / 2;
    // The intersection knows only the window's edges. The hit test also notices clipping by a
    // scroll area or a widget lying on top; one free point of the three is enough.
    for (const double share : {0.5, 0.25, 0.75}) {
        const QPoint at(x, shown.top() + int(shown.height() * share));
        const QWidget *hit = win->childAt(at);
        if (hit && (hit == this || isAncestorOf(hit)))
            return true;
    }
    return false;
}

void UsageSeen::onUsageSeen()
{
    // Calling an empty std::function would throw.
    if (m_onSeen)
        m_onSeen();
}
