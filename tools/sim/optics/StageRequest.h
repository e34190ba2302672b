#pragma once
// The "STAGE" request of the simulator's socket and of zentrel-sim --stage:
// what to lay on the stage.
//
//   STAGE [A|B] empty | dark-target | clear-target | plate SEED | scene FILE
//
// A and B name the side of the two-sided instrument (A when left out). An
// unknown word, a bad seed or a damaged scene file gives the reason and no
// scene; the stage then stays as it was.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "SimScene.h"

namespace zentrel::sim {

struct TStageRequest {
    int Side = 0;  // 0 A, 1 B
    TSimScene Scene;
};

// words without the leading "STAGE".
std::optional<TStageRequest> ParseStageRequest(const QList<QByteArray>& words, uint8_t model, QString& reason);

}  // namespace zentrel::sim
