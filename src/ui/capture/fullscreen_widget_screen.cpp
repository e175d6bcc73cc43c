/*
 * Shows one built widget on a page of its own under a title bar. open() pushes a factory that
 * creates the screen and wraps it for usage tracking. The constructor lays out only the bar and an
 * empty scroll area; the content comes later, when the viewport's resize event passes through the
 * event filter into rebuild(). Each rebuild calls the builder with the available size and replaces
 * the previous content.
 */
#include "ui/capture/fullscreen_widget_screen.h"

#include "core/l10n.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Takes the role as a member pointer and reads the current palette on each call, so a repaint
// after a theme change picks up the new colour.
QColor fullscreenColor(QRgb AppPalette::*role)
{
    return AppPalette::color(AppPalette::current().*role);
}

// The bar's painted background.
class FullscreenBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), fullscreenColor(&AppPalette::surface)); }
};

} // namespace

FullscreenWidgetScreen::FullscreenWidgetScreen(TextFn title, Builder builder, TextFn subtitle, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)), m_builder(std::move(builder))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new FullscreenBar(this);
    m_bar->setFixedHeight(kBarHeight);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(8);
    auto close = [this] { HubPage::pop(this); };
    auto *back = new CardIconButton(QStringLiteral("arrow_back_rounded"), [] { return L10n::tr("Voltar", "Back", "Volver"); }, close,
                                    m_bar);
    m_back = back;
    bar->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // This stretch and the one after the labels centre the text in the bar, whether there is one
    // line or two.
    titles->addStretch(1);
    titles->addWidget(new TextLabel(m_title, []() -> const TextStyle & { return Hub::title(15); }, m_bar));
    if (m_subtitle) {
        auto *sub = new TextLabel(m_subtitle, []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }, m_bar);
        sub->setObjectName(QStringLiteral("fullscreen_subtitle"));
        titles->addWidget(sub);
    }
    titles->addStretch(1);
    bar->addLayout(titles, 1);
    m_close = new CardIconButton(QStringLiteral("close_rounded"), [] { return L10n::tr("Fechar", "Close", "Cerrar"); }, close, m_bar);
    bar->addWidget(m_close);
    column->addWidget(m_bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The holder keeps the size that rebuild() gives it, so content taller than the viewport
    // scrolls instead of being squeezed.
    m_scroll->setWidgetResizable(false);
    // An unfilled viewport lets the background painted by this widget show through.
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    // The viewport is watched rather than this widget because its size already leaves out the bar.
    // No content is built until its first resize event.
    m_scroll->viewport()->installEventFilter(this);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        update();
        m_bar->update();
    });
}

void FullscreenWidgetScreen::open(QWidget *context, Builder builder, TextFn title, TextFn subtitle)
{
    // The factory owns the callables and passes copies to the screen, so it does not depend on the
    // arguments of open() when it runs.
    auto pushed = HubPage::push(context, [builder = std::move(builder), title = std::move(title),
                                          subtitle = std::move(subtitle)]() -> QWidget * {
        auto *screen = new FullscreenWidgetScreen(title, builder, subtitle);
        auto *usage = new UsageScreen(QStringLiteral("fullscreen_chart"), screen);
        usage->setActive(true);
        usage->setLoading(false);
        usage->setResult(QStringLiteral("ok"));
        return usage;
    });
}

void FullscreenWidgetScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), fullscreenColor(&AppPalette::bg));
}

bool FullscreenWidgetScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The content is built for the area the scroll view really has.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        rebuild();
    return QWidget::eventFilter(watched, event);
}

void FullscreenWidgetScreen::rebuild()
{
    const QSize area = m_scroll->viewport()->size();
    // A viewport of 1000 × 700 gives the builder 984 × 684. Areas smaller than the padding are
    // held at 0, so the builder never gets a negative size.
    const QSize size(std::max(0, area.width() - 2 * kPadding), std::max(0, area.height() - 2 * kPadding));
    // An unchanged size keeps the existing content. If the content was destroyed or the builder
    // returned nothing, m_content is null and the builder runs again.
    if (size == m_builtFor && m_content)
        return;
    m_builtFor = size;
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *box = new QVBoxLayout(holder);
    box->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    QWidget *built = m_builder ? m_builder(size) : nullptr;
    if (built)
        box->addWidget(built);
    m_content = built;
    // The width is pinned to the viewport's, which leaves only the height for adjustSize() to
    // settle.
    holder->setFixedWidth(area.width());
    holder->adjustSize();
    holder->setFixedWidth(area.width());
    // takeWidget() hands ownership of the old holder back, so it has to be deleted here along with
    // the old content. On the first build it returns null and the delete does nothing.
    delete m_scroll->takeWidget();
    clear_scroll::setContent(m_scroll, holder);
}
