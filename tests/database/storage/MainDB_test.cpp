#include "database/storage/MainDB.h"

#include <gtest/gtest.h>

#include "../servers/ServersTestSupport.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/servers/Servers.h"
#include "platform/Dialogs.h"

namespace zentrel::test {
namespace {

// The program starts with MainDB unconnected when the selected nick does
// not connect; start-up goes on and a later Connect may still succeed.
TEST(MainDBTest, StartsUnconnectedWhenTheSelectedNickDoesNotConnect) {
    TTestProfile profile;
    QStringList boxes;
    const TDialogHook previous = SetDialogHook({[&](const TMessageBoxRequest& r) {
                                                    boxes << r.Text;
                                                    return mrOk;
                                                },
                                                {}});
    StartServers();
    Servers().SetSelected(QStringLiteral("/nowhere.invalid:1/user/db"));
    ASSERT_NO_THROW(StartMainDB());
    EXPECT_FALSE(MainDB().ConnectedToDB());
    StopMainDB();
    StopServers();
    SetDialogHook(previous);
}

}  // namespace
}  // namespace zentrel::test
