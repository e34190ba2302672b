#pragma once
// The splash window shown while the instruments start: a borderless form
// centred on the screen, the size of its picture, with the picture (Image)
// and a red line of text over it (Label1). The hidden main window closes it
// once the instrument windows exist. Main thread.

#include <QWidget>

class QLabel;

namespace zentrel {

inline constexpr const char* SplashStartingText = "Initializing the Device...   Wait please...";
inline constexpr const char* SplashNoDeviceText = "No Device Mode";

class TSplashForm : public QWidget {
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    QLabel* Image = nullptr;
    QLabel* Label1 = nullptr;

private:
    void FormCreate();
};

// Makes the program-wide splash; its text tells the no-device mode. The
// splash is shown and painted at once, before any event loop runs.
void ShowSplash(bool noDeviceMode);
// The splash, nullptr when there is none.
TSplashForm* SplashForm();
// Closes and frees the splash if it still exists.
void FreeSplash();

}  // namespace zentrel
