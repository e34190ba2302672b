// Statements of TMysqlCustom: running them with one reconnect and retry,
// buffered results, and nested transactions.

#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/connection/MysqlCustom.h"
#include "database/connection/MysqlLibrary.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

// A failed statement longer than this is logged cut, with its length, so an
// image save does not put megabytes of escaped bytes into the log.
constexpr size_t LoggedStatementBytes = 1000;

QString StatementForLog(const char* query, size_t len) {
    if (len <= LoggedStatementBytes) return FromAnsi(query, static_cast<qsizetype>(len));
    return FromAnsi(query, LoggedStatementBytes) + QStringLiteral(" ... (%1 bytes)").arg(len);
}

// Frees a result set and every further one the statement produced (a
// procedure call gives several), so the connection is ready for the next.
class TResultSet {
public:
    TResultSet(st_mysql* handle, MYSQL_RES* result) : FHandle(handle), FResult(result) {}
    ~TResultSet() {
        const TMysqlApi& api = MysqlApi();
        if (FResult) api.mysql_free_result(FResult);
        while (api.mysql_next_result(FHandle) == 0) {
            if (MYSQL_RES* next = api.mysql_store_result(FHandle)) api.mysql_free_result(next);
        }
    }
    TResultSet(const TResultSet&) = delete;
    TResultSet& operator=(const TResultSet&) = delete;
    MYSQL_RES* get() const { return FResult; }

private:
    st_mysql* FHandle;
    MYSQL_RES* FResult;
};

}  // namespace

bool TMysqlCustom::MysqlQuery(const QByteArray& query) {
    return RunStatement(query.constData(), static_cast<size_t>(query.size()), QString());
}

bool TMysqlCustom::MysqlQuery(const char* query, size_t len) {
    return RunStatement(query, len, QString());
}

bool TMysqlCustom::MysqlQuery(const QByteArray& query, const QString& logText) {
    return RunStatement(query.constData(), static_cast<size_t>(query.size()), logText);
}

bool TMysqlCustom::Send(const char* query, size_t len) {
    return MysqlApi().mysql_real_query(ConnectionHandle, query, len) == 0;
}

void TMysqlCustom::LogFailure(const char* query, size_t len, const QString& logText) {
    const QString statement = logText.isNull() ? StatementForLog(query, len) : logText;
    if (SyslogStarted()) {
        Syslog().Log(QString::number(LastError) + " " + LastErrorStr + ": " + statement);
    }
}

// Inside a transaction a retry on a new connection would run the rest of the
// work outside it, so a failure there only marks the transaction failed.
bool TMysqlCustom::RunStatement(const char* query, size_t len, const QString& logText) {
    LastError = 0;
    if (!ConnectionHandle) {
        if (FTransactionCount > 0) {
            FTransactionFailed = true;
            return false;
        }
        if (!Reconnect()) return false;
    }
    if (Send(query, len)) return true;
    if (IgnoreErrors) return false;
    TakeError();
    LogFailure(query, len, logText);
    if (FTransactionCount > 0) {
        FTransactionFailed = true;
        return false;
    }
    if (!Reconnect()) {
        // The failed connect left its error in LastError and LastErrorStr.
        LogFailure(query, len, logText);
        return false;
    }
    if (Send(query, len)) return true;
    TakeError();
    LogFailure(query, len, logText);
    return false;
}

TMysqlResult TMysqlCustom::Select(const QByteArray& query) { return SelectInto(query, nullptr); }

TMysqlResult TMysqlCustom::Select(const QByteArray& query, TFieldList& FieldList) {
    return SelectInto(query, &FieldList);
}

TMysqlResult TMysqlCustom::Select(const QByteArray& Table, const QByteArray& Fields,
                                  const QByteArray& Where) {
    QByteArray query = "SELECT " + Fields + " FROM " + Table;
    if (!Where.isEmpty()) query += " WHERE " + Where;
    return SelectInto(query, nullptr);
}

TMysqlResult TMysqlCustom::SelectInto(const QByteArray& query, TFieldList* FieldList) {
    TMysqlResult result;
    if (!MysqlQuery(query)) return result;
    const TMysqlApi& api = MysqlApi();
    TResultSet set(ConnectionHandle, api.mysql_store_result(ConnectionHandle));
    if (!set.get()) return result;
    const auto rows = api.mysql_num_rows(set.get());
    const unsigned columns = api.mysql_num_fields(set.get());
    if (rows == 0) return result;
    if (FieldList) {
        FieldList->Clear();
        for (unsigned c = 0; c < columns; ++c) {
            const MYSQL_FIELD* field = api.mysql_fetch_field_direct(set.get(), c);
            FieldList->Add(std::make_unique<TField>(FromAnsi(QByteArray(field->name, field->name_length)),
                                                    MysqlFieldType(field->type)));
        }
    }
    result.resize(rows, TMysqlRow(columns));
    for (auto& row : result) {
        MYSQL_ROW cells = api.mysql_fetch_row(set.get());
        const unsigned long* lengths = api.mysql_fetch_lengths(set.get());
        for (unsigned c = 0; c < columns; ++c) {
            if (cells[c]) row[c] = QByteArray(cells[c], static_cast<qsizetype>(lengths[c]));
        }
    }
    return result;
}

int TMysqlCustom::SelectCount(const QByteArray& Table, const QByteArray& where) {
    const TMysqlResult rows = Select(Table, "count(*)", where);
    return rows.empty() ? 0 : rows[0][0].toInt();
}

int64_t TMysqlCustom::LastInsertId() {
    if (!ConnectionHandle) return 0;
    return static_cast<int64_t>(MysqlApi().mysql_insert_id(ConnectionHandle));
}

void TMysqlCustom::StartTransaction() {
    if (FTransactionCount == 0) FTransactionFailed = !MysqlQuery("START TRANSACTION");
    ++FTransactionCount;
}

// The outermost Commit sends COMMIT while the depth is still counted, so a
// COMMIT lost with its connection is not retried on a new one and reported
// as done.
bool TMysqlCustom::Commit() {
    if (FTransactionCount <= 0) return true;
    if (FTransactionCount > 1) {
        --FTransactionCount;
        return true;
    }
    bool committed = false;
    if (FTransactionFailed) {
        MysqlQuery("ROLLBACK");
        ShowError(QStringLiteral("Transaction rolled back: a statement in it failed"));
    } else {
        committed = MysqlQuery("COMMIT");
    }
    FTransactionCount = 0;
    FTransactionFailed = false;
    return committed;
}

void TMysqlCustom::Rollback() {
    if (FTransactionCount > 0) MysqlQuery("ROLLBACK");
    FTransactionCount = 0;
    FTransactionFailed = false;
}

}  // namespace zentrel
