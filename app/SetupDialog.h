#pragma once

#include "ComSettings.h"

#include <QDialog>

class QComboBox;
class TComPort;

// The port settings dialog: six lists that show the port's settings; the port list also takes
// a typed device name. Choices change nothing until the caller applies Chosen() after "OK".
class SetupDialog : public QDialog {
    Q_OBJECT

public:
    SetupDialog(const TComSettings &current, QWidget *parent = nullptr);
    // The settings to apply: the current ones with the six choices laid over them. The port is
    // the name chosen or typed; an empty field keeps the current port name.
    TComSettings Chosen() const;
    // Whether the user typed in the port field or picked a port from its list.
    bool PortChosen() const { return portChosen_; }

    QComboBox *PortList() const { return lists_[0]; }
    QComboBox *List(int row) const { return lists_[row]; }

private:
    QComboBox *AddRow(int row, const QString &label, const QStringList &items, int selected);
    static void MakeTypable(QComboBox *list, const QString &current);
    TComSettings current_;
    QComboBox *lists_[6] = {};
    bool portChosen_ = false;
};

// The port's settings dialog, modal; "OK" applies the choices to `port` (an open port at once).
void ShowSetupDialog(TComPort &port, QWidget *parent = nullptr);
