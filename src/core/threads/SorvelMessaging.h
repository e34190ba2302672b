#pragma once
// The in-process message bus of the main thread. Parts of the program queue
// messages (an id, a sender and optionally one integer) and the bus hands
// each message in turn to every handler registered for its id, in the order
// the handlers were added.
//
// Delivery rules:
// - DispatchMessages delivers until the queue is empty. Called again while a
//   dispatch runs further up the stack (from a handler), it returns at once;
//   the running dispatch delivers what was queued, after what was queued
//   before it.
// - Each message is given to a copy of its handler list, so handlers may add
//   or remove handlers meanwhile without changing that delivery.
// - After the handlers of id 10 have run, the same message with id 20 is
//   queued (only when a handler list exists for id 10).
// - When a handler raises an error, the queue is emptied and the error goes
//   on to the caller of DispatchMessages or PostAndDispatch.
//
// Threads: main thread only; the bus has no lock.

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace zentrel {

class TMessageBus {
public:
    using TMessageHandler = std::function<void(QObject* Sender)>;
    using TMessageHandlerInt = std::function<void(QObject* Sender, int Data)>;

    enum TQueuedMessageType { qmtNoData, qmtWithData };

    struct TQueuedMessage {
        TQueuedMessageType MessageType = qmtNoData;
        QObject* Sender = nullptr;  // not owned
        int MessageID = 0;
        int Data = 0;  // 0 for qmtNoData
    };

    // The id whose delivery is followed by a copy with FollowUpID.
    static constexpr int ChainedID = 10;
    static constexpr int FollowUpID = 20;

    // Adding returns a token that removes the handler again.
    int AddHandler(int MessageID, TMessageHandler Handler);
    int AddHandlerInt(int MessageID, TMessageHandlerInt Handler);
    void RemoveHandler(int MessageID, int Token);
    void RemoveHandlerInt(int MessageID, int Token);

    void QueueMessage(QObject* Sender, int MessageID);
    void QueueMessageInt(QObject* Sender, int MessageID, int Data);
    void DispatchMessages();
    void PostAndDispatch(QObject* Sender, int MessageID, int Data);

private:
    template <class THandler>
    using TRegistry = std::map<int, std::vector<std::pair<int, THandler>>>;

    void DeliverMessage(const TQueuedMessage& m);
    void DeliverMessageInt(const TQueuedMessage& m);

    TRegistry<TMessageHandler> FHandlers;
    TRegistry<TMessageHandlerInt> FHandlersInt;
    std::deque<TQueuedMessage> FQueue;
    bool FDispatching = false;
    int FNextToken = 1;
};

// The program-wide bus, made by StartMessaging at module start-up and freed
// by StopMessaging at the end; null before and after.
TMessageBus* MessageBus();
void StartMessaging();
void StopMessaging();

}  // namespace zentrel
