/*
 * Holds one optional library and its looked-up entry points behind a single pointer; starting,
 * stopping and reading all work through that pointer.
 */
#include "imaging/filters/SlicBinding.h"

#include "platform/DynamicLibrary.h"

#include <memory>

namespace zentrel {

namespace {

struct TSlicState {
    TDynamicLibrary Library;
    TSlicBinding Binding;
};

std::unique_ptr<TSlicState> SlicState;
const TSlicBinding EmptyBinding;

}  // namespace

void StartSlicBinding() {
    auto state = std::make_unique<TSlicState>();
    if (state->Library.Load(SlicLibraryName)) {
        auto& b = state->Binding;
        const auto& lib = state->Library;
        b.NewSLIC = lib.Function<TSlicEntryPoint>("NewSLIC");
        b.DeleteSLICHandle = lib.Function<TSlicEntryPoint>("DeleteSLICHandle");
        b.DoSuperpixelSegmentation_ForGivenStepSize =
            lib.Function<TSlicEntryPoint>("DoSuperpixelSegmentation_ForGivenStepSize");
        b.DoSuperpixelSegmentation_ForGivenK =
            lib.Function<TSlicEntryPoint>("DoSuperpixelSegmentation_ForGivenK");
    }
    // Stored even when loading failed: the binding then still has its null defaults, so Slic()
    // reads the same as before the start.
    SlicState = std::move(state);
}

// A reference taken from Slic() earlier may point into the state destroyed here, so fetch it anew
// after a stop.
void StopSlicBinding() { SlicState.reset(); }

const TSlicBinding& Slic() { return SlicState ? SlicState->Binding : EmptyBinding; }

}  // namespace zentrel
