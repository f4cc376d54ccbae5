/*
 * Gives the program a serial port that opens, closes, reads and writes, and reports its activity
 * through SignalsChanged. While open it owns a TermiosLine, which does the transfers, and a
 * LineWatcher, which refers to that line. The watcher's notices arrive on one eventfd: the
 * notifier picks them up in the event loop, and the handler given to Read and Write does so while
 * a transfer blocks that loop. Both end in WatcherNotified.
 */
#include "TComPort.h"

#include "Exception.h"
#include "LineWatcher.h"
#include "SetupDialog.h"
#include "TermiosLine.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

TComPort::TComPort(QObject *parent)
    : QObject(parent), notifyFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    notifier_ = new QSocketNotifier(notifyFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TComPort::WatcherNotified);
}

TComPort::~TComPort() {
    try {
        Close();
    } catch (const Exception &) {
        // Nothing is left to report to at exit; the device is released all the same.
    }
    // Deleted by hand before the descriptor is closed; left to the parent, it would go later and
    // still be watching a closed descriptor.
    delete notifier_;
    close(notifyFd_);
}

bool TComPort::Connected() const {
    return line_ != nullptr;
}

void TComPort::Open() {
    if (Connected())
        return;
    // Both or neither: a watcher that fails to start releases the device it was to watch.
    auto line = std::make_unique<TermiosLine>(TermiosLine::DevicePath(settings_.Port), settings_);
    watcher_ = std::make_unique<LineWatcher>(*line, notifyFd_);
    line_ = std::move(line);
    emit SignalsChanged();
}

void TComPort::Close() {
    if (!Connected())
        return;
    // The watcher goes first because it refers to the line. The line is then moved out of line_,
    // so that whoever handles the signal already finds Connected() false.
    watcher_.reset();
    std::unique_ptr<TermiosLine> line = std::move(line_);
    emit SignalsChanged();
    line->Purge(); // raises only after the device is marked closed; it is released below
}

// The device is chosen only when a line is constructed, so an open port has to be reopened. If
// Open raises, the port stays closed under its new name.
void TComPort::SetPort(const QString &port) {
    if (port == settings_.Port)
        return;
    settings_.Port = port;
    if (Connected()) {
        Close();
        Open();
    }
}

void TComPort::SetSettings(const TComSettings &settings) {
    const TComSettings previous = settings_;
    settings_ = settings;
    // The port name is left to SetPort, which reopens the device.
    settings_.Port = previous.Port;
    try {
        ApplySettings();
    } catch (const EComPort &) {
        // The line refused them and is as it was: so are its settings.
        settings_ = previous;
        throw;
    }
}

void TComPort::SetTimeouts(const TComTimeouts &timeouts) {
    // Nothing to apply: the time-outs go along with each read and write, so the next one uses
    // them.
    settings_.Timeouts = timeouts;
}

void TComPort::BeginUpdate() {
    ++updateCount_;
}

void TComPort::EndUpdate() {
    // Updates nest: after two BeginUpdate calls only the second EndUpdate applies, and only if
    // settings were changed meanwhile. A surplus EndUpdate does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0 && pendingApply_)
        ApplySettings();
}

void TComPort::ApplySettings() {
    pendingApply_ = updateCount_ > 0;
    if (!pendingApply_ && Connected())
        line_->Apply(settings_);
}

int TComPort::WriteStr(const QByteArray &text) {
    if (!Connected())
        RaiseComError(ComError::WriteFailed, EBADF);
    if (text.isEmpty())
        return 0;
    // Announced before the write, which may block, so that the transmit signal can show while it
    // lasts.
    watcher_->WriteStarted();
    emit SignalsChanged();
    const int written =
        line_->Write(text, settings_.Timeouts, notifyFd_, [this] { WatcherNotified(); });
    if (watcher_->WriteFinished())
        emit SignalsChanged();
    return written;
}

int TComPort::ReadStr(QByteArray &text, int count) {
    if (!Connected())
        RaiseComError(ComError::ReadFailed, EBADF);
    // A time-out is no error here: `text` is then shorter than `count`, possibly empty.
    text = line_->Read(count, settings_.Timeouts, notifyFd_, [this] { WatcherNotified(); });
    if (watcher_->ReadFinished())
        emit SignalsChanged();
    return static_cast<int>(text.size());
}

int TComPort::InputCount() {
    if (!Connected())
        RaiseComError(ComError::ClearCommError, EBADF);
    return line_->InputCount();
}

void TComPort::ShowSetupDialog(QWidget *parent) {
    SetupDialog dialog(settings_, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TComSettings chosen = dialog.Chosen();
    // Settings go first: if the line refuses them, the exception leaves the port unchanged too.
    SetSettings(chosen);
    SetPort(chosen.Port);
}

bool TComPort::Signal(TComSignal signal) const {
    switch (signal) {
    case TComSignal::lsConn:
        return Connected();
    case TComSignal::lsRx:
        return watcher_ && watcher_->Rx();
    case TComSignal::lsTx:
        return watcher_ && watcher_->Tx();
    }
    return false;
}

void TComPort::WatcherNotified() {
    std::uint64_t value = 0;
    // Reading resets the counter, so several notices merge into one signal. The descriptor is
    // non-blocking: with nothing to read, this returns at once.
    [[maybe_unused]] const ssize_t n = read(notifyFd_, &value, sizeof value);
    emit SignalsChanged();
}
