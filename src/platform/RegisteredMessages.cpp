/*
 * Keeps one process-wide table of message names and handlers under a single mutex. A name's
 * position in the list gives its number, so names are appended and not removed. Delivery looks the
 * handler up under the lock but runs it after the lock is released.
 */
#include "platform/RegisteredMessages.h"

#include <map>
#include <mutex>
#include <vector>

namespace zentrel {

namespace {

struct TRegistered {
    std::mutex lock;
    std::vector<QString> names;  // index + 0xC000 is the number
    std::map<unsigned, TRegisteredMessageHandler> handlers;
};

TRegistered& Table() {
    static TRegistered table;
    return table;
}

constexpr unsigned kLastRegisteredMessage = 0xFFFF;

// The caller holds the table's lock. 0 can stand for "not found" because numbers start at 0xC000.
unsigned FindLocked(const TRegistered& t, const QString& name) {
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i].compare(name, Qt::CaseInsensitive) == 0) return kFirstRegisteredMessage + static_cast<unsigned>(i);
    return 0;
}

}  // namespace

unsigned RegisterWindowMessage(const QString& name) {
    if (name.isEmpty()) return 0;
    auto& t = Table();
    std::lock_guard guard(t.lock);
    // Looked up before the limit is tested, so a known name keeps its number even when the table
    // is full.
    if (const unsigned known = FindLocked(t, name)) return known;
    // With 16383 names the next number is 0xFFFF and still fits; with 16384 it would be 0x10000,
    // so the name is refused.
    if (kFirstRegisteredMessage + t.names.size() > kLastRegisteredMessage) return 0;
    t.names.push_back(name);
    return kFirstRegisteredMessage + static_cast<unsigned>(t.names.size() - 1);
}

unsigned RegisteredMessage(const QString& name) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    return name.isEmpty() ? 0 : FindLocked(t, name);
}

QString RegisteredMessageName(unsigned msg) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    if (msg < kFirstRegisteredMessage || msg - kFirstRegisteredMessage >= t.names.size()) return {};
    return t.names[msg - kFirstRegisteredMessage];
}

void SetRegisteredMessageHandler(unsigned msg, TRegisteredMessageHandler handler) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    if (handler)
        t.handlers[msg] = std::move(handler);
    else
        t.handlers.erase(msg);
}

bool HasRegisteredMessageHandler(unsigned msg) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    return t.handlers.count(msg) > 0;
}

bool DeliverRegisteredMessage(unsigned msg, WPARAM wParam, LPARAM lParam, HWND sender, LRESULT& result) {
    TRegisteredMessageHandler handler;
    {
        auto& t = Table();
        std::lock_guard guard(t.lock);
        auto it = t.handlers.find(msg);
        if (it == t.handlers.end()) return false;
        // Copied so that the call runs without the lock: a handler may then register names or
        // replace itself without deadlocking on this mutex.
        handler = it->second;
    }
    result = handler(wParam, lParam, sender);
    return true;
}

}  // namespace zentrel
