/*
 * Compares whole texts, letter case included, from the head, so the earliest match wins.
 */
#include "devices/hotel/CytomatCommands.h"

namespace zentrel {

int TCytomatCommandList::IndexOfCommand(const QString& text) const {
    for (int i = 0; i < size(); ++i)
        if (at(i).Command == text) return i;
    return -1;
}

}  // namespace zentrel
