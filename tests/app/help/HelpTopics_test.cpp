// Every built form of the manual's topic table is found by the class name it
// carries, and F1 over a control of the plate information dialog opens the
// dialog's page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <memory>

#include "HelpFixture.h"
#include "cameras/drivers/CameraList.h"
#include "cameras/windows/AssignCamerasDLG.h"
#include "cameras/windows/CameraSel.h"
#include "database/admin/UManager.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "database/windows/ConnectionEdit.h"
#include "database/windows/PlateParsFrame.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/UOpenPlateDlg.h"
#include "database/windows/UOrganism.h"
#include "database/windows/UPlateTable.h"
#include "database/windows/USavePlateDlg.h"
#include "database/windows/USelectColony.h"
#include "database/windows/UUpdatePlate.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/hotelwindows/CytomatItem.h"
#include "devices/stages/StagedInstrument.h"
#include "devices/windows/GizmoSelector.h"
#include "devices/windows/MotorConfiguration.h"
#include "imaging/windows/ColonyCounter.h"
#include "imaging/windows/CountReport.h"
#include "imaging/windows/FilterTestForm.h"
#include "platform/IniFile.h"

using namespace zentrel;

namespace {

// With a count of 0 no index is valid, so Device has nothing to return. It lets TConfigurationForm
// be built without hardware.
struct TNoInstruments : TInstrumentList {
    int DeviceCount() override { return 0; }
    TStagedInstrument* Device(int) override { return nullptr; }
};

class HelpTopicsTest : public zentrel::test::HelpFixture {
protected:
    TNoInstruments instruments;
    // A pointer, because the file's path needs Help, which exists only after the base SetUp.
    std::unique_ptr<TIniFile> hotelIni;

    // What the forms read as they are made: the data folders, the server
    // list (empty), the camera list (empty).
    void SetUp() override {
        // The base comes first: it creates the temporary folder and the ini file service that the
        // later steps build on.
        HelpFixture::SetUp();
        StartConstants1();
        StartServers();
        StartVideoDevice();
        hotelIni = std::make_unique<TIniFile>(Help->Folder() + "/Cytomat.ini");
    }
    // Stops in the reverse order of SetUp, so the log and the temporary folder outlast the
    // services started after them.
    void TearDown() override {
        StopVideoDevice();
        StopServers();
        StopConstants1();
        HelpFixture::TearDown();
    }
};

}  // namespace

TEST_F(HelpTopicsTest, EveryBuiltFormIsFoundByItsKey) {
    struct TCase {
        const char* Form;
        // A factory instead of a finished form, so that each form is made in its own loop turn and
        // is gone before the next one. Those that need the fixture's ini file, folder or
        // instruments capture this.
        std::function<std::unique_ptr<QWidget>()> Make;
        const char* Topic;
    };
    const TCase cases[] = {
        {"TSavePlateDlg", [] { return std::make_unique<TSavePlateDlg>(); }, "plates/saving"},
        {"TOrganismDlg", [] { return std::make_unique<TOrganismDlg>(); }, "plates/saving#organisms"},
        {"TUpdatePlateDlg", [] { return std::make_unique<TUpdatePlateDlg>(); }, "plates/saving#saving-to-the-database"},
        {"TSelectColonyDlg", [] { return std::make_unique<TSelectColonyDlg>(); }, "plates/saving"},
        {"TOpenPlateDlg", [] { return std::make_unique<TOpenPlateDlg>(); }, "plates/opening"},
        {"TPlateSieve", [] { return std::make_unique<TPlateSieve>(); }, "plates/opening"},
        {"TSQLMenuForm", [] { return std::make_unique<TSQLMenuForm>(); }, "plates/database"},
        {"TConnectionEditor", [] { return std::make_unique<TConnectionEditor>(); }, "plates/database"},
        {"TManager", [] { return std::make_unique<TManager>(); }, "plates/database#database-options"},
        {"TCytomat",
         [this] {
             TCytomatOptions options;
             options.IniFileName = Help->Folder() + "/Cytomat.ini";
             // The form is only asked for its topic, so its timers stay off and no timed work runs
             // during the test.
             options.StartTimers = false;
             return std::make_unique<TCytomat>(options);
         },
         "automation/cytomat"},
        {"TCytomatItem", [this] { return std::make_unique<TCytomatItem>(1, *hotelIni); }, "automation/cytomat#places"},
        {"TPlateParameters", [] { return std::make_unique<TPlateParameters>(); }, "automation/cytomat#places"},
        {"TGizmoElector", [] { return std::make_unique<TGizmoElector>(); }, "instrument/devices#device-configurations"},
        {"TAssigncams", [] { return std::make_unique<TAssigncams>(); }, "instrument/devices#cameras"},
        {"TCameraSelector", [] { return std::make_unique<TCameraSelector>(); }, "instrument/devices#cameras"},
        {"TConfigurationForm",
         [this] { return std::make_unique<TConfigurationForm>(instruments, nullptr, hotelIni.get(), Help->Folder()); },
         "instrument/service#staff-only"},
        {"TFilterTestForm", [] { return std::make_unique<TFilterTestForm>(); }, "instrument/service#images"},
        {"TColonyCounter", [] { return std::make_unique<TColonyCounter>(); }, "reference/toolbar#above-the-plate-image"},
        {"TCountForm", [] { return std::make_unique<TCountForm>(); }, "reference/toolbar#above-the-plate-image"},
    };
    for (const TCase& c : cases) {
        // Names the form in each failure message, as the checks below are the same for every row.
        SCOPED_TRACE(c.Form);
        const std::unique_ptr<QWidget> form = c.Make();
        EXPECT_EQ(HelpTopicFor(form.get()), c.Topic);
        // A control of the form without a topic of its own has the form's.
        const QList<QWidget*> controls = form->findChildren<QWidget*>();
        // A form without child widgets has no last control, and back() on an empty list is not
        // allowed. For the others, the last control of TOrganismDlg, for example, must give
        // "plates/saving#organisms", the same as the dialog.
        if (!controls.isEmpty()) {
            EXPECT_EQ(HelpTopicFor(controls.back()), c.Topic);
        }
    }
}

TEST_F(HelpTopicsTest, F1OverThePlateInformationDialogOpensItsPage) {
    // The manual is not in the temporary folder until it is linked in, so this comes before the
    // key press that opens one of its pages.
    InstallManual();
    TSavePlateDlg dialog;
    dialog.show();
    dialog.activateWindow();
    // Showing and activating a window take effect only once the window system has answered, so the
    // test waits before it places the pointer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // value(0) gives a null pointer when the dialog has no button, where an index would be out of
    // range; the assertion below then ends the test.
    QWidget* control = dialog.findChildren<QPushButton*>().value(0);
    ASSERT_NE(control, nullptr);
    // Pointer and key event both aim at the same button, so the result is the same whether the
    // help goes by the pointer or by the receiver of the key.
    QCursor::setPos(control->mapToGlobal(control->rect().center()));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the opened address can be checked at once.
    QApplication::sendEvent(control, &key);
    // Fatal, because the next line reads the first entry. Only the end of the address is compared,
    // as its start depends on the temporary folder.
    ASSERT_EQ(Opened().size(), 1);
    EXPECT_TRUE(Opened()[0].endsWith("/plates/saving.html")) << Opened()[0].toStdString();
}
