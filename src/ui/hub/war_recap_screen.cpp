/*
 * Presents a war summary as a run of cards on one page, one card at a time, above a row of dots
 * and two buttons. Tap zones, dots and keys all end in go(), which asks m_state for the new page
 * and, if it accepts, calls showCard() to retarget the tint, the progress bar, the dots and the
 * stage together. The stage owns the current card and moves it with the m_swap controller, while
 * m_tint drives the page colour. Sizes flow the other way: a resize of the card area places the
 * scroll area and the zones, and the viewport's own resize then refits the stage. The content sits
 * inside a capture, whose scope saves the picture for the share button and hides the controls
 * while it works.
 */
#include "ui/hub/war_recap_screen.h"

#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "ui/capture/chart_capture.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/hub/war_detail_screen.h"
#include "ui/hub/war_recap_cards.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace war_recap_screen;

namespace {

constexpr int kRecapProgressHeight = 4;
constexpr int kRecapProgressGap = 4;
constexpr int kRecapHeaderTile = 36;
constexpr qreal kRecapHeaderTileRadius = 10;
constexpr int kRecapCloseSide = 40;
constexpr int kRecapDotsMs = 200;
constexpr int kRecapDotHeight = 8;
constexpr int kRecapDotWide = 22;
constexpr int kRecapDotGap = 6;
// Taller than the 8 px dots, so a tap up to 8 px above or below a dot still lands on it: (24 - 8)
// / 2 = 8.
constexpr int kRecapDotsHitHeight = 24;
constexpr qreal kRecapButtonRadius = 14;

// The page area under the header: fills itself with the animated tint.
class RecapContent : public QWidget {
public:
    explicit RecapContent(std::function<QColor()> color) : m_color(std::move(color)) {}

protected:
    // The colour is asked for on each paint, so a change of tint needs no more than an update() of
    // this widget.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color()); }

private:
    std::function<QColor()> m_color;
};

// One segment per card, of equal widths with small gaps; accent up to the current one.
class RecapProgress : public QWidget {
public:
    RecapProgress() { setFixedHeight(kRecapProgressHeight); }
    void set(int count, int current)
    {
        m_count = count;
        m_current = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With no cards there is nothing to draw, and the width below would divide by zero.
        if (m_count < 1)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The gaps are taken off first and the rest is shared out in fractions. With a width of
        // 320 and 4 cards, w = (320 - 4 * 3) / 4 = 77, and the segments start at 0, 81, 162 and
        // 243.
        const qreal w = (width() - kRecapProgressGap * (m_count - 1)) / qreal(m_count);
        for (int i = 0; i < m_count; ++i) {
            p.setBrush(i <= m_current ? Hub::accent() : recapWhite(0.22));
            p.drawRoundedRect(QRectF(i * (w + kRecapProgressGap), 0, w, height()), height() / 2.0, height() / 2.0);
        }
    }

private:
    int m_count = 0;
    int m_current = 0;
};

// The row of dots: the current one a 22 × 8 accent pill, the others 8 × 8 white at 30 %; size and
// colour move over 200 ms. A tap on a dot (or its gap half) asks for its card.
class RecapDots : public QWidget {
public:
    explicit RecapDots(std::function<void(int)> onTap) : m_onTap(std::move(onTap))
    {
        setFixedHeight(kRecapDotsHitHeight);
        setCursor(Qt::PointingHandCursor);
        m_move = new AnimationController(kRecapDotsMs, this);
        m_move->setFollowsReducedMotion(false);
        // 1 is the resting value: the dots stand at their target until set() starts a move.
        m_move->setValue(1);
        connect(m_move, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    }
    void set(int count, int current, bool animate)
    {
        // Read the old m_current before it is overwritten below, since it is the dot that shrinks.
        // Without animation both ends name the same dot, so there is nothing to blend.
        m_from = animate ? m_current : current;
        m_count = count;
        m_current = current;
        if (animate) {
            m_move->setValue(0);
            m_move->animateTo(1, kRecapDotsMs, anim::Curve::easeOut);
        } else {
            m_move->setValue(1);
        }
        update();
    }
    // The dots' rectangles at the current point of the move, centred.
    QList<QRectF> dotRects() const
    {
        const qreal t = m_move->value();
        QList<qreal> widths;
        qreal total = 0;
        for (int i = 0; i < m_count; ++i) {
            // Each dot blends from its width before the move to its width after it. Going from dot
            // 0 to dot 1 of 4, halfway through, the widths are 15, 15, 8 and 8. One dot loses what
            // the other gains, so the total stays 46 plus 18 of gaps and the row does not shift
            // while it moves.
            const qreal a = i == m_from ? kRecapDotWide : kRecapDotHeight;
            const qreal b = i == m_current ? kRecapDotWide : kRecapDotHeight;
            widths.append(anim::lerp(a, b, t));
            total += widths.last();
        }
        // The max keeps an empty row from counting a negative gap.
        total += kRecapDotGap * std::max(0, m_count - 1);
        QList<QRectF> out;
        qreal x = (width() - total) / 2;
        const qreal y = (height() - kRecapDotHeight) / 2.0;
        for (qreal w : widths) {
            out.append(QRectF(x, y, w, kRecapDotHeight));
            x += w + kRecapDotGap;
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal t = m_move->value();
        const QList<QRectF> rects = dotRects();
        for (int i = 0; i < rects.size(); ++i) {
            // Colour follows the same two indices and the same progress as the widths in
            // dotRects(), so a dot turns accent exactly as it grows.
            const QColor a = i == m_from ? Hub::accent() : recapWhite(0.30);
            const QColor b = i == m_current ? Hub::accent() : recapWhite(0.30);
            p.setBrush(mixColors(a, b, t));
            p.drawRoundedRect(rects[i], kRecapDotHeight / 2.0, kRecapDotHeight / 2.0);
        }
    }
    // A plain QWidget ignores the press, which would send the matching release to a parent instead
    // of here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Hits are tested against the rectangles of this moment, so a tap during a move matches
        // what is on screen.
        const QList<QRectF> rects = dotRects();
        const qreal x = event->position().x();
        for (int i = 0; i < rects.size(); ++i) {
            // Half a gap on each side makes neighbouring zones touch. An 8 px dot at 100 takes 97
            // to 111 and the next one, at 114, takes 111 to 125. The half-open test below gives x
            // = 111 to the second dot, so no position belongs to two dots. Height is not tested,
            // so the whole row counts.
            const QRectF hit = rects[i].adjusted(-kRecapDotGap / 2.0, 0, kRecapDotGap / 2.0, 0);
            if (x >= hit.left() && x < hit.right()) {
                if (m_onTap)
                    m_onTap(i);
                return;
            }
        }
    }

private:
    std::function<void(int)> m_onTap;
    AnimationController *m_move;
    int m_count = 0;
    int m_current = 0;
    int m_from = 0;
};

// Whether a key runs a focused control.
bool recapActivates(const QKeyEvent *event)
{
    const int key = event->key();
    // Repeats of a held key are refused, so holding Return does not run through the cards.
    return !event->isAutoRepeat() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

// A transparent tap zone over the card area, announced as a button; the wheel scrolls the card.
// Tab stops on it and Space or Return steps, with the focus ring around the zone.
class RecapTapZone : public QAbstractButton {
public:
    static constexpr qreal kRingRadius = 16;

    RecapTapZone(std::function<QString()> label, QScrollArea *scroll, QWidget *parent)
        : QAbstractButton(parent), m_label(std::move(label)), m_scroll(scroll)
    {
        // Tab can focus the zone but a click does not, so tapping through the cards leaves the
        // focus where it was.
        setFocusPolicy(Qt::TabFocus);
        retranslate();
        connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { retranslate(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Nothing else is painted here, which lets the card below show through the zone.
        if (!m_focus->ringShown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        focus_ring::paint(p, QRectF(rect()), kRingRadius);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Space is the button's own; Return steps as well.
        if (recapActivates(event) && event->key() != Qt::Key_Space) {
            event->accept();
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // The zone lies over the scroll area and receives the wheel first. Passing the event to
        // the viewport is what keeps a tall card scrollable.
        if (m_scroll)
            QCoreApplication::sendEvent(m_scroll->viewport(), event);
    }

private:
    void retranslate() { setAccessibleName(m_label()); }

    std::function<QString()> m_label;
    // Guarded because the scroll area is an older sibling under the same parent, so it is deleted
    // before the zones are.
    QPointer<QScrollArea> m_scroll;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// A painted button of the recap that the keyboard reaches: Tab stops on it, Space or Return runs
// it, and the keyboard focus draws the ring on its edge.
class RecapKeyBox : public PaintedBox {
public:
    RecapKeyBox(ColorFn fill, qreal radius, ColorFn border, TapFn onTap)
        : PaintedBox(std::move(fill), radius, std::move(border), 1, std::move(onTap))
    {}
};

// Holds the card in the scroll view: as wide as the view, centred vertically when shorter. During
// a change the old card's picture fades out where it was while the new card fades in, sliding up.
class RecapStage : public QWidget {
public:
    explicit RecapStage(AnimationController *swap) : m_swap(swap)
    {
        // Every tick of the swap goes through place(), which sets both the position and the
        // opacity of the new card.
        connect(m_swap, &AnimationController::valueChanged, this, [this] { place(); });
        connect(m_swap, &AnimationController::finished, this, [this] {
            // The old picture is dropped once it has faded out. Clearing the effect also deletes
            // it, so the settled card paints directly again instead of through an offscreen
            // picture.
            m_leaving = QPixmap();
            if (m_card)
                m_card->setGraphicsEffect(nullptr);
            update();
        });
    }
    QWidget *card() const { return m_card; }
    void setCard(QWidget *card, bool animate)
    {
        if (m_card && animate) {
            // The picture and its place must be taken before the delete below, as they are all
            // that remains of the old card during the fade.
            m_leaving = m_card->grab();
            m_leavingRect = m_card->geometry();
        } else {
            m_leaving = QPixmap();
        }
        delete m_card;
        m_card = card;
        // The stage takes ownership here. Reparenting hides a widget, hence the explicit show()
        // further down.
        card->setParent(this);
        if (animate) {
            // The effect goes on before the value is reset, so that place() finds it and can make
            // the card transparent from the start of the change.
            m_card->setGraphicsEffect(new QGraphicsOpacityEffect(m_card));
            m_swap->setValue(0);
            m_swap->animateTo(1, WarRecapScreen::kSwapMs, anim::Curve::linear);
        } else {
            m_swap->setValue(1);
        }
        m_card->show();
        place();
    }
    // Width of the view, height at least the view's.
    void fit(const QSize &view)
    {
        m_view = view;
        place();
    }
    int cardHeight(int width) const
    {
        if (!m_card)
            return 0;
        // Wrapped text grows taller as the card gets narrower, so a layout that depends on width
        // is asked for its height at this very width. Other cards use their size hint.
        if (QLayout *l = m_card->layout(); l && l->hasHeightForWidth())
            return l->totalHeightForWidth(width);
        return m_card->sizeHint().height();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_leaving.isNull())
            return;
        QPainter p(this);
        // The opposite of the new card's opacity: at 0.25 the old picture shows at 0.75 and the
        // new card at 0.25. The stage paints beneath its children, so the old picture lies under
        // the new card.
        p.setOpacity(1 - m_swap->value());
        p.drawPixmap(m_leavingRect.topLeft(), m_leaving);
    }

private:
    void place()
    {
        const int w = m_view.width();
        const int h = cardHeight(w);
        // A short card gets the full view to be centred in, a tall one makes the stage scroll. In
        // a view 600 high, a card of 400 sits at (600 - 400) / 2 = 100. A card of 900 makes the
        // stage 900 high and sits at 0.
        const int stageHeight = std::max(m_view.height(), h);
        if (size() != QSize(w, stageHeight))
            resize(w, stageHeight);
        if (m_card) {
            const qreal t = m_swap->value();
            // The offset below the final place is a share of the card's own height and shrinks to
            // 0 as the swap reaches 1.
            const int slide = int(std::lround((1 - t) * WarRecapScreen::kSlideShare * h));
            m_card->setGeometry(0, (stageHeight - h) / 2 + slide, w, h);
            if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect()))
                fade->setOpacity(t);
        }
        update();
    }

    AnimationController *m_swap;
    QPointer<QWidget> m_card;
    QPixmap m_leaving;
    QRect m_leavingRect;
    QSize m_view;
};

// The 52 × 52 outlined details button: a list icon in a white 25 % border.
PaintedBox *recapDetailsButton(std::function<void()> onTap)
{
    auto *box = new RecapKeyBox([] { return QColor(Qt::transparent); }, kRecapButtonRadius,
                                [] { return recapWhite(0.25); }, std::move(onTap));
    box->setFixedSize(WarRecapScreen::kButtonHeight, WarRecapScreen::kButtonHeight);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new GlyphIcon(QStringLiteral("list"), 24, [] { return recapWhite(); }), 0, Qt::AlignCenter);
    return box;
}

// A child that keeps its place in the layout while hidden.
void recapRetainWhenHidden(QWidget *w)
{
    // setBusy() hides such widgets during a capture. Keeping their space stops the layout from
    // reflowing, so the card area holds its size and the card does not jump.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

void recapSetTooltip(QWidget *w, std::function<QString()> text)
{
    // An icon button has no text of its own, so the same words serve as its accessible name. Using
    // w as the context of the connection below ends it when w is destroyed, so the captured
    // pointer is not used afterwards.
    auto apply = [w, text] {
        w->setToolTip(text());
        w->setAccessibleName(text());
    };
    apply();
    QObject::connect(&UiEvents::instance(), &UiEvents::languageChanged, w, apply);
}

} // namespace

WarRecapScreen::WarRecapScreen(RecentClanWar clanWar, QString playerName, QString playerTag,
                               RecentPlayerWar playerWar, StatsRepository *repository, QWidget *parent)
    : QWidget(parent), m_state(std::move(clanWar), std::move(playerName), std::move(playerTag), std::move(playerWar)),
      m_repository(repository)
{
    setObjectName(QStringLiteral("war-recap"));
    m_swap = new AnimationController(kSwapMs, this);
    m_swap->setFollowsReducedMotion(false);
    m_tint = new AnimationController(kTintMs, this);
    m_tint->setFollowsReducedMotion(false);
    m_tint->setValue(1);

    m_content = new RecapContent([this] { return pageColor(); });
    m_content->setObjectName(QStringLiteral("war-recap-content"));
    connect(m_tint, &AnimationController::valueChanged, m_content, qOverload<>(&QWidget::update));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPadH, kPadTop, kPadH, kPadBottom);
    column->setSpacing(12);

    auto *progress = new RecapProgress;
    m_progress = progress;
    column->addWidget(progress);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *tile = new PaintedBox([] { return Hub::accent(); }, kRecapHeaderTileRadius);
    tile->setFixedSize(kRecapHeaderTile, kRecapHeaderTile);
    auto *tileBox = new QVBoxLayout(tile);
    tileBox->setContentsMargins(0, 0, 0, 0);
    tileBox->addWidget(new GlyphIcon(QStringLiteral("bar_chart"), 22, [] { return Hub::onAccent(); }), 0,
                       Qt::AlignCenter);
    header->addWidget(tile, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(new TextLabel([] { return QStringLiteral("Velloran"); },
                                    []() -> const TextStyle & { return Hub::title(16, recapWhite()); }));
    // Copies, so the label can build its text again without reaching back into the page.
    const RecentClanWar clan = m_state.clanWar();
    const RecentPlayerWar player = m_state.playerWar();
    auto *subtitle = new TextLabel([clan, player] { return headerSubtitle(clan, player); },
                                   []() -> const TextStyle & { return Hub::body(12, recapWhite(0.70)); });
    subtitle->setMaxLines(1);
    subtitle->setObjectName(QStringLiteral("war-recap-subtitle"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *close = new RecapKeyBox([] { return QColor(Qt::transparent); }, kRecapCloseSide / 2.0, {},
                                  [this] { HubPage::pop(this); });
    close->setFixedSize(kRecapCloseSide, kRecapCloseSide);
    auto *closeBox = new QVBoxLayout(close);
    closeBox->setContentsMargins(0, 0, 0, 0);
    closeBox->addWidget(new GlyphIcon(QStringLiteral("close"), 24, [] { return recapWhite(); }), 0, Qt::AlignCenter);
    recapSetTooltip(close, [] { return L10n::tr("Fechar", "Close", "Cerrar"); });
    recapRetainWhenHidden(close);
    m_close = close;
    header->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // No layout here: the scroll area and the two tap zones overlap, so eventFilter() places them
    // whenever this widget is resized.
    m_cardArea = new QWidget;
    m_cardArea->setObjectName(QStringLiteral("war-recap-card-area"));
    m_scroll = new QScrollArea(m_cardArea);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The stage works out its own size in place(). A resizable setting would let the scroll area
    // size it as well, and the two would compete.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *stage = new RecapStage(m_swap);
    m_stage = stage;
    m_scroll->setWidget(stage);
    // setWidget turns the fill on; the card lies on the page's tint.
    stage->setAutoFillBackground(false);
    // The viewport is watched, not the scroll area, because its size leaves out a visible scroll
    // bar and is the width the card really has.
    m_scroll->viewport()->installEventFilter(this);
    m_previous = new RecapTapZone([] { return L10n::tr("Cartão anterior", "Previous card", "Tarjeta anterior"); },
                                  m_scroll, m_cardArea);
    m_previous->setObjectName(QStringLiteral("war-recap-previous"));
    m_next = new RecapTapZone([] { return L10n::tr("Próximo cartão", "Next card", "Siguiente tarjeta"); }, m_scroll,
                              m_cardArea);
    m_next->setObjectName(QStringLiteral("war-recap-next"));
    // The page is read at the time of the click, and a step past either end is left for m_state to
    // judge in go().
    connect(m_previous, &QAbstractButton::clicked, this, [this] { go(m_state.page() - 1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { go(m_state.page() + 1); });
    m_cardArea->installEventFilter(this);
    column->addWidget(m_cardArea, 1);

    m_controls = new QWidget;
    m_controls->setObjectName(QStringLiteral("war-recap-controls"));
    recapRetainWhenHidden(m_controls);
    auto *controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    m_dots = new RecapDots([this](int i) { go(i); });
    m_dots->setObjectName(QStringLiteral("war-recap-dots"));
    controls->addWidget(m_dots);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *share = new HubFilledButton([] {
        return L10n::tr("Mandar no grupo do clã", "Send to the clan group", "Enviar al grupo del clan");
    }, [] { return Hub::accent(); }, [] { return Hub::onAccent(); }, QStringLiteral("share"));
    share->setFixedHeight(kButtonHeight);
    share->setObjectName(QStringLiteral("war-recap-share"));
    connect(share, &QAbstractButton::clicked, this, [share] {
        // The scope is looked up on the click because the button is not inside a capture yet at
        // this point of the constructor; m_capture wraps the content further down.
        if (ChartCaptureScope *scope = ChartCaptureScope::maybeOf(share))
            scope->save();
    });
    m_share = share;
    buttons->addWidget(share, 1);
    auto *details = recapDetailsButton([this] { openDetail(); });
    details->setObjectName(QStringLiteral("war-recap-details"));
    recapSetTooltip(details, [] { return L10n::tr("Detalhes da guerra", "War details", "Detalles de la guerra"); });
    m_details = details;
    // The detail page needs the repository; the product always hands one in.
    details->setVisible(repository != nullptr);
    buttons->addWidget(details);
    controls->addLayout(buttons);
    column->addWidget(m_controls);

    m_capture = new ChartCapture(m_content, QStringLiteral("tarvok-war-summary"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_capture);
    connect(m_capture->scope(), &ChartCaptureScope::capturingChanged, this, [this](bool busy) { setBusy(busy); });
    // A rebuild of the current card, without a move, brings in the new colours and works out the
    // page tint again for the theme. The page number stays as it is.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { showCard(false); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] { showCard(false); });

    m_tintTo = m_tintFrom = war_recap_screen::pageTint(m_state.cards().value(m_state.page()).tint);
    showCard(false);
}

WarRecapScreen::~WarRecapScreen() = default;

QCoro::Task<void> WarRecapScreen::show(QWidget *context, RecentClanWar clanWar, QString playerName, QString playerTag,
                                       RecentPlayerWar playerWar, StatsRepository *repository)
{
    // The page may be built after this call, so the repository is held by a guarded pointer. If it
    // is deleted before then, build() receives null and the details button stays hidden.
    QPointer<StatsRepository> repo(repository);
    // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
    std::function<QWidget *()> builder = [clanWar = std::move(clanWar), playerName = std::move(playerName),
                                          playerTag = std::move(playerTag), playerWar = std::move(playerWar), repo] {
        return build(clanWar, playerName, playerTag, playerWar, repo);
    };
    QCoro::Task<QVariant> pushed = HubPage::push(context, std::move(builder));
    // Finishes when the pushed page's task does; the result it carries is dropped.
    co_await std::move(pushed);
}

void WarRecapScreen::open(QWidget *context, RecentClanWar clanWar, QString playerName, QString playerTag,
                          RecentPlayerWar playerWar, StatsRepository *repository)
{
    QPointer<StatsRepository> repo(repository);
    // Same builder as in show(), for callers that do not wait for the page to close.
    HubPage::open(context, [clanWar = std::move(clanWar), playerName = std::move(playerName),
                            playerTag = std::move(playerTag), playerWar = std::move(playerWar), repo] {
        return build(clanWar, playerName, playerTag, playerWar, repo);
    });
}

QWidget *WarRecapScreen::build(RecentClanWar clanWar, QString playerName, QString playerTag,
                               RecentPlayerWar playerWar, StatsRepository *repository)
{
    // The caller gets the usage wrapper, not the recap page itself, which is handed to that
    // wrapper.
    auto *page = new WarRecapScreen(std::move(clanWar), std::move(playerName), std::move(playerTag),
                                    std::move(playerWar), repository);
    auto *usage = new UsageScreen(QStringLiteral("war_recap"), page);
    usage->setActive(true);
    // All the data came in with the call, so the screen is reported as loaded with a good result
    // at once.
    usage->setLoading(false);
    usage->setResult(QStringLiteral("ok"));
    return usage;
}

void WarRecapScreen::go(int i)
{
    // A refused page leaves everything as it is, so nothing is rebuilt or animated.
    if (m_state.go(i))
        showCard(true);
}

QColor WarRecapScreen::pageColor() const
{
    // Works at rest and in the middle of a change alike, which lets showCard() use it as the start
    // of the next change.
    return mixColors(m_tintFrom, m_tintTo, m_tint->value());
}

QWidget *WarRecapScreen::buildCard(const RecapCardEntry &entry) const
{
    // Returns a widget in every case, because showCard() uses the result without a null check. A
    // standout entry without a member breaks out of the switch and gets the blank widget at the
    // end. The new card has no parent until the stage adopts it.
    switch (entry.kind) {
    case RecapCardKind::result:
        return resultCard(m_state.clanWar());
    case RecapCardKind::standout:
        if (const auto member = m_state.standout())
            return standoutCard(*member, m_state.standoutIsYou());
        break;
    case RecapCardKind::you:
        return youCard(m_state.playerWar(), m_state.playerName());
    case RecapCardKind::roster:
        return rosterCard(m_state.clanWar(), m_state.playerTag());
    }
    return new QWidget;
}

void WarRecapScreen::showCard(bool animate)
{
    const QList<RecapCardEntry> cards = m_state.cards();
    const int page = m_state.page();
    // The index is not checked, so m_state must offer at least one card and keep its page within
    // the list.
    const RecapCardEntry &entry = cards[page];
    const QColor tint = war_recap_screen::pageTint(entry.tint);
    if (animate) {
        // Must come before the target and the progress change. If a second step arrives while the
        // tint is still moving, the new move starts from the colour now on screen instead of
        // jumping to the end of the first one.
        m_tintFrom = pageColor();
        m_tintTo = tint;
        m_tint->setValue(0);
        m_tint->animateTo(1, kTintMs, anim::Curve::linear);
    } else {
        m_tintFrom = m_tintTo = tint;
        m_tint->setValue(1);
    }
    m_content->update();
    // The casts here and below rely on the constructor having stored exactly these types in the
    // members.
    static_cast<RecapProgress *>(m_progress)->set(int(cards.size()), page);
    static_cast<RecapDots *>(m_dots)->set(int(cards.size()), page, animate);

    QWidget *card = buildCard(entry);
    // A name given by the card's builder is kept; the general one fills in when there is none.
    card->setObjectName(card->objectName().isEmpty() ? QStringLiteral("war-recap-card") : card->objectName());
    auto *stage = static_cast<RecapStage *>(m_stage);
    // The very first card has nothing to replace, so it appears without a fade. From here the
    // stage owns the card and deletes it at the next setCard().
    stage->setCard(card, animate && stage->card());
    m_card = card;
    // The scroll position belongs to the view, not the card, so without this a new card could open
    // partly scrolled down.
    m_scroll->verticalScrollBar()->setValue(0);
}

void WarRecapScreen::setBusy(bool busy)
{
    m_close->setVisible(!busy);
    m_controls->setVisible(!busy);
}

// Without a repository this does nothing, in line with the button being hidden then.
void WarRecapScreen::openDetail()
{
    // The player view: the player's war only, no clan war and no callbacks; above the recap.
    if (m_repository)
        WarDetailScreen::show(this, m_state.playerWar(), *m_repository, m_state.playerName(), m_state.playerTag());
}

void WarRecapScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

bool WarRecapScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes arrive in a chain: the card area's sets the scroll area's geometry, which resizes
    // the viewport, whose own event then fits the stage to the final size.
    if (event->type() == QEvent::Resize) {
        if (watched == m_cardArea) {
            const QRect area = m_cardArea->rect();
            m_scroll->setGeometry(area);
            // Both zones use the one rounded split, so they meet with no gap or overlap: if it
            // comes to 100 in an area 360 wide, the next zone starts at 100 and is 260 wide.
            const int split = int(std::lround(area.width() * kPreviousZoneShare));
            m_previous->setGeometry(0, 0, split, area.height());
            m_next->setGeometry(split, 0, area.width() - split, area.height());
            // The zones must stay above the scroll area, or the card would take the taps.
            m_previous->raise();
            m_next->raise();
        } else if (watched == m_scroll->viewport()) {
            static_cast<RecapStage *>(m_stage)->fit(m_scroll->viewport()->size());
        }
    }
    // The event is watched but not consumed, so the widgets still handle their own resize.
    return QWidget::eventFilter(watched, event);
}

void WarRecapScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without a capture around it the share button has nothing to run.
    m_share->setEnabled(ChartCaptureScope::maybeOf(m_share) != nullptr);
}
