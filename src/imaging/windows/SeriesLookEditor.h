#pragma once
// A small editor of a chart's series: one line per series with a check box
// for its visibility and a button showing its colour that asks for another.
// Changes reach the series at once through each line's Apply. Modeless; it
// frees itself when closed.

#include <QColor>
#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace zentrel {

struct TSeriesLook {
    QString Name;
    QColor Color;
    bool Visible = true;
    std::function<void(const QColor& Color, bool Visible)> Apply;
};

class TSeriesLookEditor : public QDialog {
public:
    TSeriesLookEditor(QWidget* parent, std::vector<TSeriesLook> looks);

    // Sets a line's colour or visibility as the operator would.
    void SetColor(int line, const QColor& color);
    void SetVisible(int line, bool visible);

    std::vector<QCheckBox*> VisibleBoxes;
    std::vector<QPushButton*> ColorButtons;

private:
    void AskColor(int line);
    std::vector<TSeriesLook> fLooks;
};

// Opens the editor beside parent and answers it.
TSeriesLookEditor* OpenSeriesLookEditor(QWidget* parent, std::vector<TSeriesLook> looks);

}  // namespace zentrel
