// The ten exports as the program uses them: ids, registry, shapes, the two
// prediction forms, ownership of returned arrays and the one-line failure rule.

#include "DravikLibrary.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentrel::test {
namespace {

using Row = std::vector<std::uint64_t>;

// The failure tests depend on Missing naming no existing fixture, and on FixedImage accepting only
// 3 x 3 images of depth 1.
const std::string OpenScorer = ModelPath("generated/open_scorer.json");
const std::string Identity = ModelPath("micro/identity_open.json");
const std::string TwoOutputs = ModelPath("micro/two_outputs.json");
const std::string FixedImage = ModelPath("micro/same_even_kernel.json");
const std::string Missing = ModelPath("no-such-model.json");

// Verification is on, so a model counts as loaded only after its stored test cases pass within
// 0.001.
int Load(DravikLibrary& dravik, const std::string& path) {
    return dravik.LoadModel(path.c_str(), true, 0.001f);
}

// A failed load returns 0 but still uses up a number: the failure here takes 2, which is why the
// next success gets 3.
TEST(DravikIds, SuccessFailureSuccessGive1Then0Then3) {
    DravikLibrary dravik;
    EXPECT_EQ(Load(dravik, Identity), 1);
    EXPECT_EQ(Load(dravik, Missing), 0);
    EXPECT_EQ(Load(dravik, Identity), 3);
}

TEST(DravikIds, SameFileTwiceGivesTwoModelsAndDeletingOneKeepsTheOther) {
    DravikLibrary dravik;
    const int first = Load(dravik, Identity);
    const int second = Load(dravik, Identity);
    EXPECT_NE(first, second);
    dravik.DeleteModel(first);
    // Deleting an id a second time, or one that was never given out, must do nothing and leave the
    // second model usable.
    dravik.DeleteModel(first);
    dravik.DeleteModel(12345);
    const std::uint8_t pixel = 255;
    Prediction gone(dravik), kept(dravik);
    // A prediction on a deleted id must leave the out-arguments at the null and 0 that Prediction
    // starts them with.
    dravik.Predict(first, &pixel, 1, 1, &gone.shapes, &gone.count, &gone.values, &gone.total);
    dravik.Predict(second, &pixel, 1, 1, &kept.shapes, &kept.count, &kept.values, &kept.total);
    EXPECT_EQ(gone.shapes, nullptr);
    EXPECT_EQ(gone.count, 0);
    ASSERT_EQ(kept.count, 1);
    EXPECT_EQ(kept.Values(), std::vector<float>{1.0f});
    // The two loads above took 1 and 2; deleting 1 does not free its number.
    EXPECT_EQ(Load(dravik, Identity), 3) << "ids are never given twice";
}

// Both shape conventions (true rank, and five entries padded with 1) give
// the same row for a (None, None, 1) input.
TEST(DravikShapes, OpenInputReportsZerosForOpenSizes) {
    for (const char* file : {"generated/open_scorer.json", "generated/open_scorer_legacy.json"}) {
        DravikLibrary dravik;
        const int id = Load(dravik, ModelPath(file));
        std::uint64_t* shapes = nullptr;
        int count = 0;
        dravik.GetInputShapes(id, &shapes, &count);
        ASSERT_EQ(count, 1) << file;
        // The last three entries are height, width and depth, with 0 standing for a size the model
        // leaves open.
        EXPECT_EQ(Row(shapes, shapes + 5), (Row{1, 1, 0, 0, 1})) << file;
        // The array came from the library, so it goes back through the library's Delete and not
        // through the test's own free or delete.
        dravik.Delete(reinterpret_cast<void**>(&shapes));
        EXPECT_EQ(shapes, nullptr);
    }
}

TEST(DravikShapes, UnknownIdLeavesTheOutArgumentsAlone) {
    DravikLibrary dravik;
    // Both out-arguments start with recognisable values, so even a write of null or 0 would be
    // noticed. The pointer refers to a local variable and must not be passed to Delete.
    std::uint64_t marker = 7;
    std::uint64_t* shapes = &marker;
    int count = -4;
    dravik.GetInputShapes(1, &shapes, &count);
    EXPECT_EQ(shapes, &marker);
    EXPECT_EQ(count, -4);
}

TEST(DravikPredict, BytesAreScaledOntoZeroToOne) {
    DravikLibrary dravik;
    const int id = Load(dravik, Identity);
    const std::uint8_t pixels[] = {0, 255};
    Prediction p(dravik);
    // Width comes before height in the call but after it in the reported shape: width 2 and height
    // 1 come back as 1, 1, 1, 2, 1.
    dravik.Predict(id, pixels, 2, 1, &p.shapes, &p.count, &p.values, &p.total);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.Shape(0), (Row{1, 1, 1, 2, 1}));
    EXPECT_EQ(p.Values(), (std::vector<float>{0.0f, 1.0f}));
}

TEST(DravikPredict, OpenInputAcceptsAnySize) {
    DravikLibrary dravik;
    const int id = Load(dravik, OpenScorer);
    // One loaded model serves three different sizes in turn, so nothing from an earlier size may
    // carry over. Each image is reduced to a single value.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{17, 9}, {64, 40}, {2, 2}}) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 100);
        Prediction p(dravik);
        dravik.Predict(id, pixels.data(), width, height, &p.shapes, &p.count, &p.values, &p.total);
        ASSERT_EQ(p.count, 1) << width << " x " << height;
        EXPECT_EQ(p.Shape(0), (Row{1, 1, 1, 1, 1}));
        EXPECT_EQ(p.total, 1);
    }
}

TEST(DravikPredict, TwoOutputsComeInOutputOrder) {
    DravikLibrary dravik;
    const int id = Load(dravik, TwoOutputs);
    const std::uint8_t pixel = 255;
    Prediction p(dravik);
    dravik.Predict(id, &pixel, 1, 1, &p.shapes, &p.count, &p.values, &p.total);
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(p.Shape(0), (Row{1, 1, 1, 1, 3}));
    EXPECT_EQ(p.Shape(1), (Row{1, 1, 1, 1, 1}));
    EXPECT_EQ(p.total, 4);
    // The values of all outputs lie end to end in one array: the first three belong to output 0
    // and the fourth to output 1, so total is 3 + 1 = 4.
    EXPECT_EQ(p.Values(), (std::vector<float>{1.0f, 2.0f, 3.5f, -1.0f}));
}

TEST(DravikPredict, DecoderAndPredictFloatAreOneFunction) {
    DravikLibrary dravik;
    // Equal addresses show that both names reach the same code, so a test through either one
    // covers the other.
    EXPECT_EQ(reinterpret_cast<void*>(dravik.Decoder), reinterpret_cast<void*>(dravik.Predict_float));
    const int id = Load(dravik, ModelPath("micro/dense_3_1.json"));
    const float latent[] = {0.5f, 2.0f, -1.0f};
    Prediction p(dravik);
    dravik.Decoder(id, latent, 3, &p.shapes, &p.count, &p.values, &p.total);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.Shape(0), (Row{1, 1, 1, 1, 1}));
    EXPECT_EQ(p.Values(), std::vector<float>{-6.25f});
}

TEST(DravikPredict, DecoderModelGivesItsImage) {
    DravikLibrary dravik;
    const int id = Load(dravik, ModelPath("generated/decoder.json"));
    const float latent[] = {0.1f, -0.2f, 0.3f, 0.4f};
    Prediction p(dravik);
    dravik.Predict_float(id, latent, 4, &p.shapes, &p.count, &p.values, &p.total);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.Shape(0), (Row{1, 1, 6, 6, 1}));
    // The total is the product of the shape's entries, 6 * 6 * 1 = 36.
    EXPECT_EQ(p.total, 36);
}

TEST(DravikFailures, MissingFileGivesExactlyOneLine) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(Load(dravik, Missing), 0);
    // The whole list is compared, so not even the "Loading json" progress line may appear before
    // the file has been opened.
    EXPECT_EQ(DravikLibrary::Lines(), std::vector<std::string>{"Can not open " + Missing});
}

TEST(DravikFailures, WrongImageSizeGivesOneLineAndWritesNothing) {
    DravikLibrary dravik;
    const int id = Load(dravik, FixedImage);
    // Capturing starts after the load, otherwise its progress lines would be counted along with
    // the failure line.
    dravik.CaptureLog();
    // Twelve bytes match the 4 x 3 image passed below, so the model's fixed size is the only
    // reason to refuse it.
    const std::vector<std::uint8_t> pixels(12, 1);
    Prediction p(dravik);
    dravik.Predict(id, pixels.data(), 4, 3, &p.shapes, &p.count, &p.values, &p.total);
    ASSERT_EQ(DravikLibrary::Lines().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a test for a prefix; the
    // rest of the message is left open.
    EXPECT_EQ(DravikLibrary::Lines()[0].rfind("Invalid inputs shape.\nThe model takes [3(Just 3, Just 3, Just 1)]", 0), 0u)
        << DravikLibrary::Lines()[0];
    EXPECT_EQ(p.shapes, nullptr);
    EXPECT_EQ(p.values, nullptr);
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.total, 0);
}

// Regression: a negative or zero size or a null pixel pointer must not make
// the library read outside the caller's buffer.
TEST(DravikFailures, InvalidImageArgumentsAreRefusedWithOneLine) {
    DravikLibrary dravik;
    const int id = Load(dravik, Identity);
    dravik.CaptureLog();
    const std::uint8_t pixel = 1;
    struct Case {
        const std::uint8_t* pixels;
        int width, height;
    };
    // Each case breaks one argument and keeps the others valid: a negative width, a zero height,
    // then null pixels with a good size.
    for (const Case& c : {Case{&pixel, -1, 1}, Case{&pixel, 1, 0}, Case{nullptr, 1, 1}}) {
        // Lines() outlives each round, so it is emptied to count the lines of this call alone.
        DravikLibrary::Lines().clear();
        Prediction p(dravik);
        dravik.Predict(id, c.pixels, c.width, c.height, &p.shapes, &p.count, &p.values, &p.total);
        EXPECT_EQ(DravikLibrary::Lines().size(), 1u);
        EXPECT_EQ(p.values, nullptr);
    }
    DravikLibrary::Lines().clear();
    Prediction p(dravik);
    // The float form has the same rule: a null array with a claimed length of 3 is refused with
    // one line.
    dravik.Decoder(id, nullptr, 3, &p.shapes, &p.count, &p.values, &p.total);
    EXPECT_EQ(DravikLibrary::Lines().size(), 1u);
}

TEST(DravikFailures, SilentWithoutLogger) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    // The collector is installed first and then removed, so an empty list shows that null really
    // switches logging off.
    dravik.SetLogger(nullptr);
    EXPECT_EQ(Load(dravik, Missing), 0);
    const int id = Load(dravik, FixedImage);
    const std::uint8_t pixel = 0;
    Prediction p(dravik);
    // A 1 x 1 image does not fit the 3 x 3 model, so this call has a failure to report and must
    // stay silent about it.
    dravik.Predict(id, &pixel, 1, 1, &p.shapes, &p.count, &p.values, &p.total);
    EXPECT_TRUE(DravikLibrary::Lines().empty());
}

TEST(DravikFailures, LoadFromTextReportsParseErrors) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(dravik.LoadModelFromChar("{\"architecture\":", true, 0.001f), 0);
    ASSERT_FALSE(DravikLibrary::Lines().empty());
    // Only the last line is checked, since progress lines may come before the parser's message.
    EXPECT_EQ(DravikLibrary::Lines().back().rfind("[json.exception.parse_error", 0), 0u);
}

TEST(DravikBuffers, DeleteNullsThePointerAndIsHarmlessTwice) {
    DravikLibrary dravik;
    EXPECT_EQ(dravik.FdeepFloatSize(), 4);
    const int id = Load(dravik, Identity);
    std::uint64_t* shapes = nullptr;
    int count = 0;
    dravik.GetInputShapes(id, &shapes, &count);
    // Without an array to begin with, the null checks after Delete would pass without showing
    // anything.
    ASSERT_NE(shapes, nullptr);
    void** buffer = reinterpret_cast<void**>(&shapes);
    dravik.Delete(buffer);
    EXPECT_EQ(shapes, nullptr);
    // The pointer is null by now, so this call checks that Delete accepts a pointer to null.
    // Prediction's destructor needs that after a refused call.
    dravik.Delete(buffer);
    EXPECT_EQ(shapes, nullptr);
}

TEST(DravikLoad, ProgressLinesGoToTheLogger) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    ASSERT_EQ(Load(dravik, Identity), 1);
    const auto& lines = DravikLibrary::Lines();
    // This must hold before lines are read by index. Lines with elapsed times are compared by
    // prefix because the times vary between runs.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Loading json ... ");
    EXPECT_EQ(lines[1].rfind("done. elapsed time: ", 0), 0u);
    EXPECT_EQ(lines[2], "Building model ... ");
    EXPECT_EQ(lines[4], "Running test 1 of 1 ... ");
    EXPECT_EQ(lines.back().rfind("Loading, constructing, testing of " + Identity + " took ", 0), 0u);
}

}  // namespace
}  // namespace zentrel::test
