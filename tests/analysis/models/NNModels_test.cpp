/*
 * Tests how the model catalogue is read from folders below the user's home folder: name lists for
 * the TensorFlow, TFVAE and Keras models, and one TModelInfo for each classifier folder, filled
 * from its inouts.ini. The lists are a snapshot, so a test builds its folders first and then calls
 * ReadModelCatalogue, and calls it again after a change on disk. Before the first reading and
 * after FreeModelCatalogue the lists are empty and ModelInfos() is null. ModelFolderTest supplies
 * a temporary home folder and frees the catalogue after each test.
 */
#include "analysis/models/NNModels.h"

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "analysis/FeatureRegistry.h"

using namespace zentrel;
using zentrel::test::ModelFolderTest;

namespace {

class ModelCatalogue : public ModelFolderTest {
protected:
    // A classifier folder with the given description file.
    void Classifier(const QString& name, const QByteArray& inouts) {
        // Creates the folder too, and replaces an earlier description of the same name. The
        // catalogue does not see it until it is read again.
        WriteFile("Deep/Classifiers/" + name + "/inouts.ini", inouts);
    }

    // Needs a catalogue that has been read, since ModelInfos() is null before that, and an index
    // below its Count().
    static const TModelInfo& Info(int i) { return ModelInfos()->Items(i); }
};

}  // namespace

TEST_F(ModelCatalogue, WithoutModelFoldersEveryListIsEmptyAndStartUpGoesOn) {
    ReadModelCatalogue();
    EXPECT_TRUE(TensorFlowModelNames().isEmpty());
    EXPECT_TRUE(TFVAEModelNames().isEmpty());
    EXPECT_TRUE(KerasModelNames().isEmpty());
    EXPECT_TRUE(KerasDecoderNames().isEmpty());
    EXPECT_TRUE(ClassifierFolderNames().isEmpty());
    ASSERT_NE(ModelInfos(), nullptr);
    EXPECT_EQ(ModelInfos()->Count(), 0);
    EXPECT_TRUE(LinesWith("ERROR: ").isEmpty());

    // The extractors are registered on top of the empty catalogue: the Keras one must still be
    // there and offer an empty list of models.
    RegisterFeatureExtractors();
    const TFeatureExtractor* keras = RegisteredExtractors()->Extractor("KerasMDL");
    ASSERT_NE(keras, nullptr);
    EXPECT_EQ(keras->ParValueList(0), QStringList());
    UnregisterFeatureExtractors();
}

TEST_F(ModelCatalogue, ListsAreEmptyAndModelInfosNullUntilReadAndAfterFreed) {
    // The folder exists before the first query, so the empty list shows that asking for names does
    // not read the disk.
    MakeFolder("Ferrux/tensorflow/net");
    EXPECT_TRUE(TensorFlowModelNames().isEmpty());
    EXPECT_EQ(ModelInfos(), nullptr);
    ReadModelCatalogue();
    EXPECT_EQ(TensorFlowModelNames(), QStringList{"net"});
    FreeModelCatalogue();
    EXPECT_TRUE(TensorFlowModelNames().isEmpty());
    EXPECT_EQ(ModelInfos(), nullptr);
}

TEST_F(ModelCatalogue, FoldersLieBelowTheUserHomeFolder) {
    const QString home = UserHomePath();
    // These paths end in a slash, so a model name can be appended directly.
    EXPECT_EQ(TensorFlowFolder(), home + "/Ferrux/tensorflow/");
    EXPECT_EQ(TFVAEFolder(), home + "/Ferrux/TFVAE/");
    EXPECT_EQ(KerasFolder(), home + "/Ferrux/Keras/");
    EXPECT_EQ(KerasDecodersFolder(), home + "/Ferrux/Keras/Decoders/");
    EXPECT_EQ(ClassifiersFolder(), home + "/Deep/Classifiers/");
}

TEST_F(ModelCatalogue, KerasFoldersListTheirOwnJsonFilesWithoutRegardToCase) {
    WriteFile("Ferrux/Keras/a.json", "{}");
    WriteFile("Ferrux/Keras/b.txt", "");
    // A folder whose name looks like a model file must be neither listed nor searched for files.
    MakeFolder("Ferrux/Keras/c.json");
    WriteFile("Ferrux/Keras/c.json/inner.json", "{}");
    WriteFile("Ferrux/Keras/Decoders/d.json", "{}");
    ReadModelCatalogue();
    EXPECT_EQ(KerasModelNames(), QStringList{"a.json"});
    EXPECT_EQ(KerasDecoderNames(), QStringList{"d.json"});

    WriteFile("Ferrux/Keras/E.JSON", "{}");
    ReadModelCatalogue();
    // Names sort by character code, in which capitals come first: E is 0x45 and a is 0x61.
    EXPECT_EQ(KerasModelNames(), (QStringList{"E.JSON", "a.json"}));
}

TEST_F(ModelCatalogue, FolderListsHoldTheSubFoldersSortedSoEveryMachineHasTheSameMiddle) {
    for (const char* name : {"zeta", "alpha", "Mid", "beta"}) {
        MakeFolder(QString("Ferrux/tensorflow/") + name);
        MakeFolder(QString("Ferrux/TFVAE/") + name);
    }
    // Neither a plain file nor a folder one level deeper counts as a model.
    WriteFile("Ferrux/tensorflow/notes.txt", "");
    MakeFolder("Ferrux/tensorflow/alpha/nested");
    ReadModelCatalogue();
    const QStringList sorted{"Mid", "alpha", "beta", "zeta"};
    EXPECT_EQ(TensorFlowModelNames(), sorted);
    EXPECT_EQ(TFVAEModelNames(), sorted);

    // A second reading must rebuild the list; adding to the old one would keep zeta.
    QDir(TensorFlowFolder() + "zeta").removeRecursively();
    ReadModelCatalogue();
    EXPECT_EQ(TensorFlowModelNames(), (QStringList{"Mid", "alpha", "beta"}));
}

TEST_F(ModelCatalogue, AClassifierFolderWithoutDescriptionGivesAnItemWithEmptyLists) {
    MakeFolder("Deep/Classifiers/plain");
    ReadModelCatalogue();
    EXPECT_EQ(ClassifierFolderNames(), QStringList{"plain"});
    ASSERT_EQ(ModelInfos()->Count(), 1);
    EXPECT_EQ(Info(0).ModelName, "plain");
    // The name comes from the folder itself, while fModel stays empty when there is no description
    // to read.
    EXPECT_EQ(Info(0).fModel, "");
    EXPECT_TRUE(Info(0).Inputs.isEmpty());
    EXPECT_TRUE(Info(0).Outputs.isEmpty());
    EXPECT_TRUE(Info(0).ClassLabels.isEmpty());
}

TEST_F(ModelCatalogue, TheDescriptionGivesInputsOutputsAndLabels) {
    // Mixes upper and lower case in the section names and uses CRLF line ends. Inputs and outputs
    // keep their whole key=value lines in file order, whereas labels lose the key and are ordered
    // by it, so Bacillus, written first with key 2, ends up last.
    Classifier("colonies",
               "[INPUTS]\r\nshape=128,128,1\r\nname=image\r\n"
               "[Outputs]\r\nclasses=3\r\n"
               "[classes]\r\n2=Bacillus\r\n0=E. coli\r\n1=Listeria\r\n");
    ReadModelCatalogue();
    ASSERT_EQ(ModelInfos()->Count(), 1);
    EXPECT_EQ(Info(0).fModel, ClassifiersFolder() + "colonies");
    EXPECT_EQ(Info(0).ModelName, "colonies");
    EXPECT_EQ(Info(0).Inputs, (QStringList{"shape=128,128,1", "name=image"}));
    EXPECT_EQ(Info(0).Outputs, QStringList{"classes=3"});
    EXPECT_EQ(Info(0).ClassLabels, (QStringList{"E. coli", "Listeria", "Bacillus"}));
    EXPECT_EQ(Info(0).Description, "");
}

TEST_F(ModelCatalogue, LabelsFollowTheClassNumbersAndGapsCloseUp) {
    struct Case {
        const char* classes;
        QStringList labels;
    };
    // Keys sort as numbers: as text, 10 would come before 2. Gaps are not kept, so in the second
    // case D, with key 3, lands at index 2. Signs are accepted, which puts -1 before 0 and reads
    // +4 as 4.
    const Case cases[] = {
        {"10=Ten\n2=Two\n1=One\n", {"One", "Two", "Ten"}},
        {"0=A\n1=B\n3=D\n", {"A", "B", "D"}},
        {"-1=Minus\n+4=Four\n0=Zero\n", {"Minus", "Zero", "Four"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TModelInfo info;
        WriteFile("Deep/Classifiers/m/inouts.ini", QByteArray("[Classes]\n") + c.classes);
        // Reads a single folder directly, without the catalogue. A new TModelInfo in each round
        // keeps labels of the previous case out of the comparison.
        info.GetModelInfo(ClassifiersFolder() + "m");
        EXPECT_EQ(info.ClassLabels, c.labels) << c.classes;
    }
}

TEST_F(ModelCatalogue, ClassLabelOfAClassBeyondTheLabelsIsUsoAndOfAnUnknownModelEmpty) {
    Classifier("three", "[classes]\n0=A\n1=B\n3=D\n");
    ReadModelCatalogue();
    const TModelInfoList& infos = *ModelInfos();
    EXPECT_EQ(infos.GetClassLabel("three", 0), "A");
    // The class is an index into the closed-up labels, not the key from the file: D has key 3 but
    // answers to 2, and 3 is already past the end.
    EXPECT_EQ(infos.GetClassLabel("three", 2), "D");
    EXPECT_EQ(infos.GetClassLabel("three", 3), "USO");
    EXPECT_EQ(infos.GetClassLabel("three", -1), "USO");
    EXPECT_EQ(infos.GetClassLabel("four", 0), "");
}

TEST_F(ModelCatalogue, ClassifierFoldersDifferingOnlyInCaseAreToldApart) {
    // This needs a file system that tells case apart; on another one the second folder would be
    // the first.
    Classifier("Model", "[classes]\n0=Upper\n");
    Classifier("model", "[classes]\n0=Lower\n");
    ReadModelCatalogue();
    EXPECT_EQ(ClassifierFolderNames(), (QStringList{"Model", "model"}));
    EXPECT_EQ(ModelInfos()->GetClassLabel("Model", 0), "Upper");
    EXPECT_EQ(ModelInfos()->GetClassLabel("model", 0), "Lower");
    EXPECT_EQ(ModelInfos()->GetClassLabel("MODEL", 0), "");
}

// A class key that is no decimal number used to end the reading of the
// whole catalogue at start-up.
TEST_F(ModelCatalogue, AClassKeyThatIsNoNumberIsSkippedAndTheRestRead) {
    // The valid key after x shows that reading goes on within the section, and folder b that it
    // goes on to the next classifier. A hexadecimal key such as $2 is refused, not taken as 2.
    Classifier("a", "[classes]\n1=One\nx=Bad\n0=Zero\n$2=Hex\n");
    Classifier("b", "[classes]\n0=Later\n");
    ReadModelCatalogue();
    ASSERT_EQ(ModelInfos()->Count(), 2);
    EXPECT_EQ(Info(0).ClassLabels, (QStringList{"Zero", "One"}));
    EXPECT_EQ(Info(1).ClassLabels, QStringList{"Later"});
    const QStringList errors = LinesWith("ERROR: ");
    // One line for each refused key, in the order of the file.
    ASSERT_EQ(errors.size(), 2) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].contains("\"x\"")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains("\"$2\"")) << errors[1].toStdString();
}
