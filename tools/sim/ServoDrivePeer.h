#pragma once
// The simulated servo axis drive: one drive with its serial number on its
// own line.
//
// The drive starts at 9600 baud (SetBaud places it at another speed) and
// understands only bytes sent at its current speed; "BAUD<n>" switches it,
// after the acknowledgement. Commands end with CR, replies with CR LF. The
// answer mode ("ANSW<n>") says what the drive sends: 0 only the answers to
// queries, 1 also the notifications "h" and "p", 2 also "OK" after every
// command. A command that the drive does not know gets "Unknown command!".
//
// The axis: "LA<n>" and "LR<n>" load an absolute or a relative target,
// "NP" asks for a notification at the next target, "M" starts the motion,
// "GOHOSEQ" homes to 0, "V<n>" jogs at n counts per second (negative
// backward) and "V0" stops. The encoder moves toward the target at the speed
// set by "SP<n>" (counts per second of the world's nominal time, so the
// world's time factor scales it). A motion that ends sends "p" when it was
// started with "NP" armed, "h" otherwise (homing, relative, unnotified and
// jog motions). "SO" and "CO" switch the drive's output bit in the world,
// under the line's name. Queries: "GPC", "GCC" (currents set by "LPC<n>",
// "LCC<n>"), "GSER" (serial number), "POS" (encoder counts).
//
// Drive faults beside the line's knobs: a stall (the encoder stops where it
// is, the motion never ends and nothing is said) and a rejected command
// (answered "Invalid parameter" instead of "OK", and not carried out).
//
// Threads: the protocol runs on the line's thread; the knobs and the state
// queries may be used from any thread.

#include <QByteArray>
#include <QString>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "SimLine.h"

namespace zentrel::sim {

// A command as the drive reads it: its letters and an optional signed
// decimal argument ("LA-305000" gives "LA" and -305000, "V-500" "V" and
// -500). Nothing for a line that is not of that form.
struct TDriveCommand {
    QByteArray Name;
    std::optional<long long> Argument;
};
std::optional<TDriveCommand> ParseDriveCommand(const QByteArray& line);

class TServoDrivePeer : public TSimLine {
public:
    TServoDrivePeer(TSimWorld& world, const QString& name);
    ~TServoDrivePeer() override;

    void SetSerialNumber(const QString& serial);
    QString SerialNumber() const;
    void SetBaud(int baud);
    int Baud() const;
    int AnswerMode() const;
    bool Enabled() const;
    int Speed() const;
    int PeakCurrent() const;
    int ContCurrent() const;
    // The encoder now, in counts; SetEncoder places the axis there at rest.
    int Encoder() const;
    void SetEncoder(int counts);
    bool InMotion() const;
    void SetStalled(bool stalled);
    // The named command ("SP", "EN", ...) is refused until cleared.
    void Reject(const QByteArray& name, bool refused = true);

protected:
    void Receive(const QByteArray& bytes) override;
    std::optional<TTimePoint> NextDue() override;
    void Due() override;

private:
    struct TMotion {
        double Start = 0;       // counts
        TTimePoint StartTime;
        double Velocity = 0;    // counts per nominal second, signed
        std::optional<double> Target;  // none while jogging
        bool NotifyPosition = false;   // "p" at the end instead of "h"
    };

    QByteArray Handle(const TDriveCommand& command);
    QByteArray Query(const QByteArray& name) const;
    bool Act(const TDriveCommand& command);
    void StartMotion(double target, bool notify);
    void StartJog(long long velocity);
    double PositionAt(TTimePoint now) const;
    std::optional<TTimePoint> EndTime() const;
    double NominalSeconds(TSimClock::clock::duration real) const;

    QByteArray FPartial;  // line thread only

    mutable std::mutex FStateLock;  // guards the fields below
    QString FSerial;
    int FBaud = 9600;
    int FAnswerMode = 0;
    bool FEnabled = false;
    int FSpeed = 10000;
    int FPeakCurrent = 0;
    int FContCurrent = 0;
    double FPosition = 0;  // counts, at rest or where a stall froze it
    double FLoadedTarget = 0;
    bool FNotifyArmed = false;
    std::optional<TMotion> FMotion;
    bool FStalled = false;
    std::set<std::string> FRejected;
};

}  // namespace zentrel::sim
