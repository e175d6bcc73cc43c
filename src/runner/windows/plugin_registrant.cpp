/*
 * Walks the shared list of plug-in names and calls the register function at the same index with a
 * registrar for that name.
 */
#include "plugin_registrant.h"

#include "plugins.h"

#include "../common/plugin_names.h"

#include <string>

void registerPlugins(const embedding::Controller &engine)
{
    using Register = void (*)(const embedding::Registrar &);
    // The order must match kPluginNames: the assertion below compares only the lengths, so swapped
    // entries would compile and register under each other's names.
    static constexpr Register kRegister[] = {
        plugins::registerIncomingLinks, plugins::registerConnectivity, plugins::registerModelBridge,
        plugins::registerSpeechToText,  plugins::registerUrlLauncher,  plugins::registerShareSheet};
    static_assert(std::size(kRegister) == runner::kPluginNames.size());
    for (std::size_t i = 0; i < runner::kPluginNames.size(); ++i) {
        const std::string name(runner::kPluginNames[i]);
        kRegister[i](engine.registrar(name.c_str()));
    }
}
