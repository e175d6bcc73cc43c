/* The embedding interface between a Velloran program and the application library data/app.so.
 * The library exports one C function, velloran_embedding, that gives this table. Both programs (the
 * Windows runner and the Linux host) load the library at run time and never link it.
 * Plain C: the Windows runner compiles it without Qt. */
#ifndef VELLORAN_EMBEDDING_H
#define VELLORAN_EMBEDDING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VELLORAN_EMBEDDING_VERSION 1
#define VELLORAN_EMBEDDING_ENTRY "velloran_embedding"

typedef struct VelloranController VelloranController; /* owns the engine and its view */
typedef struct VelloranEngine VelloranEngine;
typedef struct VelloranView VelloranView;
typedef struct VelloranRegistrar VelloranRegistrar;

/* The application project: paths relative to the program's folder, and the entry's arguments. */
typedef struct VelloranProject {
    const char *assetsPath;
    const char *icuDataPath;
    const char *aotLibraryPath;
    const char *entrypoint;  /* empty: the application's default entry */
    int argc;
    const char *const *argv; /* UTF-8, without the program path */
} VelloranProject;

typedef void (*VelloranCallback)(void *user);
/* A plug-in's answer to a call of the application: nonzero when it handled the call. */
typedef int (*VelloranMessageHandler)(const char *method, const char *argument, void *user);

typedef struct VelloranEmbedding {
    int version; /* VELLORAN_EMBEDDING_VERSION */

    /* Creates and starts the engine with a view of the given size; NULL when that failed. A
     * controller may still come without an engine or a view: the program then gives up. */
    VelloranController *(*createController)(int width, int height, const VelloranProject *project);
    /* Destroys the view and the engine. */
    void (*destroyController)(VelloranController *controller);
    VelloranEngine *(*engine)(VelloranController *controller);
    VelloranView *(*view)(VelloranController *controller);
    /* The view's native window: an HWND on Windows, the view's widget on Linux. */
    intptr_t (*nativeWindow)(VelloranView *view);

    /* The registrar of a named plug-in; the engine records the order of the requests. */
    VelloranRegistrar *(*registrar)(VelloranEngine *engine, const char *pluginName);
    /* The plug-in's handler of the application's calls; NULL removes it. */
    void (*setMessageHandler)(VelloranRegistrar *registrar, VelloranMessageHandler handler, void *user);
    /* An event of the plug-in for the application, such as a link that arrived. */
    void (*sendToApplication)(VelloranRegistrar *registrar, const char *event, const char *argument);

    /* Calls back once, after the engine has drawn its next frame. */
    void (*setNextFrameCallback)(VelloranEngine *engine, VelloranCallback callback, void *user);
    void (*forceRedraw)(VelloranController *controller);
    /* Offers a top-level window message to the engine first: nonzero, with *result set, when the
     * engine handled it. */
    int (*handleTopLevelMessage)(VelloranController *controller, intptr_t window, unsigned message,
                                 uintptr_t wparam, intptr_t lparam, intptr_t *result);
    void (*reloadSystemFonts)(VelloranEngine *engine);
    /* The DPI of a monitor (an HMONITOR on Windows, a screen on Linux); 96 when unknown. */
    unsigned (*monitorDpi)(intptr_t monitor);
    /* Re-attaches the runtime's output streams after a console was attached. */
    void (*resyncOutputStreams)(void);
} VelloranEmbedding;

typedef const VelloranEmbedding *(*VelloranEmbeddingEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
