/*
 * Provides the common parts that ranked pages are put together from: framed cards, headings,
 * notes, empty and error views, paging and the layout of an enlarged chart. Texts and colours
 * mostly arrive as callbacks that are handed on to the labels and icons. The widgets build their
 * children once, in the constructor, and report back through the callbacks they were given; Pager,
 * for one, names the page wanted but does not move itself. TabActive marks a subtree as active or
 * not, and widgets below it find the marker by walking up their parents.
 */
#include "ui/ranked/ranked_shared.h"

#include "core/l10n.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_label.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace ranked_league_screen {

namespace {

constexpr int kCardPadH = 16;
constexpr int kCardPadV = 14;
constexpr int kCardGap = 10;

// The hub card surface behind a column.
class CardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The surface is painted by the frame itself, so the ChartCapture that Card may put around it
    // holds background and content in one widget.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card().paint(p, QRectF(rect()));
    }
};

// With maxLines at 0 the label keeps its own default for the number of lines.
TextLabel *makeLabel(TextFn text, TextLabel::StyleFn style, QWidget *parent, int maxLines = 0)
{
    auto *l = new TextLabel(std::move(text), std::move(style), parent);
    if (maxLines > 0)
        l->setMaxLines(maxLines);
    return l;
}

// An outlined pager button: Hub.outline border, Hub.text label and arrow.
class OutlinedButton : public QAbstractButton {
public:
    OutlinedButton(bool forward, QWidget *parent) : QAbstractButton(parent), m_forward(forward)
    {
        // Strong focus lets the button be reached with Tab as well as by a click.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString label() const
    {
        return m_forward ? L10n::tr("Próximas", "Next", "Siguiente") : L10n::tr("Anteriores", "Previous", "Anteriores");
    }
    QSize sizeHint() const override
    {
        // Room for the label, the 18 px arrow, the 6 px gap and 12 px of padding on each side. A
        // label 60.3 px wide gives 61 + 18 + 6 + 24 = 109. The same font must be used here and in
        // paintEvent, or the label would not fit.
        const qreal w = measureText(Hub::body(13, Hub::text(), 700), label()).width();
        return {int(std::ceil(w)) + 18 + 6 + 2 * 12, 36};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel puts the 1 px border on whole pixels and keeps it inside the
        // widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Hub::outline(), 1));
        p.setBrush(isDown() ? Hub::surfaceHi() : QColor(Qt::transparent));
        p.drawRoundedRect(r, 10, 10);
        const TextStyle &st = Hub::body(13, Hub::text(), 700);
        const qreal tw = measureText(st, label()).width();
        const qreal total = tw + 18 + 6;
        // Label, gap and arrow are centred as one group, so x is the left edge of whichever comes
        // first.
        qreal x = (width() - total) / 2;
        const QString arrow = m_forward ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back");
        if (!m_forward) {
            icons::paint(p, QRectF(x, 0, 18, height()), arrow, Hub::text(), 18);
            // Moves past the arrow and its gap, 18 + 6.
            x += 24;
        }
        // The extra pixel is slack for rounding in the measured width.
        drawText(p, QRectF(x, 0, tw + 1, height()), st, label(), Qt::AlignLeft | Qt::AlignVCenter);
        if (m_forward)
            icons::paint(p, QRectF(x + tw + 6, 0, 18, height()), arrow, Hub::text(), 18);
        // Drawn last, so that the ring lies over the border.
        if (m_focus->ringShown())
            focus_ring::paint(p, QRectF(rect()), 10);
    }

private:
    bool m_forward;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

} // namespace

// The card takes over the body and the actions it is given. Its tools exist when there is a
// maximize callback or the card is marked fullscreen, and that one flag decides on the actions,
// the maximize button and the capture wrapper together.
Card::Card(Fields f, QWidget *parent) : QWidget(parent), m_tools(bool(f.maximize) || f.fullscreen), m_body(f.body)
{
    // Created without a parent: it is adopted further down, by the capture wrapper or by the outer
    // layout.
    auto *frame = new CardFrame;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(kCardPadH, kCardPadV, kCardPadH, kCardPadV);
    column->setSpacing(kCardGap);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(makeLabel(f.title, [] { return std::cref(Hub::title(16)); }, frame));
    if (f.subtitle)
        titles->addWidget(makeLabel(f.subtitle, [] { return std::cref(Hub::caption()); }, frame));
    header->addLayout(titles, 1);
    if (m_tools) {
        for (QWidget *a : f.actions)
            header->addWidget(a, 0, Qt::AlignTop);
        m_buttons = new CardMaximizeButton(f.maximize, frame);
        header->addWidget(m_buttons, 0, Qt::AlignTop);
    } else {
        // Without tools the actions have no place in the header and would never get a parent, so
        // they are deleted here. A caller must not use its pointers to them after building such a
        // card.
        qDeleteAll(f.actions);
    }
    column->addLayout(header);
    // With fill the body takes all the spare height.
    if (m_body)
        column->addWidget(m_body, f.fill ? 1 : 0);
    // Otherwise the spare height goes below the body, which stays right under the header.
    if (!f.fill)
        column->addStretch(0);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_tools) {
        // An empty capture name is replaced by a fixed one, so the capture always has a name.
        m_capture = new ChartCapture(frame, f.captureName.isEmpty() ? QStringLiteral("velloran") : f.captureName);
        outer->addWidget(m_capture);
    } else {
        outer->addWidget(frame);
    }
    // Preferred, not Maximum: a card narrower than its natural width grows to its wrapped height.
    setSizePolicy(QSizePolicy::Preferred, f.fill ? QSizePolicy::Expanding : QSizePolicy::Preferred);
}

SectionTitle::SectionTitle(TextFn title, TextFn subtitle, const QString &icon, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(makeLabel(std::move(title), [] { return std::cref(Hub::title(18)); }, this, 1), 0, Qt::AlignBottom);
    TextLabel *sub = makeLabel(std::move(subtitle), [] { return std::cref(Hub::caption()); }, this, 1);
    // The ignored width keeps a long subtitle from claiming room: the title gets its natural width
    // first and the subtitle whatever is left.
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(sub, 1, Qt::AlignBottom);
    if (!icon.isEmpty())
        row->addWidget(new GlyphIcon(icon, 22, [] { return Hub::textDim(); }, this), 0, Qt::AlignBottom);
}

InfoLine::InfoLine(const QString &icon, TextFn text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new GlyphIcon(icon, 16, [] { return Hub::accent(); }, this), 0, Qt::AlignTop);
    // The stretch gives the text all the width beside the icon, which stays at the top when the
    // text wraps.
    row->addWidget(makeLabel(std::move(text), [] { return std::cref(Hub::body(12, Hub::text())); }, this), 1);
}

Empty::Empty(TextFn text, QWidget *parent) : QWidget(parent)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 12, 0, 12);
    m_label = makeLabel(std::move(text), [] { return std::cref(Hub::body(12, Hub::textDim())); }, this);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    box->addWidget(m_label);
}

// The stretches above and below centre the group vertically. An empty message gets no label, so no
// gap is left between the title and the button.
ErrorState::ErrorState(const QString &message, Action retry, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new GlyphIcon(QStringLiteral("cloud_off"), 48, [] { return Hub::textDim(); }, this), 0,
                      Qt::AlignHCenter);
    TextLabel *title = makeLabel([] { return L10n::tr("Não deu para carregar a liga.", "Could not load the league.",
                                                  "No se pudo cargar la liga."); },
                             [] { return std::cref(Hub::title(15)); }, this);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(title);
    if (!message.isEmpty()) {
        // The message is captured by copy, as the reference is valid only while the constructor
        // runs.
        m_message = makeLabel([message] { return message; }, [] { return std::cref(Hub::body(12)); }, this);
        m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(m_message);
    }
    auto *button = new HubFilledButton([] { return L10n::tr("Tentar de novo", "Try again", "Intentar de nuevo"); },
                                       [] { return Hub::accent(); }, [] { return Hub::onAccent(); },
                                       QStringLiteral("refresh"), this);
    // The callback is copied into the connection, which ends with this widget. An empty retry
    // leaves the button without effect.
    connect(button, &QAbstractButton::clicked, this, [retry] {
        if (retry)
            retry();
    });
    m_retry = button;
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

RankedPreparingNote::RankedPreparingNote(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // The same margins as in Card, so that the text lines up with that of the cards around it.
    row->setContentsMargins(kCardPadH, kCardPadV, kCardPadH, kCardPadV);
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(QStringLiteral("hourglass_top"), 20, [] { return Hub::info(); }, this), 0,
                   Qt::AlignTop);
    row->addWidget(makeLabel(&RankedPreparingNote::text, [] { return std::cref(Hub::body(12, Hub::text())); }, this), 1);
}

QString RankedPreparingNote::text()
{
    return L10n::tr(
        "Grupo em preparação: ninguém atacou ainda. A projeção usa a semana anterior de cada jogador (a média do grupo "
        "para quem não tem histórico) e supõe que todos usem todos os ataques. Ela se ajusta sozinha conforme as "
        "batalhas começam.",
        "Group in preparation: nobody has attacked yet. The projection uses each player's previous week (the group "
        "average for those without history) and assumes everyone uses all their attacks. It adjusts by itself as "
        "battles begin.",
        "Grupo en preparación: nadie ha atacado aún. La proyección usa la semana anterior de cada jugador (el promedio "
        "del grupo para quien no tiene historial) y supone que todos usan todos los ataques. Se ajusta sola cuando "
        "empiezan las batallas.");
}

void RankedPreparingNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Hub::card().paint(p, QRectF(rect()));
}

// The index counts from zero, and the buttons are chosen here once. With a count of 3, index 0 has
// only the next button, index 1 has both and index 2 only the previous one; a count of 0 or 1 has
// none.
Pager::Pager(int index, int count, PageFn onPage, QWidget *parent) : QWidget(parent), m_index(index), m_count(count)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A holder is made even when there is no button. Both sides thus keep the same share of the
    // row, and the position stays in the middle on the first and last page.
    auto slot = [&](QAbstractButton *b, int target) {
        auto *holder = new QWidget(this);
        auto *box = new QHBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        if (b) {
            b->setParent(holder);
            box->addWidget(b);
            // The target page is fixed when the button is built, so a click reports that page
            // whatever happened since.
            connect(b, &QAbstractButton::clicked, this, [onPage, target] {
                if (onPage)
                    onPage(target);
            });
        }
        return holder;
    };
    if (m_index > 0)
        m_previous = button(false);
    if (m_index < m_count - 1)
        m_next = button(true);
    row->addWidget(slot(m_previous, m_index - 1), 1, Qt::AlignLeft);
    TextLabel *position = makeLabel([this] { return positionText(); }, [] { return std::cref(Hub::body(12, Hub::text())); },
                                this, 1);
    position->setAlignment(Qt::AlignCenter);
    row->addWidget(position, 0, Qt::AlignCenter);
    QWidget *right = slot(m_next, m_index + 1);
    // The right holder fills its whole share of the row, so its layout has to push the button to
    // the outer edge.
    right->layout()->setAlignment(Qt::AlignRight);
    row->addWidget(right, 1);
}

QString Pager::positionText() const
{
    // Turned into counting from one: index 2 of 5 reads "3/5".
    return QString::number(m_index + 1) + QLatin1Char('/') + QString::number(m_count);
}

QAbstractButton *Pager::button(bool forward, QWidget *parent)
{
    return new OutlinedButton(forward, parent);
}

TabActive::TabActive(bool active, QWidget *child, QWidget *parent) : QWidget(parent), m_active(active)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (child)
        box->addWidget(child);
}

// Setting the same value again sends no signal. The field changes before the signal goes out, so a
// listener that asks for the state already sees the new one.
void TabActive::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}

// The search starts at the context itself, and the nearest marker decides alone, even if one
// further out says otherwise. Without a marker, or with a null context, the answer is true, so
// widgets used outside tabs count as active.
bool TabActive::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (const auto *marker = qobject_cast<const TabActive *>(w))
            return marker->isActive();
    }
    return true;
}

// Takes over the chart and the details. The body has no layout of its own: resizeEvent places the
// chart and the scroll area by hand.
ExpandedChartBody::ExpandedChartBody(QWidget *chart, QList<QWidget *> details, QWidget *parent)
    : QWidget(parent), m_chart(chart)
{
    m_chart->setParent(this);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the width of the scroll area, so the details only ever scroll vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    auto *box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    for (QWidget *d : details)
        box->addWidget(d);
    // Keeps details shorter than the area at its top.
    box->addStretch(1);
    scroll->setWidget(column);
    // The page's background shows through (setWidget turns the fill on).
    column->setAutoFillBackground(false);
    m_details = scroll;
}

// Both tests must pass. 800 × 600 is wide, as 800 > 690; 600 × 560 is not, as 600 < 644; 500 × 300
// has the shape but is under 560 px, too narrow for two columns.
bool ExpandedChartBody::wideFor(const QSize &size)
{
    return size.width() > 1.15 * size.height() && size.width() >= 560;
}

void ExpandedChartBody::resizeEvent(QResizeEvent *)
{
    const int w = width();
    const int h = height();
    m_wide = wideFor(size());
    if (m_wide) {
        // The details take 32% of the width, at most 280 px. At 800 px that is 256, the chart gets
        // 800 - 256 - 14 = 530 and the details start at 544; at 1000 px the cap holds and the
        // chart gets 706.
        const int side = int(std::min(0.32 * w, 280.0));
        const int chartWidth = std::max(0, w - side - 14);
        m_chart->setGeometry(0, 0, chartWidth, h);
        m_details->setGeometry(chartWidth + 14, 0, side, h);
    } else {
        const int natural = m_details->widget() ? m_details->widget()->sizeHint().height() : 0;
        // Stacked, the details get their natural height up to 38% of the body and scroll beyond
        // that. At a height of 800 the cap is 304: details of 200 leave the chart 800 - 200 - 10 =
        // 590, details of 500 leave it 486.
        const int detailHeight = std::min(int(0.38 * h), natural);
        // Without details the gap goes too, and the chart fills the body.
        const int chartHeight = std::max(0, h - detailHeight - (detailHeight > 0 ? 10 : 0));
        m_chart->setGeometry(0, 0, w, chartHeight);
        m_details->setGeometry(0, h - detailHeight, w, detailHeight);
    }
}

// The card is built anew for the fullscreen page, not moved there, so the one in the tab stays as
// it is. Only its width is fixed; the height is left to the card.
void openFullscreen(QWidget *context, std::function<QWidget *()> card, TextFn title, TextFn subtitle)
{
    FullscreenWidgetScreen::open(
        context,
        [card](QSize size) {
            QWidget *w = card();
            w->setFixedWidth(size.width());
            return w;
        },
        std::move(title), std::move(subtitle));
}

// Unlike openFullscreen, this fixes the height as well, so that the content fills the whole area
// offered.
void openChartFullscreen(QWidget *context, std::function<QWidget *()> content, TextFn title)
{
    FullscreenWidgetScreen::open(
        context,
        [content](QSize size) {
            QWidget *w = content();
            w->setFixedSize(size);
            return w;
        },
        std::move(title));
}

} // namespace ranked_league_screen
