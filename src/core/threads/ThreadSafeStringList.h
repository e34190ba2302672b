#pragma once
// A string list whose single operations are safe from any thread. Each holds
// the lock for its own duration only: a sequence such as reading the first
// line and then deleting it is not atomic as a whole.

#include <QString>
#include <QStringList>
#include <mutex>

namespace zentrel {

class TThreadSafeStringList {
public:
    void Add(const QString& S);
    void Delete(int n);  // an index out of range is ignored
    int Count() const;
    QString GetString(int n) const;  // empty for an index out of range
    QString GetText() const;         // every line followed by a line break

private:
    mutable std::mutex FLock;
    QStringList FList;
};

}  // namespace zentrel
