/*
 * Shows the live war of the floating window, or a stack of cards of which one is revealed.
 * rebuild() reads the hub and the board callbacks, keeps the cards whose wars remain, and asks the
 * service for a window that suits the tallest reported height. place() then gives the cards one
 * common box, scaled into the widget and centred. A resize repeats just that last step.
 */
#include "ui/live/live_pip.h"

#include "core/l10n.h"
#include "services/live/pip_service.h"
#include "ui/design/hub.h"
#include "ui/design/text_style.h"
#include "ui/live/live_card_factory.h"
#include "ui/live/live_overlay.h"
#include "ui/live/live_war_card.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

LivePipView::LivePipView(LiveHubState &hub, LivePipBoard board, QWidget *parent)
    : QWidget(parent), m_hub(hub), m_board(std::move(board))
{
    rebuild();
}

QStringList LivePipView::stackKeys() const
{
    QStringList keys;
    for (const auto &r : m_stack)
        if (r)
            keys.append(r->key().mid(4));
    return keys;
}

void LivePipView::rebuild()
{
    // Orientation comes first, since the kept heights, the new cards and the requested width
    // depend on it.
    m_portrait = PipService::portrait().value();
    const QList<LiveEntry> entries = m_hub.liveEntries();
    const std::optional<LiveEntry> chosen =
        m_hub.pipEntry(entries, m_board.chosenKey ? m_board.chosenKey() : std::nullopt);
    m_chosen = chosen ? std::optional<QString>(live_scan::liveKeyOf(*chosen)) : std::nullopt;

    QList<LiveEntry> list;
    if (chosen) {
        const QList<LiveEntry> rotation = m_board.focusEntries ? m_board.focusEntries() : QList<LiveEntry>{};
        const bool inRotation = std::any_of(rotation.begin(), rotation.end(),
                                            [&](const LiveEntry &e) { return live_scan::liveKeyOf(e) == *m_chosen; });
        // The rotation is stacked just when the chosen war belongs to it. With the rotation A, B
        // and C chosen, the list is C alone; with B chosen it is A, B.
        list = inRotation ? rotation : QList<LiveEntry>{*chosen};
    }
    QStringList keys;
    for (const LiveEntry &e : list)
        keys.append(live_scan::liveKeyOf(e));
    m_hub.keepPipHeights(m_portrait, keys);

    // Cards of wars still listed stay (with their state); the others go.
    QHash<QString, QPointer<RevealOnShow>> kept;
    for (const auto &r : std::as_const(m_stack))
        if (r)
            kept.insert(r->key(), r);
    QList<QPointer<RevealOnShow>> stack;
    const int direction = m_board.direction ? m_board.direction() : 1;
    QPointer<LiveHubState> hub(&m_hub);
    for (const LiveEntry &e : list) {
        const QString key = live_scan::liveKeyOf(e);
        const QString revealKey = QStringLiteral("pip|") + key;
        const bool shown = key == m_chosen;
        // take() removes the card from the map, so whatever is left after the loop belongs to wars
        // no longer listed and is deleted.
        if (RevealOnShow *r = kept.take(revealKey)) {
            r->setShown(shown, direction);
            stack.append(r);
            continue;
        }
        QList<LiveEntry> others;
        for (const LiveEntry &o : list)
            if (live_scan::liveKeyOf(o) != key)
                others.append(o);
        LiveCardOptions options;
        options.pip = true;
        options.pipPortrait = m_portrait;
        // The card may report late, so the hub is held weakly and the key is copied.
        options.onPipHeight = [hub, key](double h) {
            if (hub)
                hub->onPipHeight(key, h);
        };
        options.pipScores = m_hub.scoresFor(others);
        LiveWarCard *card = live_card_factory::makeFollowing(m_hub, e, options);
        auto *report = new ReportSize(options.onPipHeight, kReportExtra, card);
        auto *r = new RevealOnShow(revealKey, report, shown, direction, this);
        // Needed because the view may already be visible, and Qt doesn't show children added after
        // that.
        r->show();
        stack.append(r);
    }
    for (const auto &gone : std::as_const(kept))
        delete gone;
    m_stack = stack;

    const QHash<QString, double> &heights = m_hub.pipHeights();
    const double needed = heights.isEmpty() ? 0 : *std::max_element(heights.cbegin(), heights.cend());
    if (needed > 0) {
        const int width = m_portrait ? kPortraitWidth : kLandscapeWidth;
        // The request waits until this rebuild has returned, and carries copies of both numbers.
        // Without a reported height the window is left as it is.
        QTimer::singleShot(0, this, [width, needed] { PipService::fitTo(width, needed); });
    }
    place();
    update();
}

QSizeF LivePipView::naturalBox() const
{
    const qreal w = m_portrait ? kPortraitWidth : kLandscapeWidth;
    const QHash<QString, double> &heights = m_hub.pipHeights();
    const double needed = heights.isEmpty() ? 0 : *std::max_element(heights.cbegin(), heights.cend());
    if (width() <= 0 || height() <= 0)
        return QSizeF(w, needed);
    // The height follows the window's aspect but never drops below the tallest card. Portrait in a
    // 340 x 600 window gives 170 * 600 / 340 = 300; a card of 320 raises it to 320.
    return QSizeF(w, std::max<qreal>(w * height() / width(), needed));
}

QRectF LivePipView::box() const
{
    if (width() <= 0 || height() <= 0 || !m_chosen)
        return {};
    const QSizeF natural = naturalBox();
    if (natural.width() <= 0 || natural.height() <= 0)
        return {};
    // The smaller factor keeps the whole box inside. For 170 x 320 in 340 x 600 the factors are 2
    // and 1.875, so the box is 318.75 x 600 with 10.625 px free on each side.
    const qreal scale = std::min(width() / natural.width(), height() / natural.height());
    const QSizeF s = natural * scale;
    return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void LivePipView::place()
{
    // Every card of the stack is laid out, shown or not, so each reports its height.
    const QRect b = box().toAlignedRect();
    for (const auto &r : std::as_const(m_stack))
        if (r)
            r->setGeometry(b);
}

void LivePipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_chosen) {
        p.fillRect(rect(), Hub::bg());
        drawText(p, QRectF(rect()), Hub::body(12),
                 L10n::tr("Nenhuma guerra ao vivo no momento.", "No live war right now.", "No hay guerra en vivo ahora."),
                 Qt::AlignCenter);
        return;
    }
    // Fills the window behind the cards, which are child widgets and paint over it; it shows in
    // the margins that the scaled box leaves.
    p.fillRect(rect(), Hub::surface());
}

void LivePipView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}
