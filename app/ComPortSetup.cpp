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
    // A name typed or picked in the dialog is the user's; one left as shown keeps its origin.
    SetPort(chosen.Port, dialog.PortChosen() ? PortOrigin::User : origin_);
}
