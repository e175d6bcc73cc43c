#pragma once

// A top-level window that scales with the monitor's DPI. Destroying the last window object
// unregisters the window class.

#include <windows.h>

#include <string>

struct WindowPoint {
    int x = 0;
    int y = 0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden, at the origin and size in logical pixels scaled by the DPI of the
    // monitor nearest to the origin. False when no window could be created or onCreate refused.
    bool createWindow(const std::wstring &title, const WindowPoint &origin, const WindowSize &size);
    bool show();
    void destroyWindow();

    // Makes content a child that fills the client area and takes the focus.
    void setChildContent(HWND content);
    // When set, destroying the window ends the message loop.
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    RECT clientArea() const;
    HWND handle() const { return m_window; }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // The title bar follows the system's app theme ("AppsUseLightTheme").
    static void applySystemTheme(HWND window);

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}

private:
    static const wchar_t *windowClass();
    static void unregisterWindowClass();

    bool m_quitOnClose = false;
    HWND m_window = nullptr;
    HWND m_child = nullptr;

    static int s_liveWindows;
    static bool s_classRegistered;
};
