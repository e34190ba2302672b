#pragma once
// The plate hotel's line (kind "hotel"): CR-terminated commands, each
// answered by one line ending with CR, through the line's fault knobs. The
// hotel's state is a THotelModel; tests change it through Model, under the
// peer's lock. Action times are nominal and scaled by the world's clock.
//
// The hotel's table is the instrument's stage (side A): a plate taken out
// with "mv:st" becomes the world's stage scene, and "mv:ts" takes whatever
// lies on the stage back into the bay and leaves the stage empty. The bays'
// plates are seeded from the world's seed.

#include <functional>
#include <mutex>

#include "HotelModel.h"
#include "SimLine.h"

namespace zentrel::sim {

class THotelPeer : public TSimLine {
public:
    THotelPeer(TSimWorld& world, const QString& name);

    // Runs f on the model under the peer's lock.
    void Model(const std::function<void(THotelModel&)>& f);
    // Nominal time a move or other action takes (default 2 s).
    void SetActionTime(std::chrono::milliseconds nominal);
    // The command lines received so far, complete lines only.
    QList<QByteArray> Commands() const;

protected:
    void Receive(const QByteArray& bytes) override;

private:
    // One command under the model's lock, with the plate's way between the
    // table and the world's stage.
    QByteArray Execute(const QByteArray& command);

    std::mutex FModelLock;
    THotelModel FModel;
    QByteArray FPartial;  // line thread only
};

}  // namespace zentrel::sim
