#pragma once
// One device line of the simulated instrument: a raw pseudo-terminal whose
// slave the driver opens as its serial port, and the device's protocol on the
// master side.
//
// The line holds the slave open itself, so a driver that closes and reopens
// the port (as port searches do) never hangs up the simulator's side. With a
// link folder in the world's options the slave is published there as a link
// named after the line, removed again when the line ends or vanishes.
//
// Every line has the same fault knobs, switched by tests: drop, garble or
// replace the next reply, answer late (a nominal delay scaled by the world's clock), fall
// silent, understand only one speed (the speed the driver set on the line),
// stop reading (deaf), and vanish (the pseudo-terminal closes, the driver sees a hang-up).
//
// A protocol simulator derives from TSimLine, implements Receive and answers
// through Reply; one whose device acts on its own in time (a motion that
// ends) names the time of its next action with NextDue and acts in Due.
// Threads: Receive, NextDue and Due run on the line's own thread; Reply, the
// knobs and the received-bytes log may be used from any thread; Vanish and
// the destructor not from Receive.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "SimClock.h"

namespace zentrel::sim {

class TSimWorld;

class TSimLine {
public:
    TSimLine(TSimWorld& world, const QString& name);
    virtual ~TSimLine();
    TSimLine(const TSimLine&) = delete;
    TSimLine& operator=(const TSimLine&) = delete;

    QString Name() const { return FName; }
    // The path a driver opens: the published link, else the slave itself.
    QString Path() const { return FLinkPath.isEmpty() ? FSlavePath : FLinkPath; }
    QString SlavePath() const { return FSlavePath; }
    QString LinkPath() const { return FLinkPath; }
    // The speed the driver set on the line, in baud, and its control flags
    // (termios c_cflag: data bits, parity, stop bits).
    int LineSpeed() const;
    unsigned LineFlags() const;

    // Start and stop the line's thread; called by the world, which stops a
    // line before freeing it (a derived line's members outlive its thread).
    void Start();
    void Stop();

    // Fault knobs.
    void DropNextReply();
    void GarbleNextReply();
    // The next reply goes out as these bytes instead (a device that answers
    // something else than its protocol says).
    void ReplaceNextReply(const QByteArray& bytes);
    void SetReplyDelay(std::chrono::milliseconds nominal);
    void SetSilent(bool silent);
    void SetRequiredSpeed(int baud);  // 0: any speed
    // Stops reading the line: the driver's writes back up until they block.
    void SetDeaf(bool deaf);
    void Vanish();
    bool Vanished() const { return FVanished; }

    // Every byte the line received, in order.
    QByteArray Received() const;
    // Waits until the received bytes satisfy the predicate.
    bool WaitForReceived(const std::function<bool(const QByteArray&)>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The same for the bytes the protocol has handled: its replies to them
    // are on their way and its state has changed.
    bool WaitForHandled(const std::function<bool(const QByteArray&)>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Sends bytes to the driver through the fault knobs.
    void Reply(const QByteArray& bytes);
    // The same once the device has worked for a nominal time (scaled by the
    // clock, the reply delay added); replies keep their order.
    void ReplyAfter(const QByteArray& bytes, std::chrono::milliseconds nominal);

protected:
    using TTimePoint = TSimClock::clock::time_point;

    // Bytes the driver wrote, at a speed the line understands.
    virtual void Receive(const QByteArray& bytes) = 0;
    // The time of the device's next action of its own, if any; Due is
    // called once that time has come.
    virtual std::optional<TTimePoint> NextDue() { return std::nullopt; }
    virtual void Due() {}
    // Makes the line's thread ask NextDue again (after a change made on
    // another thread).
    void Rewake() { Wake(); }
    TSimWorld& World() const { return FWorld; }

private:
    void Run();
    void Wake();
    void TakeInput();
    bool Deaf() const;
    void SendDue();
    void WriteToDriver(const QByteArray& bytes);
    QByteArray Garbled(QByteArray bytes);
    void Unpublish();

    struct TPending {
        TSimClock::clock::time_point Due;
        QByteArray Bytes;
    };

    TSimWorld& FWorld;
    const QString FName;
    QString FSlavePath;
    QString FLinkPath;
    int FMaster = -1;
    int FSlave = -1;
    int FWake = -1;
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FVanished{false};
    std::thread FThread;
    std::mutex FWriteLock;

    mutable std::mutex FLock;  // guards the fields below
    mutable std::condition_variable FChanged;
    QByteArray FReceived;
    qsizetype FHandled = 0;  // bytes of FReceived the protocol has seen
    std::deque<TPending> FPending;
    bool FDropNext = false;
    bool FGarbleNext = false;
    bool FReplaceNext = false;
    QByteArray FReplacement;
    bool FSilent = false;
    int FRequiredSpeed = 0;
    bool FDeaf = false;
    std::chrono::milliseconds FDelay{0};
};

}  // namespace zentrel::sim
