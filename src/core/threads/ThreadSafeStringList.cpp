/*
 * Guards a string list with one mutex held for each whole call; between two calls another thread
 * may change the list, so a count can be outdated when an index is used.
 */
#include "core/threads/ThreadSafeStringList.h"

namespace zentrel {

void TThreadSafeStringList::Add(const QString& S) {
    std::lock_guard guard(FLock);
    FList << S;
}

void TThreadSafeStringList::Delete(int n) {
    std::lock_guard guard(FLock);
    if (n >= 0 && n < FList.size()) FList.removeAt(n);
}

int TThreadSafeStringList::Count() const {
    std::lock_guard guard(FLock);
    return static_cast<int>(FList.size());
}

QString TThreadSafeStringList::GetString(int n) const {
    std::lock_guard guard(FLock);
    // value gives an empty string for an index out of range.
    return FList.value(n);
}

QString TThreadSafeStringList::GetText() const {
    std::lock_guard guard(FLock);
    QString text;
    for (const QString& line : FList) text += line + u'\n';
    return text;
}

}  // namespace zentrel
