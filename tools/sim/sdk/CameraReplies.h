#pragma once
// The camera stand-ins' readers of the world's replies to the CAM requests
// (../cameras/CameraRequests.h): the camera list, the INFO lines, feature
// lines (../cameras/SimFeature.h) and the frame header (../cameras/CameraFrame.h),
// and the kind of a refusal. Plain C++ without Qt. Every reader takes any
// bytes: a malformed reply gives false, never a crash or a read past its end.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zentrel::sim {

struct TSdkCameraEntry {
    uint32_t Serial = 0;
    std::string Maker, Model;
};

struct TSdkFeature {
    std::string Name, Type;  // type: int, float, bool, string, enum, floats
    bool Available = false, Readable = false, Writable = false;
    uint32_t Flags = 0;
    std::vector<double> Values, Min, Max;
    std::string Text;  // string and enum
    double Inc = 0;
    std::string Unit;
    std::vector<std::pair<std::string, bool>> Entries;  // name, available
};

struct TSdkFrame {
    int Width = 0, Height = 0, BytesPerSample = 1, Bits = 8;
    bool Grabbed = false;
    size_t Offset = 0;       // where the samples begin in the payload
    size_t Expected = 0;     // bytes of samples the header announces
    size_t Arrived = 0;      // bytes of samples that came
};

enum class TSdkRefusal { Other, Gone, NoStream, TimeOut, Code };

bool ParseCameraList(const std::string& payload, std::vector<TSdkCameraEntry>& cameras);
std::map<std::string, std::string> ParseInfo(const std::string& payload);
bool ParseFeature(const std::string& line, TSdkFeature& feature);
bool ParseFeatures(const std::string& payload, std::vector<TSdkFeature>& features);
// The header of a GRAB reply (at most 65535 x 65535 samples of 1 or 2 bytes).
bool ParseFrame(const std::string& payload, TSdkFrame& frame);
// The kind of an ERR reason; for Code, the code.
TSdkRefusal ClassifyRefusal(const std::string& reason, uint32_t& code);
// A number as the shortest text that reads back to it.
std::string SdkNumber(double value);

}  // namespace zentrel::sim
