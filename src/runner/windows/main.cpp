// Velloran.exe: prepares the process (console, COM), creates the main window that hosts the
// application from data\ beside the program, and runs the message loop until it is closed.

#include "engine_window.h"
#include "embedding_loader.h"

#include "../common/command_line.h"
#include "../common/window_geometry.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <memory>

namespace {

// Diagnostics go to the console of the parent process, or to one of our own under a debugger.
void attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    embedding::resyncOutputStreams();
}

std::vector<std::string> commandLineArguments()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return {};
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    auto arguments = runner::argumentsWithoutProgram(argc, reinterpret_cast<const char16_t *const *>(argv));
    LocalFree(argv);
    return arguments;
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    attachConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project = EngineProject::fromDataFolder("data");
    project.arguments = commandLineArguments();

    auto window = std::make_unique<EngineWindow>(std::move(project));
    if (!window->createWindow(L"Velloran", {runner::kWindowX, runner::kWindowY},
                              {runner::kWindowWidth, runner::kWindowHeight}))
        return EXIT_FAILURE;
    window->setQuitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // The window and the engine go before COM, which they may still use while they close.
    window.reset();
    CoUninitialize();
    return EXIT_SUCCESS;
}
