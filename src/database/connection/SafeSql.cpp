/*
 * Builds the pieces a statement is joined from as bytes in the database's character set. The
 * QString forms convert with ToAnsi and then follow the same quoting as the byte forms.
 */
#include "database/connection/SafeSql.h"

#include "database/connection/MysqlCustom.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

QByteArray SqlLiteral(TMysqlCustom& connection, const QString& text) {
    return connection.Quote(ToAnsi(text));
}

QByteArray SqlLiteral(TMysqlCustom& connection, const QByteArray& ansiText) {
    return connection.Quote(ansiText);
}

QByteArray SqlIdentifier(const QString& name) { return SqlIdentifier(ToAnsi(name)); }

QByteArray SqlIdentifier(const QByteArray& ansiName) {
    QByteArray quoted = ansiName;
    // Doubling keeps an inner back quote from ending the name early: a`b becomes `a``b`.
    quoted.replace('`', "``");
    return '`' + quoted + '`';
}

QByteArray SqlInteger(int64_t value) { return QByteArray::number(static_cast<qlonglong>(value)); }

std::optional<int64_t> ParseSqlId(const QByteArray& text) {
    bool ok = false;
    // An empty text and a number beyond 64 bits also fail here.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<int64_t>(value);
}

}  // namespace zentrel
