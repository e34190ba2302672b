/*
 * Accepts local socket connections on a channel thread and has their requests carried out on the
 * thread that owns the desk window. Read cuts the incoming bytes into frames, Handle checks them
 * and Submit stores each accepted request and posts its number; Serve takes it out, delivers it
 * and queues any answer back to the channel thread. The request table is shared under a lock,
 * while the sockets are touched on the channel thread alone. Listen has to come before any
 * request, since it creates the peers object and starts the thread.
 */
#include "platform/ChannelServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/RegisteredMessages.h"
#include "platform/ThreadHandoff.h"
#include "platform/WindowHandles.h"

namespace zentrel {

namespace {

constexpr unsigned kServeRequest = WM_USER;

// The user id of the process at the other end of a local socket, -1 when unknown.
long PeerUser(qintptr descriptor) {
    ucred cred{};
    socklen_t size = sizeof(cred);
    // On failure the -1 matches no user id where long has 64 bits, so Accept refuses a peer it
    // cannot identify.
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return -1;
    return static_cast<long>(cred.uid);
}

}  // namespace

// The listener and its peers; every member lives on the channel thread.
class TChannelPeers : public QObject {
public:
    explicit TChannelPeers(TChannelServer& server) : FServer(server) {}

    bool Listen(const QString& path) {
        // Created here and not in the constructor, because this runs on the channel thread and the
        // listener must belong to it.
        FListener = std::make_unique<QLocalServer>();
        FListener->setSocketOptions(QLocalServer::UserAccessOption);
        // Must come before removeServer, which would otherwise take the path away from a program
        // that is still listening on it.
        if (Occupied(path)) {
            FServer.Log()(QStringLiteral("Instance channel: another program listens on %1").arg(path));
            return false;
        }
        QLocalServer::removeServer(path);  // a socket nobody listens on
        if (!FListener->listen(path)) {
            FServer.Log()(QStringLiteral("Instance channel: cannot listen on %1: %2").arg(path, FListener->errorString()));
            return false;
        }
        QObject::connect(FListener.get(), &QLocalServer::newConnection, this, [this] { Accept(); });
        return true;
    }

    void Close() {
        FListener.reset();
        for (auto& [id, peer] : FPeers) peer.Socket->deleteLater();
        FPeers.clear();
    }

    // Writes a frame to a peer that is still connected.
    void Write(int peer, const QByteArray& frame) {
        auto it = FPeers.find(peer);
        if (it != FPeers.end()) it->second.Socket->write(frame);
    }

private:
    struct TPeer {
        QLocalSocket* Socket = nullptr;
        TFrameReader Reader;
        std::unique_ptr<TMessageWindow> Sender;  // made for its first registered message
    };

    static bool Occupied(const QString& path) {
        QLocalSocket probe;
        probe.connectToServer(path);
        // Waits at most half a second; the thread that called TChannelServer::Listen is blocked
        // for that time too.
        return probe.waitForConnected(500);
    }

    void Accept() {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* socket = FListener->nextPendingConnection()) {
            if (PeerUser(socket->socketDescriptor()) != static_cast<long>(getuid())) {
                FServer.Log()(QStringLiteral("Instance channel: refused a peer of another user"));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Numbers count up and are not reused, so an answer for a peer that has gone finds no
            // entry in Write and is discarded instead of reaching a later peer.
            const int id = FNextPeer++;
            FPeers[id].Socket = socket;
            QObject::connect(socket, &QLocalSocket::readyRead, this, [this, id] { Read(id); });
            QObject::connect(socket, &QLocalSocket::disconnected, this, [this, id] { Drop(id); });
        }
    }

    // Runs from the socket's own disconnected signal, hence deleteLater and not delete. Erasing
    // the entry also destroys the peer's reader and sender window. A second call for the same id
    // does nothing.
    void Drop(int id) {
        auto it = FPeers.find(id);
        if (it == FPeers.end()) return;
        it->second.Socket->deleteLater();
        FPeers.erase(it);
    }

    void Read(int id) {
        auto it = FPeers.find(id);
        if (it == FPeers.end()) return;
        TPeer& peer = it->second;
        // Bytes may arrive in pieces or several frames at once: the loop handles each complete
        // frame, and an incomplete one stays in the reader until more data comes.
        peer.Reader.Append(peer.Socket->readAll());
        for (;;) {
            TInstanceFrame frame;
            QString error;
            switch (peer.Reader.Next(frame, error)) {
            case TFrameReader::TResult::frNeedMore:
                return;
            // A dropped frame costs only itself: the break leaves the switch and the loop goes on
            // with the next frame. A broken stream ends the connection.
            case TFrameReader::TResult::frDropped:
                FServer.Log()(QStringLiteral("Instance channel: dropped a frame: %1").arg(error));
                break;
            case TFrameReader::TResult::frBroken:
                FServer.Log()(QStringLiteral("Instance channel: closed a connection: %1").arg(error));
                peer.Socket->abort();
                // abort may already have led to Drop through the disconnected signal, which Drop
                // tolerates. The peer reference is dead from here on, so the loop must be left.
                Drop(id);
                return;
            case TFrameReader::TResult::frFrame:
                Handle(id, peer, std::move(frame));
                break;
            }
        }
    }

    void Handle(int id, TPeer& peer, TInstanceFrame frame) {
        TChannelRequest request{id, frame, frame.Msg, 0};
        switch (frame.Kind) {
        case TFrameKind::fkFind:
            break;
        case TFrameKind::fkSend:
        case TFrameKind::fkPost:
            if (!Address(peer, request)) {
                FServer.Log()(QStringLiteral("Instance channel: dropped message \"%1\" (%2): no such registered message")
                                  .arg(frame.Name).arg(frame.Msg));
                // A sender waits for an answer, so it gets a result of 0 under its own serial; a
                // post is just logged.
                if (frame.Kind == TFrameKind::fkSend) Write(id, EncodeFrame({TFrameKind::fkAnswer, frame.Serial, 0, 0, 0, 0, {}}));
                return;
            }
            break;
        default:
            FServer.Log()(QStringLiteral("Instance channel: dropped a frame of kind %1 from a peer")
                              .arg(static_cast<int>(frame.Kind)));
            return;
        }
        FServer.Submit(std::move(request));
    }

    // Resolves a message by name, or a registered number, to the number and
    // the peer's sender handle; false for a name or number not registered.
    bool Address(TPeer& peer, TChannelRequest& request) {
        const TInstanceFrame& frame = request.Frame;
        // A name takes precedence over the number in the frame. Without one, a number outside the
        // registered range passes with Sender left at 0, and that is how Deliver recognises an
        // ordinary message.
        if (!frame.Name.isEmpty())
            request.Msg = RegisteredMessage(frame.Name);
        else if (frame.Msg < kFirstRegisteredMessage || frame.Msg > 0xFFFF)
            return true;  // an ordinary message to the target window
        if (request.Msg == 0 || RegisteredMessageName(request.Msg).isEmpty()) return false;
        // Made once per peer, so all its registered messages carry the same handle, and whatever
        // is sent to that handle goes back over this peer's socket.
        if (!peer.Sender) peer.Sender = std::make_unique<TMessageWindow>(SenderHandler(peer.Socket));
        request.Sender = peer.Sender->Handle();
        return true;
    }

    static TMessageHandler SenderHandler(QLocalSocket* socket) {
        // Returns 0 at once; the peer's own result is not waited for.
        return [socket](unsigned msg, WPARAM wParam, LPARAM lParam) {
            socket->write(EncodeFrame({TFrameKind::fkMessage, 0, 0, msg, wParam, lParam, RegisteredMessageName(msg)}));
            return LRESULT{0};
        };
    }

    TChannelServer& FServer;
    std::unique_ptr<QLocalServer> FListener;
    std::map<int, TPeer> FPeers;
    int FNextPeer = 1;
};

TChannelServer::TChannelServer(TChannelLog log) : FLog(std::move(log)) {
    // The desk ignores the message number and takes wParam as a request id; Serve returns 0 for an
    // id not in the table. The window is made on the constructing thread, so Serve runs there.
    FDesk = std::make_unique<TMessageWindow>([this](unsigned, WPARAM id, LPARAM) { return Serve(id); });
}

TChannelServer::~TChannelServer() {
    if (FThread.isRunning()) {
        // Blocks until the channel thread has run Close, so this must not be called from that
        // thread. The thread is stopped before the peers object is destroyed.
        QMetaObject::invokeMethod(FPeers.get(), [this] { FPeers->Close(); }, Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }
    FPeers.reset();
}

bool TChannelServer::Listen(const QString& socketPath) {
    FPeers = std::make_unique<TChannelPeers>(*this);
    FPeers->moveToThread(&FThread);
    // The thread must be running before the blocking call below, which would otherwise wait
    // forever. As that call waits, its lambda may refer to local variables.
    FThread.start();
    bool listening = false;
    QMetaObject::invokeMethod(FPeers.get(), [&] { listening = FPeers->Listen(socketPath); },
                              Qt::BlockingQueuedConnection);
    return listening;
}

void TChannelServer::Submit(TChannelRequest request) {
    uint64_t id;
    {
        std::lock_guard guard(FLock);
        id = FNext++;
        FRequests.emplace(id, std::move(request));
    }
    // The entry is stored before its number is posted, so Serve can find it, and the lock is
    // already released.
    PostMessage(FDesk->Handle(), kServeRequest, static_cast<WPARAM>(id));
}

// Removing the entry means a request is delivered at most once, and moving it out lets delivery
// run without the lock, so Submit is not held up by a slow handler.
std::optional<TChannelRequest> TChannelServer::Take(uint64_t id) {
    std::lock_guard guard(FLock);
    auto it = FRequests.find(id);
    if (it == FRequests.end()) return std::nullopt;
    TChannelRequest request = std::move(it->second);
    FRequests.erase(it);
    return request;
}

LRESULT TChannelServer::Deliver(const TChannelRequest& request) const {
    const TInstanceFrame& frame = request.Frame;
    if (frame.Kind == TFrameKind::fkFind) return FindWindowByClass(frame.Name);
    // Registered messages go to their handlers by number, not to Frame.Target, and posted ones are
    // also delivered directly here. Without a handler the result stays 0.
    if (request.Sender) {
        LRESULT result = 0;
        if (!DeliverRegisteredMessage(request.Msg, frame.WParam, frame.LParam, request.Sender, result))
            FLog(QStringLiteral("Instance channel: no handler for message \"%1\"").arg(RegisteredMessageName(request.Msg)));
        return result;
    }
    if (frame.Kind == TFrameKind::fkPost) return PostMessage(frame.Target, request.Msg, frame.WParam, frame.LParam);
    return SendMessage(frame.Target, request.Msg, frame.WParam, frame.LParam);
}

LRESULT TChannelServer::Serve(WPARAM id) {
    auto request = Take(static_cast<uint64_t>(id));
    if (!request) return 0;
    const LRESULT result = Deliver(*request);
    // A post has no answer; a find or a send is answered under the serial of its request, which
    // lets the peer match the two.
    if (request->Frame.Kind == TFrameKind::fkPost) return 0;
    // The answer's bytes are made here and handed to the channel thread.
    auto* frame = new QByteArray(EncodeFrame({TFrameKind::fkAnswer, request->Frame.Serial, 0, 0, result, 0, {}}));
    HandOver(frame);
    // Queued, because FPeers lives on the channel thread. The lambda owns the bytes once it runs
    // and frees them even if the peer has left.
    QMetaObject::invokeMethod(FPeers.get(), [this, peer = request->Peer, frame] {
        TakeOver(frame);
        std::unique_ptr<QByteArray> bytes(frame);
        FPeers->Write(peer, *bytes);
    });
    return 0;
}

}  // namespace zentrel
