#pragma once

// The program's native plug-ins on Linux, registered with the engine in their fixed order. The
// connectivity, model bridge, speech-to-text and share-sheet plug-ins have no native side on this
// build: they register without a handler, and the application sees them unavailable.

#include "runner/common/velloran_embedding.h"

class LinkChannel;

namespace plugins {

// The incoming-links plug-in hands the application the links of `links`.
void registerAll(const VelloranEmbedding &embedding, VelloranEngine *engine, LinkChannel &links);

} // namespace plugins
