/*
 * Wraps one native top-level window in a C++ object and routes the system's messages to it.
 * createWindow hands the object to CreateWindowExW, windowProcedure stores that pointer in the
 * window's user data on WM_NCCREATE, and later messages reach the virtual handleMessage through
 * it. The window class is shared by the whole process, so a static count of live objects and a
 * registered flag decide when it comes and goes. Subclasses add their content through onCreate,
 * onDestroy and setChildContent.
 */
#include "win32_window.h"

#include "resource.h"

#include "../common/window_geometry.h"
#include "embedding_loader.h"

#include <dwmapi.h>

namespace {

constexpr const wchar_t kWindowClassName[] = L"RUNNER_WIN32_WINDOW";
constexpr const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD kImmersiveDarkMode = 20;

// Looks the function up at run time because older Windows versions do not export it; there the
// call is skipped and the window still opens. The system expects this call while WM_NCCREATE is
// being handled.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Enable = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<Enable>(reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

} // namespace

int Win32Window::s_liveWindows = 0;
bool Win32Window::s_classRegistered = false;

Win32Window::Win32Window() { ++s_liveWindows; }

Win32Window::~Win32Window()
{
    // The count drops before destroyWindow, which unregisters the class only at zero. The virtual
    // onDestroy called from here is this class's own, so a subclass with cleanup to do must call
    // destroyWindow in its own destructor.
    --s_liveWindows;
    destroyWindow();
}

const wchar_t *Win32Window::windowClass()
{
    if (!s_classRegistered) {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClassName;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.hIcon = LoadIcon(wc.hInstance, MAKEINTRESOURCE(IDI_APP_ICON));
        // Black until the engine's first frame covers it.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszMenuName = nullptr;
        wc.lpfnWndProc = windowProcedure;
        RegisterClassW(&wc);
        s_classRegistered = true;
    }
    return kWindowClassName;
}

void Win32Window::unregisterWindowClass()
{
    UnregisterClassW(kWindowClassName, nullptr);
    s_classRegistered = false;
}

bool Win32Window::createWindow(const std::wstring &title, const WindowPoint &origin, const WindowSize &size)
{
    // A second call replaces the earlier window. This also means onDestroy runs once before the
    // first window exists.
    destroyWindow();
    const wchar_t *cls = windowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const unsigned dpi = embedding::monitorDpi(monitor);
    const runner::WindowRect rect =
        runner::scaleForDpi({origin.x, origin.y, size.width, size.height}, dpi);

    // The style has no WS_VISIBLE, so content can be attached before show(). The last argument
    // returns in WM_NCCREATE's CREATESTRUCT, which is how m_window is already set when this call
    // returns.
    HWND window = CreateWindowExW(0, cls, title.c_str(), WS_OVERLAPPEDWINDOW, rect.x, rect.y, rect.width,
                                  rect.height, nullptr, nullptr, GetModuleHandle(nullptr), this);
    if (!window)
        return false;
    applySystemTheme(window);
    // If onCreate refuses, the result is false but the native window still exists until
    // destroyWindow runs.
    return onCreate();
}

bool Win32Window::show() { return ShowWindow(m_window, SW_SHOWNORMAL) != 0; }

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages sent before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no object in the
    // user data and get the default handling.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCT *>(lparam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->m_window = window;
    } else if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtr(window, GWLP_USERDATA))) {
        return self->handleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first so that the nested destroyWindow does not call DestroyWindow on a window
        // already going away. When destroyWindow started this, onDestroy runs a second time here,
        // so overrides must tolerate repeated calls.
        m_window = nullptr;
        destroyWindow();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        auto *suggested = reinterpret_cast<RECT *>(lparam);
        // The system suggests a rectangle already scaled for the new DPI. The resize leads to
        // WM_SIZE, which refits the child.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_child) {
            const RECT area = clientArea();
            MoveWindow(m_child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lparam);
        const unsigned dpi = embedding::monitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
        const runner::WindowRect smallest =
            runner::scaleForDpi({0, 0, runner::kMinWindowWidth, runner::kMinWindowHeight}, dpi ? dpi : 96);
        // The minimum applies to the client area, while ptMinTrackSize limits the whole window, so
        // the frame is added around it. A DPI of 0 counts as 96, the unscaled value.
        RECT frame{0, 0, smallest.width, smallest.height};
        AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE)), FALSE);
        info->ptMinTrackSize.x = frame.right - frame.left;
        info->ptMinTrackSize.y = frame.bottom - frame.top;
        return 0;
    }
    case WM_ACTIVATE:
        if (m_child)
            SetFocus(m_child);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applySystemTheme(m_window);
        return 0;
    default:
        return DefWindowProcW(m_window, message, wparam, lparam);
    }
}

void Win32Window::destroyWindow()
{
    onDestroy();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (s_liveWindows == 0)
        unregisterWindowClass();
}

void Win32Window::setChildContent(HWND content)
{
    m_child = content;
    SetParent(content, m_window);
    const RECT area = clientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(m_child);
}

RECT Win32Window::clientArea() const
{
    RECT area{};
    GetClientRect(m_window, &area);
    return area;
}

void Win32Window::applySystemTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS read =
        RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (read != ERROR_SUCCESS)
        return;
    // The registry value says "light", the attribute says "dark": 0 gives TRUE, 1 gives FALSE.
    // When the value cannot be read, the title bar keeps its present look.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof(dark));
}
