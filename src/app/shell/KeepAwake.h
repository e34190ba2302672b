#pragma once
// Keeps the computer from going to sleep while the program runs (the
// display may still turn off): a "sleep" inhibitor of systemd-logind taken
// over D-Bus and held until the module ends; where the system bus does not
// answer, a systemd-inhibit child that holds one; where neither works, one
// log line, and the program runs on. Main thread.

#include <QString>

namespace zentrel {

enum class TKeepAwakeWay { kaNone, kaLogind, kaInhibitChild };

void StartKeepAwake();
void StopKeepAwake();
// How the running module keeps the computer awake.
TKeepAwakeWay KeepAwakeWay();

}  // namespace zentrel
