#pragma once
// The instance channel's server (InstanceChannel.h): a listener and its
// peers on a thread of their own, and the desk on the main thread where the
// peers' requests meet the program's windows. Requests wait in a table
// under a lock and the thread posts a request's number to the desk
// (Messages.h); the desk hands the answer's bytes back to the thread.

#include <QString>
#include <QThread>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/InstanceChannel.h"
#include "platform/InstanceFrame.h"
#include "platform/Messages.h"

namespace zentrel {

class TChannelPeers;

struct TChannelRequest {
    int Peer = 0;
    TInstanceFrame Frame;
    unsigned Msg = 0;   // the message to deliver (a registered one when Sender is set)
    HWND Sender = 0;    // the peer's handle for a registered message
};

class TChannelServer {
public:
    explicit TChannelServer(TChannelLog log);
    ~TChannelServer();
    TChannelServer(const TChannelServer&) = delete;
    TChannelServer& operator=(const TChannelServer&) = delete;
    // Main thread; false with the cause logged.
    bool Listen(const QString& socketPath);

    // Channel thread: queues a request for the main thread.
    void Submit(TChannelRequest request);
    const TChannelLog& Log() const { return FLog; }

private:
    // Main thread: delivers the request numbered id and sends its answer.
    LRESULT Serve(WPARAM id);
    LRESULT Deliver(const TChannelRequest& request) const;
    std::optional<TChannelRequest> Take(uint64_t id);

    TChannelLog FLog;
    QThread FThread;
    std::unique_ptr<TChannelPeers> FPeers;     // lives on FThread
    std::unique_ptr<TMessageWindow> FDesk;     // main thread
    std::mutex FLock;
    std::map<uint64_t, TChannelRequest> FRequests;
    uint64_t FNext = 1;
};

}  // namespace zentrel
