// The serial component's settings dialog: the one member of TComPort that opens a widget, and so
// the only one defined with the window.

#include "SetupDialog.h"
#include "TComPort.h"

void TComPort::ShowSetupDialog(QWidget *parent) {
    SetupDialog dialog(settings_, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TComSettings chosen = dialog.Chosen();
    SetSettings(chosen);
    SetPort(chosen.Port);
}
