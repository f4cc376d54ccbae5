/*
 * Holds the settings and at most one open line, and passes reads, writes and counts on to it. A
 * non-null line_ is what makes the port connected. Changed settings go through ApplySettings,
 * which an update bracket defers to its last EndUpdate; those made while closed reach the device
 * at the next Open.
 */
#include "TComPort.h"

#include "EComPort.h"
#include "Exception.h"
#include "SerialLine.h"

TComPort::TComPort(QObject *parent) : QObject(parent) {}

TComPort::~TComPort() {
    try {
        Close();
    } catch (const Exception &) {
        // Nothing is left to report to at exit; the device is released all the same.
    }
}

bool TComPort::Connected() const {
    return line_ != nullptr;
}

void TComPort::Open() {
    if (Connected())
        return;
    line_ = SerialLine::Open(settings_.Port, settings_, origin_, [this] { emit SignalsChanged(); });
    emit SignalsChanged();
}

void TComPort::Close() {
    if (!Connected())
        return;
    // Moving the line out first makes Connected() false for the signal's receivers, and the local
    // releases the device even when Purge raises.
    std::unique_ptr<SerialLine> line = std::move(line_);
    emit SignalsChanged();
    line->Purge(); // raises only after the device is marked closed; it is released below
}

void TComPort::SetPort(const QString &port, PortOrigin origin) {
    // Stored before the name check, so the same name can change origin without a reopening.
    origin_ = origin;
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
    // The caller's Port is ignored: a new name needs the reopening that SetPort does.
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
    settings_.Timeouts = timeouts;
}

void TComPort::BeginUpdate() {
    ++updateCount_;
}

void TComPort::EndUpdate() {
    // After two nested BeginUpdate calls the count goes 2, 1, 0 and only the second EndUpdate
    // applies; an unmatched one does nothing.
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
        RaiseComError(ComError::WriteFailed, SerialLine::NotOpenError());
    if (text.isEmpty())
        return 0;
    return line_->Write(text, settings_.Timeouts);
}

int TComPort::ReadStr(QByteArray &text, int count) {
    if (!Connected())
        RaiseComError(ComError::ReadFailed, SerialLine::NotOpenError());
    text = line_->Read(count, settings_.Timeouts);
    return static_cast<int>(text.size());
}

int TComPort::InputCount() {
    if (!Connected())
        RaiseComError(ComError::ClearCommError, SerialLine::NotOpenError());
    return line_->InputCount();
}

bool TComPort::Signal(TComSignal signal) const {
    switch (signal) {
    case TComSignal::lsConn:
        return Connected();
    case TComSignal::lsRx:
        // A closed port shows this light dark.
        return line_ && line_->Rx();
    case TComSignal::lsTx:
        return line_ && line_->Tx();
    }
    return false;
}
