/*
 * Builds the tabbed body of the ranked league screen in one of two layouts, chosen by whether the
 * inputs carry a band. The ordinary layout stacks separately scrolling pages under a tab bar; the
 * short landscape one puts the sections into a single list beside a rail. Bar clicks and keys
 * reach select() directly, while rail clicks and the scroll position reach it through the section
 * spy; select() then updates the widgets, stores the tab and reports it. Ordinary pages are filled
 * from queued view builders, at once for the page in view and one view per timer turn for the
 * rest. The per-page lists share the tab index, so their entries must be added together.
 */
#include "ui/ranked/ranked_tabs.h"

#include "core/l10n.h"
#include "state/ranked_prefs.h"
#include "ui/band/band_drag_area.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/band/band_sheet.h"
#include "ui/band/section_rail.h"
#include "ui/band/section_spy.h"
#include "ui/band/sheet_grip.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/sword_icons.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/text_style.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/widgets/first_paint.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_label.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace ranked_league_screen {

namespace {

// Keeps the section at the top of a scrolled list in place when the layout moves it (a view above
// it growing, the note coming or going): the list follows that section by as much as it moved. The
// section is chosen where the list stands whenever it scrolls, not while it follows.
class SectionAnchor : public QObject {
public:
    // Parented to the list, so it lives as long as the list does and the caller keeps no pointer
    // to it.
    SectionAnchor(BandScrollArea *list, const QList<QWidget *> &sections) : QObject(list), m_list(list)
    {
        for (QWidget *section : sections) {
            m_sections << section;
            section->installEventFilter(this);
        }
        // The setValue in eventFilter() also raises valueChanged. m_following holds pick() back
        // then, because in the middle of a layout some sections may not have their new place yet
        // and the wrong one could be chosen.
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (!m_following)
                pick(value);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a move of the anchor itself counts, and nothing is corrected while the list reports
        // dragging. Every path returns false, so the section still receives its event.
        if (event->type() != QEvent::Move || watched != m_anchor || m_list->dragging())
            return false;
        const auto *move = static_cast<QMoveEvent *>(event);
        // An anchor going from y 500 to 540 gives a shift of 40, and a bar at 520 goes to 560: the
        // viewport still starts 20 px into the section.
        const int shift = move->pos().y() - move->oldPos().y();
        if (shift != 0) {
            m_following = true;
            QScrollBar *bar = m_list->verticalScrollBar();
            bar->setValue(bar->value() + shift);
            m_following = false;
        }
        return false;
    }

private:
    void pick(int value)
    {
        // At the very top there is no anchor, so something growing or appearing up there pushes
        // the content down in view instead of being scrolled away.
        m_anchor = nullptr;
        if (value <= 0)
            return;
        for (const QPointer<QWidget> &section : std::as_const(m_sections)) {
            if (!section)
                continue;
            // Measured in the coordinates of the list's content, the ones the scroll value counts
            // in. The range is half open: a section at 300 that is 500 tall holds values 300 to
            // 799, and 800 belongs to the next. A value outside the sections, such as one over the
            // inline card, leaves no anchor.
            const int top = section->mapTo(m_list->widget(), QPoint()).y();
            if (top <= value && value < top + section->height()) {
                m_anchor = section;
                return;
            }
        }
    }

    BandScrollArea *m_list;
    // Guarded pointers, because a section may be destroyed before the list; pick() skips the ones
    // that have become null.
    QList<QPointer<QWidget>> m_sections;
    QPointer<QWidget> m_anchor;
    bool m_following = false;
};

constexpr qreal kTabLabelSize = 14;
// Used only to decide in scrolls() whether the labels fit; once they do not, tabs are laid out
// with kTabScrollPad instead.
constexpr qreal kTabLabelRoom = 14;
constexpr qreal kTabScrollPad = 12;
constexpr int kTabPageGap = 16;
constexpr int kTabPageBottom = 16 + 96;
constexpr int kTabListBottom = 16 + 24;
constexpr qreal kTabSectionTitle = 20;
constexpr int kTabSide = 16;

const TextStyle &tabLabelStyle(bool selected)
{
    return Hub::title(kTabLabelSize, selected ? Hub::text() : Hub::textDim());
}

QVBoxLayout *tabsColumn(QWidget *w, int spacing = 0)
{
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

} // namespace

namespace ranked_tabs {

// These strings are what gets stored, reported through onTab and put into object names, and
// fromName() compares against them. After a rename, a stored old name no longer matches and the
// screen opens on the first tab. The last return is reached only by a value outside the enum.
QString name(RankedTab tab)
{
    switch (tab) {
    case RankedTab::week:
        return QStringLiteral("week");
    case RankedTab::group:
        return QStringLiteral("group");
    case RankedTab::attack:
        return QStringLiteral("attack");
    case RankedTab::defense:
        return QStringLiteral("defense");
    case RankedTab::history:
        return QStringLiteral("history");
    }
    return QStringLiteral("week");
}

// Searches by calling name() for each tab, so the two directions cannot disagree. A new enum value
// has to be added to this list too, or its stored name is never recognised. The comparison is case
// sensitive.
std::optional<RankedTab> fromName(const QString &text)
{
    for (RankedTab tab : {RankedTab::week, RankedTab::group, RankedTab::attack, RankedTab::defense, RankedTab::history}) {
        if (name(tab) == text)
            return tab;
    }
    return std::nullopt;
}

QString label(RankedTab tab, bool tournament)
{
    switch (tab) {
    case RankedTab::week:
        return tournament ? L10n::tr("Torneio", "Tournament", "Torneo") : L10n::tr("Semana", "Week", "Semana");
    case RankedTab::group:
        return L10n::tr("Grupo", "Group", "Grupo");
    case RankedTab::attack:
        return L10n::tr("Ataque", "Attack", "Ataque");
    case RankedTab::defense:
        return L10n::tr("Defesa", "Defense", "Defensa");
    case RankedTab::history:
        return L10n::tr("Histórico", "History", "Historial");
    }
    return {};
}

QString icon(RankedTab tab, bool tournament)
{
    switch (tab) {
    case RankedTab::week:
        return tournament ? QStringLiteral("emoji_events") : QStringLiteral("date_range");
    case RankedTab::group:
        return QStringLiteral("groups");
    case RankedTab::attack:
        return {};
    case RankedTab::defense:
        return QStringLiteral("shield");
    case RankedTab::history:
        return QStringLiteral("history");
    }
    return {};
}

// With the tabs week, attack, defense, a stored "defense" gives 2. A stored "group" is a valid
// name but not among them, so indexOf gives -1 and the result is 0, as it is for an unknown name.
int initialIndex(const QList<RankedTab> &tabs, const std::optional<QString> &stored)
{
    if (tabs.isEmpty() || tabs.first() == RankedTab::group || !stored)
        return 0;
    const std::optional<RankedTab> tab = fromName(*stored);
    const qsizetype at = tab ? tabs.indexOf(*tab) : -1;
    return at >= 0 ? int(at) : 0;
}

// A label 18.2 high rounds up to 19 and gives 39, so the minimum of 44 applies; one of 26.5 gives
// 27 + 20 = 47.
int barHeight(qreal labelHeight)
{
    return std::max(int(std::ceil(labelHeight)) + 20, 44);
}

// Notes with a depth above 0 are refused without touching armed. A start note sets armed from the
// band's state, and any later note with the band not open clears it until the next start. For
// example, a start at fold 0 arms, a note at 0.2 disarms, and an update back at 0 is still
// refused.
bool pullable(const ScrollNote &note, qreal foldValue, bool &armed)
{
    if (note.depth > 0)
        return false;
    const bool open = foldValue < 0.01;
    if (note.kind == ScrollNote::Kind::start)
        armed = open;
    if (!open)
        armed = false;
    // An end note passes whatever armed says, unlike the notes before it.
    if (note.kind == ScrollNote::Kind::end)
        return true;
    return armed;
}

} // namespace ranked_tabs

RankedTabBar::RankedTabBar(QList<RankedTab> tabs, bool tournament, int selected, QWidget *parent)
    : QWidget(parent), m_tabs(std::move(tabs)), m_tournament(tournament), m_selected(selected),
      m_focus(new KeyboardFocus(this))
{
    setObjectName(QStringLiteral("ranked-tab-bar"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(L10n::tr("Abas", "Tabs", "Pestañas"));
}

// Does not emit chosen, so RankedTabs::select() can call it without being called back. An index
// out of range is ignored and the selection stays.
void RankedTabBar::setSelected(int index)
{
    if (index < 0 || index >= m_tabs.size() || index == m_selected)
        return;
    m_selected = index;
    update();
}

// Measured in the unselected style for every tab, so choosing a tab does not change the widths and
// the tabs do not shift.
QList<qreal> RankedTabBar::labelWidths() const
{
    QList<qreal> widths;
    for (RankedTab tab : m_tabs)
        widths << measureText(tabLabelStyle(false), ranked_tabs::label(tab, m_tournament)).width();
    return widths;
}

// The width of the scrolling form: labels of 50, 60 and 70 give 180 + 3 * 24 = 252. It feeds the
// size hint.
qreal RankedTabBar::contentWidth() const
{
    qreal sum = 0;
    for (qreal w : labelWidths())
        sum += w + 2 * kTabScrollPad;
    return sum;
}

bool RankedTabBar::scrolls() const
{
    const auto *area = qobject_cast<const QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    const qreal room = area ? area->viewport()->width() : width();
    qreal sum = 0;
    for (qreal w : labelWidths())
        sum += w + kTabLabelRoom;
    // Strictly wider: five labels adding up to 300 need 370, so a room of 370 still shares the
    // width and one of 369 scrolls.
    return sum > room;
}

// The one source of tab geometry for painting, hit testing and bringing a tab into view, so these
// agree. Shared form: a bar 400 wide with five tabs gives 80 each, and index 2 starts at 160.
// Scrolling form: labels of 50 and 60 put tab 1 at 74 with a width of 84. An index out of range
// gives an empty rectangle.
QRectF RankedTabBar::tabRect(int index) const
{
    const QList<qreal> widths = labelWidths();
    if (index < 0 || index >= widths.size())
        return {};
    if (!scrolls()) {
        const qreal each = qreal(width()) / qreal(std::max<qsizetype>(1, widths.size()));
        return QRectF(each * index, 0, each, height() - 2);
    }
    qreal x = 0;
    for (int i = 0; i < index; ++i)
        x += widths[i] + 2 * kTabScrollPad;
    return QRectF(x, 0, widths[index] + 2 * kTabScrollPad, height() - 2);
}

QSize RankedTabBar::sizeHint() const
{
    // One fixed sample word gives the line height, so the bar is equally high whatever its tabs
    // and language are.
    const qreal h = measureText(tabLabelStyle(false), QStringLiteral("Grupo")).height();
    return {int(std::ceil(contentWidth())), ranked_tabs::barHeight(h)};
}

QSize RankedTabBar::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void RankedTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QList<qreal> widths = labelWidths();
    for (int i = 0; i < m_tabs.size(); ++i) {
        const QRectF r = tabRect(i);
        const bool selected = i == m_selected;
        const TextStyle &st = tabLabelStyle(selected);
        p.setFont(st.font);
        p.setPen(st.color);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ranked_tabs::label(m_tabs[i], m_tournament));
        if (selected) {
            const qreal w = widths[i];
            // As wide as the label, not the tab, and as high as the whole bar, which is 2 px more
            // than the tab rectangle. A tab from 160 to 240 with a 50 px label gives 175 to 225.
            const QRectF under(r.center().x() - w / 2, r.top(), w, height());
            AppTabs::indicator().paint(p, under);
        }
        if (selected && m_focus->ringShown())
            focus_ring::paint(p, r.adjusted(2, 4, -2, -2), 10);
    }
}

void RankedTabBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    // Runs through all tabs without stopping. QRectF::contains includes the edges, so on the
    // border shared by two tabs the later one wins.
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (tabRect(i).contains(event->position()))
            m_pressed = i;
    }
    event->accept();
}

void RankedTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    // A click counts only when it is released over the tab it was pressed on. Clicking the
    // selected tab still emits chosen: select() ignores it, but the bar area brings the tab into
    // view again.
    if (pressed >= 0 && tabRect(pressed).contains(event->position())) {
        setSelected(pressed);
        emit chosen(pressed);
    }
    event->accept();
}

void RankedTabBar::keyPressEvent(QKeyEvent *event)
{
    // The arrows stop at the first and last tab without wrapping round. An activation key leaves
    // next at the current tab, so the event is accepted but nothing is emitted.
    int next = m_selected;
    if (event->key() == Qt::Key_Left)
        next = std::max(0, m_selected - 1);
    else if (event->key() == Qt::Key_Right)
        next = std::min(int(m_tabs.size()) - 1, m_selected + 1);
    else if (keyboard_focus::activates(event))
        next = m_selected;
    else {
        // Other keys go to the base class, so the parent widgets get a chance to handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (next != m_selected) {
        setSelected(next);
        emit chosen(next);
    }
}

RankedTabs::RankedTabs(Inputs inputs, QWidget *parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("ranked-tabs"));
    // A kept index takes precedence over the stored tab, but only if it fits the present set of
    // tabs; otherwise the choice is made as on a first opening.
    m_selected = m_in.keepIndex && *m_in.keepIndex >= 0 && *m_in.keepIndex < m_in.tabs.size()
                     ? *m_in.keepIndex
                     : ranked_tabs::initialIndex(m_in.tabs, RankedPrefs::get(RankedPrefs::kTab));
    if (m_in.band)
        buildShortLandscape();
    else
        buildOrdinary();
    // Reports the opening tab without storing it: the preference changes only when select() moves
    // to another tab.
    if (m_in.onTab && !m_in.tabs.isEmpty())
        m_in.onTab(ranked_tabs::name(selectedTab()));
    if (!m_in.keepOffsets.isEmpty()) {
        const QList<int> offsets = m_in.keepOffsets;
        // Waits a turn because a scroll bar clamps to its range, which is still empty before the
        // layout has run. Pages without their views are not tall enough yet, so buildNextLater()
        // sets their offset again when it completes them.
        QTimer::singleShot(0, this, [this, offsets] {
            for (int i = 0; i < m_lists.size() && i < offsets.size(); ++i)
                m_lists[i]->verticalScrollBar()->setValue(offsets[i]);
        });
    }
}

// Deletes the old note first, so the new one must be a different widget. m_note is a guarded
// pointer, which makes this harmless when the old note is already gone. The layout functions
// create m_noteBox before calling this, since without it the note would not be placed.
void RankedTabs::setNote(QWidget *note)
{
    delete m_note.data();
    m_note = note;
    if (note && m_noteBox)
        m_noteBox->addWidget(note);
}

// One value per tab in the ordinary layout but a single one in short landscape. The result can be
// passed as keepOffsets to a successor of the same layout.
QList<int> RankedTabs::offsets() const
{
    QList<int> out;
    for (BandScrollArea *list : m_lists)
        out << list->verticalScrollBar()->value();
    return out;
}

RankedTabs::~RankedTabs() = default;

BandScrollArea *RankedTabs::list(int index) const
{
    // The index does not matter here: every section is in the same list.
    if (shortLandscape())
        return m_lists.value(0);
    return m_lists.value(index);
}

TabActive *RankedTabs::marker(int index) const
{
    return m_markers.value(index);
}

QList<QWidget *> RankedTabs::views(int index) const
{
    return m_views.value(index);
}

// Without tabs, selectedTab() would fall back to the default enum value, week, so nothing is
// stored or reported then.
void RankedTabs::remember()
{
    if (m_in.tabs.isEmpty())
        return;
    const QString name = ranked_tabs::name(selectedTab());
    RankedPrefs::set(RankedPrefs::kTab, name);
    if (m_in.onTab)
        m_in.onTab(name);
}

// Serves both layouts: the bar and stack exist only in the ordinary one, the rail only in short
// landscape. It never scrolls the single list; that is the spy's part. The early return for the
// current index ends the round trip when a widget reports what is already selected.
void RankedTabs::select(int index)
{
    if (index < 0 || index >= m_in.tabs.size() || index == m_selected)
        return;
    m_selected = index;
    if (m_bar)
        m_bar->setSelected(index);
    if (m_rail)
        m_rail->setActive(index);
    if (m_stack) {
        // Makes whatever views the page still lacks before it is shown, so a tab chosen early does
        // not appear half filled.
        buildPage(index);
        m_stack->setCurrentIndex(index);
        for (int i = 0; i < m_markers.size(); ++i)
            m_markers[i]->setActive(i == index);
        if (m_in.fold && m_lists.value(index)) {
            // The band's wheel handling has to move to the list now in view, or it would stay with
            // the page just left.
            m_in.fold->wheelListener(m_lists[index]);
            // The fold learns where the list now in view stands (at its top or not), which only
            // its scroll notes told it so far: a wheel up at the top of this list opens the band.
            ScrollNote note;
            note.kind = ScrollNote::Kind::user;
            note.offset = m_lists[index]->offset();
            note.maxExtent = m_lists[index]->verticalScrollBar()->maximum();
            note.viewport = m_lists[index]->viewport();
            m_in.fold->logic().onScroll(note);
        }
    }
    remember();
}

// In short landscape this only asks the spy to scroll; the selection changes when the spy reports
// the section. A tab that is not shown is ignored.
void RankedTabs::go(RankedTab tab)
{
    const qsizetype at = m_in.tabs.indexOf(tab);
    if (at < 0)
        return;
    if (m_spy)
        m_spy->jumpTo(int(at));
    else
        select(int(at));
}

void RankedTabs::buildOrdinary()
{
    auto *box = tabsColumn(this);
    // The header above the pages: dragging it moves the band, taps reach the bar.
    auto *header = new QWidget;
    auto *hbox = tabsColumn(header);
    hbox->addWidget(new SheetGrip);
    m_noteBox = new QVBoxLayout;
    m_noteBox->setContentsMargins(0, 0, 0, 0);
    hbox->addLayout(m_noteBox);
    setNote(m_in.note);
    m_bar = new RankedTabBar(m_in.tabs, m_in.tournament, m_selected);
    auto *barArea = new QScrollArea;
    barArea->setObjectName(QStringLiteral("ranked-tab-bar-area"));
    barArea->setFrameShape(QFrame::NoFrame);
    barArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barArea->viewport()->setAutoFillBackground(false);
    barArea->setWidgetResizable(true);
    auto *barHolder = new QWidget;
    auto *barBox = new QHBoxLayout(barHolder);
    barBox->setContentsMargins(0, 0, 0, 0);
    barBox->addWidget(m_bar);
    clear_scroll::setContent(barArea, barHolder);
    barArea->setFixedHeight(m_bar->sizeHint().height());
    hbox->addWidget(barArea);
    connect(m_bar, &RankedTabBar::chosen, this, [this, barArea](int index) {
        select(index);
        // The margin is a whole tab width on either side of the tab's centre: for a tab 84 wide it
        // asks for 42 px beyond each edge, so part of the neighbours shows as well.
        barArea->ensureVisible(int(m_bar->tabRect(index).center().x()), 0, int(m_bar->tabRect(index).width()), 0);
    });
    // Without a fold there is no band to drag, and the header goes in as it is.
    QWidget *headerBox = m_in.fold ? static_cast<QWidget *>(m_in.fold->bandDrag(header)) : header;
    box->addWidget(headerBox);

    m_stack = new QStackedWidget;
    // Every per-page list gets exactly one entry per turn, so index i means the same tab in all of
    // them and in the stack.
    for (int i = 0; i < m_in.tabs.size(); ++i) {
        const RankedTab tab = m_in.tabs[i];
        auto *content = new QWidget;
        auto *col = tabsColumn(content, kTabPageGap);
        col->setContentsMargins(kTabSide, 4, kTabSide, kTabPageBottom);
        // The stretch stays last: buildNextView() inserts the views in front of it, which keeps a
        // short page at the top.
        col->addStretch(1);
        m_columns << col;
        m_views << QList<QWidget *>{};
        m_pageBuilt << false;
        m_pageAsked << false;
        m_pending << QList<ViewBuilder>{};
        m_made << QList<QWidget *>{};
        auto *list = new BandScrollArea;
        list->setObjectName(QStringLiteral("ranked-page-") + ranked_tabs::name(tab));
        list->setContent(content);
        m_lists << list;
        // Without a fold the value 0 counts as an open band, so a pull can always arm. The pages
        // share m_armed, since each new start note sets it afresh.
        auto *refresh = new TarvokRefresh(
            m_in.refresh, list, 0, [this](const ScrollNote &note) {
                return ranked_tabs::pullable(note, m_in.fold ? m_in.fold->value() : 0, m_armed);
            });
        auto *marker = new TabActive(i == m_selected, refresh);
        m_markers << marker;
        m_stack->addWidget(marker);
    }
    // The page in view is built now; the others, one view an event-loop turn, after the first frame.
    buildPage(m_selected);
    m_stack->setCurrentIndex(m_selected);
    if (m_in.fold && m_lists.value(m_selected))
        m_in.fold->wheelListener(m_lists[m_selected]);
    box->addWidget(m_stack, 1);
    // The bar scrolls only when it must: the tabs share the width otherwise.
    barArea->setWidgetResizable(true);
    // Not before the first frame: the turn that shows the page lays it out and paints it.
    afterFirstPaint(this, this, [this] { buildLater(); });
}

// Ends because each call of buildNextView() either takes one builder off the queue or marks the
// page as built. A page that is already complete is left alone.
void RankedTabs::buildPage(int index)
{
    if (index < 0 || index >= m_pageBuilt.size())
        return;
    while (!m_pageBuilt[index])
        buildNextView(index);
}

// The first call asks for the page's builders, and every call runs at most one. Three builders
// give false, false, true; a page with none is complete at once. A builder that is empty or
// returns null uses up its turn but adds no view.
bool RankedTabs::buildNextView(int index)
{
    if (m_pageBuilt[index])
        return true;
    if (!m_pageAsked[index]) {
        m_pageAsked[index] = true;
        if (m_in.page)
            m_pending[index] = m_in.page(m_in.tabs[index]);
    }
    if (!m_pending[index].isEmpty()) {
        // Taken off the queue before it runs, so a nested call cannot make the same view twice.
        const ViewBuilder make = m_pending[index].takeFirst();
        if (QWidget *view = make ? make() : nullptr) {
            // The number of views made so far is the next free place, which keeps the builders'
            // order. Null results are not counted and leave no gap.
            m_columns[index]->insertWidget(int(m_made[index].size()), view);
            m_made[index] << view;
        }
    }
    if (!m_pending[index].isEmpty())
        return false;
    m_pageBuilt[index] = true;
    m_views[index] = std::exchange(m_made[index], {});
    return true;
}

// Meant to run once, after the first paint; a second call would connect the timer again and make
// two views a turn.
void RankedTabs::buildLater()
{
    m_later.setSingleShot(true);
    m_later.setInterval(0);
    connect(&m_later, &QTimer::timeout, this, &RankedTabs::buildNextLater);
    m_later.start();
}

void RankedTabs::buildNextLater()
{
    // Goes by tab order and looks afresh each time, so a page that select() has completed
    // meanwhile is skipped. When none is left the timer is not started again and the chain ends.
    const qsizetype next = m_pageBuilt.indexOf(false);
    if (next < 0)
        return;
    if (buildNextView(int(next)) && next < m_in.keepOffsets.size()) {
        const int offset = m_in.keepOffsets[next];
        // One more turn lets the layout count the last view before the offset is set. The list is
        // the context object, so the call is dropped if the list is destroyed first.
        QTimer::singleShot(0, m_lists[next], [list = m_lists[next], offset] { list->verticalScrollBar()->setValue(offset); });
    }
    m_later.start();
}

// Unlike the ordinary layout, this makes all views at once, because every section is in the same
// list and the jumps need their positions. The markers and the per-page build lists stay empty.
void RankedTabs::buildShortLandscape()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *content = new QWidget;
    auto *col = tabsColumn(content);
    col->setContentsMargins(0, 0, 0, kTabListBottom);
    if (m_in.inlineCard)
        col->addWidget(m_in.inlineCard);
    auto *sheetTop = new QWidget;
    auto *topBox = tabsColumn(sheetTop);
    topBox->addWidget(new SheetGrip);
    m_noteBox = new QVBoxLayout;
    m_noteBox->setContentsMargins(0, 0, 0, 0);
    topBox->addLayout(m_noteBox);
    setNote(m_in.note);
    col->addWidget(new BandSheet(sheetTop));
    QList<RailSection> rail;
    for (int i = 0; i < m_in.tabs.size(); ++i) {
        const RankedTab tab = m_in.tabs[i];
        const bool tournament = m_in.tournament;
        auto *section = new QWidget;
        section->setObjectName(QStringLiteral("ranked-section-") + ranked_tabs::name(tab));
        auto *sbox = tabsColumn(section, kTabPageGap);
        sbox->setContentsMargins(kTabSide, kTabPageGap, kTabSide, 0);
        if (tab != RankedTab::attack && tab != RankedTab::defense) {
            auto *title = new TextLabel([tab, tournament] { return ranked_tabs::label(tab, tournament); },
                                        []() -> const TextStyle & { return Hub::title(kTabSectionTitle); });
            sbox->addWidget(title);
        }
        QList<QWidget *> views;
        for (const ViewBuilder &make : m_in.page ? m_in.page(tab) : QList<ViewBuilder>{}) {
            if (QWidget *view = make ? make() : nullptr) {
                sbox->addWidget(view);
                views << view;
            }
        }
        m_views << views;
        // The centring may wrap the section in another widget. From here on the widget that sits
        // in the column counts: the spy, the anchor and the rail entry must all use it, since its
        // position is the one in the list.
        QWidget *placed = m_in.centre ? m_in.centre(section, false) : section;
        m_sections << placed;
        col->addWidget(placed);
        RailSection entry;
        entry.label = [tab, tournament] { return ranked_tabs::label(tab, tournament); };
        entry.icon = ranked_tabs::icon(tab, tournament);
        if (tab == RankedTab::attack)
            entry.paintIcon = [](QPainter &p, const QRectF &r, const QColor &c) {
                // A 20 by 20 box around the middle of the given rectangle, whatever its size: a
                // centre at (28, 24) gives (18, 14) to (38, 34).
                const QRectF box(r.center().x() - 10, r.center().y() - 10, 20, 20);
                sword_icons::paintGrid(p, box, c);
            };
        entry.key = placed;
        rail << entry;
    }
    col->addStretch(1);

    auto *list = new BandScrollArea;
    list->setObjectName(QStringLiteral("ranked-landscape-list"));
    list->setContent(content);
    m_lists << list;
    // The spy turns scroll positions into section indices. A new index goes through select(), so
    // scrolling also moves the rail entry and stores the tab.
    m_spy = new SectionSpy(
        [this](int index) {
            if (index != m_selected)
                select(index);
        },
        this);
    m_spy->setKeys(m_sections);
    new SectionAnchor(list, m_sections);
    // Passes the list's scroll notes to the spy. The hook wraps the list, and the refresh widget
    // in turn wraps the hook.
    auto *hook = new ScrollNoteHook(list, [this](const ScrollNote &note) { return m_spy->onScroll(note); });
    auto *refresh = new TarvokRefresh(m_in.refresh, hook);

    // A rail click goes to the spy and not to select(), which would mark the entry without
    // scrolling to its section.
    m_rail = new SectionRail(rail, m_selected, [this](int index) { m_spy->jumpTo(index); });
    row->addWidget(m_rail);

    auto *right = new QWidget;
    auto *rbox = tabsColumn(right);
    rbox->addWidget(m_in.band);
    rbox->addWidget(new BandSheet(refresh, true), 1);
    row->addWidget(right, 1);

    // Section 0 needs no jump, as the list starts at the top.
    if (m_selected > 0) {
        // After the list's first frame, when its sections are shown and placed (a turn of the event
        // loop is not enough: the new layout's widgets are shown later in that turn).
        const int index = m_selected;
        afterFirstPaint(list->viewport(), this, [this, index] { m_spy->jumpTo(index, false); });
    }
}

} // namespace ranked_league_screen
