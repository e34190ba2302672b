#pragma once
// Runs the torch peer of a Dravik benchmark: a Python script (Debian's
// python3-torch) that writes the model files and prints one line
// "torch <key> <milliseconds>" per measured net or size.

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace zentrel::bench {

// The peer's times by key, from /usr/bin/python3 running `script` with
// `arguments` (a shell command line: quote what needs it); empty, with a note
// on stderr, when it did not run.
inline std::map<std::string, double> RunTorchPeer(const std::string& script, const std::string& arguments) {
    const std::string command = "/usr/bin/python3 '" + script + "' " + arguments;
    std::map<std::string, double> times;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char key[32];
        double ms = 0;
        while (std::fscanf(pipe, " torch %31s %lf", key, &ms) == 2) times[key] = ms;
        pclose(pipe);
    }
    if (times.empty()) std::cerr << "torch peer did not run (needs Debian's python3-torch); ratios are left out\n";
    return times;
}

}  // namespace zentrel::bench
