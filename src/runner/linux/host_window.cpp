/*
 * Builds the main widget in two stages: the constructor sets colour and geometry, then create()
 * starts the engine, places its view inside as a child widget and asks for a frame. The window
 * stays hidden until the callback for that frame shows it. Engine calls go through the embedding
 * table, which is held by reference and must outlive the window.
 */
#include "host_window.h"

#include "plugins.h"
#include "runner/common/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <vector>

HostWindow::HostWindow(const VelloranEmbedding &embedding, QStringList arguments, LinkChannel &links)
    : m_embedding(embedding), m_arguments(std::move(arguments)), m_links(links)
{
    setWindowTitle(QStringLiteral("Velloran"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    const QPoint origin(runner::kWindowX, runner::kWindowY);
    // The screen under the window's origin decides the scale; screenAt gives null when no screen
    // covers that point.
    QScreen *screen = QGuiApplication::screenAt(origin);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const unsigned dpi = m_embedding.monitorDpi(reinterpret_cast<intptr_t>(screen));
    // A DPI of 0 counts as 96, since it would otherwise shrink the window to nothing. At 120 DPI
    // the scale is 1.25: x goes from 10 to 12 and the width from 1280 to 1600.
    const runner::WindowRect rect = runner::scaleForDpi(
        {runner::kWindowX, runner::kWindowY, runner::kWindowWidth, runner::kWindowHeight}, dpi ? dpi : 96);
    setGeometry(rect.x, rect.y, rect.width, rect.height);
    const runner::WindowRect smallest =
        runner::scaleForDpi({0, 0, runner::kMinWindowWidth, runner::kMinWindowHeight}, dpi ? dpi : 96);
    setMinimumSize(smallest.width, smallest.height);
}

HostWindow::~HostWindow()
{
    // ~QWidget deletes the children it still has, so the view is detached and left to the
    // controller, which is destroyed next.
    if (m_child)
        m_child->setParent(nullptr);
    if (m_controller)
        m_embedding.destroyController(m_controller);
}

bool HostWindow::create()
{
    std::vector<QByteArray> utf8;
    for (const QString &argument : std::as_const(m_arguments))
        utf8.push_back(argument.toUtf8());
    // argv only points into the byte arrays of utf8; both vectors live until create() returns.
    std::vector<const char *> argv;
    for (const QByteArray &argument : utf8)
        argv.push_back(argument.constData());
    const VelloranProject project{"data/app_assets", "data/icudtl.dat", "data/app.so", "", int(argv.size()),
                                  argv.data()};
    m_controller = m_embedding.createController(width(), height(), &project);
    VelloranEngine *engine = m_controller ? m_embedding.engine(m_controller) : nullptr;
    VelloranView *view = m_controller ? m_embedding.view(m_controller) : nullptr;
    // A controller that was created without an engine or view stays in m_controller, and the
    // destructor releases it.
    if (!engine || !view)
        return false;
    plugins::registerAll(m_embedding, engine, m_links);
    setChildContent(reinterpret_cast<QWidget *>(m_embedding.nativeWindow(view)));
    // The callback is set before the redraw is requested, so the frame that request produces finds
    // it in place.
    m_embedding.setNextFrameCallback(engine, &HostWindow::onFirstFrame, this);
    m_embedding.forceRedraw(m_controller);
    return true;
}

void HostWindow::onFirstFrame(void *self)
{
    auto *window = static_cast<HostWindow *>(self);
    window->show();
    // For the program's tests: the window closes as a user would close it.
    if (qEnvironmentVariableIsSet("VELLORAN_CLOSE_ON_FIRST_FRAME"))
        QTimer::singleShot(0, window, &QWidget::close);
}

void HostWindow::setChildContent(QWidget *content)
{
    m_child = content;
    content->setParent(this);
    content->setGeometry(rect());
    // setParent hides a widget, so it has to be shown again here.
    content->show();
    content->setFocus();
}

void HostWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}
