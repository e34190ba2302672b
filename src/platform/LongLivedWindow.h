#pragma once
// The program-wide instance of a window that lives for the whole run: made
// by the program body after the hidden main window (Create), freed after
// the message loop (Free), and reached in between through Get, which
// raises EAssertionFailed before Create and after Free. A unit keeps one at
// file scope behind its Create.../Free... and accessor functions.
// Main thread only.

#include <QString>
#include <memory>

#include "platform/Exceptions.h"

namespace zentrel {

template <class T>
class TLongLivedWindow {
public:
    constexpr explicit TLongLivedWindow(const char* What) : FWhat(What) {}

    void Create() {
        if (!FWindow) FWindow = std::make_unique<T>();
    }
    void Free() { FWindow.reset(); }
    T& Get() const {
        if (!FWindow) throw EAssertionFailed(QStringLiteral("The %1 is not created").arg(QLatin1String(FWhat)));
        return *FWindow;
    }

private:
    const char* FWhat;
    std::unique_ptr<T> FWindow;
};

}  // namespace zentrel
