/*
 * Decides whether this start may go on beside a copy already there. RunSingleInstanceCheck marks
 * the start, takes the lock and probes for a copy; one that answers is called to the front,
 * otherwise the hung copies are dealt with and this process opens its own channel. The steps share
 * one TInstanceState, and the mark, lock and channel kept in it outlast the call until they are
 * released.
 */
#include "app/shell/InstanceCheck.h"

#include <memory>

#include "app/shell/HungInstances.h"
#include "core/services/Syslogger.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceLink.h"
#include "platform/Processes.h"

namespace zentrel {

namespace {

struct TInstanceState {
    QString Folder;
    TStartMark Mark;
    TStartLock Lock;
    std::unique_ptr<TInstanceLink> Link;  // to the copy found
    HWND Found = 0;
    std::unique_ptr<TInstanceChannel> Channel;
};

TInstanceState& InstanceState() {
    static TInstanceState state;
    return state;
}

void LogCheck(const QString& line) { LogIfStarted(line); }

// The start lock keeps another start out until this one runs its message loop.
void TakeStartLock(TInstanceState& state) {
    QString error;
    if (!state.Lock.Take(InstanceLockPath(state.Folder, InstanceProgramName()),
                         std::chrono::milliseconds(kStartLockWaitMs), error))
        LogCheck(QStringLiteral("Start lock not taken, checking without it: %1").arg(error));
}

// The hung-copy check, in which the copies that are themselves starting do
// not count: those that started after this one, and those that hold their
// start mark (waiting for this start's lock). This start's mark goes.
bool EndHungCopies(TInstanceState& state) {
    const QString folder = state.Folder;
    const auto ownStart = ProcessStartTime();
    const bool goOn = EndHungInstances([&folder, ownStart](pid_t pid) {
        const auto start = ProcessStartTime(pid);
        // With an own start time of 500, a copy from 500 or 510 is exempt, while one from 490 goes
        // on to the mark test. If either time is unknown, the mark alone decides.
        if (ownStart && start && *start >= *ownStart) return true;
        return !folder.isEmpty() && StartInProgress(folder, InstanceProgramName(), pid);
    });
    state.Mark.Clear();
    return goOn;
}

}  // namespace

QString InstanceProgramName() { return QStringLiteral("zentrel"); }

HWND FindStealthWindow() {
    auto& state = InstanceState();
    // Cleared first, so that a search that fails leaves no window or link from an earlier one.
    state.Found = 0;
    state.Link.reset();
    if (state.Folder.isEmpty()) return 0;
    auto link = std::make_unique<TInstanceLink>();
    if (!link->Connect(InstanceSocketPath(state.Folder, InstanceProgramName()), kProbeTimeoutMs)) return 0;
    const auto handle = link->Find(QStringLiteral("TStealth"), kProbeTimeoutMs);
    if (!handle || *handle == 0) return 0;
    // Kept only once a window is found. WindowResponds and PostRestoreToInstance talk over this
    // link and do nothing useful before it exists.
    state.Link = std::move(link);
    state.Found = static_cast<HWND>(*handle);
    return state.Found;
}

bool WindowResponds(HWND window) {
    auto& state = InstanceState();
    return state.Link && state.Link->Send(window, WM_NULL, 0, 0, {}, kProbeTimeoutMs).has_value();
}

void PostRestoreToInstance(HWND window) {
    auto& state = InstanceState();
    if (state.Link) state.Link->Post(window, UM_RESTOREAPPLICATION, 0, 0, {});
}

HWND FoundWindow() { return InstanceState().Found; }

bool RunSingleInstanceCheck() {
    auto& state = InstanceState();
    // Without a folder there is no mark, lock, probe or channel; only the hung-copy check remains.
    state.Folder = InstanceFolder(LogCheck);
    if (!state.Folder.isEmpty()) {
        state.Mark.Set(state.Folder, InstanceProgramName());
        TakeStartLock(state);
    }
    HWND found = FindStealthWindow();
    // A silent window counts as none, which sends the start on to the hung copies and makes
    // FoundWindow return 0.
    if (found && !WindowResponds(found)) found = state.Found = 0;
    if (found) {
        PostRestoreToInstance(found);
        LogCheck(QStringLiteral("Zentrel runs already: asked it to come to the front; this start ends"));
        return false;
    }
    state.Link.reset();
    if (!EndHungCopies(state)) return false;
    if (state.Folder.isEmpty()) return true;
    // Opened last, because it uses the same socket path as the copy that was probed for.
    state.Channel = std::make_unique<TInstanceChannel>(InstanceSocketPath(state.Folder, InstanceProgramName()),
                                                       [](const QString& line) { LogCheck(line); });
    return true;
}

void ReleaseStartLock() { InstanceState().Lock.Release(); }

void EndSingleInstanceCheck() {
    auto& state = InstanceState();
    // The channel closes before the lock is released, so that a start waiting for the lock does
    // not find this ending copy still listening.
    state.Channel.reset();
    state.Link.reset();
    state.Mark.Clear();
    state.Lock.Release();
    state.Found = 0;
}

}  // namespace zentrel
