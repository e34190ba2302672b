#pragma once
// Progress and cancel of long data-set work, given by the caller: the data
// code only steps it and asks whether to stop, so it needs no widget. The
// program passes TProgressWindowSteps, which shows the progress window.

#include <QString>
#include <memory>

namespace zentrel {

class TProgressWndThread;

class TMatrixProgress {
public:
    virtual ~TMatrixProgress() = default;
    // Opens (or re-titles) the progress with a new maximum at position 0.
    virtual void Restart(const QString& title, double max) = 0;
    virtual void StepIt() = 0;
    virtual bool Cancelled() const = 0;
    virtual void Close() = 0;
};

// The progress window with a Cancel button, opened by the first Restart and
// closed by Close.
class TProgressWindowSteps : public TMatrixProgress {
public:
    TProgressWindowSteps();
    ~TProgressWindowSteps() override;
    void Restart(const QString& title, double max) override;
    void StepIt() override;
    bool Cancelled() const override;
    void Close() override;

private:
    std::unique_ptr<TProgressWndThread> FWindow;
};

}  // namespace zentrel
