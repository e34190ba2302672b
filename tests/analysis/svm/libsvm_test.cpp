// The libsvm binding: the answers of every wrapper without the library, the
// start-up line, and the real library's text reaching the log.

#include <QFile>
#include <cstring>
#include <dlfcn.h>
#include <functional>

#include "SvmTestSupport.h"

namespace zentrel::test {
namespace {

// Exercises the binding in its two states. SvmTest runs the start-up code and stays without the
// library, so calls must end in fixed answers that TSVMmodel can turn into ordinary failures;
// LoadedSvmTest loads libsvm and starts the pool before the test body. Whether the library is open
// is shared by the whole process and is tied to the number of live models, so the order of
// loading, training, unloading and freeing decides the outcome. Each fixture unloads again in its
// TearDown.
TEST_F(SvmTest, StartUpLogsOnceAndLeavesTheLibraryUnloaded) {
    EXPECT_FALSE(SvmLibraryLoaded());
    EXPECT_EQ(LinesWith("SVM not loaded").size(), 1);
}

// Pointers come back null, numbers as 0 and a failed save as -1. Output arrays keep their
// contents, which is why target and estimates start with values that no wrapper would write.
TEST_F(SvmTest, EveryWrapperGivesItsAbsentAnswer) {
    svm_problem prob{};
    svm_parameter param = DefaultSvmParameter();
    svm_node row[] = {{1, 0.5}, {-1, 0}};
    svm_model model{};
    svm_model* pointer = &model;
    double target[2] = {7, 8};
    double estimates[2] = {3, 4};
    const QString file = dir.filePath("model.txt");
    const QByteArray name = QFile::encodeName(file);

    struct TCase {
        const char* name;
        std::function<bool()> answers;
    };
    const TCase cases[] = {
        {"svm_train", [&] { return libsvm::svm_train(&prob, &param) == nullptr; }},
        {"svm_cross_validation",
         [&] {
             libsvm::svm_cross_validation(&prob, &param, 2, target);
             return target[0] == 7 && target[1] == 8;
         }},
        {"svm_save_model", [&] { return libsvm::svm_save_model(name.constData(), &model) == -1 && !QFile::exists(file); }},
        {"svm_load_model", [&] { return libsvm::svm_load_model(name.constData()) == nullptr; }},
        {"svm_get_nr_class", [&] { return libsvm::svm_get_nr_class(&model) == 0; }},
        {"svm_predict", [&] { return libsvm::svm_predict(&model, row) == 0.0; }},
        {"svm_predict_probability",
         [&] { return libsvm::svm_predict_probability(&model, row, estimates) == 0.0 && estimates[0] == 3 && estimates[1] == 4; }},
        {"svm_free_and_destroy_model",
         [&] {
             // The real function would free the model and null the pointer. This model lives on
             // the stack, so the absent answer must do neither.
             libsvm::svm_free_and_destroy_model(&pointer);
             return pointer == &model;
         }},
        {"svm_check_parameter",
         [&] { return std::strcmp(libsvm::svm_check_parameter(&prob, &param), "libsvm is not loaded") == 0; }},
    };
    // EXPECT with the name lets the remaining wrappers run after one has failed.
    for (const TCase& c : cases) EXPECT_TRUE(c.answers()) << c.name;
}

// Train asks svm_check_parameter before training, and the wrapper's absent answer becomes the text
// of the message. The metric is already taken over by then, but no model exists.
TEST_F(SvmTest, TrainWithoutLibraryReportsInvalidParameters) {
    TAllParams param = RbfParams();
    param.metric = 3;
    TSVMmodel svm;
    EXPECT_FALSE(svm.Train(param, {1, 2}, {{0.0, 1.0}, {1.0, 0.0}}));
    EXPECT_EQ(messages, QStringList{"Error|Invalid SVM Parameters: libsvm is not loaded"});
    EXPECT_EQ(svm.model, nullptr);
    EXPECT_EQ(svm.Metric, 3);
    EXPECT_EQ(param.svm_pars.C, 1);
}

TEST_F(SvmTest, TrainWithoutSamplesReturnsFalseAndLeavesParam) {
    struct TCase {
        const char* name;
        TDoubleVector yy;
        TDoubleMatrix Xx;
    };
    const TCase cases[] = {{"no rows", {1, 2}, {}}, {"no labels", {}, {{0.5}}}};
    for (const TCase& c : cases) {
        // The odd gamma of -1 would reveal a Train that adjusts the caller's parameters before it
        // has looked for samples.
        TAllParams param = RbfParams(2, -1);
        TSVMmodel svm;
        EXPECT_FALSE(svm.Train(param, c.yy, c.Xx)) << c.name;
        EXPECT_EQ(param.svm_pars.gamma, -1) << c.name;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SvmTest, TestWithoutModelPredictsNothing) {
    TSVMmodel svm;
    double probability = 0.5;
    EXPECT_EQ(svm.Test({1.0, 2.0}, probability), 0.0);
    // -1 means that no probability is available, which differs from a probability of zero.
    EXPECT_EQ(probability, -1);
}

TEST_F(SvmTest, MissingLibraryLeavesTheBindingUnloaded) {
    EXPECT_FALSE(LoadSvmLibrary(dir.filePath("libsvm-missing.so")));
    EXPECT_FALSE(SvmLibraryLoaded());
    EXPECT_EQ(LinesWith("SVM: cannot load").size(), 1);
}

// Whether libsvm is still mapped into the process.
bool LibraryOpen() {
    // RTLD_NOLOAD gives a handle only when the library is already mapped. That handle counts as
    // another reference, so it must be closed or this check would itself keep the library open.
    void* handle = dlopen(LibSvmFileName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// A model made by the library used to outlive it: once unloaded, its free
// function was gone and the model leaked.
TEST_F(LoadedSvmTest, RegressionAModelThatOutlivesItsLibraryIsStillFreed) {
    const TDoubleVector y{1, 1, 2, 2};
    const TDoubleMatrix x{{0.0, 0.0}, {0.1, 0.0}, {1.0, 1.0}, {0.9, 1.0}};
    // The fixture has loaded the library already. Unloading it first proves that nothing else
    // holds it, without which the LibraryOpen checks in the loop would mean nothing.
    UnloadSvmLibrary();
    ASSERT_FALSE(LibraryOpen()) << "the test program must not link libsvm";
    struct TCase {
        const char* name;
        std::function<void()> betweenTrainingAndFreeing;
        bool loadedAfter;
    };
    const TCase cases[] = {{"unloaded", [] { UnloadSvmLibrary(); }, false},
                           {"reloaded", [] { ASSERT_TRUE(LoadSvmLibrary()); }, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!SvmLibraryLoaded()) {
            ASSERT_TRUE(LoadSvmLibrary());
        }
        // Held by pointer so that the model can be destroyed at a chosen moment, after the library
        // has changed state.
        auto svm = std::make_unique<TSVMmodel>();
        TAllParams param = RbfParams();
        ASSERT_TRUE(svm->Train(param, y, x));
        EXPECT_EQ(LiveSvmModels(), 1);
        c.betweenTrainingAndFreeing();
        EXPECT_EQ(SvmLibraryLoaded(), c.loadedAfter);
        EXPECT_TRUE(LibraryOpen()) << "kept open for its model";
        svm.reset();
        EXPECT_EQ(LiveSvmModels(), 0);
        // Freeing the last model closes a library that was unloaded in the meantime, but leaves
        // one that is still in use open.
        EXPECT_EQ(LibraryOpen(), c.loadedAfter);
    }
    UnloadSvmLibrary();
    EXPECT_FALSE(LibraryOpen());
}

TEST_F(LoadedSvmTest, LibraryTextReachesTheLog) {
    TAllParams param = RbfParams();
    TSVMmodel svm;
    ASSERT_TRUE(svm.Train(param, {1, 1, 2, 2}, {{0.0, 0.0}, {0.1, 0.0}, {1.0, 1.0}, {0.9, 1.0}}));
    // This is text that libsvm's solver prints by itself, so finding it in the log shows that the
    // print hook is installed.
    EXPECT_FALSE(LinesWith("optimization finished").isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
}  // namespace zentrel::test
