#pragma once
// TPelsora: one side of the two-sided servo stage (model 5). The first side
// created is side A (left), the second side B (right); each moves its plate
// gripper on an X and a Y servo axis, the program-wide drives of
// PelsoraMotors.h, inside three rectangles: laser, plate and loading.
// Between the laser and the plate rectangle it moves along an L whose
// corner the transfer thread passes: the first phase takes one axis to the
// corner, and when both drives have reported the notified position the
// transfer thread starts both toward their final positions.
//
// Gripper, laser, plate light and loading-deck sensor are switched through
// drive outputs or GPIO pins, by the hardware version of [Motors].
//
// Threads: as TGizmo. OnTranspointReached runs on a drive's receive thread;
// TransCritSection makes exactly one of the two arrivals wake the transfer
// thread. WaitEndMove waits without limit (a task may wait for the baton as
// long as the other side holds it), through EndMoveWait, which answers the
// windows' messages on the main thread; a failing drive still ends the task
// through its own time-outs.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/stages/Gizmo.h"
#include "devices/stages/TransThread.h"

namespace zentrel {

class TPELMotor;

// Whether (x, y) lies in r, each comparison also passing when the two values
// are equal within t; t = 0 means max(1e-4 x the smaller magnitude, 1e-4).
bool PointInRectTolerant(const TRectF& r, float x, float y, float t);

class TPelsora : public TGizmo {
public:
    explicit TPelsora(TIniFile* ConfigFile);
    ~TPelsora() override;

    // True when all four drives exist.
    static bool Exists();

    void SetEnabled(bool Value) override;
    float XMax() override;
    float XMin() override;
    float YMax() override;
    float YMin() override;
    float Xpos() override;
    float Ypos() override;
    int XSpeed() override;
    int YSpeed() override;
    TPoint Position() override;
    float XLoading() override;
    float YLoading() override;
    void SetOwner(TDeviceInfo* Value) override;
    float Dist(const TPointDouble& p1, const TPointDouble& p2) override;
    int GetTravelTime(float Distance) override;
    int GetParkTime() override;
    bool WaitMotors() override;
    bool WaitEndMove() override;
    void Grab() override;
    void Drop() override;
    void Laser(int OnOff) override;
    void PlateLight(int OnOff) override;
    bool LoadingDeckIsBusy() override;
    void ClearRedZone() override;
    int EnsureLimits(float& x, float& y) override;
    bool IsPointReacheable(float x, float y, float Tolerance) override;
    bool MoveMotors(float x, float y) override;
    void ParkMotors() override;
    using TGizmo::IsPointReacheable;

    // Called by a drive that reached the notified position of a two-phase
    // move.
    void OnTranspointReached(TPELMotor& Sender);

    bool ASide = true;
    std::atomic<bool> GripperIsOpen{false};
    TPELMotor* XS = nullptr;  // not owned
    TPELMotor* YS = nullptr;
    bool TransDone = false;  // guarded by TransCritSection
    std::mutex TransCritSection;
    std::unique_ptr<TTransThread> TransThread;
    std::vector<TPELMotor*> AtCorner;  // guarded by TransCritSection
    // Y travels first: a two-phase move from the plate rectangle back to
    // the laser rectangle, where X stands at the corner until Y arrives.
    // Worker only.
    bool YLeads = false;
    // The pauses of the gripper and the plate light; tests replace it.
    std::function<void(std::chrono::milliseconds)> Pause;

private:
    bool HasMotors() const;
    QString DeviceLabel() const;
    // Forgets any two-phase move in progress: the drives' notifications go,
    // TransDone is cleared and the transfer thread disarmed. A drive that
    // reached the corner of a move whose second phase never started has
    // its motion ended, or the next wait would find it stuck there.
    void ForgetTransfer();
    void ConnectSideA();
    void UseMotors(int xAxis, int yAxis);
    void SetGripperPin(bool open);
};

}  // namespace zentrel
