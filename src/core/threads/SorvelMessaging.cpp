/*
 * Queues messages and delivers them one at a time to the handlers registered for their id.
 * Messages with and without data share one queue, which keeps their order, but have separate
 * handler registries, so a handler sees only its own kind. DispatchMessages empties the queue
 * under a guard that also restores the idle state after an error. The global bus exists only
 * between StartMessaging and StopMessaging.
 */
#include "core/threads/SorvelMessaging.h"

#include <algorithm>
#include <memory>

namespace zentrel {

namespace {

template <class TList>
void RemoveToken(TList& registry, int MessageID, int Token) {
    // An unknown id or token is ignored. The list stays in the map even when it becomes empty, so
    // id 10 still gets its follow-up message.
    auto it = registry.find(MessageID);
    if (it == registry.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [Token](const auto& entry) { return entry.first == Token; }),
               list.end());
}

// Clears the dispatch flag however the dispatch ends; after an error it also
// drops what is still queued.
class TDispatchGuard {
public:
    TDispatchGuard(bool& flag, std::deque<TMessageBus::TQueuedMessage>& queue)
        : FFlag(flag), FQueue(queue) {
        FFlag = true;
    }
    ~TDispatchGuard() {
        FFlag = false;
        // Comparing with the count at construction detects an error from this dispatch alone, even
        // if the dispatch was started while another exception was unwinding the stack.
        if (std::uncaught_exceptions() > FExceptions) FQueue.clear();
    }

private:
    bool& FFlag;
    std::deque<TMessageBus::TQueuedMessage>& FQueue;
    int FExceptions = std::uncaught_exceptions();
};

std::unique_ptr<TMessageBus> GlobalBus;

}  // namespace

int TMessageBus::AddHandler(int MessageID, TMessageHandler Handler) {
    // Both registries draw tokens from the same counter, so a token is not repeated between them.
    FHandlers[MessageID].emplace_back(FNextToken, std::move(Handler));
    return FNextToken++;
}

int TMessageBus::AddHandlerInt(int MessageID, TMessageHandlerInt Handler) {
    FHandlersInt[MessageID].emplace_back(FNextToken, std::move(Handler));
    return FNextToken++;
}

void TMessageBus::RemoveHandler(int MessageID, int Token) {
    RemoveToken(FHandlers, MessageID, Token);
}

void TMessageBus::RemoveHandlerInt(int MessageID, int Token) {
    RemoveToken(FHandlersInt, MessageID, Token);
}

void TMessageBus::QueueMessage(QObject* Sender, int MessageID) {
    FQueue.push_back({qmtNoData, Sender, MessageID, 0});
}

void TMessageBus::QueueMessageInt(QObject* Sender, int MessageID, int Data) {
    FQueue.push_back({qmtWithData, Sender, MessageID, Data});
}

void TMessageBus::DispatchMessages() {
    if (FDispatching) return;
    TDispatchGuard guard(FDispatching, FQueue);
    while (!FQueue.empty()) {
        // Copied and removed before delivery, so the message is not delivered again if a handler
        // raises, and messages queued by handlers line up behind those waiting.
        const TQueuedMessage m = FQueue.front();
        FQueue.pop_front();
        if (m.MessageType == qmtNoData)
            DeliverMessage(m);
        else
            DeliverMessageInt(m);
    }
}

void TMessageBus::PostAndDispatch(QObject* Sender, int MessageID, int Data) {
    QueueMessageInt(Sender, MessageID, Data);
    DispatchMessages();
}

void TMessageBus::DeliverMessage(const TQueuedMessage& m) {
    auto it = FHandlers.find(m.MessageID);
    if (it == FHandlers.end()) return;
    // A handler removed during this delivery is still called from the copy, so what it uses must
    // live until the delivery ends.
    const auto handlers = it->second;
    for (const auto& [token, handler] : handlers) handler(m.Sender);
    if (m.MessageID == ChainedID) QueueMessage(m.Sender, FollowUpID);
}

void TMessageBus::DeliverMessageInt(const TQueuedMessage& m) {
    auto it = FHandlersInt.find(m.MessageID);
    if (it == FHandlersInt.end()) return;
    const auto handlers = it->second;
    for (const auto& [token, handler] : handlers) handler(m.Sender, m.Data);
    if (m.MessageID == ChainedID) QueueMessageInt(m.Sender, FollowUpID, m.Data);
}

TMessageBus* MessageBus() {
    return GlobalBus.get();
}

void StartMessaging() {
    // A repeated call keeps the existing bus with its handlers and queue.
    if (!GlobalBus) GlobalBus = std::make_unique<TMessageBus>();
}

void StopMessaging() {
    GlobalBus.reset();
}

}  // namespace zentrel
