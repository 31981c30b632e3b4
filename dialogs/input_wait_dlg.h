#pragma once
// The wait for a plan's inputs before it goes to the processor: a small
// modal window that names the inputs still unread and counts the seconds
// down while the wait looks again every InputReadWait::kCheckMs, and closes
// itself, accepted once the inputs are read, rejected when the time is up.
// Escape gives up.
#include "dialogs/modal_dialog.h"
#include "platform/ui/ui_timer.h"

class InputReadWait;
class QLabel;

class CInputWaitDlg : public CModalDialog {
    Q_OBJECT
public:
    CInputWaitDlg(InputReadWait& wait, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnTimer();

private:
    void ShowText();

    InputReadWait& wait_;
    QLabel* text_ = nullptr;
    ui::UiTimer timer_;
};
