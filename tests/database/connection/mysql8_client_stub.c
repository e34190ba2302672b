/* A client library that reports version 8.0.36: it exports every function
   the connection layer binds, and only the version queries answer. */

#define STUB(name) \
    void name(void);  \
    void name(void) {}

STUB(mysql_init)
STUB(mysql_options)
STUB(mysql_real_connect)
STUB(mysql_close)
STUB(mysql_ping)
STUB(mysql_select_db)
STUB(mysql_real_query)
STUB(mysql_query)
STUB(mysql_store_result)
STUB(mysql_num_rows)
STUB(mysql_num_fields)
STUB(mysql_fetch_row)
STUB(mysql_fetch_lengths)
STUB(mysql_fetch_field_direct)
STUB(mysql_free_result)
STUB(mysql_next_result)
STUB(mysql_errno)
STUB(mysql_error)
STUB(mysql_insert_id)
STUB(mysql_real_escape_string)
STUB(mysql_escape_string)
STUB(mysql_list_dbs)
STUB(mysql_get_server_info)

const char* mysql_get_client_info(void);
const char* mysql_get_client_info(void) { return "8.0.36"; }

unsigned long mysql_get_client_version(void);
unsigned long mysql_get_client_version(void) { return 80036; }
