/*
 * Holds the loaded models in a linked list that owns them, and finds them by walking it from the
 * front. Lookups lend out plain pointers, which end with the entry.
 */
#include "inference/ModelRegistry.h"

#include <algorithm>

namespace zentrel {

ModelRegistry* CreateModelRegistry() { return new ModelRegistry; }

void DestroyModelRegistry(ModelRegistry* registry) {
    if (!registry)
        return;
    // Frees the models in the order they were added, before the list itself goes.
    for (ModelEntry& entry : registry->entries)
        FreeModelNode(entry);
    delete registry;
}

void FreeModelNode(ModelEntry& entry) { entry.model.reset(); }

void AppendModel(ModelRegistry& registry, std::int32_t id, std::unique_ptr<dravik::Model> model) {
    // Ids are not checked for duplicates; a second entry with the same id stays hidden until the
    // first is removed.
    registry.entries.push_back(ModelEntry{id, std::move(model)});
}

const dravik::Model* FindModel(const ModelRegistry& registry, std::int32_t id) {
    const auto found = std::find_if(registry.entries.begin(), registry.entries.end(),
                                    [id](const ModelEntry& e) { return e.id == id; });
    return found == registry.entries.end() ? nullptr : found->model.get();
}

void RemoveModel(ModelRegistry& registry, std::int32_t id) {
    const auto found = std::find_if(registry.entries.begin(), registry.entries.end(),
                                    [id](const ModelEntry& e) { return e.id == id; });
    if (found == registry.entries.end())
        return;
    FreeModelNode(*found);
    // Erasing from a list leaves the other entries where they are.
    registry.entries.erase(found);
}

}  // namespace zentrel
