/*
 * Works out the current section by comparing the on-screen tops of the key widgets with the top of
 * the list, and scrolls to a section on request. onScroll and jumpTo both report through
 * setActive, which announces an index when it differs from the last one. jumpTo sets m_jumping,
 * which mutes onScroll until a scroll by hand clears it, so the sections passed on the way are not
 * announced.
 */
#include "ui/band/section_spy.h"

#include "data/engines/tolerance.h"
#include "ui/band/band_scroll_area.h"

#include <QCoroSignal>
#include <QScrollBar>

#include <chrono>

SectionSpy::SectionSpy(ChangedFn onChanged, QObject *parent) : QObject(parent), m_onChanged(std::move(onChanged))
{
}

void SectionSpy::setKeys(const QList<QWidget *> &keys)
{
    m_keys.clear();
    for (QWidget *w : keys)
        m_keys.append(w);
}

void SectionSpy::setActive(int index)
{
    if (index == m_active)
        return;
    m_active = index;
    emit activeChanged(index);
    if (m_onChanged)
        m_onChanged(index);
}

bool SectionSpy::onScroll(const ScrollNote &note)
{
    if (note.depth != 0 || note.axis != Qt::Vertical)
        return false;
    // The end of the animation does not clear m_jumping, so a jump target too near the end to
    // reach the top stays current.
    if (note.kind == ScrollNote::Kind::user || (note.kind == ScrollNote::Kind::start && note.fromDrag))
        m_jumping = false;
    if (m_jumping || m_keys.isEmpty())
        return false;
    QWidget *list = note.viewport;
    if (!list || !list->isVisible())
        return false;
    const int listTop = list->mapTo(list->window(), QPoint()).y();
    int current = 0;
    // A short last section may never rise to the read line, so the end counts as reaching it: with
    // maxExtent 1000, from about offset 996.
    if (note.maxExtent > 0 && tolerance::geq(note.offset, note.maxExtent - kEndSlack)) {
        current = int(m_keys.size()) - 1;
    } else {
        // The last key at or above the line wins: tops at −300, 80 and 400 give index 1, since 80
        // ≤ 96. If none qualifies, section 0 stays current.
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            QWidget *key = m_keys[i];
            // Sections not laid out are skipped.
            if (!key || !key->isVisible() || key->window() != list->window())
                continue;
            if (key->mapTo(key->window(), QPoint()).y() - listTop <= kReadLine)
                current = int(i);
        }
    }
    setActive(current);
    return false;
}

QCoro::Task<void> SectionSpy::jumpTo(int index, bool animate)
{
    if (index < 0 || index >= m_keys.size())
        co_return;
    m_jumping = true;
    setActive(index);
    QWidget *key = m_keys[index];
    if (!key || !key->isVisible())
        co_return;
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = key->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(w);
    if (!area)
        co_return;
    // The key's place in the viewport plus the scroll value is its place in the content: 120 below
    // the top at value 500 gives 620.
    const int y = area->verticalScrollBar()->value() + key->mapTo(area->viewport(), QPoint()).y();
    auto *band = qobject_cast<BandScrollArea *>(area);
    if (!band) {
        area->verticalScrollBar()->setValue(y);
        co_return;
    }
    const QPointer<BandScrollArea> guard(band);
    band->scrollTo(y, animate ? kJumpMs : 0);
    // The timeout, 4 × 380 = 1520 ms, ends the wait even if scrollFinished does not come.
    if (guard && band->isScrollAnimating())
        co_await qCoro(band, &BandScrollArea::scrollFinished, std::chrono::milliseconds(kJumpMs * 4));
}
