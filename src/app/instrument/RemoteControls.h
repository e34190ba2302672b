#pragma once
// TRemoteControls: the controls of the two-sided instrument's front panel
// that mirror one instrument window (none of them owned here), and
// TCheckList, the echo guard of controls that show one value.

#include <QList>

class QCheckBox;
class QLabel;
class QListWidget;
class QObject;
class QScrollBar;
class QSlider;
class QToolButton;

namespace zentrel {

struct TRemoteControls {
    bool Exists = false;  // a front panel side mirrors the window
    bool IsOn = false;    // the front panel is active: the window draws into it
    QLabel* PlateImage = nullptr;
    QLabel* LaserImage = nullptr;
    QListWidget* ThumbView = nullptr;
    QSlider* LaserExposure = nullptr;
    QToolButton* Zoom1 = nullptr;
    QToolButton* Zoom2 = nullptr;
    QToolButton* Zoom4 = nullptr;
    QToolButton* LiveLaserBtn = nullptr;
    QToolButton* LaserBtn = nullptr;
    QCheckBox* AutoExposureBox = nullptr;
    QScrollBar* MagicNumberBar = nullptr;
};

// Members are controls that show one value. Each member's change handler
// first sets the value on every member that is not yet done, then reports
// itself Done; when every member has reported, the cycle is over and the
// next change starts a new one. So a change reaches every other member once
// and comes back to none.
class TCheckList {
public:
    // The index of the new member; -1 (and nothing added) for one already in.
    int Add(QObject* Value);
    // Takes Value out of the members and out of the present cycle.
    void Remove(QObject* Value);
    int Count() const { return FMembers.size(); }
    QObject* Member(int Index) const { return FMembers.at(Index); }
    void Done(QObject* Sender);
    bool IsDone(QObject* Sender) const;

private:
    QList<QObject*> FMembers;
    QList<QObject*> DoneList;
};

}  // namespace zentrel
