#include "SetupDialog.h"

#include "TComPort.h"

void ShowSetupDialog(TComPort &port, QWidget *parent) {
    SetupDialog dialog(port.Settings(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TComSettings chosen = dialog.Chosen();
    port.SetSettings(chosen);
    // A name typed or picked in the dialog is the user's; one left as shown keeps its origin.
    port.SetPort(chosen.Port, dialog.PortChosen() ? PortOrigin::User : port.Origin());
}
