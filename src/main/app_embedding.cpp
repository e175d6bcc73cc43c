// The application library's one export: the embedding table that the programs use to create the
// application's view inside their window.

#include "core/app_arguments.h"
#include "core/async/worker.h"
#include "main/app_start.h"
#include "main/loop_gap_report.h"
#include "main/plugin_registry.h"
#include "main/preferences_file.h"
#include "main/startup_report.h"
#include "platform/file_preferences_store.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"
#include "runner/common/velloran_embedding.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/system_clipboard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <memory>

#if defined(_WIN32)
#define VELLORAN_EMBEDDING_EXPORT extern "C" __declspec(dllexport)
#else
#define VELLORAN_EMBEDDING_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Calls the next-frame callback once the view has drawn a frame with the application in it.
class FrameWatch : public QObject {
public:
    using QObject::QObject;

    VelloranCallback callback = nullptr;
    void *user = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && callback) {
            const VelloranCallback fire = callback;
            void *const target = user;
            callback = nullptr;
            // After the frame: the children paint within the same pass.
            QTimer::singleShot(0, this, [fire, target] { fire(target); });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The controller is the engine too: one application per view.
struct VelloranController {
    std::unique_ptr<PreferencesStore> preferences;
    PluginUrlLauncher launcher;
    std::unique_ptr<MainWindow> view;
    FrameWatch frames;
    bool ready = false;
    bool redrawPending = false;
    // Shared with the start under way, which outlives a controller destroyed meanwhile.
    std::shared_ptr<VelloranController *> self = std::make_shared<VelloranController *>(this);
    std::optional<QCoro::Task<void>> start;

    void drawFrame()
    {
        if (!ready) {
            redrawPending = true;
            return;
        }
        redrawPending = false;
        // A hidden view draws its frame off screen, so that its host can show it with content.
        if (view->isVisible())
            view->update();
        else
            view->grab();
    }
};

namespace {

VelloranController *asController(VelloranEngine *engine) { return reinterpret_cast<VelloranController *>(engine); }

QCoro::Task<void> startApplication(std::shared_ptr<VelloranController *> self)
{
    AppStartOptions options;
    options.window = (*self)->view.get();
    co_await AppStart::run(options);
    VelloranController *controller = *self;
    if (!controller)
        co_return;
    reportStartupIfAsked(controller->view.get());
    reportLoopGapsIfAsked(controller->view.get());
    controller->ready = true;
    if (controller->redrawPending)
        controller->drawFrame();
}

VelloranController *createController(int width, int height, const VelloranProject *project)
{
    // The program owns the application object and its event loop.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !project)
        return nullptr;
    QApplication::setOrganizationName(QStringLiteral("Velloran"));
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    QStringList arguments;
    for (int i = 0; i < project->argc; ++i)
        arguments.append(QString::fromUtf8(project->argv[i] ? project->argv[i] : ""));
    AppArguments::set(arguments);

    auto *controller = new VelloranController;
    controller->preferences = openUserPreferences();
    PreferencesStore::setInstance(controller->preferences.get());
    UrlLauncher::setCurrent(&controller->launcher);
    SystemClipboard::install();
    PluginRegistry::instance().clear();
    controller->view = std::make_unique<MainWindow>();
    controller->view->resize(width, height);
    controller->view->installEventFilter(&controller->frames);
    // Runs on by itself; it checks that the controller is still there after each wait.
    controller->start.emplace(startApplication(controller->self));
    return controller;
}

// Lets the work that the view's end starts (the lifecycle's last writes of the preferences) finish
// while the event loop's objects and the stores still exist: the program's loop has already ended.
void settlePendingWork()
{
    // A write takes a few turns: queued, run on a worker, completed back on the loop.
    for (int round = 0; round < 6; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        worker::waitForDone(500);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void destroyController(VelloranController *controller)
{
    if (!controller)
        return;
    if (controller->view) {
        controller->view->hide();
        settlePendingWork();
    }
    controller->view.reset();
    settlePendingWork();
    UrlLauncher::setCurrent(nullptr);
    PreferencesStore::setInstance(nullptr);
    PluginRegistry::instance().clear();
    *controller->self = nullptr;
    delete controller;
}

VelloranEngine *engine(VelloranController *controller)
{
    return reinterpret_cast<VelloranEngine *>(controller);
}

VelloranView *view(VelloranController *controller)
{
    return controller && controller->view ? reinterpret_cast<VelloranView *>(controller->view.get()) : nullptr;
}

intptr_t nativeWindow(VelloranView *view) { return reinterpret_cast<intptr_t>(view); }

VelloranRegistrar *registrar(VelloranEngine *, const char *pluginName)
{
    return pluginName ? PluginRegistry::instance().registrar(QByteArray(pluginName)) : nullptr;
}

void setMessageHandler(VelloranRegistrar *registrar, VelloranMessageHandler handler, void *user)
{
    if (!registrar)
        return;
    registrar->handler = handler;
    registrar->user = user;
}

void sendToApplication(VelloranRegistrar *registrar, const char *event, const char *argument)
{
    if (registrar && event)
        PluginRegistry::instance().receive(*registrar, QByteArray(event), QByteArray(argument ? argument : ""));
}

void setNextFrameCallback(VelloranEngine *engine, VelloranCallback callback, void *user)
{
    if (VelloranController *controller = asController(engine)) {
        controller->frames.callback = callback;
        controller->frames.user = user;
    }
}

void forceRedraw(VelloranController *controller)
{
    if (controller)
        controller->drawFrame();
}

// Qt reads the window system's messages itself.
int handleTopLevelMessage(VelloranController *, intptr_t, unsigned, uintptr_t, intptr_t, intptr_t *) { return 0; }

// Qt follows the system's font changes itself.
void reloadSystemFonts(VelloranEngine *) {}

unsigned monitorDpi(intptr_t monitor)
{
    const auto *screen = reinterpret_cast<const QScreen *>(monitor);
    return screen ? unsigned(qRound(screen->logicalDotsPerInch())) : 96;
}

// The standard streams are the process's own on this build.
void resyncOutputStreams() {}

const VelloranEmbedding kEmbedding{VELLORAN_EMBEDDING_VERSION,
                                   createController,
                                   destroyController,
                                   engine,
                                   view,
                                   nativeWindow,
                                   registrar,
                                   setMessageHandler,
                                   sendToApplication,
                                   setNextFrameCallback,
                                   forceRedraw,
                                   handleTopLevelMessage,
                                   reloadSystemFonts,
                                   monitorDpi,
                                   resyncOutputStreams};

} // namespace

VELLORAN_EMBEDDING_EXPORT const VelloranEmbedding *velloran_embedding() { return &kEmbedding; }
