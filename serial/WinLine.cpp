/*
 * Opens a Windows communications device and does blocking reads and writes on it through
 * overlapped calls, so that light changes still get through while the caller waits.
 * SerialLine::Open builds the line and then starts its watcher; Write and Read use the watcher
 * unchecked, so Watch must have run before them. Both set the time-outs, start the call on the
 * shared event io_ and leave the wait to Finish, so one transfer runs at a time. Light changes
 * arrive through notify_, handled by Finish during a transfer and by the event notifier otherwise.
 */
#include "WinLine.h"

#include "EComPort.h"
#include "LineWatcher.h"

#include <QWinEventNotifier>

namespace {

// Must directly follow the failed call, as another system call in between could replace the last
// error.
[[noreturn]] void RaiseLastError(ComError kind) {
    RaiseComError(kind, static_cast<int>(GetLastError()));
}

BYTE ByteSize(TDataBits bits) {
    switch (bits) {
    case TDataBits::dbFive:
        return 5;
    case TDataBits::dbSix:
        return 6;
    case TDataBits::dbSeven:
        return 7;
    case TDataBits::dbEight:
        break;
    }
    return 8;
}

BYTE ParityOf(TParityBits parity) {
    switch (parity) {
    case TParityBits::prNone:
        break;
    case TParityBits::prOdd:
        return ODDPARITY;
    case TParityBits::prEven:
        return EVENPARITY;
    case TParityBits::prMark:
        return MARKPARITY;
    case TParityBits::prSpace:
        return SPACEPARITY;
    }
    return NOPARITY;
}

BYTE StopBitsOf(TStopBits bits) {
    switch (bits) {
    case TStopBits::sbOneStopBit:
        break;
    case TStopBits::sbOne5StopBits:
        return ONE5STOPBITS;
    case TStopBits::sbTwoStopBits:
        return TWOSTOPBITS;
    }
    return ONESTOPBIT;
}

// Fields not set here keep what Apply read from the device.
void FillDcb(DCB &dcb, const TComSettings &s) {
    dcb.BaudRate = static_cast<DWORD>(s.EffectiveBaudRate());
    dcb.fBinary = TRUE;
    dcb.fParity = TRUE; // checked; a faulty byte is kept as it came (no error character)
    dcb.fOutxCtsFlow = s.FlowControl.OutCTSFlow;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = s.FlowControl.XonXoffOut;
    dcb.fInX = s.FlowControl.XonXoffIn;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl =
        s.FlowControl.ControlRTSHandshake ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    // Both limits are a quarter of the input buffer: with 4096 bytes, XOFF goes out when fewer
    // than 1024 are free, and XON once fewer than 1024 are waiting.
    dcb.XonLim = static_cast<WORD>(s.InputBufferSize / 4);
    dcb.XoffLim = static_cast<WORD>(s.InputBufferSize / 4);
    dcb.ByteSize = ByteSize(s.DataBits);
    dcb.Parity = ParityOf(s.Parity);
    dcb.StopBits = StopBitsOf(s.StopBits);
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.EvtChar = 0;
}

// All values are milliseconds. The total for a call is multiplier times bytes asked plus constant:
// with 2 and 50, a read of 10 bytes may take 70 ms.
COMMTIMEOUTS CommTimeouts(const TComTimeouts &t) {
    COMMTIMEOUTS c{};
    c.ReadIntervalTimeout = static_cast<DWORD>(t.ReadInterval);
    c.ReadTotalTimeoutMultiplier = static_cast<DWORD>(t.ReadTotalMultiplier);
    c.ReadTotalTimeoutConstant = static_cast<DWORD>(t.ReadTotalConstant);
    c.WriteTotalTimeoutMultiplier = static_cast<DWORD>(t.WriteTotalMultiplier);
    c.WriteTotalTimeoutConstant = static_cast<DWORD>(t.WriteTotalConstant);
    return c;
}

bool operator==(const COMMTIMEOUTS &a, const COMMTIMEOUTS &b) {
    return a.ReadIntervalTimeout == b.ReadIntervalTimeout &&
           a.ReadTotalTimeoutMultiplier == b.ReadTotalTimeoutMultiplier &&
           a.ReadTotalTimeoutConstant == b.ReadTotalTimeoutConstant &&
           a.WriteTotalTimeoutMultiplier == b.WriteTotalTimeoutMultiplier &&
           a.WriteTotalTimeoutConstant == b.WriteTotalTimeoutConstant;
}

} // namespace

// Manual reset matters for io_: Finish waits on the event and GetOverlappedResult then waits on it
// again, which would hang if the first wait had consumed the signal.
HANDLE WinLine::ManualEvent() {
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

int SerialLine::NotOpenError() {
    return ERROR_INVALID_HANDLE;
}

std::unique_ptr<SerialLine> SerialLine::Open(const QString &portName, const TComSettings &settings,
                                             PortOrigin origin, LightsChanged changed) {
    // A name that does not come from the user must be a plain port name, and is refused before any
    // device is touched.
    if (origin != PortOrigin::User && !IsComPortName(portName))
        throw EComPort(ComError::PortRefused, ERROR_ACCESS_DENIED).WithPort(portName);
    auto line = std::make_unique<WinLine>(WinLine::DevicePath(portName), settings);
    line->Watch(std::move(changed));
    return line;
}

WinLine::WinLine(const QString &path, const TComSettings &settings) {
    // The overlapped flag lets ReadFile and WriteFile return while still pending, which Finish
    // needs to watch notify_ too.
    handle_ =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        RaiseLastError(ComError::OpenFailed);
    // The destructor does not run when a constructor throws, so the handles taken so far are
    // released here. The error number is already in the exception by then.
    try {
        io_ = ManualEvent();
        notify_ = ManualEvent();
        if (!io_ || !notify_)
            RaiseLastError(ComError::OpenFailed);
        if (!SetupComm(handle_, static_cast<DWORD>(settings.InputBufferSize),
                       static_cast<DWORD>(settings.OutputBufferSize)))
            RaiseLastError(ComError::SetupComm);
        Apply(settings);
        UseTimeouts(settings.Timeouts);
    } catch (...) {
        Release();
        throw;
    }
}

// The watcher and the notifier go first, because both were given handles that Release closes.
WinLine::~WinLine() {
    watcher_.reset();
    notifier_.reset();
    Release();
}

void WinLine::Watch(LightsChanged changed) {
    changed_ = std::move(changed);
    watcher_ =
        std::make_unique<LineWatcher>(*this, reinterpret_cast<LineWatcher::SystemHandle>(handle_),
                                      reinterpret_cast<LineWatcher::SystemHandle>(notify_));
    notifier_ = std::make_unique<QWinEventNotifier>(notify_);
    QObject::connect(notifier_.get(), &QWinEventNotifier::activated, [this] { Notified(); });
}

void WinLine::Notified() {
    // Reset before the callback: a change signalled while it runs sets the event again and is not
    // lost.
    ResetEvent(notify_);
    if (changed_)
        changed_();
}

void WinLine::Apply(const TComSettings &settings) {
    // SetCommState refuses these frames itself; Wine's does not, and the program must not differ.
    if (!FrameIsValid(settings.DataBits, settings.StopBits))
        RaiseComError(ComError::SetCommState, InvalidFrameError);
    DCB dcb{};
    // GetCommState needs the length filled in beforehand.
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb))
        RaiseLastError(ComError::SetCommState);
    FillDcb(dcb, settings);
    if (!SetCommState(handle_, &dcb))
        RaiseLastError(ComError::SetCommState);
}

int WinLine::Write(const QByteArray &data, const TComTimeouts &timeouts) {
    UseTimeouts(timeouts);
    watcher_->WriteStarted();
    changed_();
    OVERLAPPED overlapped{};
    overlapped.hEvent = io_;
    DWORD written = 0;
    const BOOL started =
        WriteFile(handle_, data.constData(), static_cast<DWORD>(data.size()), nullptr, &overlapped);
    if (!Finish(started, overlapped, written))
        RaiseLastError(ComError::WriteFailed);
    if (watcher_->WriteFinished())
        changed_();
    return static_cast<int>(written);
}

QByteArray WinLine::Read(int count, const TComTimeouts &timeouts) {
    if (count <= 0)
        return {};
    UseTimeouts(timeouts);
    // Room for the full count, cut down afterwards to what came: 16 asked and 5 received leaves 5
    // characters, and none received leaves an empty array.
    QByteArray text(count, '\0');
    OVERLAPPED overlapped{};
    overlapped.hEvent = io_;
    DWORD got = 0;
    // A read that runs out of time succeeds with what came; Wine ends it with ERROR_TIMEOUT
    // instead, the count still given.
    if (!Finish(ReadFile(handle_, text.data(), static_cast<DWORD>(count), nullptr, &overlapped),
                overlapped, got) &&
        GetLastError() != ERROR_TIMEOUT)
        RaiseLastError(ComError::ReadFailed);
    text.truncate(static_cast<qsizetype>(got));
    if (watcher_->ReadFinished())
        changed_();
    return text;
}

// ClearCommError also clears the device's error flags; they are dropped here.
int WinLine::InputCount() const {
    COMSTAT status{};
    DWORD errors = 0;
    if (!ClearCommError(handle_, &errors, &status))
        RaiseLastError(ComError::ClearCommError);
    return static_cast<int>(status.cbInQue);
}

// Gives 0 when the device cannot be asked, where InputCount raises.
int WinLine::OutputCount() const {
    COMSTAT status{};
    DWORD errors = 0;
    return ClearCommError(handle_, &errors, &status) ? static_cast<int>(status.cbOutQue) : 0;
}

// Also ends reads and writes still pending. A failure is ignored once the watcher has seen the
// line hang up.
void WinLine::Purge() {
    if (!PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR) &&
        !(watcher_ && watcher_->HungUp()))
        RaiseLastError(ComError::PurgeFailed);
}

bool WinLine::Rx() const {
    return watcher_ && watcher_->Rx();
}

bool WinLine::Tx() const {
    return watcher_ && watcher_->Tx();
}

QString WinLine::DevicePath(const QString &portName) {
    static const QString prefix = QStringLiteral("\\\\.\\");
    return portName.startsWith(prefix) ? portName : prefix + portName;
}

// Each handle is put back to its empty value, so a partly built line can be released and a second
// call does nothing.
void WinLine::Release() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    for (HANDLE *event : {&io_, &notify_})
        if (*event) {
            CloseHandle(*event);
            *event = nullptr;
        }
}

void WinLine::UseTimeouts(const TComTimeouts &timeouts) {
    COMMTIMEOUTS wanted = CommTimeouts(timeouts);
    if (wanted == timeouts_)
        return;
    if (!SetCommTimeouts(handle_, &wanted))
        RaiseLastError(ComError::SetCommTimeouts);
    // Recorded only after the device accepted them, so a refused set is tried again next time.
    timeouts_ = wanted;
}

// Waits on the window's thread for an overlapped call to end, passing on the lights' changes
// meanwhile. False, with the call's error as the last error, when it failed.
bool WinLine::Finish(BOOL started, OVERLAPPED &overlapped, DWORD &count) {
    // ERROR_IO_PENDING means the call is under way; any other error means it never started.
    if (!started && GetLastError() != ERROR_IO_PENDING)
        return false;
    const HANDLE waits[2] = {overlapped.hEvent, notify_};
    // When both events are set the lower index is reported, so the end of the call wins and
    // notify_ stays set for the notifier.
    while (!started && WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        Notified();
    // Waits if need be, even after a failed wait above, because the system may still be using the
    // caller's buffer and OVERLAPPED.
    return GetOverlappedResult(handle_, &overlapped, &count, TRUE);
}
