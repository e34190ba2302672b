#include "HotelPeer.h"

#include "SimWorld.h"
#include "TextLinePeer.h"

namespace zentrel::sim {

THotelPeer::THotelPeer(TSimWorld& world, const QString& name) : TSimLine(world, name) {
    SetActionTime(std::chrono::seconds(2));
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
        QByteArray reply;
        {
            std::lock_guard guard(FModelLock);
            reply = FModel.Execute(FPartial, World().Clock().Now());
        }
        FPartial.clear();
        Reply(reply + '\r');
    }
}

}  // namespace zentrel::sim
