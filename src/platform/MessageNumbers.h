#pragma once
// The numbers of the window messages that cross between the program's
// modules. Every message posted from one module to another is named here
// and nowhere else. User messages count from WM_USER, messages between two
// copies of the program from WM_APP. All of them are posted, never sent;
// WM_NULL, the single-instance probe, is the one message that is sent.
//
// Modules also use numbers from WM_USER on privately, for their own hidden
// windows (the log, the error box, the worker pool ...); those are declared
// by the module and never reach the windows below.

namespace zentrel {

constexpr unsigned WM_NULL = 0;
constexpr unsigned WM_USER = 1024;
constexpr unsigned WM_APP = 32768;

// Instrument, plate hotel and shell. Each line: sender (thread) -> receiver;
// wParam; lParam.

// colony thread -> instrument window, after each sample and each panorama
// image; 0; 0.
constexpr unsigned WM_SAMPLECAPTURED = WM_USER + 1;  // 1025
// colony thread -> instrument window, at the end of a scan or panorama;
// 0; scan status (0 normal, 1 unknown centring method).
constexpr unsigned WM_SCANFINISHED = WM_USER + 2;  // 1026
// colony thread -> instrument window, once the colony order is known; 0; 0.
constexpr unsigned WM_REDRAWPLATE = WM_USER + 4;  // 1028
// calibration thread -> window of the calibrated instrument; 0; 0.
constexpr unsigned WM_CALIBRATIONDONE = WM_USER + 6;  // 1030
// camera live-view thread -> window of the camera's instrument; the live
// frame (owned by the camera); 0.
constexpr unsigned WM_CAMERAFRAME = WM_USER + 7;  // 1031
// stage worker thread -> window of the stage's instrument, after each task;
// follow-up message number (0 none); the move's LastError (0 success).
constexpr unsigned WM_STAGEMOVED = WM_USER + 9;  // 1033
// GetBaton (asking stage's worker thread) -> window whose stage holds the
// baton; 0; 0.
constexpr unsigned WM_CLEARREDZONE = WM_USER + 10;  // 1034
// instrument window (0) or front panel (1), main thread -> hidden main
// window; 0 or 1; 0.
constexpr unsigned WM_CLOSEREQUEST = WM_USER + 11;  // 1035
// plate-hotel window -> hidden main window, passed on to every instrument
// window; 0; 0.
constexpr unsigned WM_CYTOMATGO = WM_USER + 16;  // 1040
// plate hotel's command queue (main thread) -> window that asked for the
// load; the bay object; 0.
constexpr unsigned WM_PLATELOADED = WM_USER + 18;  // 1042
// plate hotel's command queue -> window that asked for the unload; the bay
// object; 0.
constexpr unsigned WM_PLATEUNLOADED = WM_USER + 19;  // 1043
// instrument window -> itself, follow-up of a hotel cycle's eject move;
// LastError; 0.
constexpr unsigned WM_NEXTPLATE = WM_USER + 20;  // 1044
// instrument window -> itself, follow-up of the eject after a hotel plate;
// LastError; 0.
constexpr unsigned WM_RETURNPLATE = WM_USER + 21;  // 1045
// instrument window -> itself, follow-up of the Load button's eject move;
// LastError; 0.
constexpr unsigned WM_EJECTDONE = WM_USER + 22;  // 1046
// protocol pane, main thread -> the active form; grid row; grid column.
constexpr unsigned WM_PLATEPICKED = WM_USER + 23;  // 1047
// background judge's worker thread -> the window named in the request;
// sample id; the 64-bit pattern of the score as a double.
constexpr unsigned WM_GOODNESS = WM_USER + 25;  // 1049
// barcode listener, main thread -> the active form; 0; 0.
constexpr unsigned WM_BARCODE = WM_USER + 1234;  // 2258

// Between copies of the program and from outside programs.

// another program -> instrument window; 0; 0; answers the application id.
constexpr unsigned UM_APPIDCHECK = WM_APP + 101;  // 32869
// a second copy's single-instance check -> the running copy's hidden main
// window; 0; 0.
constexpr unsigned UM_RESTOREAPPLICATION = WM_APP + 102;  // 32870
// another program -> instrument window; application id; 0; answers the
// application's window handle.
constexpr unsigned UM_GETAPPHANDLE = WM_APP + 104;  // 32872

// The robot-switch program's message is registered by this name at run time.
inline constexpr const char* VelmarMessageName = "VelmarMessage";

}  // namespace zentrel
