#pragma once
// The MySQL C client library, loaded by file name at start-up. Only the
// functions in TMysqlApi are used; the library is never linked, so the
// program starts without it. A client of version 8.0 or newer counts as
// missing: its API differs in ways the connection layer does not handle.
//
// StartMysqlLibrary loads the library (default "libmariadb.so.3") and logs
// the cause when it cannot; StopMysqlLibrary unloads it. MysqlApi() gives
// the table of functions and raises Exception("MySQL: libmysql not loaded")
// while no library is loaded.

#include <QString>
#include <mysql.h>

namespace zentrel {

struct TMysqlApi {
    decltype(&::mysql_init) mysql_init;
    decltype(&::mysql_options) mysql_options;
    decltype(&::mysql_real_connect) mysql_real_connect;
    decltype(&::mysql_close) mysql_close;
    decltype(&::mysql_ping) mysql_ping;
    decltype(&::mysql_select_db) mysql_select_db;
    decltype(&::mysql_real_query) mysql_real_query;
    decltype(&::mysql_query) mysql_query;
    decltype(&::mysql_store_result) mysql_store_result;
    decltype(&::mysql_num_rows) mysql_num_rows;
    decltype(&::mysql_num_fields) mysql_num_fields;
    decltype(&::mysql_fetch_row) mysql_fetch_row;
    decltype(&::mysql_fetch_lengths) mysql_fetch_lengths;
    decltype(&::mysql_fetch_field_direct) mysql_fetch_field_direct;
    decltype(&::mysql_free_result) mysql_free_result;
    decltype(&::mysql_next_result) mysql_next_result;
    decltype(&::mysql_errno) mysql_errno;
    decltype(&::mysql_error) mysql_error;
    decltype(&::mysql_insert_id) mysql_insert_id;
    decltype(&::mysql_real_escape_string) mysql_real_escape_string;
    decltype(&::mysql_escape_string) mysql_escape_string;
    decltype(&::mysql_list_dbs) mysql_list_dbs;
    decltype(&::mysql_get_server_info) mysql_get_server_info;
    decltype(&::mysql_get_client_info) mysql_get_client_info;
    decltype(&::mysql_get_client_version) mysql_get_client_version;
};

// The file name the program loads.
inline constexpr const char* MysqlLibraryName = "libmariadb.so.3";
// The server's name for the program's ANSI code page (Windows-1252).
inline constexpr const char* MysqlCharset = "latin1";

// Errors of the client itself (2000 to 2999): the server is not reached or
// the connection was lost, as opposed to a statement the server refused.
inline bool IsClientError(int error) { return error >= 2000 && error <= 2999; }

bool StartMysqlLibrary(const QString& fileName = QString::fromLatin1(MysqlLibraryName));
void StopMysqlLibrary();
bool MysqlLibraryLoaded();
const TMysqlApi& MysqlApi();

}  // namespace zentrel
