#pragma once
// The models loaded by the library, each under the id its load returned.
// Entries are appended at the end; a lookup takes the first matching id.

#include "inference/engine/Model.h"

#include <cstdint>
#include <list>
#include <memory>

namespace zentrel {

struct ModelEntry {
    std::int32_t id = 0;
    std::unique_ptr<dravik::Model> model;
};

struct ModelRegistry {
    std::list<ModelEntry> entries;
};

ModelRegistry* CreateModelRegistry();
// Destroys every model still registered, then the registry.
void DestroyModelRegistry(ModelRegistry* registry);
// Destroys the model of one entry.
void FreeModelNode(ModelEntry& entry);

void AppendModel(ModelRegistry& registry, std::int32_t id, std::unique_ptr<dravik::Model> model);
// The model registered under id, or null.
const dravik::Model* FindModel(const ModelRegistry& registry, std::int32_t id);
// Unlinks and destroys the first entry with id; nothing when there is none.
void RemoveModel(ModelRegistry& registry, std::int32_t id);

}  // namespace zentrel
