#pragma once

#include "ComSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;
class SerialLine;

enum class TComSignal { lsConn, lsRx, lsTx };

// Where StoreSettings and LoadSettings keep the settings. There is no registry on this system:
// only INI files are supported.
enum class TStoreType { stRegistry, stIniFile };

// The serial port component: line settings, the open device, the indicator states and the
// settings dialog. Every call is made on the window's thread and blocks it until it returns;
// failures are raised as EComPort.
class TComPort : public QObject {
    Q_OBJECT

public:
    explicit TComPort(QObject *parent = nullptr);
    ~TComPort() override; // closes the port if it is open

    void Open();  // does nothing when already open
    void Close(); // does nothing when already closed
    bool Connected() const;

    QString Port() const { return settings_.Port; }
    PortOrigin Origin() const { return origin_; }
    // A new name while open closes the port and opens it again under that name at once. The
    // name is the user's unless `origin` says that a settings file gave it.
    void SetPort(const QString &port, PortOrigin origin = PortOrigin::User);
    const TComSettings &Settings() const { return settings_; }
    // Applies every setting but the port name; an open port receives them at once, or at
    // EndUpdate inside an update bracket.
    void SetSettings(const TComSettings &settings);
    void SetTimeouts(const TComTimeouts &timeouts);
    void BeginUpdate();
    void EndUpdate();

    int WriteStr(const QByteArray &text);
    int ReadStr(QByteArray &text, int count);
    int InputCount();

    void ShowSetupDialog(QWidget *parent = nullptr);

    // The basic settings in the section named after the component (its object name) of the INI
    // file `path`: port, baud rate, custom rate, stop bits, data bits, parity and flow control.
    // Saving leaves the port alone and replaces the file once, with all the keys; a failed save
    // leaves the file as it was. Loading applies the settings to an open port once, at the end,
    // but reopens it at once under a new name; a missing file, section or key is no failure. A
    // port name that the file changes is the file's (see PortOrigin); the same name stays
    // whoever's it was.
    // Failures raise "Failed to store settings" and "Failed to load settings".
    void StoreSettings(TStoreType type, const QString &path);
    void LoadSettings(TStoreType type, const QString &path);

    // State of the indicator bound to `signal`.
    bool Signal(TComSignal signal) const;

signals:
    // The state of an indicator may have changed. Emitted on the window's thread, also while
    // a read or write blocks it, so that the indicators can repaint at once.
    void SignalsChanged();

private:
    void ApplySettings();
    std::unique_ptr<SerialLine> line_;
    TComSettings settings_;
    PortOrigin origin_ = PortOrigin::User;
    int updateCount_ = 0;
    bool pendingApply_ = false;
};
