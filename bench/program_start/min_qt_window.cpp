// The peer of the program's start: a Qt program that shows one window of
// the instrument window's size and, once its message loop runs, prints the
// monotonic clock's milliseconds and ends.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <time.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1400, 900);
    window.show();
    QTimer::singleShot(0, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%.3f\n", static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
        QApplication::quit();
    });
    return QApplication::exec();
}
