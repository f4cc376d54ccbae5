#pragma once

#include "ComSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class SerialLine;

enum class TComSignal { lsConn, lsRx, lsTx };

// The serial port component: line settings, the open device and the indicator states; its
// settings dialog is the window's (ShowSetupDialog), its settings file the settings library's
// (StoreSettings, LoadSettings). Every call is made on the window's thread and blocks it until it
// returns; failures are raised as EComPort.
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
