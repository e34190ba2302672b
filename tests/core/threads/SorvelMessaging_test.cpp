/*
 * Exercises a message bus that keeps two handler registries per id, one for plain messages and one
 * for messages that carry an int. The fixture's handlers append to a shared trace, so a test
 * queues messages, dispatches them and compares the whole trace, which checks order as well as
 * presence. Several tests let a handler act on the bus while it is delivering: it queues, posts,
 * adds, removes or throws. The last test covers the program-wide bus, which is null before its
 * start call and after its stop call.
 */
#include "core/threads/SorvelMessaging.h"

#include <gtest/gtest.h>

#include <QObject>
#include <stdexcept>
#include <string>
#include <vector>

namespace zentrel {
namespace {

// A bus whose handlers write what they receive into one trace.
class MessageBusTest : public testing::Test {
protected:
    TMessageBus bus;
    QObject sender;
    std::vector<std::string> trace;

    // Returns the token that RemoveHandler takes. A "?" after the name marks a sender other than
    // the fixture's, so a wrong sender makes the trace comparison fail.
    int Record(int id, const std::string& name) {
        return bus.AddHandler(id, [this, name](QObject* s) {
            trace.push_back(name + (s == &sender ? "" : "?"));
        });
    }
    int RecordInt(int id, const std::string& name) {
        return bus.AddHandlerInt(id, [this, name](QObject* s, int data) {
            trace.push_back(name + ":" + std::to_string(data) + (s == &sender ? "" : "?"));
        });
    }
};

TEST_F(MessageBusTest, DeliversInQueueOrderToHandlersInTheOrderAdded) {
    Record(1, "a1");
    Record(1, "b1");
    RecordInt(2, "c2");
    Record(2, "plain2");  // other registry: not called for messages with data
    // Both kinds share one queue: this message was queued first, so "c2:7" comes before the plain
    // ones.
    bus.QueueMessageInt(&sender, 2, 7);
    bus.QueueMessage(&sender, 1);
    bus.QueueMessage(&sender, 2);
    bus.DispatchMessages();
    EXPECT_EQ(trace, (std::vector<std::string>{"c2:7", "a1", "b1", "plain2"}));
}

TEST_F(MessageBusTest, UnregisteredIdsAreDroppedSilently) {
    Record(1, "a");
    bus.QueueMessage(&sender, 99);
    bus.QueueMessageInt(&sender, 1, 5);  // no handler with data for 1
    bus.QueueMessage(&sender, 1);
    bus.DispatchMessages();
    EXPECT_EQ(trace, (std::vector<std::string>{"a"}));
}

TEST_F(MessageBusTest, Id10IsFollowedBy20OfTheSameKind) {
    Record(10, "ten");
    Record(20, "twenty");
    RecordInt(10, "ten");
    RecordInt(20, "twenty");
    Record(30, "thirty");
    bus.QueueMessage(&sender, 10);
    bus.QueueMessageInt(&sender, 10, 4);
    bus.QueueMessage(&sender, 30);
    bus.DispatchMessages();
    // Each 20 is queued while its 10 is being delivered, so it lands behind the 30 that was
    // already waiting, and the 4 is carried over to it.
    EXPECT_EQ(trace, (std::vector<std::string>{"ten", "ten:4", "thirty", "twenty", "twenty:4"}));
}

TEST_F(MessageBusTest, Id10WithoutAListQueuesNo20) {
    Record(20, "twenty");
    bus.QueueMessage(&sender, 10);
    bus.DispatchMessages();
    EXPECT_TRUE(trace.empty());

    const int token = Record(10, "ten");
    bus.RemoveHandler(10, token);  // an emptied list still exists
    bus.QueueMessage(&sender, 10);
    bus.DispatchMessages();
    EXPECT_EQ(trace, (std::vector<std::string>{"twenty"}));
}

TEST_F(MessageBusTest, MessagesQueuedByAHandlerComeAfterThoseQueuedBefore) {
    bus.AddHandler(1, [this](QObject* s) {
        trace.push_back("one");
        bus.QueueMessage(s, 3);
    });
    Record(2, "two");
    Record(3, "three");
    bus.QueueMessage(&sender, 1);
    bus.QueueMessage(&sender, 2);
    bus.DispatchMessages();
    EXPECT_EQ(trace, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(MessageBusTest, NestedPostAndDispatchOnlyQueues) {
    bus.AddHandlerInt(110, [this](QObject* s, int data) {
        trace.push_back("outer:" + std::to_string(data));
        if (data == 1) {
            // The inner call finds a dispatch under way and returns after queuing, so "returned"
            // is traced before "outer:2". The outer dispatch then delivers the 2.
            bus.PostAndDispatch(s, 110, 2);
            trace.push_back("returned");
        }
    });
    bus.PostAndDispatch(&sender, 110, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"outer:1", "returned", "outer:2"}));
}

TEST_F(MessageBusTest, HandlersChangedDuringDeliveryDoNotAffectIt) {
    // Captured by reference, because the token exists only after the handler that uses it has been
    // added.
    int second = 0;
    bus.AddHandler(1, [&](QObject*) {
        trace.push_back("first");
        bus.RemoveHandler(1, second);
        Record(1, "added");
    });
    second = Record(1, "second");
    bus.QueueMessage(&sender, 1);
    bus.DispatchMessages();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    trace.clear();
    bus.QueueMessage(&sender, 1);
    bus.DispatchMessages();
    // The first handler ran again and added another "added", which this delivery does not call
    // either.
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "added"}));
}

TEST_F(MessageBusTest, HandlerErrorEmptiesTheQueueAndReachesTheCaller) {
    bus.AddHandler(1, [](QObject*) { throw std::runtime_error("handler failed"); });
    Record(2, "two");
    RecordInt(5, "five");
    bus.QueueMessage(&sender, 1);
    bus.QueueMessage(&sender, 2);
    EXPECT_THROW(bus.DispatchMessages(), std::runtime_error);
    EXPECT_TRUE(trace.empty());
    // Shows that message 2 was discarded with the queue and that the bus can still dispatch after
    // an error.
    bus.PostAndDispatch(&sender, 5, 9);
    EXPECT_EQ(trace, (std::vector<std::string>{"five:9"}));
}

TEST(MessageBus, ProgramWideBusIsMadeAndFreedExplicitly) {
    EXPECT_EQ(MessageBus(), nullptr);
    StartMessaging();
    ASSERT_NE(MessageBus(), nullptr);
    StopMessaging();
    EXPECT_EQ(MessageBus(), nullptr);
}

}  // namespace
}  // namespace zentrel
