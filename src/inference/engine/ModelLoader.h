#pragma once
// Loads a model file: parses the JSON, builds the graph and, when asked,
// runs the test cases stored in the file. Progress and timing lines go to
// the log function; failures are thrown as std::exception.

#include "inference/engine/Json.h"
#include "inference/engine/Model.h"
#include "inference/engine/ShapeOrder.h"

#include <functional>
#include <memory>
#include <string>

namespace zentrel::dravik {

using LogFunction = std::function<void(const std::string&)>;

std::unique_ptr<Model> LoadModelFromString(const std::string& json, bool verify, float epsilon,
                                           const LogFunction& log);

// As above, reading the file first ("Can not open <path>" when it fails),
// and ending with the overall time.
std::unique_ptr<Model> LoadModelFromFile(const std::string& path, bool verify, float epsilon,
                                         const LogFunction& log);

// Runs every stored test case, its shapes in the file's order, and throws at
// the first value off by more than epsilon. Logs "No test cases available"
// when there is none.
void VerifyModel(const Model& model, const Json& tests, ShapeOrder order, float epsilon, const LogFunction& log);

}  // namespace zentrel::dravik
