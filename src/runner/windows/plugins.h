#pragma once

// The runner's native plug-ins. Each registration function attaches the plug-in to its registrar.
// The incoming links, connectivity, model bridge, speech-to-text and share-sheet plug-ins have no
// native side on this build: they register without a handler, and the application sees them
// unavailable.

#include "embedding_loader.h"

namespace plugins {

void registerIncomingLinks(const embedding::Registrar &registrar);
void registerConnectivity(const embedding::Registrar &registrar);
void registerModelBridge(const embedding::Registrar &registrar);
void registerSpeechToText(const embedding::Registrar &registrar);
// "open" with an address: the system's default handler opens it.
void registerUrlLauncher(const embedding::Registrar &registrar);
void registerShareSheet(const embedding::Registrar &registrar);

} // namespace plugins
