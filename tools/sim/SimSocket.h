#pragma once
// The local socket through which the SDK stand-ins (the GPIO library, the
// camera libraries) reach the simulated world. A Unix domain socket at a path
// (the program finds it through ZENTREL_SIM_SOCKET); any number of clients.
//
// Protocol: a request is one line of blank-separated ASCII words ended by LF,
// the first word naming the device ("GPIO"). Each request gets one reply: a
// line "OK <n>" or "ERR <n>" ended by LF, then n bytes of payload (a value as
// decimal text, a frame, or the reason of an error). A request line longer
// than MaxRequest bytes closes the connection.
//
// Each connection is served by a thread of its own, which calls the answer
// function for its requests one at a time; answers for different connections
// run at once (a camera's grab lasts its exposure), so the answer function
// must be safe on any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace zentrel::sim {

struct TSimReply {
    bool Ok = true;
    QByteArray Payload;
};

using TSimAnswer = std::function<TSimReply(const QList<QByteArray>& words)>;

class TSimSocket {
public:
    static constexpr int MaxRequest = 4096;

    // Listens at path (an existing socket file there is replaced); raises
    // std::runtime_error when it cannot.
    TSimSocket(const QString& path, TSimAnswer answer);
    ~TSimSocket();  // closes every connection and removes the socket file
    TSimSocket(const TSimSocket&) = delete;
    TSimSocket& operator=(const TSimSocket&) = delete;

    QString Path() const { return FPath; }

private:
    struct TClient {
        int Fd = -1;
        std::thread Thread;
        bool Done = false;  // guarded by FClientsLock
    };

    void Run();
    void ServeClient(TClient& client);
    bool Serve(int client, QByteArray& pending);
    void ReapFinished();

    const QString FPath;
    const TSimAnswer FAnswer;
    int FListen = -1;
    int FWake[2] = {-1, -1};
    std::thread FThread;
    std::mutex FClientsLock;
    std::list<TClient> FClients;  // stable addresses for their threads
};

// The reply's bytes on the wire: its line, then its payload.
QByteArray ReplyLine(const TSimReply& reply);
QByteArray EncodeReply(const TSimReply& reply);

}  // namespace zentrel::sim
