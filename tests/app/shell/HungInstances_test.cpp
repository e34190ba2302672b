// The hung-copy check against real processes that carry a program file name
// of this test's own (other test processes run beside it), started from
// other folders.
#include "app/shell/HungInstances.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "ScriptedDialogs.h"
#include "platform/Processes.h"

namespace zentrel {
namespace {

class HungInstancesTest : public ::testing::Test {
protected:
    // A process that runs a copy of sleep under the program file name (in
    // another case) from a folder of its own, as its owner or as nobody.
    void StartCopy(QProcess& process, const QTemporaryDir& folder, bool asNobody = false) {
        const QString copy = folder.filePath(Name.toUpper());
        QFile::copy("/bin/sleep", copy);
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
        if (asNobody)
            process.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", copy, "60"});
        else
            process.start(copy, {"60"});
        ASSERT_TRUE(process.waitForStarted(3000));
        // The exe link names the copy once setpriv has become it.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto snapshot = ProcessSnapshot();
            for (const auto& p : *snapshot)
                if (p.Pid == process.processId()) return p.ExeName == QFileInfo(copy).fileName();
            return false;
        }, 5000));
    }

    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }

    QTemporaryDir one, two;
    QProcess first, second;
    const QString Name = QStringLiteral("hung-probe-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
};

TEST_F(HungInstancesTest, NoOtherCopyStartsWithoutAQuestion) {
    test::TScriptedDialogs dialogs;
    EXPECT_TRUE(EndHungInstancesNamed(Name));
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST_F(HungInstancesTest, NoKeepsTheCopiesAndEndsThisStart) {
    StartCopy(first, one);
    test::TScriptedDialogs dialogs({mrNo});
    EXPECT_FALSE(EndHungInstancesNamed(Name));
    EXPECT_EQ(dialogs.Texts(), QStringList{HungCopyQuestion});
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(HungInstancesTest, YesEndsEveryCopyBeforeTheStartGoesOn) {
    StartCopy(first, one);
    StartCopy(second, two);
    test::TScriptedDialogs dialogs({mrYes});
    EXPECT_TRUE(EndHungInstancesNamed(Name));
    EXPECT_EQ(dialogs.Texts().size(), 1);
    for (QProcess* p : {&first, &second}) {
        EXPECT_TRUE(p->waitForFinished(1000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    }
}

// Only the user's own copies count: another user's is not asked about and
// goes on running.
TEST_F(HungInstancesTest, AnotherUsersCopyIsLeftAlone) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    chmod(QFile::encodeName(one.path()).constData(), 0755);
    StartCopy(first, one, true);
    test::TScriptedDialogs dialogs;
    EXPECT_TRUE(EndHungInstancesNamed(Name));
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
}  // namespace zentrel
