#pragma once

// Registers the native plug-ins with the engine, in their fixed order.

#include "embedding_loader.h"

void registerPlugins(const embedding::Controller &engine);
