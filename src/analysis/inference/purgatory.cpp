/*
 * Runs a single worker thread that scores images in rounds. Judge appends to the queue under the
 * lock and signals; WaitForRound moves the whole queue out, and JudgeRequest then works without
 * the lock, so callers are not held up by a prediction. Two flags steer the worker: fStop ends a
 * wait and fTerminated ends the loop.
 */
#include "analysis/inference/purgatory.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>

#include "core/services/Syslogger.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

std::unique_ptr<TCorvel> TheJudge;

}  // namespace

TCorvelData::TCorvelData(HWND Handle, int64_t ID, const uint8_t* data, int32_t size)
    : Handle(Handle), ID(ID), data(new uint8_t[std::max<int32_t>(size, 0)]), size(std::max<int32_t>(size, 0)) {
    if (data)
        std::memcpy(this->data.get(), data, static_cast<std::size_t>(this->size));
    else
        std::memset(this->data.get(), 0, static_cast<std::size_t>(this->size));
}

TCorvel::TCorvel(const QString& ModelFile) : fModelFile(ModelFile) {
    Task = std::thread([this] { Predict(); });
}

TCorvel::~TCorvel() {
    {
        std::lock_guard guard(csection);
        fTerminated = true;
        fStop = true;
    }
    fWake.notify_one();
    // The join must precede the reset, since the worker may still be predicting with Model.
    Task.join();
    Model.reset();
}

void TCorvel::Judge(std::unique_ptr<TCorvelData> request) {
    {
        std::lock_guard guard(csection);
        Queue.push_back(std::move(request));
        fStop = true;
    }
    fWake.notify_one();
}

// Waits until woken, then moves every queued request into work; false once
// the judge is shutting down.
bool TCorvel::WaitForRound(TRequests& work) {
    std::unique_lock lock(csection);
    // Requests that arrived during a round are taken without waiting, which leaves fStop set. The
    // next wait on an empty queue then returns at once with an empty round, and only the one after
    // it sleeps.
    if (Queue.empty()) {
        fWake.wait(lock, [this] { return fStop; });
        fStop = false;
    }
    if (fTerminated) return false;
    work = std::move(Queue);
    Queue.clear();
    return true;
}

void TCorvel::Predict() {
    try {
        Model = std::make_unique<TFdeep>(fModelFile);
    } catch (const std::exception& e) {
        LogIfStarted(QStringLiteral("Goodness judge: the model \"%1\" did not load: %2")
                          .arg(fModelFile, QString::fromUtf8(e.what())));
    }
    TRequests work;
    while (WaitForRound(work)) {
        for (std::unique_ptr<TCorvelData>& request : work) {
            try {
                JudgeRequest(*request);
            } catch (const std::exception& e) {
                LogIfStarted(QStringLiteral("Goodness of sample %1 not judged: %2")
                                  .arg(request->ID)
                                  .arg(QString::fromUtf8(e.what())));
            }
            // Frees the image copy right after its turn instead of holding it until the round
            // ends.
            request.reset();
        }
        work.clear();
    }
}

void TCorvel::JudgeRequest(const TCorvelData& request) {
    // Predict passes only width and height to the library, so a buffer of any length other than
    // 512 x 512 = 262144 bytes has to be stopped here.
    if (request.size != CorvelImageSize)
        throw Exception(QStringLiteral("the image has %1 bytes, %2 expected").arg(request.size).arg(CorvelImageSize));
    if (!Model) return;
    const std::vector<float> values = Model->Predict(request.data.get(), CorvelImageSide, CorvelImageSide);
    if (values.empty()) return;
    const double score = values[0];
    // The 64 bits of the double travel unchanged as an integer; the receiver must cast the bits
    // back, not convert the number.
    PostMessage(request.Handle, WM_GOODNESS, static_cast<WPARAM>(request.ID),
                static_cast<LPARAM>(std::bit_cast<int64_t>(score)));
}

void StartPurgatory(const QString& ModelsFolder) {
    Assert(!TheJudge, QStringLiteral("The goodness judge is already running"));
    // The names are joined without a separator, so ModelsFolder must end in "/".
    TheJudge = std::make_unique<TCorvel>(ModelsFolder + QLatin1String(CorvelModelFileName));
}

void StopPurgatory() { TheJudge.reset(); }

TCorvel* CorvelJudge() { return TheJudge.get(); }

}  // namespace zentrel
