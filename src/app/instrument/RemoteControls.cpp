/*
 * Tracks which members have reported in the present cycle, holding pointers it does not own.
 */
#include "app/instrument/RemoteControls.h"

namespace zentrel {

int TCheckList::Add(QObject* Value) {
    if (FMembers.contains(Value)) return -1;
    FMembers.append(Value);
    return FMembers.size() - 1;
}

void TCheckList::Remove(QObject* Value) {
    FMembers.removeAll(Value);
    DoneList.removeAll(Value);
    // With A and B done, removing C completes the cycle; otherwise both would still count as done
    // at the next change.
    if (!DoneList.isEmpty() && DoneList.size() >= FMembers.size()) DoneList.clear();
}

void TCheckList::Done(QObject* Sender) {
    if (!DoneList.contains(Sender)) DoneList.append(Sender);
    if (DoneList.size() >= FMembers.size()) DoneList.clear();
}

bool TCheckList::IsDone(QObject* Sender) const {
    return DoneList.contains(Sender);
}

}  // namespace zentrel
