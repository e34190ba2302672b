#pragma once
// Turns a database nick into the parameters of a connection. The server
// list implements it; the connection layer asks the one registered here.

#include <QString>

namespace zentrel {

struct TConnectionParameters {
    QString Host;
    QString Port;  // as text; "0" for the client library's default port
    QString User;
    QString Password;
    QString Database;  // empty when the nick names no database
};

class TNickResolver {
public:
    virtual ~TNickResolver() = default;
    // False when the nick is not known.
    virtual bool GetParameters(const QString& nick, TConnectionParameters& parameters) = 0;
};

// The resolver used by TMysqlCustom::Connect(nick); null until set. The
// caller keeps ownership and clears it before the resolver goes.
void SetNickResolver(TNickResolver* resolver);
TNickResolver* NickResolver();

}  // namespace zentrel
