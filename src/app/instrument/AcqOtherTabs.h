#pragma once
// The "Colony Table", "Project", "Log" and "Jukebox" tabs.

class QComboBox;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace zentrel {

struct TAcqOtherTabs {
    QTableWidget* Table = nullptr;  // the samples
    QPushButton* ClearSamples = nullptr;
    QFrame* ProjectPanel = nullptr;  // where the protocol pane docks
    QPlainTextEdit* LogMemo = nullptr;
    QComboBox* Emergency = nullptr;
    QPushButton* EmergencyBtn = nullptr;

    void BuildColonyTableTab(QWidget* page);
    void BuildProjectTab(QWidget* page);
    void BuildLogTab(QWidget* page);
    void BuildJukeboxTab(QWidget* page);
};

}  // namespace zentrel
