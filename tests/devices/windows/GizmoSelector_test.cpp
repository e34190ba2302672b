/*
 * Drives the configuration chooser through its real form and checks what it lists, reports and
 * writes. The fixture's tests put files into a temporary folder where they need them, then call
 * Run, which works the form from a timer while Execute is running. Results are read from the
 * returned flag, the listed items, the message texts and the settings file. A table test at the
 * end calls CheckGizmoConfig directly, without a form.
 */
#include "devices/windows/GizmoSelector.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "ScriptedDialogs.h"

namespace zentrel {
namespace {

// Configuration files in a folder of their own and a settings file beside
// them; the chooser's form is worked by a step that runs once it is shown.
class GizmoChooser : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are built from it during construction. Its
    // destructor removes the folder with everything the test wrote.
    QTemporaryDir dir;
    QString configs = dir.filePath("configs");
    QString settingsName = dir.filePath("zentrel.ini");

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(configs)); }

    void Write(const QString& file, const QByteArray& text) {
        QFile f(file);
        // A failed ASSERT leaves only this helper, so the calling test carries on after the
        // failure is recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void Config(const QString& name, const QByteArray& gizmo) {
        Write(QDir(configs).filePath(name), "[Gizmo]\r\n" + gizmo);
    }
    // Gives empty bytes both for a missing file and for an empty one.
    QByteArray Settings() {
        QFile f(settingsName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs Execute; `step` works the shown form, then closes it with OK
    // (accept) or Cancel (reject).
    bool Run(const std::function<void(TGizmoElector&)>& step, bool ok, QStringList* items = nullptr) {
        TIniFile settings(settingsName);
        TGizmoElector form;
        // Queued before Execute because Execute returns only after the form is closed; the zero
        // timer fires once events are processed. The items are copied before the step runs, so
        // they show the list as first filled.
        QTimer::singleShot(0, &form, [&] {
            if (items)
                for (int i = 0; i < form.ListBox->count(); ++i) *items << form.ListBox->itemText(i);
            if (step) step(form);
            (ok ? form.Button1 : form.Button2)->click();
        });
        return form.Execute(settings, configs);
    }
};

TEST_F(GizmoChooser, ListsValidConfigurationsAndReportsBrokenOnes) {
    Config("a-lab.cfg", "GizmoModel=DRUV\r\nDeviceName=Lab1\r\n");
    Config("b-foo.cfg", "GizmoModel=FOO\r\nDeviceName=Lab2\r\n");
    Config("c-empty.cfg", "GizmoModel=ORVELA\r\nDeviceName=\r\n");
    Config("d-twin.cfg", "GizmoModel=PELSORA\r\nDeviceName=P\r\nDeviceName2=P\r\n");
    Config("e-pel.cfg", "GizmoModel=pelsora\r\nDeviceName=P\r\nDeviceName2=Q\r\n");
    Config("f-nosecond.cfg", "GizmoModel=PELSORA\r\nDeviceName=P\r\n");
    Write(QDir(configs).filePath("g.ini"), "[Gizmo]\r\nGizmoModel=DRUV\r\nDeviceName=X\r\n");
    // One answer for each message box expected below.
    test::TScriptedDialogs boxes({mrOk, mrOk, mrOk});
    QStringList items;
    EXPECT_FALSE(Run(nullptr, false, &items));
    EXPECT_EQ(items, QStringList({"None", "a-lab.cfg", "e-pel.cfg"}));
    EXPECT_EQ(boxes.Texts(), QStringList({"Empty Device Name in Configuration File: c-empty.cfg",
                                          "Wrong parameter \"DeviceName2\" in Configuration File: d-twin.cfg",
                                          "Wrong parameter \"DeviceName2\" in Configuration File: f-nosecond.cfg"}));
}

TEST_F(GizmoChooser, OkOnAConfigurationReplacesTheGizmoSectionInItsOrder) {
    Config("lab.cfg", "GizmoModel=DRUV\r\nDeviceName=Lab1\r\nSpeed=5\r\nAlpha=x y\r\n");
    Write(settingsName, "[Main]\r\nA=1\r\n[Gizmo]\r\nGizmoModel=ORVELA\r\nOld=2\r\n[Camera]\r\nB=3\r\n");
    // Index 0 is "None", so 1 is lab.cfg.
    EXPECT_TRUE(Run([](TGizmoElector& form) { form.ListBox->setCurrentIndex(1); }, true));
    TIniFile settings(settingsName);
    // The section is replaced, not merged: the keys follow the configuration file's order and Old
    // is gone, while Main and Camera keep their values.
    EXPECT_EQ(settings.ReadSection("Gizmo"), QStringList({"GizmoModel", "DeviceName", "Speed", "Alpha"}));
    EXPECT_EQ(settings.ReadString("Gizmo", "Alpha", ""), "x y");
    EXPECT_FALSE(settings.ValueExists("Gizmo", "Old"));
    EXPECT_EQ(settings.ReadString("Main", "A", ""), "1");
    EXPECT_EQ(settings.ReadString("Camera", "B", ""), "3");
}

TEST_F(GizmoChooser, NoneWithOkWritesModelZero) {
    Config("lab.cfg", "GizmoModel=DRUV\r\nDeviceName=Lab1\r\n");
    Write(settingsName, "[Gizmo]\r\nGizmoModel=DRUV\r\nDeviceName=Old\r\n");
    // With no step the form keeps its initial choice, which is "None".
    EXPECT_TRUE(Run(nullptr, true));
    TIniFile settings(settingsName);
    EXPECT_EQ(settings.ReadString("Gizmo", "GizmoModel", ""), "0");
    // Unlike choosing a configuration, "None" changes the model and leaves the device name in
    // place.
    EXPECT_EQ(settings.ReadString("Gizmo", "DeviceName", ""), "Old");
}

TEST_F(GizmoChooser, CancelWritesNothing) {
    Config("lab.cfg", "GizmoModel=DRUV\r\nDeviceName=Lab1\r\n");
    const QByteArray before = "[Gizmo]\r\nGizmoModel=DRUV\r\nDeviceName=Old\r\n";
    Write(settingsName, before);
    // A configuration is selected before Cancel, so a write made on selection alone would show up
    // in the byte comparison.
    EXPECT_FALSE(Run([](TGizmoElector& form) { form.ListBox->setCurrentIndex(1); }, false));
    EXPECT_EQ(Settings(), before);
}

TEST_F(GizmoChooser, AnEmptyFolderListsOnlyNone) {
    QStringList items;
    EXPECT_FALSE(Run(nullptr, false, &items));
    EXPECT_EQ(items, QStringList{"None"});
    EXPECT_TRUE(Settings().isEmpty());
}

TEST_F(GizmoChooser, FormShowsItsChoiceReadably) {
    Config("druv-lab1.cfg", "GizmoModel=DRUV\r\nDeviceName=Lab1\r\n");
    Config("pelsora-two-sided.cfg", "GizmoModel=PELSORA\r\nDeviceName=Left\r\nDeviceName2=Right\r\n");
    EXPECT_FALSE(Run(
        [](TGizmoElector& form) {
            EXPECT_EQ(form.windowTitle(), "Gizmo Selector");
            EXPECT_EQ(form.Label1->text(), "Select Device");
            // Entry 2 is the file with the longer name, after "None" and druv-lab1.cfg, so the
            // width check below uses the widest text.
            form.ListBox->setCurrentIndex(2);
            const int textWidth = form.ListBox->fontMetrics().horizontalAdvance("pelsora-two-sided.cfg");
            EXPECT_GT(form.ListBox->width(), textWidth);
            EXPECT_LE(form.Button1->geometry().right(), form.Button2->geometry().left());
            // The relative name puts the picture in the working directory. A failure here leaves
            // only the step, and Run still clicks Cancel to close the form.
            ASSERT_TRUE(form.grab().save("stage-chooser.png"));
        },
        false));
}

TEST(GizmoConfigCheck, ModelNamesAndDeviceNames) {
    QTemporaryDir dir;
    // The pairs mark the edges of the rules: section, key and model names ignore case, but the two
    // device names do not, so "A" and "a" count as different. Equal names are refused for PELSORA
    // yet accepted for DRUV. With both names empty, the empty first name is what gets reported.
    const struct {
        const char* text;
        TGizmoConfigCheck check;
    } cases[] = {
        {"", TGizmoConfigCheck::UnknownModel},
        {"[Gizmo]\nGizmoModel=2\nDeviceName=A\n", TGizmoConfigCheck::UnknownModel},
        {"[Gizmo]\nGizmoModel=none\nDeviceName=A\n", TGizmoConfigCheck::Accepted},
        {"[Gizmo]\nGizmoModel=LOBE2\nDeviceName=\n", TGizmoConfigCheck::EmptyDeviceName},
        {"[gizmo]\ngizmomodel=Lobe1\ndevicename=A\n", TGizmoConfigCheck::Accepted},
        {"[Gizmo]\nGizmoModel=PELSORA\nDeviceName=A\nDeviceName2=a\n", TGizmoConfigCheck::Accepted},
        {"[Gizmo]\nGizmoModel=PELSORA\nDeviceName=\nDeviceName2=\n", TGizmoConfigCheck::EmptyDeviceName},
        {"[Gizmo]\nGizmoModel=DRUV\nDeviceName=A\nDeviceName2=A\n", TGizmoConfigCheck::Accepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile f(dir.filePath("x.cfg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the buffered text; f is still in scope when the check opens the same
        // file by name.
        f.close();
        EXPECT_EQ(CheckGizmoConfig(TIniFile(f.fileName())), c.check);
    }
}

}  // namespace
}  // namespace zentrel
