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

}  // namespace zentrel::dravik
