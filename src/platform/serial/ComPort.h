#pragma once
// A serial port: the one owner of a serial line.
//
// Open takes the device non-blocking, never as controlling terminal and
// exclusively: an advisory lock (flock) that every TComPort honours, also in
// other processes and for root, and the terminal's exclusive mode (TIOCEXCL),
// so a port search never writes into a line another device driver holds.
//
// Speeds are set by the index of the serial component's numbering:
// 7 = 9600, 9 = 19200, 10 = 38400, 11 = 56000, 12 = 57600, 13 = 115200,
// 14 = 128000, 15 = 256000. Settings may change while the port is open.
//
// A reader thread moves arriving bytes into the input buffer and announces
// them through OnRxChar with the count of waiting bytes: on the reader thread
// itself (smNone) or queued to the main thread (smThreadSync, the default).
// OnError is delivered the same way (with smNone a hang-up found by a write
// is reported on the writing thread).
// The handler reads them with Read/ReadStr or only looks at them (PeekInput);
// bytes it leaves stay for a synchronous Read. A synchronous Read waits at most
// the total read time-out and returns what arrived by then.
//
// A hang-up (the device vanished, the peer closed its side) is reported once
// through OnError with the path and the cause, and logged; the port then
// counts as closed and writes fail at once. Close stops and joins the reader;
// it must not be called from OnRxChar when that runs on the reader thread.
// Traffic is logged at debug level in the category "zentrel.serial".
//
// Threads: Open, Close, the setters and the destructor from one owning thread;
// Read, ReadStr, PeekInput, InputCount, Write, WriteStr, ClearBuffer and
// Connected from any thread.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/serial/LineSettings.h"

namespace zentrel {

class EComPort : public Exception {
public:
    using Exception::Exception;
};

// The baud rate of a speed index; raises EComPort for an index without one.
int BaudRateOfIndex(int index);

enum class TSyncMethod { smThreadSync, smNone };

using TRxCharEvent = std::function<void(int Count)>;
using TComErrorEvent = std::function<void(const QString& Text)>;

class TComPortNotifier;

class TComPort {
public:
    TComPort();
    ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    void SetPort(const QString& path) { FPort = path; }
    QString Port() const { return FPort; }
    // Raises EComPort for an unknown index; applied at once when open.
    void SetBaudIndex(int index);
    int BaudIndex() const { return FBaudIndex; }
    void SetDataBits(int bits);
    void SetParity(TParityBits parity);
    void SetStopBits(TStopBits stopBits);
    // Total time-out of a synchronous Read and of a Write, in ms.
    void SetReadTotalTimeout(int ms) { FReadTimeoutMs = ms; }
    void SetWriteTotalTimeout(int ms) { FWriteTimeoutMs = ms; }
    // Largest count of unread bytes kept; bytes beyond it are dropped (logged once).
    void SetInputBufferSize(int bytes) { FInputLimit = bytes; }
    // Both take effect at the next Open.
    void SetSyncMethod(TSyncMethod method) { FSyncMethod = method; }
    void SetOnRxChar(TRxCharEvent handler);
    void SetOnError(TComErrorEvent handler);

    // Raises EComPort with the path and the cause when the port cannot be
    // opened (missing, held by another owner, not a terminal).
    void Open();
    void Close();
    bool Connected() const { return FConnected.load(); }

    // DTR on or off; a line without modem lines (a pseudo-terminal) ignores it.
    void SetDTR(bool on);
    // Drops waiting input and/or output.
    void ClearBuffer(bool input, bool output);
    int InputCount() const;
    QByteArray PeekInput() const;
    // Waits until count bytes are there or the read time-out has passed;
    // returns the bytes taken (possibly fewer, none on a closed port).
    QByteArray Read(int count);
    int ReadStr(QByteArray& str, int count);
    // Writes all bytes within the write time-out; false when the port is
    // closed, hung up, or the bytes could not all be written.
    bool Write(const char* data, int count);
    bool WriteStr(const QByteArray& str) { return Write(str.constData(), int(str.size())); }

private:
    friend class TComPortNotifier;
    void ApplySettings();
    bool WriteAll(const char* data, int count, QString& failure);
    void ReaderLoop();
    bool TakeInput();
    void HangUp(const QString& cause);
    void Announce();
    void DeliverPending();
    void StopReader();

    QString FPort;
    int FBaudIndex = 7;
    TLineSettings FSettings;
    int FReadTimeoutMs = 500;
    int FWriteTimeoutMs = 1000;
    int FInputLimit = 65536;
    TSyncMethod FSyncMethod = TSyncMethod::smThreadSync;

    int FHandle = -1;
    int FWakeHandle = -1;  // eventfd that ends the reader's wait
    std::atomic<bool> FConnected{false};
    std::mutex FWriteLock;
    std::thread FReader;

    mutable std::mutex FLock;  // guards the fields below
    std::condition_variable FArrived;
    QByteArray FInput;
    bool FOverrunLogged = false;
    bool FRxPending = false;
    bool FPosted = false;  // an announcement waits in the main thread's queue
    QString FErrorPending;
    TRxCharEvent FOnRxChar;
    TComErrorEvent FOnError;

    // Shared with the main-thread notifier, which may outlive the port.
    struct TGate {
        std::recursive_mutex Lock;
        TComPort* Port = nullptr;
    };
    std::shared_ptr<TGate> FGate;
    TComPortNotifier* FNotifier = nullptr;
};

}  // namespace zentrel
