#pragma once
// A text picture of every thread of the process: for each thread its id,
// name (/proc/self/task/<tid>/comm), state (the state letter of its stat
// line, with its word) and stack, one frame a line ("#n 0xADDRESS function
// + offset (object file)"). The stacks are taken by the threads themselves:
// each gets a real-time signal whose handler records its return addresses
// (backtrace) and posts a semaphore; a thread that does not answer within
// the answer time is listed without a stack. The calling thread records its
// own stack directly.
//
// InstallThreadStackHandler puts the signal handler in place (once; the
// exit watchdog does it when it starts, so that the dump needs nothing
// that could hang later). DescribeThreads may run on any thread; one at a
// time (a second caller waits for the first).

#include <string>
#include <chrono>

namespace zentrel {

void InstallThreadStackHandler();
std::string DescribeThreads(std::chrono::milliseconds AnswerTime = std::chrono::milliseconds(1000));

}  // namespace zentrel
