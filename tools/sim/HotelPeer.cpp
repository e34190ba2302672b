/*
 * Cuts incoming bytes into CR-ended commands, runs each on the hotel model and sends the reply.
 * Around a transfer it also moves the plate's scene between the model's table and stage scene 0,
 * under the same lock as the command. The reply is sent after that lock is released.
 */
#include "HotelPeer.h"

#include "SimWorld.h"
#include "TextLinePeer.h"

namespace zentrel::sim {

THotelPeer::THotelPeer(TSimWorld& world, const QString& name) : TSimLine(world, name) {
    SetActionTime(std::chrono::seconds(2));
    // Set before the loop, because each plate is made when its bay becomes occupied. World seed 3
    // gives bay 7 the seed 3007; the loop fills the 21 odd bays.
    FModel.SetPlateSeed(world.Options().Seed * 1000);
    for (int bay = 1; bay <= THotelModel::kBays; bay += 2) FModel.SetBayOccupied(bay, true);
}

void THotelPeer::Model(const std::function<void(THotelModel&)>& f) {
    std::lock_guard guard(FModelLock);
    f(FModel);
}

void THotelPeer::SetActionTime(std::chrono::milliseconds nominal) {
    const auto real = World().Clock().Scaled(nominal);
    Model([real](THotelModel& m) { m.SetActionTime(real); });
}

QList<QByteArray> THotelPeer::Commands() const { return SplitTextLines(Received()); }

void THotelPeer::Receive(const QByteArray& bytes) {
    for (char c : bytes) {
        if (c == '\n') continue;
        if (c != '\r') {
            FPartial += c;
            continue;
        }
        const QByteArray reply = Execute(FPartial);
        FPartial.clear();
        Reply(reply + '\r');
    }
}

QByteArray THotelPeer::Execute(const QByteArray& command) {
    const bool toTable = command.startsWith("mv:st"), toBay = command.startsWith("mv:ts");
    TSimOptics& optics = World().Optics();
    std::lock_guard guard(FModelLock);
    // Fetched before the command runs, because the transfer moves the model's table scene into the
    // bay.
    if (toBay && FModel.TableOccupied()) FModel.SetTableScene(optics.Scene(0));
    const QByteArray reply = FModel.Execute(command, World().Clock().Now());
    if (reply == "ok" && toTable) optics.SetScene(0, FModel.TableScene());
    if (reply == "ok" && toBay) optics.SetScene(0, TSimSceneRef());
    return reply;
}

}  // namespace zentrel::sim
