#pragma once
// TApplication: the program's application object. An error raised by the
// handler of any Qt event (a click, a key, a timer, a paint) is shown in an
// error box, as the window messages' handlers' errors are (Messages.h), and
// the event loop goes on; without it the error would end the process.

#include <QApplication>

namespace zentrel {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zentrel
