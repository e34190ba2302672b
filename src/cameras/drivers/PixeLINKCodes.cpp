/*
 * Turns result codes into messages by a linear search through a constant table, and passes
 * failures on to ShowError. PxlErrorText accepts any code, while CheckPxl looks up only negative
 * ones, so callers can wrap a library call in CheckPxl and go on with its boolean.
 */
#include "cameras/drivers/PixeLINKCodes.h"

#include <array>

#include "core/services/ErrorMessages.h"

namespace zentrel {

namespace {

// Code is unsigned so that the table can hold the values in hexadecimal as written; from
// 0x80000000 up they do not fit a positive int32_t. The array's length is given by hand: if it
// exceeds the entries, the rest become code 0 with a null Text, which a lookup of 0 would then
// hit.
struct TPxlCodeText {
    uint32_t Code;
    const char* Text;
};

// The texts as the library documents them, trailing blanks included.
constexpr std::array<TPxlCodeText, 40> PxlCodeTexts = {{
    {0x80000001, "Unknown error"},
    {0x80000002, "The handle parameter is invalid"},
    {0x80000003, "Invalid parameter"},
    {0x80000004, "A buffer passed as parameter is too small."},
    {0x80000005, "The function cannot be called at this time "},
    {0x80000006, "The API cannot complete the request"},
    {0x80000007, "The camera is already being used by another application"},
    {0x80000008, "There is no response from the camera"},
    {0x80000009, "The camera responded with an error"},
    {0x8000000A, "The API does not recognize the camera"},
    {0x8000000B, "There is not enough 1394 bandwidth to start the stream"},
    {0x8000000C, "The API cannot allocate the required memory"},
    {0x8000000D, "The API cannot run on the current operating system"},
    {0x8000000E, "The serial number could not be obtained from the camera"},
    {0x8000000F, "A camera with that serial number could not be found"},
    {0x80000010, "Not enough disk space to complete an IO operation"},
    {0x80000011, "An error occurred during an IO operation"},
    {0x80000012, "Application requested streaming termination"},
    {0x80000013, "A pointer parameter is NULL"},
    {0x80000014, "Error creating the preview window"},
    {0x80000016, "Indicates that a feature set value is out of range "},
    {0x80000017, "There is no camera available"},
    {0x80000018, "Indicates that the name specified is not a valid camera name"},
    {0x80000019, "PxLGetNextFrame() cannot be called at this time a FRAME_OVERLAY callback function is currently "
                 "being called."},
    {0x8000001A, "A frame was still in use when the buffers were deallocated."},
    {0x90000001, "ApiStreamExistingError"},
    {0x90000002, "ApiEnumDoneError"},
    {0x90000003, "ApiNotEnoughResourcesError"},
    {0x90000004, "ApiBadFrameSizeError"},
    {0x90000005, "ApiNoStreamError"},
    {0x90000006, "ApiVersionError"},
    {0x90000007, "ApiNoDeviceError"},
    {0x90000008, "ApiCannotMapFrameError"},
    {0x90000009, "ApiOhciDriverError"},
    {0x9000000A, "ApiInvalidIoctlParameter"},
    {0x9000000B, "ApiInvalidOhciDriverError"},
    {0x9000000C, "Timeout waiting for the camera to respond."},
    {0x9000000D, "The camera returned an invalid frame (image)"},
    {0x9000000E, "An operating system service returned an error"},
    {0x9000000F, "ApiTimeoutError"},
}};

}  // namespace

QString PxlErrorText(int32_t Code) {
    // The cast keeps the bit pattern: -2147483647 becomes 0x80000001 and finds the first entry.
    const auto bits = static_cast<uint32_t>(Code);
    for (const TPxlCodeText& entry : PxlCodeTexts)
        if (entry.Code == bits) return QString::fromLatin1(entry.Text);
    // Codes in a gap, such as 0x80000015, end here, and so does 0.
    return QStringLiteral("Error of Error");
}

bool CheckPxl(int32_t Code) {
    // Only the sign decides: zero and positive codes pass without a message, even ones with no
    // table entry.
    if (Code >= 0) return true;
    ShowError(QStringLiteral("PixeLINK : ") + PxlErrorText(Code));
    return false;
}

}  // namespace zentrel
