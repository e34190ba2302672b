#pragma once
// Messages registered by name at run time, numbered from 0xC000 up in the
// order of their first registration; a name registered again, in any case,
// gets its first number. A registered message arrives from another program
// over the instance channel and goes to the handler set for it, on the main
// thread, together with the handle of its sender: a message posted to that
// handle travels back to the sending program. Any thread.

#include <QString>
#include <functional>

#include "platform/Messages.h"

namespace zentrel {

constexpr unsigned kFirstRegisteredMessage = 0xC000;

// The number of the name; 0 for an empty name or when the 0x4000 numbers are used up.
unsigned RegisterWindowMessage(const QString& name);
// The number of a registered name, 0 when it was not registered.
unsigned RegisteredMessage(const QString& name);
// The name of a registered number, empty when there is none.
QString RegisteredMessageName(unsigned msg);

using TRegisteredMessageHandler = std::function<LRESULT(WPARAM wParam, LPARAM lParam, HWND sender)>;
// Sets (an empty function: clears) the handler of a registered number.
void SetRegisteredMessageHandler(unsigned msg, TRegisteredMessageHandler handler);
bool HasRegisteredMessageHandler(unsigned msg);
// Calls the number's handler; false when it has none. Main thread.
bool DeliverRegisteredMessage(unsigned msg, WPARAM wParam, LPARAM lParam, HWND sender, LRESULT& result);

}  // namespace zentrel
