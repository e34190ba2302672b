/*
 * Turns calls on one camera into text requests to the simulated world, and the replies into
 * PixeLINK result codes. A request starts with Words(), goes out through Ask() over the camera's
 * own connection, and a payload that carries data is read by one of the ParsePxl functions. A
 * failure passes through Fail(), which notes it both for this camera and for the library; where
 * Fail() runs again after Ask() has failed, the later report replaces the earlier one. NextFrame()
 * takes the longest path: it checks the arguments, grabs, parses, delivers into the caller's
 * buffer and then counts the frame.
 */
#include "PxlCamera.h"

#include <charconv>
#include <cmath>

#include "PxlLibrary.h"
#include "PxlWorldReplies.h"

namespace zentrel::sim {

using namespace pxl;

namespace {

// The shortest text that reads back to the value.
std::string FloatText(float value) {
    char text[32];
    // The result is not checked because the shortest form of a float, sign and exponent included,
    // fits well within 32 characters. std::to_chars ignores the locale, so the decimal point stays
    // a point.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

// The serial follows the word, and arguments are appended after it: feature 7 with flags 2 and
// value 0.5 on camera 1234 becomes "CAM SETF 1234 7 2 0.5".
std::string TPxlCamera::Words(const char* word) const {
    return std::string("CAM ") + word + ' ' + std::to_string(FSerial);
}

int32_t TPxlCamera::Fail(int32_t code, const char* function, const std::string& cause) {
    // The report is built once and stored twice. The inner block releases the camera's lock before
    // NoteError() takes the library's, so this path does not hold both and cannot deadlock on
    // their order.
    const TPxlErrorReport report = ErrorReport(code, function, cause);
    {
        std::lock_guard guard(FErrorLock);
        FLastError = report;
    }
    PxlLibrary().NoteError(report);
    return code;
}

TPxlErrorReport TPxlCamera::LastError() const {
    std::lock_guard guard(FErrorLock);
    return FLastError;
}

int32_t TPxlCamera::Ask(const char* function, const std::string& request, std::string& payload, int32_t refused) {
    // On Refused the payload holds the world's reason, which both selects the code and becomes the
    // report's description. NoWorld leaves the switch for the common failure below.
    switch (FConnection.Ask(request, payload)) {
        case TSdkAnswer::Ok: return PxlSuccess;
        case TSdkAnswer::Refused: return Fail(PxlRefusalCode(payload, refused), function, payload);
        case TSdkAnswer::NoWorld: break;
    }
    return Fail(PxlNoCameraResponse, function, "no simulated world answers for camera " + std::to_string(FSerial));
}

int32_t TPxlCamera::Open() {
    const char* function = "PxLInitialize";
    // Only the world's PixeLINK cameras are this library's.
    TPxlCameraTexts texts;
    // Info() has already recorded a failure under its own function name. Reporting it again here
    // keeps the description but makes the last error name PxLInitialize and the serial that was
    // not found.
    const int32_t known = Info(texts);
    if (known != PxlSuccess) return Fail(PxlSerialNotFound, function, LastError().Description);
    if (texts.Vendor != "PixeLINK")
        return Fail(PxlSerialNotFound, function, "camera " + std::to_string(FSerial) + " is not a PixeLINK camera");
    std::string payload;
    const int32_t code = Ask(function, Words("OPEN"), payload, PxlCameraError);
    // A camera that vanished cannot be found any more.
    return code == PxlNoCameraResponse ? Fail(PxlSerialNotFound, function, LastError().Description) : code;
}

int32_t TPxlCamera::Close() {
    std::string payload;
    return Ask("PxLUninitialize", Words("CLOSE"), payload, PxlCameraError);
}

int32_t TPxlCamera::LoadSettings(uint32_t channel) {
    std::string payload;
    return Ask("PxLLoadSettings", Words("LOAD") + ' ' + std::to_string(channel), payload, PxlInvalidParameter);
}

int32_t TPxlCamera::SetStream(bool on) {
    std::string payload;
    return Ask("PxLSetStreamState", Words("STREAM") + (on ? " on" : " off"), payload, PxlCameraError);
}

int32_t TPxlCamera::Features(std::vector<TPxlFeature>& features) {
    std::string payload;
    const int32_t code = Ask("PxLGetCameraFeatures", Words("FEATURES"), payload, PxlCameraError);
    if (code != PxlSuccess) return code;
    if (!ParsePxlFeatures(payload, features))
        return Fail(PxlCameraError, "PxLGetCameraFeatures", "the world's feature list cannot be read");
    return PxlSuccess;
}

int32_t TPxlCamera::Feature(uint32_t id, TPxlFeature& feature) {
    std::string payload;
    const int32_t code = Ask("PxLGetFeature", Words("GET") + ' ' + std::to_string(id), payload, PxlInvalidParameter);
    if (code != PxlSuccess) return code;
    bool available = false;
    // The id is compared as well, so a well-formed line about another feature is not taken for the
    // answer. The parser fills feature before availability is tested, so callers must go by the
    // result code and not by the contents.
    if (!ParsePxlFeatureLine(payload, feature, available) || feature.Id != id)
        return Fail(PxlCameraError, "PxLGetFeature", "the world's feature line cannot be read");
    if (!available) return Fail(PxlInvalidParameter, "PxLGetFeature", "feature " + std::to_string(id) + " is not available");
    return PxlSuccess;
}

int32_t TPxlCamera::SetFeature(uint32_t id, uint32_t flags, const std::vector<float>& values) {
    std::string request = Words("SETF") + ' ' + std::to_string(id) + ' ' + std::to_string(flags);
    for (float v : values) {
        // NaN and both infinities stop here, before anything is sent, so a bad value late in the
        // list leaves the camera's feature unchanged.
        if (!std::isfinite(v)) return Fail(PxlInvalidParameter, "PxLSetFeature", "a value is not a number");
        request += ' ' + FloatText(v);
    }
    std::string payload;
    const int32_t code = Ask("PxLSetFeature", request, payload, PxlInvalidParameter);
    // Ask() has already reported PxlInvalidParameter; a reason that mentions the range is reported
    // anew as PxlOutOfRange, which then stands as the last error. This depends on the wording of
    // the world's reply.
    if (code == PxlInvalidParameter && payload.find("out of range") != std::string::npos)
        return Fail(PxlOutOfRange, "PxLSetFeature", payload);
    return code;
}

int32_t TPxlCamera::Info(TPxlCameraTexts& texts) {
    std::string payload;
    const int32_t code = Ask("PxLGetCameraInfo", Words("INFO"), payload, PxlCameraError);
    if (code != PxlSuccess) return code;
    if (!ParsePxlInfo(payload, texts))
        return Fail(PxlCameraError, "PxLGetCameraInfo", "the world's camera information cannot be read");
    return PxlSuccess;
}

int32_t TPxlCamera::NextFrame(uint32_t bufferSize, void* buffer, TPxlFrameDesc* desc) {
    const char* function = "PxLGetNextFrame";
    // Checked before the world is asked, so a call with bad pointers costs no grab. The buffer's
    // size can be judged only later, once the frame's dimensions are known.
    if (const int32_t code = CheckFrameRequest(buffer, desc); code != PxlSuccess)
        return Fail(code, function, code == PxlNullPointer ? "no buffer or no frame descriptor"
                                                           : "the frame descriptor's size is not 624");
    // Must outlive frame: its Samples are a view into this string and not a copy.
    std::string payload;
    if (const int32_t code = Ask(function, Words("GRAB") + " be", payload, PxlUnknownError); code != PxlSuccess)
        return code;
    TPxlWorldFrame frame;
    bool grabbed = false;
    if (!ParsePxlFrame(payload, frame, grabbed)) return Fail(PxlInvalidFrame, function, "the world's frame cannot be read");
    if (!grabbed) return Fail(PxlInvalidFrame, function, "the camera did not grab the frame");
    // The number is offered as FFrames + 1 and the counter moves only after delivery. The first
    // delivered frame is number 1, and a failed attempt uses up no number.
    const int32_t code = DeliverFrame(frame, FFrames + 1, bufferSize, buffer, desc);
    if (code == PxlBufferTooSmall)
        return Fail(code, function, "the frame needs " + std::to_string(FrameBytes(frame)) + " bytes, the buffer holds " +
                                        std::to_string(bufferSize));
    if (code != PxlSuccess) return Fail(code, function, "the world's frame does not match its header");
    ++FFrames;
    return PxlSuccess;
}

}  // namespace zentrel::sim
