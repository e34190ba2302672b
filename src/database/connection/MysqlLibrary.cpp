/*
 * Loads the MySQL client library at run time and keeps it together with the table of its
 * functions. A start builds a candidate, looks up the functions and checks the version; only a
 * candidate that passes all three steps becomes the loaded library that MysqlApi hands out. A
 * failed start leaves no library loaded. The shared pointer has no lock, so starting and stopping
 * must not overlap with use of the table from other threads.
 */
#include "database/connection/MysqlLibrary.h"

#include <memory>

#include "core/services/Syslogger.h"
#include "platform/DynamicLibrary.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// The first client version whose API the layer does not handle (8.0.0).
constexpr unsigned long FirstUnsupportedClient = 80000;

// The function pointers are valid only while the library stays loaded, so both live and go in one
// object. Api{} makes each pointer null until it is bound.
struct TLoadedMysql {
    TDynamicLibrary Library;
    TMysqlApi Api{};
};

// Null while no library is loaded.
std::unique_ptr<TLoadedMysql> loaded;

// F is deduced from the table's member, so the looked-up address gets the type declared in
// mysql.h. missing is written only on failure.
template <typename F>
bool Bind(const TDynamicLibrary& library, const char* name, F& function, QString& missing) {
    function = library.Function<F>(name);
    if (!function) missing = QString::fromLatin1(name);
    return function != nullptr;
}

// Looks up every function; names the first one that is missing.
bool BindAll(const TDynamicLibrary& lib, TMysqlApi& api, QString& missing) {
    // The && chain stops at the first failure, which keeps that name in missing and leaves the
    // later pointers null; the caller must then drop the table. A function added to TMysqlApi
    // needs a line here too, or its pointer stays null.
    return Bind(lib, "mysql_init", api.mysql_init, missing) &&
           Bind(lib, "mysql_options", api.mysql_options, missing) &&
           Bind(lib, "mysql_real_connect", api.mysql_real_connect, missing) &&
           Bind(lib, "mysql_close", api.mysql_close, missing) &&
           Bind(lib, "mysql_ping", api.mysql_ping, missing) &&
           Bind(lib, "mysql_select_db", api.mysql_select_db, missing) &&
           Bind(lib, "mysql_real_query", api.mysql_real_query, missing) &&
           Bind(lib, "mysql_query", api.mysql_query, missing) &&
           Bind(lib, "mysql_store_result", api.mysql_store_result, missing) &&
           Bind(lib, "mysql_num_rows", api.mysql_num_rows, missing) &&
           Bind(lib, "mysql_num_fields", api.mysql_num_fields, missing) &&
           Bind(lib, "mysql_fetch_row", api.mysql_fetch_row, missing) &&
           Bind(lib, "mysql_fetch_lengths", api.mysql_fetch_lengths, missing) &&
           Bind(lib, "mysql_fetch_field_direct", api.mysql_fetch_field_direct, missing) &&
           Bind(lib, "mysql_free_result", api.mysql_free_result, missing) &&
           Bind(lib, "mysql_next_result", api.mysql_next_result, missing) &&
           Bind(lib, "mysql_errno", api.mysql_errno, missing) &&
           Bind(lib, "mysql_error", api.mysql_error, missing) &&
           Bind(lib, "mysql_insert_id", api.mysql_insert_id, missing) &&
           Bind(lib, "mysql_real_escape_string", api.mysql_real_escape_string, missing) &&
           Bind(lib, "mysql_escape_string", api.mysql_escape_string, missing) &&
           Bind(lib, "mysql_list_dbs", api.mysql_list_dbs, missing) &&
           Bind(lib, "mysql_get_server_info", api.mysql_get_server_info, missing) &&
           Bind(lib, "mysql_get_client_info", api.mysql_get_client_info, missing) &&
           Bind(lib, "mysql_get_client_version", api.mysql_get_client_version, missing);
}

}  // namespace

bool StartMysqlLibrary(const QString& fileName) {
    // The old library goes before the new one is tried, so every reference from an earlier
    // MysqlApi() call is invalid from here on, even if this start fails.
    StopMysqlLibrary();
    auto candidate = std::make_unique<TLoadedMysql>();
    if (!candidate->Library.Load(fileName)) {
        LogIfStarted("MySQL: " + fileName + " not loaded: " + candidate->Library.LastError());
        return false;
    }
    QString missing;
    if (!BindAll(candidate->Library, candidate->Api, missing)) {
        LogIfStarted("MySQL: " + fileName + " lacks " + missing);
        return false;
    }
    // The client gives its version as major * 10000 + minor * 100 + patch: 5.7.44 is 50744 and
    // passes, 8.0.11 is 80011 and is refused. The call goes through the table, so it has to follow
    // BindAll.
    if (candidate->Api.mysql_get_client_version() >= FirstUnsupportedClient) {
        LogIfStarted("MySQL: client " + QString::fromLatin1(candidate->Api.mysql_get_client_info()) +
                 " of " + fileName + " is 8.0 or newer and not supported");
        return false;
    }
    loaded = std::move(candidate);
    return true;
}

// Result sets and connections must be released before this, because freeing them goes through
// MysqlApi(), which raises once the library is gone.
void StopMysqlLibrary() { loaded.reset(); }

bool MysqlLibraryLoaded() { return loaded != nullptr; }

// The reference points into the loaded object and must not be kept across a start or stop.
const TMysqlApi& MysqlApi() {
    if (!loaded) throw Exception(QStringLiteral("MySQL: libmysql not loaded"));
    return loaded->Api;
}

}  // namespace zentrel
