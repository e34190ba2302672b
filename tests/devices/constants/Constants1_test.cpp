/*
 * Checks the instrument model table in both directions, the default identifiers, and the start and
 * stop of the module's data file names.
 */
#include "devices/constants/Constants1.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/services/DefaultIniFile.h"

using namespace zentrel;

TEST(Constants1Test, ModelNamesGiveTheirNumbers) {
    // Letter case does not matter, but the rest must match exactly: "NONE " with a trailing space
    // gives 255, as unknown names do, while "NONE" is the valid model 0.
    const struct {
        const char* Name;
        int Model;
    } cases[] = {{"ORVELA", 1}, {"DRUV", 2}, {"Druv", 2}, {"druv", 2}, {"LOBE1", 3}, {"lobe2", 4},
                 {"PELSORA", 5}, {"NONE", 0}, {"none", 0}, {"NONE ", 255}, {"", 255}, {"LOBE", 255}};
    for (const auto& c : cases) EXPECT_EQ(StrToGizmoModel(c.Name), c.Model) << c.Name;
}

TEST(Constants1Test, ModelNumbersGiveTheirNames) {
    const char* names[] = {"NONE", "ORVELA", "DRUV", "LOBE1", "LOBE2", "PELSORA"};
    for (int model = 0; model <= 5; ++model) {
        EXPECT_EQ(GizmoModelToStr(static_cast<uint8_t>(model)), names[model]);
        // The name goes back through the parser, so both tables must agree on 0 to 5.
        EXPECT_EQ(StrToGizmoModel(GizmoModelToStr(static_cast<uint8_t>(model))), model);
    }
    EXPECT_EQ(GizmoModelToStr(6), "UNKNOWN");
    EXPECT_EQ(GizmoModelToStr(255), "UNKNOWN");
    EXPECT_TRUE(IsRotaryModel(3));
    EXPECT_TRUE(IsRotaryModel(4));
    EXPECT_FALSE(IsRotaryModel(2));
}

TEST(Constants1Test, InstrumentIdentifiersStartAsTheDefaults) {
    EXPECT_EQ(InstrumentID, "DRUV");
    EXPECT_EQ(InstrumentRobotID, 0);
}

TEST(Constants1Test, StartUpMakesTheDataFolderAndNamesItsFiles) {
    QTemporaryDir dir;
    // Just Lab is made here; the roaming folder found below has to come from the start-up calls,
    // with the settings started before the constants.
    QDir(dir.path()).mkpath("Lab");
    StartDefaultIniFile({dir.path() + "/Lab/Scan", dir.path() + "/roaming", QString(), dir.path() + "/docs"});
    StartConstants1();
    const QString folder = dir.path() + "/roaming/Ferrux/";
    EXPECT_EQ(AnalysisDataFolder(), folder);
    EXPECT_EQ(HostsFileName(), folder + "hosts.txt");
    EXPECT_EQ(ServersFileName(), folder + "Servers.dat");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    StopConstants1();
    StopDefaultIniFile();
    EXPECT_TRUE(ServersFileName().isEmpty());
}
