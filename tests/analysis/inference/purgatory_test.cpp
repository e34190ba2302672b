/*
 * Tests the judge, whose worker thread takes image requests from a queue, scores them with a model
 * and posts each score to the window named in the request. The window handler collects the answers
 * while the test thread processes events. After its answer is posted a request is freed, and the
 * destructor of TWatchedRequest uses that moment to count it and, with a gate, to hold the worker
 * there. Gates and counters thus fix the order between the two threads, with no need for sleeps.
 */
#include "analysis/inference/purgatory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <bit>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "InferenceTestSupport.h"

using namespace zentrel;
using zentrel::test::InferenceTest;
using zentrel::test::ProcessEventsUntil;

namespace {

// A latch the worker reaches and the test opens.
class TGate {
public:
    void Arrive() { Set(fArrived); }
    void Open() { Set(fOpen); }
    void WaitArrived() { Wait(fArrived); }
    void WaitOpen() { Wait(fOpen); }

private:
    // The flag changes under the lock, so a waiter cannot miss the change between testing the flag
    // and going to sleep. Flags are not set back, so a gate serves one meeting only.
    void Set(bool& flag) {
        {
            std::lock_guard guard(fLock);
            flag = true;
        }
        fChanged.notify_all();
    }
    void Wait(bool& flag) {
        std::unique_lock lock(fLock);
        // The condition is tested before sleeping, so a wait that begins after the flag was set
        // returns at once. It also covers spurious wake-ups.
        fChanged.wait(lock, [&] { return flag; });
    }
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fArrived = false;
    bool fOpen = false;
};

// Counts the requests the judge has freed.
class TFreedCounter {
public:
    void Add() {
        {
            std::lock_guard guard(fLock);
            ++fCount;
        }
        fChanged.notify_all();
    }
    void WaitFor(int n) {
        std::unique_lock lock(fLock);
        // At least n, since the worker may free several requests before this thread wakes. There
        // is no time limit: a request that is not freed hangs the test.
        fChanged.wait(lock, [&] { return fCount >= n; });
    }
    int Count() {
        std::lock_guard guard(fLock);
        return fCount;
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    int fCount = 0;
};

const std::vector<uint8_t> kImage(CorvelImageSize, 90);

// A request that reports being freed; freed by the worker after its answer
// was posted. With a gate, the worker stays in it until the gate opens.
class TWatchedRequest : public TCorvelData {
public:
    // The size is passed on together with kImage, which holds CorvelImageSize bytes, so it may be
    // smaller than that but not larger.
    TWatchedRequest(HWND window, int64_t id, TFreedCounter* freed, TGate* gate = nullptr,
                    int32_t size = CorvelImageSize)
        : TCorvelData(window, id, kImage.data(), size), fFreed(freed), fGate(gate) {}
    ~TWatchedRequest() override {
        // Counted before the gate, so WaitFor already sees a request whose destructor still holds
        // the worker.
        if (fFreed) fFreed->Add();
        if (fGate) {
            fGate->Arrive();
            fGate->WaitOpen();
        }
    }

private:
    TFreedCounter* fFreed;
    TGate* fGate;
};

struct TAnswer {
    WPARAM id;
    LPARAM score;
};

class Judge : public InferenceTest {
protected:
    // Declared before the window, so it outlives the window whose handler writes to it. The
    // handler runs when the test thread processes events, so no lock is needed.
    std::vector<TAnswer> answers;
    TMessageWindow window{[this](unsigned msg, WPARAM w, LPARAM l) {
        if (msg == WM_GOODNESS) answers.push_back({w, l});
        return LRESULT(0);
    }};
    TFreedCounter freed;

    void SetUp() override {
        InferenceTest::SetUp();
        LoadInferenceLibrary();
        ASSERT_TRUE(InferenceLibraryLoaded());
    }

    std::unique_ptr<TCorvel> JudgeWith(const QString& model) { return std::make_unique<TCorvel>(model); }

    // Requests point to the fixture's counter, so the judge must be gone before the fixture is. A
    // judge held in a local variable of the test ensures that.
    std::unique_ptr<TCorvelData> Request(int64_t id, TGate* gate = nullptr) {
        return std::make_unique<TWatchedRequest>(window.Handle(), id, &freed, gate);
    }

    // Waits for n answers or more; a test that must rule out extra ones compares the size or the
    // ids afterwards.
    bool AnswersArrive(std::size_t n) {
        return ProcessEventsUntil([&] { return answers.size() >= n; });
    }

    std::vector<WPARAM> AnsweredIds() const {
        std::vector<WPARAM> ids;
        for (const TAnswer& a : answers) ids.push_back(a.id);
        return ids;
    }
};

// The bits of 0.75 as an IEEE double: 0.75 = 1.5 x 2^-1, so the exponent field is 1023 - 1 =
// 0x3FE, and the half in 1.5 sets the top fraction bit, the digit 8.
constexpr LPARAM kScore075 = 0x3FE8000000000000;

}  // namespace

TEST_F(Judge, RequestsQueuedWhileBusyAreAnsweredInQueueOrder) {
    auto judge = JudgeWith(Model("constant_score"));
    TGate busy;
    // Request 1 holds the worker in its destructor, so 2, 3 and 4 are certain to meet a busy judge
    // and wait in the queue.
    judge->Judge(Request(1, &busy));
    busy.WaitArrived();  // the worker is inside its round
    for (int64_t id : {2, 3, 4}) judge->Judge(Request(id));
    busy.Open();
    ASSERT_TRUE(AnswersArrive(4));
    EXPECT_EQ(AnsweredIds(), (std::vector<WPARAM>{1, 2, 3, 4}));
}

TEST_F(Judge, AScoreOfThreeQuartersArrivesAsTheBitsOfADouble) {
    auto judge = JudgeWith(Model("constant_score"));
    // A negative id must come through the unsigned message parameter with its bits unchanged.
    judge->Judge(Request(-17));
    ASSERT_TRUE(AnswersArrive(1));
    EXPECT_EQ(answers[0].id, -17);
    EXPECT_EQ(answers[0].score, kScore075);
    EXPECT_EQ(std::bit_cast<double>(static_cast<int64_t>(answers[0].score)), 0.75);
}

TEST_F(Judge, WithoutAModelRequestsAreTakenAndFreedAndNothingIsPosted) {
    const QString missing = dir.filePath("models/corvel_fdeep.json");
    auto judge = JudgeWith(missing);
    for (int64_t id : {1, 2, 3}) judge->Judge(Request(id));
    // An answer is posted before its request is freed, so after three frees any answer would
    // already be in the event queue. Checking earlier could pass by mere timing.
    freed.WaitFor(3);
    QCoreApplication::processEvents();  // delivers whatever was posted before the frees
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return !logLines.filter(QString("Warning: Model \"%1\" not Found").arg(missing)).isEmpty(); }));
}

TEST_F(Judge, AnAnswerToAClosedWindowIsLostAndTheJudgeGoesOn) {
    HWND closed;
    {
        // The window ends with this block, which leaves a handle that no longer names a window.
        TMessageWindow gone([](unsigned, WPARAM, LPARAM) { return LRESULT(0); });
        closed = gone.Handle();
    }
    auto judge = JudgeWith(Model("constant_score"));
    judge->Judge(std::make_unique<TCorvelData>(closed, 5, kImage.data(), CorvelImageSize));
    judge->Judge(Request(6));
    ASSERT_TRUE(AnswersArrive(1));
    EXPECT_EQ(AnsweredIds(), std::vector<WPARAM>{6});
}

TEST_F(Judge, ShutDownWhileWaiting) {
    auto judge = JudgeWith(Model("constant_score"));
    judge->Judge(Request(1));
    freed.WaitFor(1);
    judge.reset();  // the worker is waiting or about to: it wakes and ends
    // The answer was posted before the judge ended, and it is still delivered afterwards.
    ASSERT_TRUE(AnswersArrive(1));
}

TEST_F(Judge, ShutDownRightAfterStart) {
    auto judge = JudgeWith(Model("constant_score"));
    judge.reset();
    EXPECT_TRUE(answers.empty());
}

TEST_F(Judge, ShutDownWhileJudgingALongListJudgesTheWholeList) {
    auto judge = JudgeWith(Model("constant_score"));
    TGate busy;
    judge->Judge(Request(0, &busy));
    busy.WaitArrived();
    for (int64_t id = 1; id <= 20; ++id) judge->Judge(Request(id));
    busy.Open();     // the next round takes all twenty
    // The count reaches 2 with request 0, counted before it waited at the gate, and request 1.
    // Shutting down now falls into the round of twenty, yet all 1 + 20 answers must arrive.
    freed.WaitFor(2);  // request 1 is judged: the round runs
    judge.reset();
    ASSERT_TRUE(AnswersArrive(21));
    EXPECT_EQ(answers.size(), 21u);
    EXPECT_EQ(answers.back().id, 20);
}

// Regression: a request with fewer bytes than an image made the worker read
// past its copy.
TEST_F(Judge, AShortRequestIsRefusedWithALogLine) {
    auto judge = JudgeWith(Model("constant_score"));
    judge->Judge(std::make_unique<TWatchedRequest>(window.Handle(), 7, &freed, nullptr, 1000));
    judge->Judge(Request(8));
    ASSERT_TRUE(AnswersArrive(1));
    freed.WaitFor(2);  // the refused request is freed as well
    // Request 8 was queued after the short one, so its answer also shows that the refusal did not
    // stop the worker.
    EXPECT_EQ(AnsweredIds(), std::vector<WPARAM>{8});
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return !logLines.filter("Goodness of sample 7 not judged: the image has 1000 bytes, 262144 expected")
                    .isEmpty();
    }));
}

// Regression: one failing request ended the worker and every later request
// waited forever.
TEST_F(Judge, AFailingPredictionLeavesTheNextRequestsAnswered) {
    auto judge = JudgeWith(Model("constant_score"));
    auto broken = Request(9);
    // Only the pixels go. The size stays that of a full image, so the request passes the length
    // check and fails later, in the prediction.
    broken->data.reset();  // the library refuses an image without pixels
    judge->Judge(std::move(broken));
    judge->Judge(Request(10));
    judge->Judge(Request(11));
    ASSERT_TRUE(AnswersArrive(2));
    EXPECT_EQ(AnsweredIds(), (std::vector<WPARAM>{10, 11}));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !logLines.filter("without pixels").isEmpty(); }));
}

// Regression: requests still queued at shut-down were never freed.
TEST_F(Judge, RequestsQueuedAtShutDownAreFreed) {
    auto judge = JudgeWith(Model("constant_score"));
    TGate busy;
    judge->Judge(Request(0, &busy));
    busy.WaitArrived();
    for (int64_t id = 1; id <= 3; ++id) judge->Judge(Request(id));
    // Shutting down waits for the worker, which is held at the gate. On this thread the reset
    // would block before the gate could be opened.
    std::thread stopper([&] { judge.reset(); });
    busy.Open();
    stopper.join();
    // Whether the worker judged the three waiting requests or the shut-down dropped them depends
    // on timing, but 1 + 3 must be freed in either case.
    EXPECT_EQ(freed.Count(), 4);
}

TEST_F(Judge, TheProgramWideJudgeUsesTheInstalledModel) {
    StartPurgatory(ZENTREL_MODELS_FOLDER);
    ASSERT_NE(CorvelJudge(), nullptr);
    CorvelJudge()->Judge(Request(3));
    ASSERT_TRUE(AnswersArrive(1));
    const double score = std::bit_cast<double>(static_cast<int64_t>(answers[0].score));
    // The score of the installed model is not fixed here, only that it lies strictly between 0 and
    // 1.
    EXPECT_GT(score, 0.0);
    EXPECT_LT(score, 1.0);
    StopPurgatory();
    EXPECT_EQ(CorvelJudge(), nullptr);
}
