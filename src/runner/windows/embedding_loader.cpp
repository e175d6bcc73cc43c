/*
 * Loads the embedding library and wraps its C table in small C++ types. The first call of table()
 * does the loading and keeps the result. A Controller owns one view controller and releases it
 * through the same table; while it is empty, its accessors give null and its actions do nothing.
 * It can be non-empty only after table() succeeded, which is why its methods use table() without a
 * check.
 */
#include "embedding_loader.h"

#include <cstdio>

namespace embedding {

namespace {

// Returns the folder without a trailing separator, so C:\V\a.exe gives C:\V, or an empty string on
// failure.
std::wstring programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        // A path that does not fit is cut and n equals the buffer size. Only a smaller n proves
        // the path complete; otherwise the buffer doubles, from 260 to 520 units and so on.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

const VelloranEmbedding *load()
{
    const std::wstring library = programFolder() + L"\\data\\app.so";
    HMODULE module = LoadLibraryW(library.c_str());
    if (!module) {
        std::fprintf(stderr, "Velloran: cannot load data\\app.so (error %lu)\n", GetLastError());
        return nullptr;
    }
    auto entry = reinterpret_cast<VelloranEmbeddingEntry>(
        reinterpret_cast<void *>(GetProcAddress(module, VELLORAN_EMBEDDING_ENTRY)));
    if (!entry) {
        std::fprintf(stderr, "Velloran: data\\app.so has no entry %s\n", VELLORAN_EMBEDDING_ENTRY);
        return nullptr;
    }
    const VelloranEmbedding *embedding = entry();
    // The version is compared before any function of the table is used, because another version
    // may lay out its members differently.
    if (!embedding || embedding->version != VELLORAN_EMBEDDING_VERSION) {
        std::fprintf(stderr, "Velloran: data\\app.so speaks another embedding version\n");
        return nullptr;
    }
    // The library stays loaded until the process ends.
    return embedding;
}

} // namespace

const VelloranEmbedding *table()
{
    // A static local is initialised once, even with several threads calling. A null result is kept
    // as well, so a failed load is neither retried nor reported again.
    static const VelloranEmbedding *loaded = load();
    return loaded;
}

unsigned monitorDpi(HMONITOR monitor)
{
    const VelloranEmbedding *e = table();
    const unsigned dpi = e ? e->monitorDpi(reinterpret_cast<intptr_t>(monitor)) : 0;
    // A 0 from the table also becomes 96, so callers never scale by zero.
    return dpi ? dpi : 96;
}

void resyncOutputStreams()
{
    if (const VelloranEmbedding *e = table())
        e->resyncOutputStreams();
}

void Registrar::setMessageHandler(VelloranMessageHandler handler, void *user) const
{
    // A null registrar, as given by a controller without an engine, makes this call do nothing.
    if (const VelloranEmbedding *e = table(); e && m_registrar)
        e->setMessageHandler(m_registrar, handler, user);
}

Controller::Controller(Controller &&other) noexcept : m_controller(other.m_controller)
{
    // The source is emptied so that only one object destroys the controller.
    other.m_controller = nullptr;
}

Controller &Controller::operator=(Controller &&other) noexcept
{
    // Moving an object onto itself must skip this block, since reset() would destroy the very
    // controller that is to be kept.
    if (this != &other) {
        reset();
        m_controller = other.m_controller;
        other.m_controller = nullptr;
    }
    return *this;
}

// The result is empty when the table is missing or createController gives null; callers test the
// object or its engine. The project and argv only borrow the characters of the parameters, which
// stay valid for the duration of the call.
Controller Controller::create(int width, int height, const std::string &assetsPath, const std::string &icuDataPath,
                              const std::string &aotLibraryPath, const std::string &entrypoint,
                              const std::vector<std::string> &arguments)
{
    Controller controller;
    const VelloranEmbedding *e = table();
    if (!e)
        return controller;
    std::vector<const char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    const VelloranProject project{assetsPath.c_str(), icuDataPath.c_str(), aotLibraryPath.c_str(),
                                  entrypoint.c_str(), int(argv.size()), argv.data()};
    controller.m_controller = e->createController(width, height, &project);
    return controller;
}

VelloranEngine *Controller::engine() const
{
    return m_controller ? table()->engine(m_controller) : nullptr;
}

VelloranView *Controller::view() const { return m_controller ? table()->view(m_controller) : nullptr; }

HWND Controller::nativeWindow() const
{
    VelloranView *v = view();
    return v ? reinterpret_cast<HWND>(table()->nativeWindow(v)) : nullptr;
}

Registrar Controller::registrar(const char *pluginName) const
{
    VelloranEngine *e = engine();
    // Wrapping null is allowed, so plug-ins can register without checking for an engine.
    return Registrar(e ? table()->registrar(e, pluginName) : nullptr);
}

void Controller::setNextFrameCallback(VelloranCallback callback, void *user) const
{
    if (VelloranEngine *e = engine())
        table()->setNextFrameCallback(e, callback, user);
}

void Controller::forceRedraw() const
{
    if (m_controller)
        table()->forceRedraw(m_controller);
}

bool Controller::handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                       intptr_t *result) const
{
    // True means the engine handled the message and the caller should return *result; with false
    // the caller goes on with its own handling.
    return m_controller &&
           table()->handleTopLevelMessage(m_controller, reinterpret_cast<intptr_t>(window), message,
                                          uintptr_t(wparam), intptr_t(lparam), result) != 0;
}

void Controller::reloadSystemFonts() const
{
    if (VelloranEngine *e = engine())
        table()->reloadSystemFonts(e);
}

void Controller::reset()
{
    if (m_controller) {
        table()->destroyController(m_controller);
        // Clearing the pointer makes a repeated reset() harmless, for example an explicit one
        // followed by the destructor.
        m_controller = nullptr;
    }
}

} // namespace embedding
