#pragma once
// The background judge: a goodness score for every colony image, computed
// without holding up the instrument.
//
// One TCorvel lives for the whole run with one worker thread. Any thread
// hands it a request (a private copy of a 512 x 512 grey image, the sample id
// and the window to answer) with Judge, which only appends under a short
// lock and wakes the worker. The worker loads the judge model itself and
// owns it from the load to its last prediction; it takes every waiting
// request in one short locked step, judges them in queue order outside the
// lock and posts each score to the request's window as WM_GOODNESS (wParam
// the sample id, lParam the bits of the score widened to a double). No
// answer comes when there is no model, when the prediction gives no value or
// when the request is refused; a request that fails is logged and the next
// ones are judged. A window that has closed simply loses its answer.
//
// Shut-down (the destructor, on the thread that made the judge) lets the
// worker finish its current round of requests, waits for it, then frees the
// model; requests still queued are freed unjudged.

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "analysis/inference/Dravik.h"
#include "platform/Messages.h"

namespace zentrel {

inline constexpr int CorvelImageSide = 512;
inline constexpr int32_t CorvelImageSize = CorvelImageSide * CorvelImageSide;
inline constexpr const char* CorvelModelFileName = "corvel_fdeep.json";

// One request; the judge owns it once handed over.
class TCorvelData {
public:
    // Copies size bytes from data; the caller keeps its own image.
    TCorvelData(HWND Handle, int64_t ID, const uint8_t* data, int32_t size);
    virtual ~TCorvelData() = default;
    TCorvelData(const TCorvelData&) = delete;
    TCorvelData& operator=(const TCorvelData&) = delete;

    HWND Handle;
    int64_t ID;
    std::unique_ptr<uint8_t[]> data;
    int32_t size;
    float verdict = 0;  // declared for the score; the worker does not fill it
};

class TCorvel {
public:
    // Starts the worker, which loads the model file ModelFile.
    explicit TCorvel(const QString& ModelFile);
    ~TCorvel();
    TCorvel(const TCorvel&) = delete;
    TCorvel& operator=(const TCorvel&) = delete;

    // Any thread; never waits for a prediction.
    void Judge(std::unique_ptr<TCorvelData> request);

private:
    using TRequests = std::deque<std::unique_ptr<TCorvelData>>;

    void Predict();  // the worker body
    bool WaitForRound(TRequests& work);
    void JudgeRequest(const TCorvelData& request);

    const QString fModelFile;
    std::mutex csection;  // guards Queue, fStop and fTerminated
    // The worker's wake-up: an automatic-reset event, set by Judge and by
    // shut-down and cleared by the wait it ends.
    std::condition_variable fWake;
    bool fStop = false;
    bool fTerminated = false;
    std::unique_ptr<TFdeep> Model;  // made and used by the worker only
    TRequests Queue;
    std::thread Task;
};

// The program-wide judge, started late in the module start-up (after the
// inference library) with the program's models folder, and stopped at
// shut-down before the library.
void StartPurgatory(const QString& ModelsFolder);
void StopPurgatory();
TCorvel* CorvelJudge();  // nullptr while not started

}  // namespace zentrel
