/*
 * Converts database names to and from the pattern form used in grants, and refuses names that do
 * not fit it.
 */
#include "database/connection/PrivilegeNames.h"

#include "platform/AnsiCodec.h"

namespace zentrel {

// Puts a backslash before each pattern character and each backslash: my_db becomes my\_db.
QByteArray GrantPattern(const QByteArray& name) {
    QByteArray pattern;
    pattern.reserve(name.size() * 2);
    for (const char c : name) {
        if (c == '\\' || c == '_' || c == '%') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

QByteArray GrantPatternName(const QByteArray& pattern) {
    QByteArray name;
    name.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Skips the backslash and takes the next character as it is; a lone one at the end is
        // kept.
        if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
        name += pattern[i];
    }
    return name;
}

QString GrantNameRefusal(const QByteArray& name) {
    const QString shown = '"' + FromAnsi(name) + '"';
    if (name.contains('%')) return "The database name " + shown + " holds \"%\", which the server reads as a pattern";
    // The limit applies to the escaped form: 60 bytes with 5 underscores count as 65.
    if (GrantPattern(name).size() > PrivilegeDatabaseLength) {
        return "The database name " + shown + " is too long for the server's privilege table (" +
               QString::number(PrivilegeDatabaseLength) + " characters, each \"_\" and \"\\\" counting twice)";
    }
    return {};
}

}  // namespace zentrel
