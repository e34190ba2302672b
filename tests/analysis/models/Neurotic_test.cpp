/*
 * Tests the two learned extractors: TDeeplyLearned, which gives no values, and TKeras, which loads
 * the model file named by its first parameter and returns that model's output. Setting the
 * parameter loads the model and takes the width from its input; Extraction then halves the 512 x
 * 512 sample image down to that side and predicts. Models must be installed in the Keras folder
 * before a test names them, and installing also reads the catalogue anew. KerasExtractor loads the
 * inference library for this, while tests on the plain ModelFolderTest run without it.
 */
#include "analysis/models/Neurotic.h"

#include <gtest/gtest.h>

#include <random>

#include "ModelTestSupport.h"
#include "analysis/FeatureData.h"
#include "core/streams/Streams.h"
#include "imaging/images/imagenation.h"
#include "platform/IniFile.h"

using namespace zentrel;
using zentrel::test::ModelFolderTest;

namespace {

class KerasExtractor : public ModelFolderTest {
protected:
    void SetUp() override {
        ModelFolderTest::SetUp();
        LoadInferenceLibrary();
        ASSERT_TRUE(InferenceLibraryLoaded()) << messages.join("\n").toStdString();
    }

    // A sample image of noise, the same in every run.
    static std::vector<uint8_t> SampleImage() {
        // The fixed seed matters because tests call this again and compare the results, both for
        // the expected values and to show that the image was not changed.
        std::mt19937 random(32);
        // Drawn as int, since the standard does not allow uint8_t as the type of this
        // distribution.
        std::uniform_int_distribution<int> grey(0, 255);
        std::vector<uint8_t> image(512 * 512);
        for (uint8_t& pixel : image) pixel = static_cast<uint8_t>(grey(random));
        return image;
    }

    // The model's values for the sample image halved `halvings` times.
    static std::vector<double> Direct(const QString& fixture, int halvings) {
        const std::vector<uint8_t> image = SampleImage();
        const TByteVector halved = halvings ? ReduceByteImage(image.data(), 512, 512, halvings) : image;
        // Each halving shifts the side by one bit: two halvings give 512 >> 2 = 128.
        const int side = 512 >> halvings;
        TFdeep model(Model(fixture));
        const std::vector<float> values = model.Predict(halved.data(), side, side);
        // Widening float to double is exact, so the result can be compared with the extractor's
        // values without a tolerance.
        return {values.begin(), values.end()};
    }
};

}  // namespace

TEST(DeeplyLearned, IsDeepBlueAndExtractsNothing) {
    TDeeplyLearned deep;
    EXPECT_EQ(deep.GetFeatureName(), "DeepBlue");
    EXPECT_EQ(deep.FeatureName(), "");
    EXPECT_FALSE(deep.IsFilter);
    EXPECT_EQ(deep.ParCount(), 1);
    EXPECT_EQ(deep.ParName(0), "Model Name");
    EXPECT_EQ(deep.ParType(0), TParType::ptString);
    EXPECT_EQ(deep.GetExpectedSize(), 0);
    EXPECT_TRUE(deep.Init(512));
    EXPECT_EQ(deep.Width(), 512);
    EXPECT_EQ(deep.inputname, "io_tensors/InputTensor");
    EXPECT_EQ(deep.outputname, "FeaturesLayer");
    const std::vector<uint8_t> image(512 * 512, 7);
    TFeatureData fp;
    // Even with a full image and after a successful Init the count is 0 and the feature data stays
    // untouched.
    EXPECT_EQ(deep.Extraction(image.data(), fp), 0);
    EXPECT_TRUE(fp.Data.empty());
}

TEST_F(ModelFolderTest, DeeplyLearnedOffersTheTensorFlowModels) {
    MakeFolder("Ferrux/tensorflow/net");
    ReadModelCatalogue();
    EXPECT_EQ(TDeeplyLearned().ParValueList(0), QStringList{"net"});
}

TEST_F(ModelFolderTest, KerasOffersTheKerasModelsAndHasNoModelAtFirst) {
    InstallKerasModel("keras_side_64");
    TKeras keras;
    EXPECT_EQ(FeatureIdToText(keras.FeatureID()), "KerasMDL");
    EXPECT_EQ(keras.GetFeatureName(), "Keras Model");
    EXPECT_FALSE(keras.IsFilter);
    EXPECT_EQ(keras.ParName(0), "Model");
    EXPECT_EQ(keras.ParType(0), TParType::ptString);
    EXPECT_EQ(keras.ParValueList(0), QStringList{"keras_side_64.json"});
    // Being offered in the list is not enough: no model is loaded until a value is set or Init
    // chooses one, and until then Extraction gives nothing.
    EXPECT_FALSE(keras.Model().Loaded());
    EXPECT_EQ(keras.GetExpectedSize(), 0);
    TFeatureData fp;
    const std::vector<uint8_t> image(512 * 512, 7);
    EXPECT_EQ(keras.Extraction(image.data(), fp), 0);
    EXPECT_TRUE(fp.Data.empty());
}

TEST_F(KerasExtractor, TheImageIsHalvedToTheModelSideAndGivesTheModelsValues) {
    const struct {
        int side, halvings, values;
    } cases[] = {{512, 0, 4}, {256, 1, 3}, {128, 2, 5}, {64, 3, 3}};
    for (const auto& c : cases) {
        const QString fixture = QString("keras_side_%1").arg(c.side);
        InstallKerasModel(fixture);
        TKeras keras;
        keras.SetParValue(0, fixture + ".json");
        ASSERT_TRUE(keras.Model().Loaded()) << c.side;
        EXPECT_EQ(keras.Width(), c.side);
        EXPECT_EQ(keras.GetExpectedSize(), c.values);
        const std::vector<uint8_t> image = SampleImage();
        TFeatureData fp;
        EXPECT_EQ(keras.Extraction(image.data(), fp), c.values);
        EXPECT_EQ(fp.Data, Direct(fixture, c.halvings)) << c.side;
        // Halving must work on a copy, because the caller's image is still needed unchanged.
        EXPECT_EQ(image, SampleImage()) << "the sample image stays as it was";
    }
}

// Halving 512 gives 256, 128 and 64 but not 100, so the image cannot be brought to this model's
// side.
TEST_F(KerasExtractor, AModelOfAnotherSideGivesNoValues) {
    InstallKerasModel("keras_side_100");
    TKeras keras;
    keras.SetParValue(0, "keras_side_100.json");
    ASSERT_TRUE(keras.Model().Loaded());
    EXPECT_EQ(keras.Width(), 100);
    const std::vector<uint8_t> image = SampleImage();
    TFeatureData fp;
    fp.Data = {1.5};
    // The 1 is the value that was there before the call: the result is the size of the feature
    // data, not the number of values added.
    EXPECT_EQ(keras.Extraction(image.data(), fp), 1);
    EXPECT_EQ(fp.Data, std::vector<double>{1.5});
}

// A model whose input is wider than high read Width x Height bytes from an
// image of Height x Height.
TEST_F(KerasExtractor, AModelWithANonSquareInputGivesNoValues) {
    InstallKerasModel("keras_128x256");
    TKeras keras;
    keras.SetParValue(0, "keras_128x256.json");
    ASSERT_TRUE(keras.Model().Loaded());
    const std::vector<uint8_t> image = SampleImage();
    TFeatureData fp;
    // The model loads, yet its shape is refused at extraction, before any prediction could use the
    // square image.
    EXPECT_EQ(keras.Extraction(image.data(), fp), 0);
    EXPECT_TRUE(fp.Data.empty());
}

TEST_F(KerasExtractor, SettingTheValueItHasLoadsNothing) {
    InstallKerasModel("keras_side_64");
    InstallKerasModel("keras_side_128");
    TKeras keras;
    keras.SetParValue(0, "keras_side_64.json");
    const int first = keras.Model().ModelId();
    ASSERT_GT(first, 0);
    keras.SetParValue(0, QString("keras_side_64.json"));
    // Another load would bring another id, so an equal id shows that the model was kept.
    EXPECT_EQ(keras.Model().ModelId(), first);
    keras.SetParValue(0, "keras_side_128.json");
    EXPECT_NE(keras.Model().ModelId(), first);
    EXPECT_EQ(keras.Width(), 128);
}

TEST_F(KerasExtractor, AFirstValueOutsideTheListLoadsTheMiddleEntry) {
    for (const char* fixture : {"keras_side_64", "keras_side_128", "keras_side_256"}) InstallKerasModel(fixture);
    // The order is that of text, not of numbers: 1 sorts before 2 and 2 before 6. The middle of
    // the three, at index 3 / 2 = 1, is therefore the model of side 256.
    ASSERT_EQ(KerasModelNames(), (QStringList{"keras_side_128.json", "keras_side_256.json", "keras_side_64.json"}));

    TKeras keras;
    // Setting an unlisted value does not correct it: the named file is tried and reported as
    // missing. Only Init below replaces the value with the middle entry.
    keras.SetParValue(0, "gone.json");
    EXPECT_FALSE(keras.Model().Loaded());
    EXPECT_EQ(LinesWith(QString("Warning: Model \"%1gone.json\" not Found").arg(KerasFolder())).size(), 1);
    keras.Init(512);
    EXPECT_EQ(keras.GetParValue(0).toString(), "keras_side_256.json");
    EXPECT_TRUE(keras.Model().Loaded());
    EXPECT_EQ(keras.Width(), 256);

    // An extractor that was given no value at all ends up with the same middle entry.
    TKeras fresh;
    fresh.Init(512);
    EXPECT_EQ(fresh.GetParValue(0).toString(), "keras_side_256.json");
    EXPECT_EQ(fresh.Width(), 256);
}

TEST_F(KerasExtractor, ExpectedSizeIsTheDepthOfTheFirstOutput) {
    InstallKerasModel("keras_side_128");
    TKeras keras;
    EXPECT_EQ(keras.GetExpectedSize(), 0);
    keras.SetParValue(0, "keras_side_128.json");
    EXPECT_EQ(keras.Model().N_output(), 2);
    // The model has two outputs, and the size counts the first alone, in line with Predict, which
    // drops the second of exactly two.
    EXPECT_EQ(keras.GetExpectedSize(), 5);
    keras.SetParValue(0, "gone.json");
    // The failed load has also dropped the earlier model, so its size must not linger.
    EXPECT_EQ(keras.GetExpectedSize(), 0);
}

TEST_F(KerasExtractor, AParameterStreamOrIniSectionThatNamesAModelLoadsIt) {
    InstallKerasModel("keras_side_64");
    TKeras source;
    source.SetParValue(0, "keras_side_64.json");

    TMemoryStream st;
    source.SaveToStream(st);
    // Saving leaves the position at the end, so the stream must be rewound before it is read.
    st.SetPosition(0);
    TKeras streamed;
    streamed.LoadFromStream(st);
    EXPECT_TRUE(streamed.Model().Loaded());
    EXPECT_EQ(streamed.Width(), 64);

    TIniFile ini(dir.filePath("extractors.ini"));
    source.SaveToIni(ini);
    // The section name is built from the feature id, and the key is the name of the parameter.
    EXPECT_EQ(ini.ReadString("Extractor_KerasMDL", "Model", ""), "keras_side_64.json");
    TKeras fromIni;
    fromIni.LoadFromIni(ini);
    EXPECT_TRUE(fromIni.Model().Loaded());
    EXPECT_EQ(fromIni.Width(), 64);
}

// The value comes from settings and stored feature sets; a folder part in it
// reached model files outside the Keras folder.
TEST_F(KerasExtractor, AValueWithAFolderPartLoadsNothing) {
    InstallKerasModel("keras_side_64");
    // Places a working model exactly where the value below leads, one level above the Keras
    // folder. If nothing loads, the value was refused and not merely the file missing.
    ASSERT_TRUE(QFile::copy(Model("keras_side_128"), UserHomePath() + "/Ferrux/outside.json"));
    TKeras keras;
    keras.SetParValue(0, "keras_side_64.json");
    ASSERT_TRUE(keras.Model().Loaded());
    keras.SetParValue(0, "../outside.json");
    EXPECT_FALSE(keras.Model().Loaded());
    // The refused text stays as the parameter's value; only the model loaded before is given up.
    EXPECT_EQ(keras.GetParValue(0).toString(), "../outside.json");
    EXPECT_EQ(LinesWith("ERROR: Model \"../outside.json\"").size(), 1);
}
