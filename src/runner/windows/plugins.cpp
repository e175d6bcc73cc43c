/*
 * Gives the URL launcher a handler that opens an address through the Windows shell, and sets a
 * null handler for the other plug-ins. The handler converts its UTF-8 argument to UTF-16 first and
 * answers 1 on success and 0 otherwise.
 */
#include "plugins.h"

#include <shellapi.h>

#include <cstring>
#include <string>

namespace plugins {

namespace {

// Converts in two passes, the first of which only measures. Malformed UTF-8 gives an empty string.
std::wstring widen(const char *utf8)
{
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring wide(std::size_t(units), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide.data(), units) <= 0)
        return {};
    // The length -1 makes the count include the terminating null: "abc" measures 4 units and is
    // trimmed to 3.
    wide.resize(std::size_t(units) - 1);
    return wide;
}

int openUrl(const char *method, const char *argument, void *)
{
    if (!method || std::strcmp(method, "open") != 0 || !argument)
        return 0;
    const std::wstring url = widen(argument);
    // Covers both an empty argument and one that is not valid UTF-8.
    if (url.empty())
        return 0;
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", url.c_str(), nullptr,
                                                                nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32.
    return result > 32 ? 1 : 0;
}

} // namespace

void registerIncomingLinks(const embedding::Registrar &registrar) { registrar.setMessageHandler(nullptr, nullptr); }
void registerConnectivity(const embedding::Registrar &registrar) { registrar.setMessageHandler(nullptr, nullptr); }
void registerModelBridge(const embedding::Registrar &registrar) { registrar.setMessageHandler(nullptr, nullptr); }
void registerSpeechToText(const embedding::Registrar &registrar) { registrar.setMessageHandler(nullptr, nullptr); }
void registerUrlLauncher(const embedding::Registrar &registrar) { registrar.setMessageHandler(openUrl, nullptr); }
void registerShareSheet(const embedding::Registrar &registrar) { registrar.setMessageHandler(nullptr, nullptr); }

} // namespace plugins
