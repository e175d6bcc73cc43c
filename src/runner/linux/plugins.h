#pragma once

// The program's native plug-ins on Linux, registered with the engine in their fixed order. The
// incoming links, connectivity, model bridge, speech-to-text and share-sheet plug-ins have no native
// side on this build: they register without a handler, and the application sees them unavailable.

#include "runner/common/velloran_embedding.h"

namespace plugins {

void registerAll(const VelloranEmbedding &embedding, VelloranEngine *engine);

} // namespace plugins
