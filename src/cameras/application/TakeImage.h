#pragma once
// TTakeImage: the move-and-shoot thread of one instrument. Take stores a
// request (a stage point, a camera, a frame and a callback) and wakes the
// thread; the thread moves the stage there, takes one frame into the
// request's frame and calls the callback back on the main thread through
// its own hidden message window. A frame whose move failed comes back with
// Error 1 and all pixels 0; one the camera could not give with Error 2.
//
// One request is in flight at a time; a new Take overwrites a request the
// thread has not started yet. The callbacks come in the order the requests
// finished.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/threads/ManualResetEvent.h"
#include "platform/Messages.h"

namespace zentrel {

class TCustomCamera;
class TDeviceInfo;
class TGizmo;
class TImageData;

using TCamCallBack = std::function<void(TImageData* ImageData)>;

class TTakeImage {
public:
    // The thread's own message: a request has finished.
    static constexpr unsigned WM_TAKEIMAGEDONE = WM_USER + 1;  // 1025, both parameters 0

    // Made on the main thread, whose event loop delivers the callbacks.
    explicit TTakeImage(TDeviceInfo* Owner);
    ~TTakeImage();
    TTakeImage(const TTakeImage&) = delete;
    TTakeImage& operator=(const TTakeImage&) = delete;

    // Stores the request and wakes the thread; returns at once.
    void Take(double X, double Y, TCustomCamera* Camera, TImageData* ImageData, TCamCallBack CallBack);

    double x = 0, y = 0;          // under FLock
    TCustomCamera* cam = nullptr;  // under FLock
    TImageData* Imdat = nullptr;   // under FLock
    std::unique_ptr<TMessageWindow> WinHandle;
    TCamCallBack OnCallBack;       // under FLock
    TDeviceInfo* Owner = nullptr;
    TManualResetEvent Ready;
    std::atomic<TGizmo*> Gear{nullptr};

private:
    struct TRequest {
        double X = 0, Y = 0;
        TCustomCamera* Camera = nullptr;
        TImageData* Frame = nullptr;
        TCamCallBack CallBack;
    };
    void Execute();
    void Run(const TRequest& Request);
    LRESULT WndProc(unsigned msg, WPARAM wParam, LPARAM lParam);

    HWND FWindow = 0;  // WinHandle's handle, for the thread's posts
    std::mutex FLock;
    std::deque<TRequest> FDone;  // under FLock: finished, callback not yet run
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
};

}  // namespace zentrel
