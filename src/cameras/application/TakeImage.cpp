/*
 * Runs move-and-shoot requests on a worker thread and brings their callbacks to the thread of the
 * message window. Take fills the shared request fields and sets Ready; Execute copies them, lets
 * Run move the stage and take the frame, queues the result in FDone and posts a message; WndProc
 * takes it from the queue and runs the callback.
 */
#include "cameras/application/TakeImage.h"

#include <chrono>

#include "cameras/application/Idle.h"
#include "cameras/application/UGetPicture.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

// The instrument whose plate light goes on before each frame.
constexpr uint8_t TwoSidedModel = 5;

}  // namespace

TTakeImage::TTakeImage(TDeviceInfo* Owner) : Owner(Owner) {
    WinHandle = std::make_unique<TMessageWindow>(
        [this](unsigned msg, WPARAM wParam, LPARAM lParam) { return WndProc(msg, wParam, lParam); });
    FWindow = WinHandle->Handle();
    // Started last, because Execute posts to FWindow.
    FThread = std::thread([this] { Execute(); });
}

TTakeImage::~TTakeImage() {
    WinHandle.reset();
    // Set before the event, so that the woken thread sees it and leaves instead of waiting again.
    FTerminated = true;
    Ready.SetEvent();
    if (FThread.joinable()) FThread.join();
}

void TTakeImage::Take(double X, double Y, TCustomCamera* Camera, TImageData* ImageData, TCamCallBack CallBack) {
    {
        std::lock_guard guard(FLock);
        x = X;
        y = Y;
        cam = Camera;
        Imdat = ImageData;
        OnCallBack = std::move(CallBack);
    }
    Ready.SetEvent();
}

void TTakeImage::Execute() {
    for (;;) {
        Ready.WaitFor(LongestThreadWait);
        // Reset before the request is copied: a Take that comes after this sets the event again
        // and is not lost.
        Ready.ResetEvent();
        if (FTerminated) return;
        TRequest request;
        {
            std::lock_guard guard(FLock);
            request = {x, y, cam, Imdat, OnCallBack};
        }
        if (!request.Camera || !request.Frame) continue;
        Run(request);
        if (FTerminated) return;
        if (!request.CallBack) continue;
        HandOver(request.Frame);
        {
            std::lock_guard guard(FLock);
            // Queued before the message is posted, so WndProc finds it there.
            FDone.push_back(std::move(request));
        }
        PostMessage(FWindow, WM_TAKEIMAGEDONE);
    }
}

void TTakeImage::Run(const TRequest& Request) {
    TGizmo* gear = Gear;
    if (gear && gear->MoveWait(float(Request.X), float(Request.Y))) {
        Request.Frame->Error = 0;
        if (Request.Camera->GetGizmoType == TwoSidedModel && Owner) Owner->PlateLight(1);
        Request.Camera->Take(Request.Frame);
        return;
    }
    Request.Frame->Error = 1;
    Request.Frame->Erase(0);
}

LRESULT TTakeImage::WndProc(unsigned msg, WPARAM, LPARAM) {
    if (msg != WM_TAKEIMAGEDONE) return 0;
    TRequest request;
    {
        std::lock_guard guard(FLock);
        if (FDone.empty()) return 0;
        request = std::move(FDone.front());
        FDone.pop_front();
    }
    TakeOver(request.Frame);
    // Called with FLock released: the callback may call Take, which locks the same non-recursive
    // mutex.
    request.CallBack(request.Frame);
    return 0;
}

}  // namespace zentrel
