#pragma once
// The instance channel: the running copy's end of the local socket through
// which a second copy of the program and outside programs reach its windows,
// as window messages between programs would (docs/instance-channel.md).
//
// The socket and the start lock lie in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a folder of the user's own under the temporary
// folder), both owner-only; a peer of another user is refused. A start
// takes the start lock (TStartLock) before it looks for a running copy and
// keeps it until it listens, so of two starts at the same moment the second
// finds the first; a socket that nobody listens on (left by a killed copy)
// is removed under that lock.
//
// The channel's own thread reads the peers' frames. A find asks for the
// handle of a top-level window by its form class; a send or post delivers a
// message to a window of this program, or a registered message (by name) to
// its handler with the peer as sender. Windows are looked up and messages
// delivered on the main thread, so a copy whose main thread hangs does not
// answer. Bad frames are dropped with one log line and the channel goes on.

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace zentrel {

using TChannelLog = std::function<void(const QString& line)>;

// The folder of the socket and the lock ("" with the cause logged when no
// owner-only folder can be had).
QString InstanceFolder(const TChannelLog& log);
QString InstanceSocketPath(const QString& folder, const QString& programName);
QString InstanceLockPath(const QString& folder, const QString& programName);

// A lock file holding the process id of the start that holds it, or held
// it last (flock: a killed holder lets it go). Main thread.
class TStartLock {
public:
    TStartLock() = default;
    ~TStartLock();
    TStartLock(const TStartLock&) = delete;
    TStartLock& operator=(const TStartLock&) = delete;
    // Waits up to wait for the lock; false with the cause in error (the
    // holder's process id when another start holds it).
    bool Take(const QString& fileName, std::chrono::milliseconds wait, QString& error);
    void Release();
    bool Held() const { return FFile >= 0; }

private:
    int FFile = -1;
};

// The mark of a start in progress: a file named after the program and the
// process id, locked while the start looks for a running copy (and waits
// for the start lock), so that the hung-copy check of another start does
// not take it for a copy that does not answer. A killed start's file is
// no mark. Main thread.
class TStartMark {
public:
    TStartMark() = default;
    ~TStartMark();
    TStartMark(const TStartMark&) = delete;
    TStartMark& operator=(const TStartMark&) = delete;
    void Set(const QString& folder, const QString& programName);
    void Clear();

private:
    int FFile = -1;
    QString FFileName;
};

// True while the process pid holds its start mark.
bool StartInProgress(const QString& folder, const QString& programName, long pid);

class TChannelServer;

class TInstanceChannel {
public:
    // Listens on socketPath on a thread of its own; made on the main thread,
    // which must run a Qt event loop for requests to be answered.
    TInstanceChannel(const QString& socketPath, TChannelLog log);
    ~TInstanceChannel();
    TInstanceChannel(const TInstanceChannel&) = delete;
    TInstanceChannel& operator=(const TInstanceChannel&) = delete;
    bool Listening() const { return FListening; }

private:
    std::unique_ptr<TChannelServer> FServer;
    bool FListening = false;
};

}  // namespace zentrel
