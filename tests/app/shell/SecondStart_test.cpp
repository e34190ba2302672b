// A second start of the real program while this test's hidden main window
// runs, listening on the instance channel as the first copy does.
#include <QProcess>
#include <QTemporaryDir>

#include "StealthSupport.h"
#include "TestSupport.h"
#include "app/instrument/AcqForm.h"
#include "app/shell/InstanceCheck.h"
#include "core/services/Syslogger.h"
#include "platform/InstanceChannel.h"

namespace zentrel::test {
namespace {

class SecondStartTest : public TStealthTest {};

// The first copy's instrument window, minimised before, comes back normal
// and active; the second start ends with 0 and shows nothing.
TEST_F(SecondStartTest, RestoresTheMinimisedFirstCopyAndEnds) {
    Gizmo({{"GizmoModel", "NONE"}, {"DeviceName", "First"}});
    TStealth& stealth = Make();
    QTemporaryDir user;
    const QString runtime = user.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TInstanceChannel channel(InstanceSocketPath(runtime, InstanceProgramName()), [](const QString& line) { Syslog().Log(line); });
    ASSERT_TRUE(channel.Listening());
    ASSERT_EQ(stealth.DeviceList.Windows().size(), 1u);
    TAcqForm* window = stealth.DeviceList.Windows()[0];
    window->showMinimized();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->isMinimized(); }));

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("XDG_CONFIG_HOME", user.filePath("config"));
    env.insert("XDG_DATA_HOME", user.filePath("data"));
    env.insert("HOME", user.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZENTREL_DIALOG_ANSWERS", "");
    second.setProcessEnvironment(env);
    second.start(ZENTREL_PROGRAM, {});
    ASSERT_TRUE(ProcessEventsUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("dialog: "));
    ASSERT_TRUE(ProcessEventsUntil([&] { return LoggedLine("Restored on another start's request"); }));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isActiveWindow());
    EXPECT_TRUE(LoggedLine("is normal and active")) << LogLines().join('\n').toStdString();
}

}  // namespace
}  // namespace zentrel::test
