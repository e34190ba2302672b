#pragma once
// TGetColoniesThread: the worker that visits the colonies of a plate with the
// laser. The instrument makes one, running and idle, passes itself as Owner
// and sets Gear to its stage. The thread sleeps until the window starts a
// colony scan (Run) or a microscope panorama (Panorama) and stops a run with
// Kill. A scan measures the plate's accepted spots, drops those the stage
// cannot reach, chooses the colonies (the colony cache's election, or the
// first ones up to the colony limit), orders them into a short tour from the
// stage's present position, and for each colony moves there, centres the
// laser by CenterMode, takes the final image or images, adds a sample to the
// plate on the main thread and tells the window. Messages go to
// Owner->ParentHandle with wParam 0: WM_REDRAWPLATE once the tour is known,
// WM_SAMPLECAPTURED after each sample, WM_SCANFINISHED at the end with lParam
// 1 when CenterMode was no known strategy, else 0.
//
// Files: the loop, Run and Kill here (UGetColoniesThread.cpp); choosing the
// colonies (UGetColoniesChoose.cpp); visiting them and the centring dispatch
// (UGetColoniesVisit.cpp, CenterByMode); the sample (UGetColoniesSample.cpp);
// what every centring strategy shares, the target pixel, the score and
// RecordShot (UGetColoniesCentre.cpp); feedback centring, modes 0 and 1
// (UGetColoniesFeedback.cpp); the minimisers' objectives and modes 2 to 7
// (UGetColoniesMinimise.cpp); pairs, mode 8 (UGetColoniesPairs.cpp); the
// grid, mode 9 (UGetColoniesGrid.cpp); the response model, mode 10
// (UGetColoniesModel.cpp); hunting, mode 11 (UGetColoniesHunting.cpp).
// Each centring strategy is a method of its own, called from one case of
// CenterByMode; a case returns True once it has centred (BestX, BestY then
// hold the position to take the final image at).
//
// Threads: Run, Panorama and Kill on the main thread; AddSample on the main
// thread through Synchronize, while the scan holds CritSection; the window
// writes the atomics below at any time and a change takes effect when the
// thread next reads it. Kill waits while the main thread goes on answering
// its events, so a hand-over it meets can finish. Kill's time slices run on
// the thread's wait clock (the steady clock unless a test gives its own).
//
// A Kill answered "No" cannot end a thread from outside: it stops waiting,
// logs, and leaves the thread unusable (Running stays True, so later Run and
// Panorama calls do nothing); the destructor still waits for the thread,
// which ends at its next check of Killed.

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/plates/ImageInfo.h"
#include "cameras/acquisition/PanoramaData.h"
#include "cameras/acquisition/USalesman.h"
#include "core/threads/ManualResetEvent.h"
#include "core/threads/TimedEvent.h"
#include "imaging/geometry/PointLists.h"
#include "imaging/images/HDRBitmap.h"

namespace zentrel {

class TDeviceInfo;
class TGizmo;
class TImageData;
class TLaserCamera;
class TPlate;
class TSample;

class TGetColoniesThread {
public:
    // Kill's slice of waiting for the thread before it asks the operator.
    static constexpr int KillSliceMs = 5000;

    // Clock: the clock of Kill's waits; null gives the steady clock.
    TGetColoniesThread(TDeviceInfo* aOwner, bool CreateSuspended,
                       std::shared_ptr<TWaitClock> Clock = nullptr);
    // Sets the terminated flag (and so StartEvent) and Killed, waits for the
    // thread while answering the main thread's events, then frees the rest.
    virtual ~TGetColoniesThread();
    TGetColoniesThread(const TGetColoniesThread&) = delete;
    TGetColoniesThread& operator=(const TGetColoniesThread&) = delete;

    // Starts a thread made suspended; again does nothing.
    void Start();
    // Wakes the loop so that it sees the terminated flag.
    void TerminatedSet();
    bool Terminated() const { return FTerminated; }
    // The scan holds CritSection and waits for the main thread to add its
    // sample.
    bool HandingOver() const { return FHandingOver; }

    // Starts a colony scan; nothing while Running.
    void Run(TPlate* aPlate, double aReasonableDoubt, int aMode, int aColonyLimit, bool GetOneSample,
             bool UseCache);
    // Starts a panorama over the grid below the microscope; nothing while
    // Running.
    void Panorama(double XStart, double XStep, double XEnd, double YStart, double YStep, double YEnd,
                  const QString& Directory);
    // Stops a run and waits until the thread is idle, asking the operator
    // after every KillSliceMs whether to keep waiting.
    void Kill();

    // Laser auto-exposure for a caller's image: the exposure search with the
    // upper exposure 0.5 s and tolerance 0.1.
    void AutoExposure(TLaserCamera* cam, TImageData& Imdata);
    // Feedback centring from the stage's present position (modes 0 and 1);
    // False when the first image was not taken or not usable. Killed is read
    // only.
    bool FindCenterNew(TImageData& Imdat, const std::atomic<bool>& Killed, bool CalibrationMode);
    // Centres on the colony by Mode from the stage's present position; False
    // for a mode that is no strategy. Mode 9 sets SaveHistory.
    bool CenterByMode(int Mode);
    // The further centring strategies, each from the stage's present
    // position, each leaving the lowest score's position in BestX, BestY.
    // Modes 2 to 4: the simplex on FCNcenter, FCNasymmetry or FCNIntensity
    // by CenterMode, in the box of +-2 mm, maxTrys counted calls.
    void CenterBySimplex();
    // Modes 5 to 7: PRAXIS on PAMcenter, PAMasymmetry or PAMIntensity by
    // CenterMode; waits while another thread runs PRAXIS.
    void CenterByPraxis();
    // Mode 8: the midpoint of the two shots whose centres' line passes
    // nearest to the target.
    void CenterByPairs();
    // Mode 9: the 21 x 21 grid of LaserDiameter / 20 about the start.
    void CenterByGrid();
    // Mode 10: two proportional steps, then steps of the fitted response.
    void CenterByModel();
    // Mode 11: hunting steps of 0.1 mm along X and then Y, bisecting once
    // the centre passes the target.
    void CenterByHunting();
    // The minimisers' objectives: u[1], u[2] is the stage position (u[0]
    // unused); each takes a shot there and records it. Values: the score
    // (FCNcenter, PAMcenter), the absolute (FCNasymmetry) or signed
    // (PAMasymmetry) asymmetry, the intensity (FCNIntensity, PAMIntensity).
    double FCNcenter(const std::vector<double>& u);
    double FCNasymmetry(const std::vector<double>& u);
    double FCNIntensity(const std::vector<double>& u);
    double PAMcenter(const std::vector<double>& u);
    double PAMasymmetry(const std::vector<double>& u);
    double PAMIntensity(const std::vector<double>& u);

    // Keeps info in History; a score below BestResult makes (X, Y) the best
    // position.
    void RecordShot(double score, double X, double Y, const TImageInfo& info);
    // BestResult before a strategy's first image: any score beats it.
    static constexpr double NoScore = std::numeric_limits<double>::max();
    // The laser's target pixel in the laser camera's image, read afresh at
    // each call: the camera's CenterInfo (the image centre, or with
    // UseCenterOffset the centre moved by the offset); the centre of a
    // 1024 x 1280 image when there is no laser camera.
    TPointDouble TargetPixel() const;
    // The score of an image: pixels from its found centre to TargetPixel.
    double TargetDistance(const TImageInfo& info) const;

    // Properties.
    TPointDouble BestPoint() const { return TPointDouble(BestX, BestY); }
    // The instrument's first laser and microscope cameras; none when the
    // owner is not an instrument object.
    TLaserCamera* LaserCamera() const;
    TLaserCamera* MicroscopCamera() const;

    // The kill handshake and the idle state.
    TManualResetEvent StartEvent;  // manual reset, clear
    TTimedEvent Ready;             // manual reset, set while idle
    std::mutex CritSection;
    TPlate* Plate = nullptr;  // not owned
    bool GetOne = false;
    std::unique_ptr<TPointDoubleList> pointList;
    THistory History;
    bool SaveHistory = false;
    double BestResult = 0;
    double XFeedback = 0, YFeedback = 0;
    TDeviceInfo* Owner = nullptr;
    std::unique_ptr<TImageData> ImDat;
    int IndexInSpotList = 0;
    double Direction = 0;
    int ColonyLimit = 0;
    TDoubleBitmap hdr;
    bool UseCache = false;
    std::atomic<bool> Killed{false};
    TSalesman Salesman;
    std::atomic<bool> Running{false};
    std::atomic<TGizmo*> Gear{nullptr};
    int CenterMode = 0;
    std::atomic<bool> UseAutoExposure{false};
    std::atomic<int> maxTrys{10};  // 10 from the start
    std::atomic<double> BestX{0}, BestY{0};
    std::atomic<int> ReplaceSampleNumber{-1};
    double reasonabledoubt = 0;
    std::atomic<int> MagicNumber{0};
    std::atomic<int> HDRSample{0};
    std::atomic<double> HDRExposure{0}, HDRDecades{0};
    bool PanoramaMode = false;
    QString PanoramaFile;
    TPanoramaData PanoramaData;
    // The clock of a panorama's time stamp; empty: the local time.
    std::function<QDateTime()> PanoramaClock;

protected:
    // The loop: idle until StartEvent, then one run.
    void Execute();

private:
    // One colony scan: choosing, visiting, the end.
    void ScanColonies();
    // Fills pointList with the colonies to visit, in visiting order.
    void ChooseColonies();
    void ChooseSelectedSpot();
    void ChooseAcceptedSpots();
    void MeasureSpots();
    void DropUnreachable();
    // Visits pointList; ends early on Killed, an unknown centring mode, a
    // busy hand-over or an error of a pass.
    void VisitColonies();
    // One colony; False ends the scan.
    bool VisitColony(const TPointDouble& p, double& E);
    // The final image or images at BestPoint; False when no image came.
    bool TakeFinalImages(double& E);
    // Hands the sample to the main thread; False ends the scan.
    bool HandOverSample();
    // On the main thread: builds the sample and puts it on the plate.
    void AddSample();
    // Puts the sample on the plate at the colony's position and links its
    // spot to it.
    void PlaceSample(std::unique_ptr<TSample> s);
    // The exposure search of auto-exposure, leaving the last image in Imdata.
    void SeekExposure(TLaserCamera* cam, TImageData& Imdata, double U, double tol);
    // One panorama over PanoramaData (UGetColoniesPanorama.cpp).
    void RunPanorama();
    // The grid points below the microscope, in the order they are visited.
    std::vector<TPointDouble> PanoramaGrid() const;
    // One grid point: the move, the image and its hand-over; False ends the
    // panorama.
    bool PanoramaTile(const TPointDouble& p, const QString& stamp);
    // On the main thread: writes ImDat as PanoramaFile into PanoramaDir.
    void SavePanoramaImage();
    void PostToOwner(unsigned Message, intptr_t lParam);
    // Waits for Ready one slice of the wait clock while the calling (main)
    // thread goes on with its events; True when the thread became idle.
    bool WaitReadySlice();

    // Feedback centring: one shot at the pending move, and the next move
    // from the last shots (FindCenterNew's steps; UGetColoniesFeedback.cpp).
    struct TCentring;
    bool CentringShot(TCentring& c, TLaserCamera& camera, TImageData& Imdat, const std::atomic<bool>& Killed);
    void CentringCorrection(TCentring& c, const TImageInfo& last);
    // The move that brings the target between the last two shots' centres
    // onto it, lowering the gain to the measured stage per pixel; False
    // when the target does not lie strictly between them.
    bool InterpolateX(double tX, double& dX);
    bool InterpolateY(double tY, double& dY);

    // One laser image at (X, Y) into ImDat; False when the move or the
    // image failed (ImDat then keeps what it held).
    bool ShotAt(double X, double Y);
    // The stage's present position.
    TPointDouble StagePosition() const;
    // Hunting along X or Y with the other axis held (UGetColoniesHunting.cpp):
    // steps towards the target until the centre passes it, then the
    // bisection between the last two positions p and q (centres cp, cq).
    struct THunt;
    void HuntX(THunt& h);
    void HuntY(THunt& h);
    void Hunt(THunt& h, int axis);
    void Bisect(THunt& h, int axis, TPointDouble held, double p, double cp, double q, double cq);

    int ErrorFlag = 0;  // 1: CenterMode was no known strategy
    std::shared_ptr<TWaitClock> FClock;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FAbandoned{false};  // Kill gave up waiting for the thread
    std::atomic<bool> FFinished{false};   // the loop has left
    std::atomic<bool> FHandingOver{false};
    std::thread FThread;
};

}  // namespace zentrel
