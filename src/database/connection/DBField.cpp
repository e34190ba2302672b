/*
 * Looks up result columns by name and sorts the C API's column types into the kinds used for
 * display and sorting.
 */
#include "database/connection/DBField.h"

#include <mysql.h>

#include "platform/AnsiCodec.h"

namespace zentrel {

// Names are compared as decoded text in a linear scan, so of two columns named "id" and "ID" the
// earlier one is found.
int TFieldList::GetFieldIndex(const QByteArray& aName) const {
    const QString name = FromAnsi(aName);
    for (int i = 0; i < Count(); ++i) {
        if (FItems[i]->FieldName.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

TFieldType MysqlFieldType(int mysqlType) {
    switch (mysqlType) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_NEWDECIMAL:
        return TFieldType::ftNumeric;
    case MYSQL_TYPE_DATETIME:
        return TFieldType::ftDate;
    default:
        return TFieldType::ftString;
    }
}

}  // namespace zentrel
