/*
 * Maps kind names to factories for device lines through one table. LineKinds lists the names in it
 * and MakeLine searches it, so both follow from the same rows.
 */
#include "LineKinds.h"

#include <functional>
#include <utility>

#include "RotaryControllerPeer.h"
#include "RelayBoardPeer.h"
#include "RobotPeer.h"
#include "ServoDrivePeer.h"
#include "HotelPeer.h"
#include "SimWorld.h"
#include "StepperPeer.h"
#include "TextLinePeer.h"

namespace zentrel::sim {

namespace {

using TLineMaker = std::function<std::unique_ptr<TSimLine>(TSimWorld&, const QString&)>;

// The row order is the order in which LineKinds returns the names. "vxm" and "vxm1" build the same
// class with a different last argument, as do "relay" and "heater". The std::function members are
// set up during static initialisation, so neither function below may be called from another file's
// static initialiser.
const std::pair<const char*, TLineMaker> kKinds[] = {
    {"text", [](TSimWorld& w, const QString& n) { return std::make_unique<TTextLinePeer>(w, n); }},
    {"robot", [](TSimWorld& w, const QString& n) { return std::make_unique<TRobotPeer>(w, n); }},
    {"vxm", [](TSimWorld& w, const QString& n) { return std::make_unique<TStepperPeer>(w, n); }},
    {"vxm1", [](TSimWorld& w, const QString& n) { return std::make_unique<TStepperPeer>(w, n, true); }},
    {"relay",
     [](TSimWorld& w, const QString& n) { return std::make_unique<TRelayBoardPeer>(w, n, TRelayRole::Lights); }},
    {"heater",
     [](TSimWorld& w, const QString& n) { return std::make_unique<TRelayBoardPeer>(w, n, TRelayRole::Heater); }},
    {"servo", [](TSimWorld& w, const QString& n) { return std::make_unique<TServoDrivePeer>(w, n); }},
    {"hotel", [](TSimWorld& w, const QString& n) { return std::make_unique<THotelPeer>(w, n); }},
    {"rotary", [](TSimWorld& w, const QString& n) { return std::make_unique<TRotaryControllerPeer>(w, n); }},
};

}  // namespace

QStringList LineKinds() {
    QStringList kinds;
    for (const auto& [name, maker] : kKinds) kinds.append(QString::fromLatin1(name));
    return kinds;
}

std::unique_ptr<TSimLine> MakeLine(const QString& kind, TSimWorld& world, const QString& name) {
    // The comparison is case-sensitive: "hotel" finds its row, "Hotel" falls through to null.
    for (const auto& [kindName, maker] : kKinds)
        if (kind == QLatin1String(kindName)) return maker(world, name);
    return nullptr;
}

}  // namespace zentrel::sim
