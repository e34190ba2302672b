/*
 * Holds a sleep inhibitor for as long as the program wants the computer awake. StartKeepAwake
 * tries logind over the system bus and, if that fails, a systemd-inhibit child process; what the
 * successful way holds is stored in the shared TKeepAwake, from which StopKeepAwake releases it.
 * If both fail, a log line is written and the program runs on without protection.
 */
#include "app/shell/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <memory>

#include "core/services/Syslogger.h"

namespace zentrel {

namespace {

const QString kWho = QStringLiteral("Zentrel");
const QString kWhy = QStringLiteral("The instrument is running");
constexpr int kBusTimeoutMs = 2000;
// A systemd-inhibit that cannot take the inhibitor ends at once.
constexpr int kChildSettleMs = 500;

struct TKeepAwake {
    TKeepAwakeWay Way = TKeepAwakeWay::kaNone;
    QDBusUnixFileDescriptor Inhibitor;  // closing it lets the computer sleep
    std::unique_ptr<QProcess> Child;
};

TKeepAwake& KeepAwakeState() {
    static TKeepAwake state;
    return state;
}

bool InhibitOverDBus(TKeepAwake& state, QString& cause) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        cause = QStringLiteral("no system bus: %1").arg(bus.lastError().message());
        return false;
    }
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    manager.setTimeout(kBusTimeoutMs);
    // Block mode forbids sleep outright while the descriptor is open; logind's delay mode would
    // only put it off for a short time.
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), kWho, kWhy, QStringLiteral("block"));
    if (!reply.isValid()) {
        cause = QStringLiteral("logind: %1").arg(reply.error().message());
        return false;
    }
    // The inhibitor lasts only while a descriptor for it is open, so it has to be stored beyond
    // this call.
    state.Inhibitor = reply.value();
    return true;
}

// The child holds the inhibitor while its cat waits on our pipe; when this
// process ends, the pipe closes and both end.
bool InhibitWithChild(TKeepAwake& state, QString& cause) {
    auto child = std::make_unique<QProcess>();
    child->setProgram(QStringLiteral("systemd-inhibit"));
    child->setArguments({QStringLiteral("--what=sleep"), QStringLiteral("--who=") + kWho,
                         QStringLiteral("--why=") + kWhy, QStringLiteral("--mode=block"), QStringLiteral("cat")});
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start();
    if (!child->waitForStarted(kBusTimeoutMs)) {
        // Appended to the D-Bus cause, so that the log line names both failures.
        cause += QStringLiteral("; systemd-inhibit: %1").arg(child->errorString());
        return false;
    }
    // Finishing is the failure here: a child still running after 500 ms is taken to hold the
    // inhibitor. The fallback therefore costs that wait each time it succeeds.
    if (child->waitForFinished(kChildSettleMs)) {
        cause += QStringLiteral("; systemd-inhibit ended with code %1").arg(child->exitCode());
        return false;
    }
    state.Child = std::move(child);
    return true;
}

}  // namespace

void StartKeepAwake() {
    auto& state = KeepAwakeState();
    QString cause;
    if (InhibitOverDBus(state, cause))
        state.Way = TKeepAwakeWay::kaLogind;
    else if (InhibitWithChild(state, cause))
        state.Way = TKeepAwakeWay::kaInhibitChild;
    else
        LogIfStarted(QStringLiteral("Keep-awake: the computer may go to sleep while Zentrel runs (%1)").arg(cause));
}

void StopKeepAwake() {
    auto& state = KeepAwakeState();
    // Both kinds are released without asking Way, so a call with nothing held does no harm.
    state.Inhibitor = QDBusUnixFileDescriptor();
    if (state.Child) {
        // Closing the pipe gives cat its end of input, on which it and then systemd-inhibit end by
        // themselves. Only a child still there after 2 s is killed, so the two waits take at most
        // about 4 s.
        state.Child->closeWriteChannel();
        if (!state.Child->waitForFinished(kBusTimeoutMs)) {
            state.Child->kill();
            state.Child->waitForFinished(kBusTimeoutMs);
        }
        state.Child.reset();
    }
    state.Way = TKeepAwakeWay::kaNone;
}

TKeepAwakeWay KeepAwakeWay() { return KeepAwakeState().Way; }

}  // namespace zentrel
