/*
 * Ties an engine to a native window through the hooks of Win32Window. onCreate() starts the engine
 * at the size of the client area, registers the plug-ins, embeds the view and asks for a frame,
 * whose callback shows the window. Messages go to the engine first and reach the base class only
 * if it did not handle them.
 */
#include "engine_window.h"

#include "plugin_registrant.h"

namespace {

// The engine's fixed name of the asset folder inside the application folder.
constexpr const char kAssetFolder[] = "app_assets";

} // namespace

// With "data" the library path becomes data\app.so. The entry point and the arguments stay empty
// for the caller to fill.
EngineProject EngineProject::fromDataFolder(const std::string &folder)
{
    EngineProject project;
    project.assetsPath = folder + "\\" + kAssetFolder;
    project.icuDataPath = folder + "\\icudtl.dat";
    project.aotLibraryPath = folder + "\\app.so";
    return project;
}

EngineWindow::EngineWindow(EngineProject project) : m_project(std::move(project)) {}

EngineWindow::~EngineWindow() { m_controller.reset(); }

bool EngineWindow::onCreate()
{
    // The base class goes first, as the client area measured below depends on its window.
    if (!Win32Window::onCreate())
        return false;
    const RECT frame = clientArea();
    m_controller = embedding::Controller::create(frame.right - frame.left, frame.bottom - frame.top,
                                                 m_project.assetsPath, m_project.icuDataPath,
                                                 m_project.aotLibraryPath, m_project.entrypoint,
                                                 m_project.arguments);
    if (!m_controller.engine() || !m_controller.view())
        return false;
    registerPlugins(m_controller);
    setChildContent(m_controller.nativeWindow());
    // Set before the redraw is requested, so that the resulting frame cannot pass without showing
    // the window.
    m_controller.setNextFrameCallback(&EngineWindow::onFirstFrame, this);
    m_controller.forceRedraw();
    return true;
}

void EngineWindow::onFirstFrame(void *self) { static_cast<EngineWindow *>(self)->show(); }

void EngineWindow::onDestroy() { m_controller.reset(); }

LRESULT EngineWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The controller is empty for messages that arrive before onCreate() has made it or after
    // onDestroy().
    if (m_controller) {
        intptr_t result = 0;
        if (m_controller.handleTopLevelMessage(window, message, wparam, lparam, &result))
            return static_cast<LRESULT>(result);
    }
    if (message == WM_FONTCHANGE && m_controller.engine())
        m_controller.reloadSystemFonts();
    return Win32Window::handleMessage(window, message, wparam, lparam);
}
