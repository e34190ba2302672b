#pragma once
// The builders of the individual layer classes, by Keras class name.

#include "inference/engine/LayerFactory.h"

#include <functional>
#include <map>

namespace zentrel::dravik {

using LayerBuilder =
    std::function<LayerPtr(const std::string& name, const Json& config, const BuildContext& context)>;

// Every class name the engine knows, except nested models.
const std::map<std::string, LayerBuilder>& LayerBuilders();

// Adds the builders of the sequence layers (recurrent layers, their
// wrappers and Embedding).
void AddSequenceBuilders(std::map<std::string, LayerBuilder>& builders);

}  // namespace zentrel::dravik
