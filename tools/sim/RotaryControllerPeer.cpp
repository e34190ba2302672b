/*
 * Queues commands as they arrive and runs them one at a time on a thread of its own. Receive fills
 * FQueue; Run takes the front command, parses it, executes it and appends it to FExecuted. One
 * condition variable announces new commands, finished commands and stopping, so each wait tests
 * its own predicate. Motions wait on it too, which lets the destructor cut them short.
 */
#include "RotaryControllerPeer.h"

#include "SimWorld.h"

namespace zentrel::sim {

namespace {

constexpr int PlateLightOutput = 4;
constexpr int LaserOutput = 5;

}  // namespace

// FThread is the last member declared, so the lock, queue and settings exist before Run starts to
// use them.
TRotaryControllerPeer::TRotaryControllerPeer(TSimWorld& world, const QString& name)
    : TSimLine(world, name), FThread([this] { Run(); }) {}

TRotaryControllerPeer::~TRotaryControllerPeer() {
    Stop();  // no more Receive
    {
        std::lock_guard guard(FLock);
        // Set under the lock so that a thread between testing its predicate and going to sleep
        // cannot miss the notification.
        FStopping = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TRotaryControllerPeer::SetIdentification(const QByteArray& reply) {
    std::lock_guard guard(FLock);
    FIdentification = QByteArray(reply.constData(), reply.size());
}

QList<QByteArray> TRotaryControllerPeer::Executed() const {
    std::lock_guard guard(FLock);
    QList<QByteArray> copy;  // deep copies: the log is shared with the controller's thread
    for (const QByteArray& c : FExecuted) copy.append(QByteArray(c.constData(), c.size()));
    return copy;
}

bool TRotaryControllerPeer::WaitForExecuted(const QByteArray& command,
                                            std::chrono::milliseconds timeout) const {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, timeout, [&] { return FExecuted.contains(command); });
}

void TRotaryControllerPeer::Receive(const QByteArray& bytes) {
    const QList<QByteArray> commands = TakeRotaryCommands(FPartial, bytes);
    if (commands.isEmpty()) return;
    {
        std::lock_guard guard(FLock);
        for (const QByteArray& c : commands) FQueue.emplace_back(c.constData(), c.size());
    }
    FChanged.notify_all();
}

void TRotaryControllerPeer::Run() {
    for (;;) {
        QByteArray command;
        {
            std::unique_lock lock(FLock);
            FChanged.wait(lock, [this] { return FStopping || !FQueue.empty(); });
            // Stopping wins over waiting commands: what is still queued is dropped without being
            // run.
            if (FStopping) return;
            command = FQueue.front();
            FQueue.pop_front();
        }
        // Runs with FLock released, since Take and the "wy" answer lock it themselves and a
        // std::mutex must not be locked twice by one thread.
        const TRotaryCommand parsed = ParseRotaryCommand(command);
        if (parsed.Valid) Execute(parsed);
        {
            std::lock_guard guard(FLock);
            // Invalid and unknown commands are logged too, so WaitForExecuted can wait for a
            // command that had no effect.
            FExecuted.append(command);
        }
        FChanged.notify_all();
    }
}

void TRotaryControllerPeer::Execute(const TRotaryCommand& command) {
    if (command.Selects) FAxes = command.Axes;
    const QByteArray& op = command.Operation;
    const QList<long>& v = command.Values;
    if (op == "VL") SetForAxes(FSpeed, v);
    else if (op == "AC") SetForAxes(FAcceleration, v);
    else if (op == "VB") SetForAxes(FBaseSpeed, v);
    else if (op == "MR") SetForAxes(FDistance, v);
    else if (op == "GO" || op == "GN") RunMotion(op == "GN");
    else if (op == "HL") Home();
    else if ((op == "BL" || op == "BH") && v.size() == 1) {
        const bool on = op == "BL";
        if (v[0] == PlateLightOutput) World().Lights().SetPlateLight(on);
        if (v[0] == LaserOutput) World().Lights().SetLaser(on);
    } else if (op == "wy" && v.isEmpty()) {
        QByteArray reply;
        {
            std::lock_guard guard(FLock);
            reply = QByteArray(FIdentification.constData(), FIdentification.size());
        }
        Reply(reply);
    }
}

// The values in axis order: one for a single axis, table then radial for both.
void TRotaryControllerPeer::SetForAxes(long (&settings)[2], const QList<long>& values) {
    // A command without values changes nothing. With both axes selected, "VL500" sets the table to
    // 500 and leaves the radial speed as it was.
    if (values.isEmpty()) return;
    switch (FAxes) {
    case TRotaryAxes::Table: settings[0] = values[0]; break;
    case TRotaryAxes::Radial: settings[1] = values[0]; break;
    case TRotaryAxes::Both:
        settings[0] = values[0];
        if (values.size() > 1) settings[1] = values[1];
        break;
    }
}

void TRotaryControllerPeer::RunMotion(bool acknowledge) {
    const long h = FDistance[0], l = FDistance[1];
    // The distances are used up by the run: a second GO without a new MR moves nothing and takes
    // no time.
    FDistance[0] = FDistance[1] = 0;
    // The table moves in one step after the time has passed, so its position stays at the start
    // during a motion, and a motion cut short by stopping leaves it there without an
    // acknowledgement.
    if (!Take(RotaryMotionTime(h, l, FSpeed[0], FSpeed[1]))) return;
    World().RotaryTable().Turn(int(h));
    World().RotaryTable().MoveRadial(int(l));
    if (acknowledge) Reply("!\n\r");
}

void TRotaryControllerPeer::Home() {
    TSimRotaryTable& table = World().RotaryTable();
    // The time is computed from where the axes stand now, so homing from the home position takes
    // none.
    if (!Take(RotaryMotionTime(table.StepsToIndex(), table.RadialSteps(), FSpeed[0], FSpeed[1])))
        return;
    table.Home();
}

bool TRotaryControllerPeer::Take(std::chrono::milliseconds nominal) {
    // The deadline is fixed before the wait. Commands arriving meanwhile wake the thread, but the
    // predicate sends it back to sleep until the same moment, so they do not lengthen the motion.
    const auto until = World().Clock().Now() + World().Clock().Scaled(nominal);
    std::unique_lock lock(FLock);
    return !FChanged.wait_until(lock, until, [this] { return FStopping; });
}

}  // namespace zentrel::sim
