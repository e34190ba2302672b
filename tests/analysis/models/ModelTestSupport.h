#pragma once
// A test fixture for the model catalogue and the learned extractors: the
// settings module started on a temporary profile whose roaming folder is
// the UserHomePath the model folders are built in, with the program log and
// message boxes of InferenceTest. The catalogue, the settings module and the
// binding are stopped again after each test.

#include "../inference/InferenceTestSupport.h"
#include "analysis/models/NNModels.h"
#include "core/services/DefaultIniFile.h"

#include <QDir>
#include <QFile>

namespace zentrel::test {

class ModelFolderTest : public InferenceTest {
protected:
    void SetUp() override {
        InferenceTest::SetUp();
        StartDefaultIniFile({dir.filePath("program/zentrel"), dir.filePath("roaming"), QString(), dir.filePath("docs"), QString()});
    }

    void TearDown() override {
        FreeModelCatalogue();
        StopDefaultIniFile();
        InferenceTest::TearDown();
    }

    // A folder below the user's home folder, made with its parents.
    static QString MakeFolder(const QString& relative) {
        const QString path = UserHomePath() + u'/' + relative;
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return path;
    }

    // A file below the user's home folder, its folder made first.
    static void WriteFile(const QString& relative, const QByteArray& content) {
        const QString path = UserHomePath() + u'/' + relative;
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }

    // A generated model fixture copied into the Keras model folder; the
    // catalogue is read anew, so the extractors offer it.
    static void InstallKerasModel(const QString& fixture) {
        QDir().mkpath(KerasFolder());
        const QString target = KerasFolder() + fixture + ".json";
        ASSERT_TRUE(QFile::copy(Model(fixture), target)) << target.toStdString();
        ReadModelCatalogue();
    }
};

}  // namespace zentrel::test
