#pragma once
// TMicroscopView ("MicroscopView"): a window that shows the microscope
// camera's frames, its picture filling the window. ShowImage does nothing
// while the window is hidden; otherwise the window takes the frame's size
// and shows it from its top left corner.
//
// StartMicroscopView makes the one window (hidden), StopMicroscopView frees
// it; both run in the module start-up. Main thread only.

#include <QImage>
#include <QLabel>
#include <QWidget>

namespace zentrel {

class TMicroscopView : public QWidget {
public:
    explicit TMicroscopView(QWidget* parent = nullptr);

    void ShowImage(const QImage& B);

    QLabel* Image;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

void StartMicroscopView();
void StopMicroscopView();
// The window of StartMicroscopView; null before it and after StopMicroscopView.
TMicroscopView* MicroscopView();

}  // namespace zentrel
