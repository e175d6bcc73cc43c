#pragma once

// The main window: hosts the engine's view, registers the plug-ins and shows itself with the
// engine's first frame.

#include "embedding_loader.h"
#include "win32_window.h"

#include <string>
#include <vector>

// What the engine is started with: the folders of the application beside the program and the
// entry's arguments.
struct EngineProject {
    std::string assetsPath;
    std::string icuDataPath;
    std::string aotLibraryPath;
    std::string entrypoint; // empty: the application's default entry
    std::vector<std::string> arguments;

    // The project of the folder `data` beside the program.
    static EngineProject fromDataFolder(const std::string &folder);
};

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(EngineProject project);
    ~EngineWindow() override;

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool onCreate() override;
    void onDestroy() override;

private:
    static void onFirstFrame(void *self);

    EngineProject m_project;
    embedding::Controller m_controller;
};
