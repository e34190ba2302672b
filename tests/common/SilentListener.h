#pragma once
// TSilentListener listens on a free loopback port and never answers: the
// kernel completes the connects, nobody speaks. Port() is 0 when no socket
// could be made. Once the listener is gone its port is closed.

namespace zentrel::test {

class TSilentListener {
public:
    TSilentListener();
    ~TSilentListener();
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};

}  // namespace zentrel::test
