#pragma once
// The simulated motor controller of the rotary stage: the turntable on its
// first axis (selected by "AX", 3200 steps a turn) and the radial carriage on
// its second ("AY", 0.015875 mm a step), both in the world's rotary table.
//
// Commands (see RotaryCommands.h) run one after the other, in the order they
// arrived. A motion takes its time at the axes' set speeds, scaled by the
// world's clock, and the commands behind it wait meanwhile:
//   AC, VB, VL   acceleration, base and top speed of the selected axes
//   MR           relative distances of the selected axes, run by GO or GN
//   GO           runs them; GN runs them and sends "!" LF CR when they end
//   HL           homes both axes: the table back to its index the shorter
//                way, the carriage to its home switch; nothing is sent
//   LP, KR       accepted; positions live in the world, not in counters
//   BL n, BH n   output n low (on) or high (off): 4 the plate light, 5 the laser
//   wy           answered with the identification: LF CR "UMX-2 1.04" LF CR
// Anything else is ignored.
//
// Threads: Receive on the line's thread hands the commands to the
// controller's own thread; the settings and the log of commands run from any
// thread.

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "RotaryCommands.h"
#include "SimLine.h"

namespace zentrel::sim {

class TRotaryControllerPeer : public TSimLine {
public:
    TRotaryControllerPeer(TSimWorld& world, const QString& name);
    ~TRotaryControllerPeer() override;

    // The answer to "wy".
    void SetIdentification(const QByteArray& reply);
    // The commands run so far, in order (a motion counts once it ended).
    QList<QByteArray> Executed() const;
    // Waits until a command equal to `command` has run since the start.
    bool WaitForExecuted(const QByteArray& command,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

protected:
    void Receive(const QByteArray& bytes) override;

private:
    void Run();
    void Execute(const TRotaryCommand& command);
    void SetForAxes(long (&settings)[2], const QList<long>& values);
    void RunMotion(bool acknowledge);
    void Home();
    // Waits the nominal time on the world's clock; false when stopping.
    bool Take(std::chrono::milliseconds nominal);

    QByteArray FPartial;  // line thread only

    // Controller thread only.
    TRotaryAxes FAxes = TRotaryAxes::Table;
    long FSpeed[2] = {1000, 1000};  // steps per second, table and radial
    long FAcceleration[2] = {20000, 20000};
    long FBaseSpeed[2] = {1000, 1000};
    long FDistance[2] = {0, 0};  // pending relative motion

    mutable std::mutex FLock;  // guards the fields below
    mutable std::condition_variable FChanged;
    std::deque<QByteArray> FQueue;
    QList<QByteArray> FExecuted;
    bool FStopping = false;
    QByteArray FIdentification = "\n\rUMX-2 1.04\n\r";
    std::thread FThread;
};

}  // namespace zentrel::sim
