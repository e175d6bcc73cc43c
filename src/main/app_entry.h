#pragma once

#if defined(_WIN32)
#define VELLORAN_APP_EXPORT extern "C" __declspec(dllexport)
#else
#define VELLORAN_APP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Runs the application: creates the main window and the event loop, returns the exit code.
// The arguments are the program's own, without the program name.
VELLORAN_APP_EXPORT int velloran_app_run(int argc, char **argv);
