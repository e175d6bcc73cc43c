#pragma once

// The engine embedding on Windows: the application library data\app.so, loaded at run time with
// LoadLibrary, and its one entry velloran_embedding. A missing library or entry is reported once on
// standard error; the controller then has no engine.

#include "../common/velloran_embedding.h"

#include <windows.h>

#include <string>
#include <vector>

namespace embedding {

// The loaded table; nullptr when the library or its entry is missing.
const VelloranEmbedding *table();

// 96 when the library is missing.
unsigned monitorDpi(HMONITOR monitor);
void resyncOutputStreams();

class Registrar {
public:
    explicit Registrar(VelloranRegistrar *registrar) : m_registrar(registrar) {}
    void setMessageHandler(VelloranMessageHandler handler, void *user) const;

private:
    VelloranRegistrar *m_registrar;
};

// Owns a view controller: destroying it destroys the view and the engine.
class Controller {
public:
    Controller() = default;
    ~Controller() { reset(); }
    Controller(Controller &&other) noexcept;
    Controller &operator=(Controller &&other) noexcept;
    Controller(const Controller &) = delete;
    Controller &operator=(const Controller &) = delete;

    static Controller create(int width, int height, const std::string &assetsPath,
                             const std::string &icuDataPath, const std::string &aotLibraryPath,
                             const std::string &entrypoint, const std::vector<std::string> &arguments);

    explicit operator bool() const { return m_controller != nullptr; }
    VelloranEngine *engine() const;
    VelloranView *view() const;
    HWND nativeWindow() const;
    Registrar registrar(const char *pluginName) const;
    void setNextFrameCallback(VelloranCallback callback, void *user) const;
    void forceRedraw() const;
    bool handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, intptr_t *result) const;
    void reloadSystemFonts() const;
    void reset();

private:
    VelloranController *m_controller = nullptr;
};

} // namespace embedding
