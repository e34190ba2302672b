#pragma once
// The plate hotel's command queue: one entry per command text, sent one at a
// time; a transfer waits at the head, marked Sent, until the hotel is ready.

#include <QList>
#include <QString>

#include "platform/Messages.h"

namespace zentrel {

struct TCytomatCommand {
    QString Command;
    unsigned Message = 0;  // posted to Handle when the command has finished; 0: none
    WPARAM Obj = 0;        // wParam of that message (the bay)
    bool Sent = false;     // sent and waiting for the hotel to finish
    bool Show = false;     // echoed in the terminal
    HWND Handle = 0;       // window to notify; 0: none
    bool Accepted = false; // taken on by the hotel: answered "ok", or a status after it showed Busy
};

class TCytomatCommandList : public QList<TCytomatCommand> {
public:
    // Index of the first command with that text; -1 when none.
    int IndexOfCommand(const QString& text) const;
};

}  // namespace zentrel
