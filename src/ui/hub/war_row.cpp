/*
 * Turns a war line into a finished list row and handles what can be done with it. The model comes
 * from war_rows::warRow and is then narrowed by the hooks, so a detail tap or a menu item without
 * a handler is dropped before a widget is made. The build step maps that model to a badge,
 * trailing widgets and a tap, with copies of the line and hooks inside the callbacks. A menu pick
 * travels from the popup through the button's callback to runAction, which checks hook and tag
 * again. The card for an empty list and the two painted widgets complete the set.
 */
#include "ui/hub/war_row.h"

#include "core/l10n.h"
#include "data/repositories/tactical_access.h"
#include "state/filter_state.h"
#include "ui/components/cards.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kWarMenuWidth = 220;
// Counts in three places that must agree: the popup's height, the hit test and the item
// rectangles.
constexpr int kWarMenuPadV = 6;
constexpr qreal kWarMenuRadius = 14;
constexpr qreal kStarBadgeRadius = 12;

const QString kLiveBadgeIcon = QStringLiteral("local_fire_department_rounded");

// Any value other than "details" and "compare" gets the eye icon, so a new action needs its own
// branch here to look different from "view".
QString warActionIcon(const QString &value)
{
    if (value == QLatin1String("details"))
        return QStringLiteral("info_outline_rounded");
    if (value == QLatin1String("compare"))
        return QStringLiteral("compare_arrows_rounded");
    return QStringLiteral("visibility_rounded");
}

// The popup of a war's actions; picks call back and close it.
class WarActionsPopup : public QWidget {
public:
    WarActionsPopup(QList<WarAction> actions, std::function<void(const QString &)> onPick, QWidget *parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          m_actions(std::move(actions)), m_onPick(std::move(onPick))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Closing also deletes the popup, and the button that opened it learns of this through
        // destroyed().
        setAttribute(Qt::WA_DeleteOnClose);
        // The height follows the number of items: three give 2 * 6 + 3 * 48 = 156 pixels.
        setFixedSize(kWarMenuWidth, kWarMenuPadV * 2 + WarActionsButton::kItemHeight * int(m_actions.size()));
        // Without tracking, move events arrive only while a mouse button is held, and the hover
        // highlight would not follow the pointer.
        setMouseTracking(true);
    }

    // The item under the point, or -1.
    int itemAt(QPoint pos) const
    {
        // With a padding of 6 and items of 48, y = 60 gives 54 / 48 = 1, the second item.
        const int i = (pos.y() - kWarMenuPadV) / WarActionsButton::kItemHeight;
        // The padding is tested on its own because integer division rounds toward zero: y = 3
        // gives -3 / 48 = 0 and would otherwise hit the first item. In the bottom padding of a
        // three-item menu, y = 152 gives 3, which the size check refuses.
        if (pos.y() < kWarMenuPadV || i < 0 || i >= m_actions.size() || !rect().contains(pos))
            return -1;
        return i;
    }
    QRect itemRect(int i) const
    {
        return QRect(0, kWarMenuPadV + i * WarActionsButton::kItemHeight, width(), WarActionsButton::kItemHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset centres the 1-pixel outline on whole pixels, so it stays sharp and
        // inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kWarMenuRadius, kWarMenuRadius);
        p.fillPath(shape, Hub::surface());
        p.setPen(QPen(Hub::outline(), 1));
        p.drawPath(shape);
        const TextStyle &enabled = AppText::body(Hub::text());
        const TextStyle &disabled = AppText::body(Hub::textDim());
        for (int i = 0; i < m_actions.size(); ++i) {
            const WarAction &a = m_actions[i];
            const QRect box = itemRect(i);
            // A disabled item can be the hovered one, but it gets no highlight, in line with the
            // release handler that ignores it.
            if (i == m_hover && a.enabled)
                p.fillRect(box, Hub::surfaceHi());
            icons::paint(p, QRectF(16, box.top(), 22, box.height()), warActionIcon(a.value),
                         a.enabled ? Hub::accent() : Hub::textDim(), 22);
            const TextStyle &st = a.enabled ? enabled : disabled;
            p.setFont(st.font);
            p.setPen(st.color);
            // Text starts at 50, which is 16 margin + 22 icon + 12 gap; the width loses 66 so that
            // 16 also stay free on the right.
            p.drawText(QRect(50, box.top(), box.width() - 66, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       a.label);
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int i = itemAt(event->position().toPoint());
        // Repaints when the item under the pointer changes, not on each move within it.
        if (i != m_hover) {
            m_hover = i;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int i = itemAt(event->position().toPoint());
        // A release in the padding keeps the menu open, one outside its rectangle closes it.
        if (i < 0) {
            if (!rect().contains(event->position().toPoint()))
                close();
            return;
        }
        // A tap on a disabled item leaves the menu open and reports nothing.
        if (!m_actions[i].enabled)
            return;
        // The value and the callback are copied first, since close() gives the popup up for
        // deletion and the pick must not depend on its members. Closing before the call also means
        // the menu is gone when the action opens something else.
        const QString value = m_actions[i].value;
        auto pick = m_onPick;
        close();
        pick(value);
    }

private:
    QList<WarAction> m_actions;
    std::function<void(const QString &)> m_onPick;
    int m_hover = -1;
};

} // namespace

namespace war_row {

WarRowModel modelFor(const HomeData &data, const WarLine &line, const WarRowOptions &options,
                     const WarRowHooks &hooks)
{
    WarRowOptions o = options;
    // Overwrites whatever the caller put in the options, so the model learns from the hooks
    // whether a live board can be opened. The build step calls openLiveWarOf for a liveBoard tap
    // without a check of its own.
    o.hasLiveMode = bool(hooks.openLiveWarOf);
    WarRowModel row = war_rows::warRow(data, line, o, hooks.live ? hooks.live() : WarLiveView{});
    if (row.tap == WarRowTap::detail && !hooks.openWarDetail)
        row.tap = WarRowTap::none;
    // A line without a clan war is asked about with an empty one, which keeps the query valid. If
    // no item has a handler, the menu goes, as it would open empty.
    if (row.menu && actionsFor(line.clanWar.value_or(RecentClanWar{}), war_rows::lineInWar(line), hooks).isEmpty())
        row.menu = false;
    // Worked out last, because both the tap and the menu may just have been taken away. Menu and
    // chevron exclude each other: a row with a menu shows no chevron even if it can be tapped.
    row.chevron = !row.menu && row.tap != WarRowTap::none;
    return row;
}

QList<WarAction> actionsFor(const RecentClanWar &war, bool inWar, const WarRowHooks &hooks)
{
    QList<WarAction> out;
    for (const WarAction &a : war_rows::warActions(war, inWar)) {
        // An action needs both a known value and its hook. The enabled flag is not looked at, so
        // disabled items stay in the list and the popup shows them dim.
        const bool handled = (a.value == QLatin1String("details") && hooks.openWarDetail) ||
                             (a.value == QLatin1String("compare") && hooks.compareWithOpponent) ||
                             (a.value == QLatin1String("view") && hooks.viewOpponent);
        if (handled)
            out << a;
    }
    return out;
}

void runAction(const QString &value, const WarLine &line, const WarRowHooks &hooks)
{
    if (!line.clanWar)
        return;
    const RecentClanWar &war = *line.clanWar;
    // A war can lack the opponent's tag. Compare and view then do nothing, while details still
    // works because it needs just the line.
    const QString tag = war.opponentTag.trimmed();
    if (value == QLatin1String("details") && hooks.openWarDetail) {
        hooks.openWarDetail(line);
    } else if (value == QLatin1String("compare") && hooks.compareWithOpponent && !tag.isEmpty()) {
        hooks.compareWithOpponent(tag, war.opponentName, TacticalAccess::clanTagFromWarKey(war.warKey),
                                  war.modality, war.effectiveTeamSize());
    } else if (value == QLatin1String("view") && hooks.viewOpponent && !tag.isEmpty()) {
        hooks.viewOpponent(tag, war.opponentName);
    }
}

QWidget *build(const HomeData &data, const WarLine &line, WarRowOptions options, const WarRowHooks &hooks,
               QWidget *parent)
{
    const WarRowModel m = modelFor(data, line, options, hooks);

    // Stays null for a row without a badge, and the trailing widget likewise when there is nothing
    // to put in it.
    QWidget *leading = nullptr;
    switch (m.badge) {
    case WarRowBadge::live:
        leading = new ResultBadge(WarOutcome::pending, kLiveBadgeIcon);
        break;
    case WarRowBadge::pending:
        leading = new ResultBadge(WarOutcome::pending);
        break;
    case WarRowBadge::stars:
        leading = new StarBadge(m.badgeStars, m.starTone);
        break;
    case WarRowBadge::outcome:
        leading = new ResultBadge(m.outcome);
        break;
    case WarRowBadge::none:
        break;
    }

    QWidget *trailing = nullptr;
    if (m.score || m.destruction || m.menu || m.chevron) {
        trailing = new QWidget;
        auto *row = new QHBoxLayout(trailing);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The score takes precedence: destruction is shown only for a row that has no score.
        if (m.score) {
            const QString own = QString::number(m.score->first);
            const QString opponent = QString::number(m.score->second);
            auto *score = new ScoreText(own, opponent, false, 20, trailing);
            // Read out as one phrase, for example "12 x 9".
            score->setAccessibleName(own + QStringLiteral(" x ") + opponent);
            row->addWidget(score, 0, Qt::AlignVCenter);
        } else if (m.destruction) {
            auto *text = new TextLabel(TextLabel::TextFn(), []() -> const TextStyle & {
                return AppText::body(Hub::text(), true);
            }, trailing);
            text->setText(*m.destruction);
            text->setMaxLines(1);
            row->addWidget(text, 0, Qt::AlignVCenter);
        }
        if (m.menu) {
            // The callback runs long after this function has returned, so it holds its own copies
            // instead of the caller's references.
            const WarLine copy = line;
            const WarRowHooks hooksCopy = hooks;
            // Reads clanWar directly, so the model may set menu only for lines that carry a clan
            // war.
            row->addWidget(new WarActionsButton(actionsFor(*line.clanWar, war_rows::lineInWar(line), hooks),
                                                [copy, hooksCopy](const QString &value) {
                                                    runAction(value, copy, hooksCopy);
                                                },
                                                trailing),
                           0, Qt::AlignVCenter);
        } else if (m.chevron) {
            row->addWidget(new GlyphIcon(QStringLiteral("chevron_right_rounded"), 22, [] { return Hub::textDim(); },
                                         trailing),
                           0, Qt::AlignVCenter);
        }
    }

    // Left empty when the tap is none. The other two cases copy what they need, the line or the
    // clan tag, along with the hook.
    TapSurface::TapFn onTap;
    if (m.tap == WarRowTap::detail) {
        onTap = [line, open = hooks.openWarDetail] { open(line); };
    } else if (m.tap == WarRowTap::liveBoard) {
        onTap = [tag = data.tag, open = hooks.openLiveWarOf] { open(tag); };
    }
    const QString title = m.title;
    const QString subtitle = m.subtitle;
    return new ListRow({leading, [title] { return title; }, [subtitle] { return subtitle; }, trailing,
                        std::move(onTap), m.divider},
                       parent);
}

QWidget *buildEmptyList(FilterState *filters, bool isCompare, QWidget *parent)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    // The stretches on both sides keep icon and title together in the middle of the card.
    titleRow->setSpacing(8);
    titleRow->addStretch(1);
    titleRow->addWidget(new GlyphIcon(QStringLiteral("history_toggle_off_rounded"), 20,
                                      [] { return Hub::textDim(); }, body),
                        0, Qt::AlignVCenter);
    auto *title = new TextLabel(&war_rows::emptyListTitle, []() -> const TextStyle & {
        return AppText::body(Hub::text(), true);
    }, body);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addSpacing(8);
    auto *caption = new TextLabel(&war_rows::emptyListCaption, []() -> const TextStyle & {
        return AppText::caption(Hub::textDim());
    }, body);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(caption);
    // A null filter state is allowed and simply leaves the button out.
    if (filters && war_rows::emptyListOffersClearFilters(isCompare, filters->activeFilterCount())) {
        column->addSpacing(8);
        auto *clear = new TextButton(&L10n::clearFiltersButton, []() -> const TextStyle & {
            return AppText::body(Hub::accent(), true);
        }, body);
        clear->setIcon(QStringLiteral("filter_alt_off_rounded"), 18);
        clear->setColorSource([] { return Hub::accent(); });
        // The card does not own the filter state, so the click checks that it still exists. With
        // the button as context, the connection ends when the button does.
        QPointer<FilterState> guard(filters);
        QObject::connect(clear, &TextButton::clicked, clear, [guard] {
            if (guard)
                guard->resetAll();
        });
        column->addWidget(clear, 0, Qt::AlignHCenter);
    }
    return new AppCard(body, components::contentCardPadding(), {}, parent);
}

} // namespace war_row

StarBadge::StarBadge(qint64 stars, StarBadgeTone tone, QWidget *parent)
    : PaintedWidget(parent), m_text(QString::number(stars) + QStringLiteral("★")), m_tone(tone)
{
    setFixedSize(ResultBadge::kSize, ResultBadge::kSize);
}

QColor StarBadge::fill() const
{
    switch (m_tone) {
    case StarBadgeTone::good:
        return Hub::goodSoft();
    case StarBadgeTone::accent:
        return Hub::accentLight();
    case StarBadgeTone::bad:
        break;
    }
    // The bad tone leaves the switch and lands here, which also gives the function a result for a
    // value outside the enum. The text colour is chosen in the same way, and the two must keep
    // matching tones.
    return Hub::badSoft();
}

QColor StarBadge::color() const
{
    switch (m_tone) {
    case StarBadgeTone::good:
        return Hub::good();
    case StarBadgeTone::accent:
        return Hub::accent();
    case StarBadgeTone::bad:
        break;
    }
    return Hub::bad();
}

QSize StarBadge::sizeHint() const
{
    return {ResultBadge::kSize, ResultBadge::kSize};
}

void StarBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kStarBadgeRadius, kStarBadgeRadius);
    p.fillPath(shape, fill());
    const TextStyle &st = Hub::title(13, color());
    p.setFont(st.font);
    p.setPen(color());
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

WarActionsButton::WarActionsButton(QList<WarAction> actions, ChooseFn onChoose, QWidget *parent)
    : PaintedWidget(parent), m_actions(std::move(actions)), m_onChoose(std::move(onChoose))
{
    setCursor(Qt::PointingHandCursor);
    // A virtual call in a constructor resolves to this class, so a subclass with another size hint
    // would have to set its size itself.
    setFixedSize(sizeHint());
}

QSize WarActionsButton::sizeHint() const
{
    return {32, 36};
}

void WarActionsButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    icons::paint(p, QRectF(rect()), QStringLiteral("more_vert_rounded"), Hub::textDim(), 22);
}

void WarActionsButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the dots before letting go cancels the tap.
    if (rect().contains(event->position().toPoint()))
        openMenu();
}

void WarActionsButton::openMenu()
{
    // One menu at a time. Closing deletes the popup a little later, and until destroyed() clears
    // the pointer another call returns here.
    if (m_popup)
        return;
    QPointer<WarActionsButton> self(this);
    // The popup calls back after it has closed, so the guard turns the pick into a no-op if the
    // button is gone by then.
    auto *popup = new WarActionsPopup(m_actions, [self](const QString &value) {
        if (self && self->m_onChoose)
            self->m_onChoose(value);
    }, this);
    m_popup = popup;
    connect(popup, &QObject::destroyed, this, [this] { m_popup = nullptr; });
    // Under the dots, right edges aligned, kept on the screen.
    QPoint at = mapToGlobal(QPoint(width() - popup->width(), height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one on a screen
        // narrower than the menu, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        // Flips above the button when there is no room below. With the dots at y = 1000 and a
        // 156-pixel menu, it would reach from 1036 to 1192; on a screen ending at 1079 it starts
        // at 1000 - 156 = 844 instead.
        if (at.y() + popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
    }
    popup->move(at);
    popup->show();
}
