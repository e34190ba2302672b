/*
 * Turns a graph of named layer calls into a list of steps in dependency order and executes that
 * list. The constructor first places the steps and resolves where each input comes from, then
 * works out after which step each result can be dropped. Apply and Plan walk the same list with
 * the same releases, one with tensors and the other with shapes only, so the planned peak follows
 * the order of the real run. The class is itself a Layer, so a model can serve as a step of
 * another.
 */
#include "inference/engine/GraphModel.h"

#include <map>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

using Key = std::pair<std::string, std::size_t>;  // (layer, node)

// A call whose inputs are still being visited. The pointers borrow from the layers the model owns.
struct Frame {
    Key key;
    const Layer* layer;
    const Node* node;
    std::size_t next = 0;  // next inbound connection to visit
};

// Serves both tensors and shapes. A step's number of outputs is known only once it has run or been
// planned, so the index is checked here and not while placing. The reference points into the list
// and lasts as long as its entry.
template <typename T, typename Source>
const T& Pick(const std::vector<T>& list, const Source& source, const std::string& layer) {
    if (source.tensor >= list.size())
        throw std::runtime_error("layer " + layer + " has no output " + std::to_string(source.tensor));
    return list[source.tensor];
}

}  // namespace

GraphModel::GraphModel(std::string name, std::vector<LayerPtr> layers, std::vector<Connection> inputs,
                       std::vector<Connection> outputs)
    : Layer(std::move(name)), FLayers(std::move(layers)), FInputs(std::move(inputs)),
      FOutputs(std::move(outputs)) {
    // The order matters: releases are derived from the steps and results that PlaceSteps fills in.
    PlaceSteps();
    ScheduleReleases();
}

// Depth-first from each model output with an explicit stack: a call becomes
// a step once all the calls it reads from are steps.
void GraphModel::PlaceSteps() {
    std::map<std::string, const Layer*> byName;
    for (const LayerPtr& layer : FLayers)
        if (!byName.emplace(layer->Name(), layer.get()).second)
            throw std::runtime_error("layer names must be unique: " + layer->Name());
    // A call listed here counts as supplied from outside, so the search stops at it and its own
    // inbound connections are not followed.
    std::map<Key, std::size_t> fed;  // first model input of each (layer, node)
    for (std::size_t i = 0; i < FInputs.size(); ++i) {
        if (!byName.count(FInputs[i].layer))
            throw std::runtime_error("dangling layer reference: " + FInputs[i].layer);
        fed.emplace(Key{FInputs[i].layer, FInputs[i].node}, i);
    }
    // Maps each finished call to its index in FSteps, while `open` holds the calls still on the
    // stack.
    std::map<Key, std::size_t> placed;
    std::map<Key, bool> open;
    // For a call fed from outside, the tensor index must match a model input too, since one call
    // may supply several. Any other call must already be placed, or the lookup throws.
    const auto resolve = [&](const Connection& c) -> Source {
        const Key key{c.layer, c.node};
        if (fed.count(key)) {
            for (std::size_t i = 0; i < FInputs.size(); ++i)
                if (FInputs[i].layer == c.layer && FInputs[i].node == c.node && FInputs[i].tensor == c.tensor)
                    return {true, i, 0};
            throw std::runtime_error("model input " + c.layer + " has no tensor " + std::to_string(c.tensor));
        }
        return {false, placed.at(key), c.tensor};
    };
    const auto frameOf = [&](const Connection& c) {
        const auto found = byName.find(c.layer);
        if (found == byName.end())
            throw std::runtime_error("dangling layer reference: " + c.layer);
        const Layer* layer = found->second;
        // The node number in a connection is translated to a position in the layer's node list; a
        // position past the end means there is no such node.
        const std::size_t position = layer->NodePosition(c.node);
        if (position >= layer->Nodes().size())
            throw std::runtime_error("layer " + layer->Name() + " has no node " + std::to_string(c.node));
        return Frame{{c.layer, c.node}, layer, &layer->Nodes()[position]};
    };
    const auto needed = [&](const Connection& c) {
        const Key key{c.layer, c.node};
        if (fed.count(key) || placed.count(key))
            return false;
        // Meeting a call that is still on the stack means it depends on itself: if a reads b and b
        // reads a, the second visit to a throws here.
        if (open.count(key))
            throw std::runtime_error("cyclic layer reference: " + c.layer);
        return true;
    };
    // Placed calls are shared between outputs, so a common part becomes steps once. Calls that no
    // output depends on never become steps.
    for (const Connection& output : FOutputs) {
        std::vector<Frame> stack;
        if (needed(output)) {
            stack.push_back(frameOf(output));
            open[stack.back().key] = true;
        }
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.node->size()) {
                // The position advances before anything is pushed, so this frame resumes with its
                // next connection. A push may move the stack's storage and leave `top` dangling,
                // hence the continue, which fetches it again.
                const Connection& c = (*top.node)[top.next++];
                if (needed(c)) {
                    stack.push_back(frameOf(c));
                    open[stack.back().key] = true;
                }
                continue;
            }
            // All inbound calls are placed or fed by now, so each connection resolves. If c reads
            // a and b, and b reads a, the steps are a, b, c.
            Step step{top.layer, {}, {}};
            for (const Connection& c : *top.node)
                step.inputs.push_back(resolve(c));
            open.erase(top.key);
            // The index is taken before the step is appended, so it equals the step's position.
            // The key is read from `top`, which must happen before the pop.
            placed.emplace(top.key, FSteps.size());
            FSteps.push_back(std::move(step));
            stack.pop_back();
        }
        // An output that is directly a model input adds no step and resolves to the fed tensor.
        FResults.push_back(resolve(output));
    }
}

// A step's results go after the last step that reads them; model outputs
// stay until the end.
void GraphModel::ScheduleReleases() {
    constexpr std::size_t Kept = static_cast<std::size_t>(-1);
    std::vector<std::size_t> lastUse(FSteps.size(), Kept);
    // Steps are visited in order, so the last write wins: a result read by steps 1 and 3 ends with
    // 3 and is released after step 3.
    for (std::size_t s = 0; s < FSteps.size(); ++s)
        for (const Source& source : FSteps[s].inputs)
            if (!source.fed)
                lastUse[source.index] = s;
    // Has to follow the loop above, since an output may also be read by a later step and would
    // otherwise be released there.
    for (const Source& result : FResults)
        if (!result.fed)
            lastUse[result.index] = Kept;
    for (std::size_t s = 0; s < FSteps.size(); ++s)
        if (lastUse[s] != Kept)
            FSteps[lastUse[s]].release.push_back(s);
}

Tensors GraphModel::Apply(const TensorRefs& inputs) const {
    if (inputs.size() != FInputs.size())
        throw std::runtime_error("invalid number of input tensors for this model: " +
                                 std::to_string(FInputs.size()) + " required but " +
                                 std::to_string(inputs.size()) + " provided");
    // One slot per step, sized once, so the pointers collected in refs stay valid while a layer
    // runs.
    std::vector<Tensors> done(FSteps.size());
    const auto get = [&](const Source& source) -> const Tensor& {
        // Fed tensors are read in place from the caller and never released here.
        if (source.fed)
            return *inputs[source.index];
        return Pick(done[source.index], source, FSteps[source.index].layer->Name());
    };
    for (std::size_t s = 0; s < FSteps.size(); ++s) {
        const Step& step = FSteps[s];
        TensorRefs refs;
        for (const Source& source : step.inputs)
            refs.push_back(&get(source));
        done[s] = step.layer->Run(refs);
        // Happens only after the layer has run, as its references may point at these results.
        // Swapping with an empty list frees the list's own storage along with the tensors.
        for (std::size_t r : step.release)
            Tensors().swap(done[r]);
    }
    Tensors outputs;
    // Results are copied, because the same tensor may be listed as an output twice or belong to
    // the caller.
    for (const Source& result : FResults)
        outputs.push_back(get(result));
    return outputs;
}

Footprint GraphModel::Plan(const std::vector<Shape>& inputs) const {
    if (inputs.size() != FInputs.size())
        throw std::runtime_error("invalid number of input tensors for this model: " +
                                 std::to_string(FInputs.size()) + " required but " +
                                 std::to_string(inputs.size()) + " provided");
    std::vector<std::vector<Shape>> done(FSteps.size());
    const auto get = [&](const Source& source) -> const Shape& {
        if (source.fed)
            return inputs[source.index];
        return Pick(done[source.index], source, FSteps[source.index].layer->Name());
    };
    // Model inputs count as live throughout and are never subtracted.
    std::size_t live = TotalVolume(inputs);
    std::size_t peak = live;
    for (std::size_t s = 0; s < FSteps.size(); ++s) {
        const Step& step = FSteps[s];
        std::vector<Shape> shapes;
        for (const Source& source : step.inputs)
            shapes.push_back(get(source));
        Footprint call = step.layer->Plan(shapes);
        const std::size_t made = TotalVolume(call.outputs);
        // While a step runs, its inputs, its outputs and its working values exist together. With
        // 100 live, a step making 50 with 20 working peaks at 170 and leaves 150 live, before its
        // releases are subtracted.
        peak = std::max(peak, live + made + call.working);
        live += made;
        done[s] = std::move(call.outputs);
        for (std::size_t r : step.release) {
            live -= TotalVolume(done[r]);
            // Matches the release in Apply; a read of a dropped entry would find an empty list and
            // throw in Pick.
            done[r].clear();
        }
    }
    Footprint result;
    for (const Source& source : FResults)
        result.outputs.push_back(get(source));
    // The reported figure is the whole peak, including the model's inputs and the results alive at
    // that moment.
    result.working = peak;
    return result;
}

}  // namespace zentrel::dravik
