/* A stand-in for the application library data\app.so of the Windows runner, for the runner's test
 * under Wine: it draws no application. Its view is a plain window; its first frame is drawn on a
 * timer; then it writes report.txt beside itself (the arguments, the plug-ins in the order asked,
 * the main window's rectangle and visibility) and closes the main window as a user would. */
#include "../../../src/runner/common/velloran_embedding.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

/* The one controller also serves as the engine and the view: those handles are its own address
   under another type, so nativeWindow can cast a view back to reach the HWND. */
struct VelloranController {
    HWND view;
    int argc;
    /* Holds up to eight arguments of 255 bytes and a terminator each; createController drops
       further arguments and cuts longer ones. */
    char arguments[8][256];
    VelloranCallback callback;
    void *user;
};

struct VelloranRegistrar {
    char name[64];
};

static struct VelloranController g_controller;
/* Static storage starts as zeros, so a name cut at 63 bytes still ends in a terminator. */
static struct VelloranRegistrar g_registrars[16];
static int g_registrarCount;

static void writeReport(void)
{
    char path[MAX_PATH];
    HMODULE self = NULL;
    /* Looking the module up by an address inside it finds this library, not the executable that
       loaded it. The reference count is left unchanged, so no FreeLibrary is owed. */
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)&writeReport, &self);
    GetModuleFileNameA(self, path, MAX_PATH);
    char *slash = strrchr(path, '\\');
    if (slash)
        strcpy(slash + 1, "report.txt");
    FILE *f = fopen(path, "w");
    if (!f)
        return;
    /* The view may have been placed inside another window by now; GA_ROOT climbs from it to the
       top-level one. */
    HWND root = GetAncestor(g_controller.view, GA_ROOT);
    RECT r;
    GetWindowRect(root, &r);
    fprintf(f, "window %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    fprintf(f, "visible %d\n", IsWindowVisible(root) ? 1 : 0);
    for (int i = 0; i < g_controller.argc; ++i)
        fprintf(f, "argument %s\n", g_controller.arguments[i]);
    for (int i = 0; i < g_registrarCount; ++i)
        fprintf(f, "plugin %s\n", g_registrars[i].name);
    fclose(f);
    /* Posted, not sent, so the timer callback returns before the close is handled. The report is
       already closed on disk by then. */
    PostMessageW(root, WM_CLOSE, 0, 0);
}

static void CALLBACK afterShow(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window, (void)message, (void)time;
    /* A timer repeats until it is killed. Without a window its id is the one SetTimer chose, which
       arrives here as the parameter. */
    KillTimer(NULL, id);
    writeReport();
}

static void CALLBACK drawFrame(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window, (void)message, (void)time;
    KillTimer(NULL, id);
    if (g_controller.callback) {
        /* The callback is cleared before it is called, so one that it registers for a later frame
           is not wiped out afterwards. */
        VelloranCallback callback = g_controller.callback;
        g_controller.callback = NULL;
        callback(g_controller.user);
    }
    /* The report waits another 200 ms, so it records the window as it stands after the first-frame
       callback has run. */
    SetTimer(NULL, 0, 200, afterShow);
}

static VelloranController *createController(int width, int height, const VelloranProject *project)
{
    /* Zeroing resets the argument count and the callback, and supplies the terminators that
       strncpy leaves out for long texts. */
    memset(&g_controller, 0, sizeof(g_controller));
    for (int i = 0; i < project->argc && i < 8; ++i) {
        strncpy(g_controller.arguments[i], project->argv[i], 255);
        ++g_controller.argc;
    }
    g_controller.view = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, NULL, NULL,
                                        GetModuleHandleW(NULL), NULL);
    return g_controller.view ? &g_controller : NULL;
}

static void destroyController(VelloranController *controller) { (void)controller; }
static VelloranEngine *engine(VelloranController *controller) { return (VelloranEngine *)controller; }
static VelloranView *view(VelloranController *controller) { return (VelloranView *)controller; }
static intptr_t nativeWindow(VelloranView *view) { return (intptr_t)((VelloranController *)view)->view; }

/* Hands out slots in the order of the calls, which is the order of the plugin lines in the report.
   The seventeenth request gets NULL. */
static VelloranRegistrar *registrar(VelloranEngine *engine, const char *name)
{
    (void)engine;
    if (g_registrarCount >= 16)
        return NULL;
    strncpy(g_registrars[g_registrarCount].name, name, 63);
    return &g_registrars[g_registrarCount++];
}

static void setMessageHandler(VelloranRegistrar *r, VelloranMessageHandler h, void *user)
{
    (void)r, (void)h, (void)user;
}

static void sendToApplication(VelloranRegistrar *r, const char *event, const char *argument)
{
    (void)r, (void)event, (void)argument;
}

static void setNextFrameCallback(VelloranEngine *engine, VelloranCallback callback, void *user)
{
    (void)engine;
    g_controller.callback = callback;
    g_controller.user = user;
}

static void forceRedraw(VelloranController *controller)
{
    (void)controller;
    /* The frame comes from the message loop about 100 ms later, never from inside this call, so a
       callback set shortly after it is still found. */
    SetTimer(NULL, 0, 100, drawFrame);
}

static int handleTopLevelMessage(VelloranController *c, intptr_t w, unsigned m, uintptr_t wp, intptr_t lp,
                                 intptr_t *result)
{
    (void)c, (void)w, (void)m, (void)wp, (void)lp, (void)result;
    return 0;
}

static void reloadSystemFonts(VelloranEngine *engine) { (void)engine; }
static unsigned monitorDpi(intptr_t monitor) { (void)monitor; return 96; }
static void resyncOutputStreams(void) {}

/* The initialiser is positional, so its order must match the members of VelloranEmbedding in the
   header. */
static const VelloranEmbedding kEmbedding = {
    VELLORAN_EMBEDDING_VERSION, createController, destroyController, engine, view, nativeWindow, registrar,
    setMessageHandler, sendToApplication, setNextFrameCallback, forceRedraw, handleTopLevelMessage, reloadSystemFonts, monitorDpi,
    resyncOutputStreams};

__declspec(dllexport) const VelloranEmbedding *velloran_embedding(void) { return &kEmbedding; }
