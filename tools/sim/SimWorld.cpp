#include "SimWorld.h"

#include "SimLine.h"

namespace zentrel::sim {

TSimWorld::TSimWorld(TSimOptions options)
    : FOptions(std::move(options)), FClock(FOptions.TimeFactor), FRandom(FOptions.Seed) {}

TSimWorld::~TSimWorld() {
    // Lines first: their threads use the clock and the generator.
    for (const auto& line : FLines) line->Stop();
    FLines.clear();
}

uint32_t TSimWorld::Random() {
    std::lock_guard guard(FRandomLock);
    return FRandom();
}

TSimLine& TSimWorld::AddLine(std::unique_ptr<TSimLine> line) {
    FLines.push_back(std::move(line));
    FLines.back()->Start();
    return *FLines.back();
}

void TSimWorld::SetDigitalOutput(const QString& owner, bool on) {
    std::lock_guard guard(FOutputLock);
    if (on)
        FOutputsOn.insert(owner.toStdString());
    else
        FOutputsOn.erase(owner.toStdString());
}

bool TSimWorld::DigitalOutput(const QString& owner) const {
    std::lock_guard guard(FOutputLock);
    return FOutputsOn.count(owner.toStdString()) > 0;
}

TSimLine* TSimWorld::Line(const QString& name) const {
    for (const auto& line : FLines)
        if (line->Name() == name) return line.get();
    return nullptr;
}

}  // namespace zentrel::sim
