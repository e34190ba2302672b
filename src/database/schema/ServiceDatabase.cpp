#include "database/schema/ServiceDatabase.h"

#include "database/connection/MysqlCustom.h"

namespace zentrel {

namespace {

// The caller is found by USER(): inside the function CURRENT_USER() is the
// definer. The user part is what lies before the last "@".
//
// mysql.db reads its Db column as a pattern, so the literal name is written
// with "\", "_" and "%" escaped (char(92) is the backslash, whatever the
// sql_mode). A name holding "%", a pattern longer than the column, and a user
// name longer than the server's user column are refused: a truncated row
// would grant rights on another database or to another user.
const QByteArray SetAccessFunction = R"sql(create definer='root'@'localhost' function setaccess(hostname char(60), dbname varchar(255), username varchar(255)) returns int
modifies sql data
sql security definer
begin
  declare caller varchar(255) default left(user(), char_length(user()) - char_length(substring_index(user(), '@', -1)) - 1);
  declare pattern varchar(512);
  declare userlength int default 16;
  set pattern = replace(replace(replace(dbname, char(92), concat(char(92), char(92))), '_', concat(char(92), '_')), '%', concat(char(92), '%'));
  select character_maximum_length into userlength from information_schema.columns
    where table_schema = 'mysql' and table_name = 'db' and column_name = 'User';
  if dbname in ('sys', 'mysql', 'information_schema', 'performance_schema', 'moltrax_info') then
    return 0;
  end if;
  if locate('%', dbname) > 0 or dbname = '' or char_length(pattern) > 64 or char_length(username) > userlength then
    return 0;
  end if;
  if caller <> 'root' then
    if username <> caller then
      return 0;
    end if;
    if exists (select 1 from information_schema.schemata where schema_name = dbname) then
      return 0;
    end if;
  end if;
  insert ignore into mysql.db (Host, Db, User, Select_priv, Insert_priv, Update_priv, Delete_priv,
                               Create_priv, Drop_priv, Alter_priv, Create_view_priv, References_priv)
    values (hostname, pattern, username, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y');
  return 1;
end)sql";

const QByteArray ShowInnodbStatusProcedure =
    "create definer='root'@'localhost' procedure showinnodbstatus() begin SHOW GLOBAL STATUS LIKE "
    "'innodb_rows_inserted'; end";

}  // namespace

std::vector<QByteArray> ServiceDatabaseStatements(bool cloudHost) {
    std::vector<QByteArray> statements{
        "drop database if exists moltrax_info", "create database moltrax_info", "use moltrax_info",
        "create table db (host char(60), name char(64) not null, user char(16) not null)"};
    if (!cloudHost) {
        statements.push_back(SetAccessFunction);
        statements.push_back(ShowInnodbStatusProcedure);
    }
    return statements;
}

bool InitServiceDatabase(TMysqlCustom& Connection) {
    bool allSent = true;
    for (const QByteArray& statement : ServiceDatabaseStatements(Connection.Amazon())) {
        allSent = Connection.MysqlQuery(statement) && allSent;
    }
    return allSent;
}

}  // namespace zentrel
