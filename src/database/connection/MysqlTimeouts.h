#pragma once
// How long a connection waits for the server, in seconds: for the connect
// (the TCP connect and the server's greeting), for each read and for each
// write. Without them a frozen server or a silent listener would hold the
// caller for ever. Every connect of TMysqlCustom sets the values current at
// that moment.
//
// The program reads them at start-up from section "Database" of the settings
// file (ReadMysqlTimeouts): keys "ConnectTimeout", "ReadTimeout" and
// "WriteTimeout"; a missing or non-positive value keeps the default. A plate
// save sends its images in one statement: the write time-out must cover the
// largest plate on the slowest line.

namespace zentrel {

class TIniFile;

struct TMysqlTimeouts {
    unsigned Connect = 5;
    unsigned Read = 60;
    unsigned Write = 60;
};

TMysqlTimeouts ReadMysqlTimeouts(const TIniFile& settings);
// Safe from any thread.
void SetMysqlTimeouts(const TMysqlTimeouts& timeouts);
TMysqlTimeouts MysqlTimeouts();

}  // namespace zentrel
