#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;

// A small modeless window with a centred text and a progress bar for long
// file operations that run on the user-interface thread. It repaints at once,
// so the window shows progress without the event loop running: on Begin, on
// the step that reaches the end, and on other steps at most every 50 ms.
// The owner ends it by deleting the object.
class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent = nullptr);

    // Shows the window (modeless), moved down by its own height so that it
    // does not cover the window that opened it.
    bool Create();
    // text is CP932. Sets the text and the range low..high, bar at low.
    void Begin(const std::string& text, int low, int high);
    // Advances the bar by n (kept inside the range) and repaints when due.
    void Step(int n);

    // The shortest time between two repaints of steps short of the end.
    static constexpr uint32_t kStepPaintMs = 50;

    enum { IDD = 150, IDC_TEXT = 1036, IDC_PROGRESS = 1035 };

protected:
    void OnInitDialog();

private:
    void PaintNow();
    void SetBar(int low, int high, int value);

    uint32_t paintedAt_ = 0;
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
};
