#pragma once
// Runs a benchmark's JavaScript FCS peer: `node fcs_peer.js <input> <runs>`
// in the peer's folder, which prints its time as "fcs <milliseconds>".

#include <cstdio>
#include <string>

namespace zentrel::bench {

// The peer's milliseconds; 0 when node or the peer fails.
inline double FcsPeerMilliseconds(const std::string& folder, const std::string& input, int runs) {
    const std::string command =
        "cd '" + folder + "' && node fcs_peer.js '" + input + "' " + std::to_string(runs) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    double ms = 0;
    if (std::fscanf(pipe, "fcs %lf", &ms) != 1) ms = 0;
    pclose(pipe);
    return ms;
}

}  // namespace zentrel::bench
