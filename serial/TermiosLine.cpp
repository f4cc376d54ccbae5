#include "TermiosLine.h"

#include "ArbitraryBaud.h"
#include "EComPort.h"
#include "JudgedNode.h"
#include "KeptSettings.h"
#include "LineWatcher.h"

#include <QRegularExpression>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <linux/major.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

tcflag_t DataBitsFlag(TDataBits bits) {
    switch (bits) {
    case TDataBits::dbFive:
        return CS5;
    case TDataBits::dbSix:
        return CS6;
    case TDataBits::dbSeven:
        return CS7;
    case TDataBits::dbEight:
        break;
    }
    return CS8;
}

tcflag_t ParityFlags(TParityBits parity) {
    switch (parity) {
    case TParityBits::prNone:
        break;
    case TParityBits::prOdd:
        return PARENB | PARODD;
    case TParityBits::prEven:
        return PARENB;
    case TParityBits::prMark:
        return PARENB | PARODD | CMSPAR;
    case TParityBits::prSpace:
        return PARENB | CMSPAR;
    }
    return 0;
}

// One flag for both directions of the RTS/CTS handshake on this system.
bool HandshakeOn(const TComFlowControl &flow) {
    return flow.OutCTSFlow || flow.ControlRTSHandshake;
}

void FillTermios(termios &tio, const TComSettings &s) {
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | DataBitsFlag(s.DataBits) | ParityFlags(s.Parity);
    // 1.5 stop bits exist only with 5 data bits, where the driver gives them for CSTOPB.
    if (s.StopBits != TStopBits::sbOneStopBit)
        tio.c_cflag |= CSTOPB;
    if (HandshakeOn(s.FlowControl))
        tio.c_cflag |= CRTSCTS;
    // No input parity check: the line discipline would put a NUL (or, with PARMRK, a three-byte
    // mark that the counts of waiting characters include) in place of a byte with a parity or
    // framing error. Unchecked, the byte arrives as it came, and a break as one NUL.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | PARMRK | INPCK | ISTRIP | IGNBRK | BRKINT);
    if (s.FlowControl.XonXoffOut)
        tio.c_iflag |= IXON;
    if (s.FlowControl.XonXoffIn)
        tio.c_iflag |= IXOFF;
    // The descriptor is non-blocking and the time-outs are ours, measured with poll(). VMIN 1
    // makes an empty read say EAGAIN, so that a read of nothing means a vanished device.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

LineModes ModesOf(const termios &tio) {
    LineModes modes;
    modes.iflag = tio.c_iflag;
    modes.oflag = tio.c_oflag;
    modes.cflag = tio.c_cflag;
    modes.lflag = tio.c_lflag;
    modes.line = tio.c_line;
    std::copy_n(tio.c_cc, sizeof modes.cc, modes.cc);
    return modes;
}

int RemainingMs(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    // Rounded up so that a wait never ends before its deadline.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

Clock::time_point After(Clock::time_point from, long long ms) {
    return from + std::chrono::milliseconds(ms);
}

// Waits until `fd` is ready for `events` or `ms` pass; runs `onWake` when `wakeFd` fires.
// Returns the revents of `fd`.
short WaitFor(int fd, short events, int ms, int wakeFd, const TermiosLine::WakeHandler &onWake) {
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    const int ready = poll(fds, count, ms);
    if (ready < 0)
        return 0; // EINTR: the caller loops on its own deadline
    if (count == 2 && (fds[1].revents & POLLIN) && onWake)
        onWake();
    return fds[0].revents;
}

// A terminal with a driver behind it, as the kernel lists it: a UART, a USB adapter, a modem.
// Consoles, virtual terminals and pseudo-terminals have none; other devices are no terminal.
bool IsSerialDevice(dev_t device) {
    const QByteArray node = QByteArray("/sys/dev/char/") + QByteArray::number(major(device)) + ':' +
                            QByteArray::number(minor(device));
    if (access((node + "/device").constData(), F_OK) != 0)
        return false;
    char subsystem[PATH_MAX];
    const ssize_t n = readlink((node + "/subsystem").constData(), subsystem, sizeof subsystem);
    return n > 0 && QByteArray(subsystem, n).endsWith("/tty");
}

bool HasFrame(int fd) {
    struct stat node {};
    return fstat(fd, &node) == 0 && IsSerialDevice(node.st_rdev);
}

// The far end of a pseudo-terminal that this account opened, as the simulated board's is.
bool IsOwnPseudoTerminal(const struct stat &node) {
    const unsigned int group = major(node.st_rdev);
    return group >= UNIX98_PTY_SLAVE_MAJOR &&
           group < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT && node.st_uid == geteuid();
}

// A path-only descriptor, closed when it goes out of scope.
class PathDescriptor {
public:
    explicit PathDescriptor(const QString &path)
        : fd_(open(path.toLocal8Bit().constData(), O_PATH | O_CLOEXEC)) {}
    ~PathDescriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    PathDescriptor(const PathDescriptor &) = delete;
    PathDescriptor &operator=(const PathDescriptor &) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Opens the device that `path` leads to for reading and writing, once judged (JudgedNode.h): a
// name renamed in between cannot swap the device, and a refused device is never opened.
int OpenJudged(const QString &path, PortOrigin origin) {
    const PathDescriptor node(path);
    if (node.Fd() < 0)
        RaiseComError(ComError::OpenFailed, errno);
    const int fd = OpenJudgedNode(
        node.Fd(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, [&](const struct stat &info) {
            // Only character devices are opened: a FIFO or a regular file is no serial port.
            if (!S_ISCHR(info.st_mode))
                RaiseComError(ComError::OpenFailed, ENOTTY);
            if (origin == PortOrigin::SettingsFile && !TermiosLine::MayOpenFromSettingsFile(info))
                throw EComPort(ComError::PortRefused, EPERM).WithPort(path);
        });
    if (fd < 0)
        RaiseComError(ComError::OpenFailed, errno);
    return fd;
}

} // namespace

std::unique_ptr<SerialLine> SerialLine::Open(const QString &portName, const TComSettings &settings,
                                             PortOrigin origin, LightsChanged changed) {
    auto line = std::make_unique<TermiosLine>(TermiosLine::DevicePath(portName), settings, origin);
    line->Watch(std::move(changed));
    return line;
}

int SerialLine::NotOpenError() {
    return EBADF;
}

TermiosLine::TermiosLine(const QString &path, const TComSettings &settings, PortOrigin origin) {
    OpenExclusive(path, origin);
    try {
        Apply(settings);
    } catch (...) {
        Release();
        throw;
    }
}

TermiosLine::~TermiosLine() {
    watcher_.reset();
    notifier_.reset();
    if (notifyFd_ >= 0)
        close(notifyFd_);
    Release();
}

void TermiosLine::Watch(LightsChanged changed) {
    changed_ = std::move(changed);
    notifyFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (notifyFd_ < 0)
        RaiseComError(ComError::OpenFailed, errno);
    watcher_ = std::make_unique<LineWatcher>(*this, fd_, notifyFd_);
    notifier_ = std::make_unique<QSocketNotifier>(notifyFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Notified(); });
}

void TermiosLine::Notified() {
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = read(notifyFd_, &value, sizeof value);
    if (changed_)
        changed_();
}

void TermiosLine::Apply(const TComSettings &settings) {
    if (!FrameIsValid(settings.DataBits, settings.StopBits))
        RaiseComError(ComError::SetCommState, InvalidFrameError);
    termios tio{};
    LineModes before;
    int beforeRate = 0;
    if (tcgetattr(fd_, &tio) != 0 || GetModesAndBaud(fd_, before, beforeRate) != 0)
        RaiseComError(ComError::SetCommState, errno);
    FillTermios(tio, settings);
    const int rate = settings.EffectiveBaudRate();
    if (rate <= 0)
        RaiseComError(ComError::SetCommState, EINVAL);
    const LineModes asked = ModesOf(tio);
    if (SetModesAndBaud(fd_, asked, rate) != 0)
        RaiseComError(ComError::SetCommState, errno);
    // A driver that cannot give a setting keeps another and says nothing, where Windows' refuses
    // the whole call: the line is read back, and put back as it was when anything differs.
    LineModes kept;
    int keptRate = 0;
    if (GetModesAndBaud(fd_, kept, keptRate) != 0)
        RaiseComError(ComError::SetCommState, errno);
    const QString otherwise = KeptOtherwise(asked, rate, kept, keptRate, HasFrame(fd_));
    if (!otherwise.isEmpty()) {
        SetModesAndBaud(fd_, before, beforeRate);
        // Windows' number for any setting its driver refuses, a rate as a frame.
        throw EComPort(ComError::SetCommState, InvalidFrameError,
                       QStringLiteral("réglages gardés par le pilote : ") + otherwise);
    }
    // A pseudo-terminal has no modem lines and refuses, harmlessly.
    ModemLines lines = ModemLinesFor(settings.FlowControl);
    ioctl(fd_, TIOCMBIC, &lines.drop);
    if (lines.raise)
        ioctl(fd_, TIOCMBIS, &lines.raise);
}

int TermiosLine::Write(const QByteArray &data, const TComTimeouts &timeouts) {
    watcher_->WriteStarted();
    changed_();
    const int written = Write(data, timeouts, notifyFd_, [this] { Notified(); });
    if (watcher_->WriteFinished())
        changed_();
    return written;
}

QByteArray TermiosLine::Read(int count, const TComTimeouts &timeouts) {
    QByteArray text = Read(count, timeouts, notifyFd_, [this] { Notified(); });
    if (watcher_->ReadFinished())
        changed_();
    return text;
}

int TermiosLine::InputCount() const {
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0)
        RaiseComError(ComError::ClearCommError, errno);
    return waiting;
}

int TermiosLine::OutputCount() const {
    int pending = 0;
    if (ioctl(fd_, TIOCOUTQ, &pending) != 0)
        return 0;
    return pending;
}

void TermiosLine::Purge() {
    if (tcflush(fd_, TCIOFLUSH) != 0 && errno != EIO && errno != ENXIO && errno != ENODEV)
        RaiseComError(ComError::PurgeFailed, errno);
}

bool TermiosLine::Rx() const {
    return watcher_ && watcher_->Rx();
}

bool TermiosLine::Tx() const {
    return watcher_ && watcher_->Tx();
}

QString TermiosLine::DevicePath(const QString &portName) {
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto match = com.match(portName);
    if (match.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

void TermiosLine::Release() {
    if (fd_ < 0)
        return;
    // The exclusive flag belongs to the terminal, not to this descriptor: clear it for the
    // next opener.
    ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
}

void TermiosLine::OpenExclusive(const QString &path, PortOrigin origin) {
    fd_ = OpenJudged(path, origin);
    // TIOCEXCL keeps other users out, but not root: the lock covers that case.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        Release();
        RaiseComError(ComError::OpenFailed, error);
    }
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) {
        const int error = errno;
        Release();
        RaiseComError(ComError::OpenFailed, error);
    }
    ioctl(fd_, TIOCEXCL);
}

TermiosLine::ModemLines TermiosLine::ModemLinesFor(const TComFlowControl &flow) {
    if (HandshakeOn(flow))
        return {TIOCM_DTR, TIOCM_RTS};
    return {TIOCM_DTR | TIOCM_RTS, 0};
}

int TermiosLine::Write(const QByteArray &data, const TComTimeouts &timeouts, int wakeFd,
                       const WakeHandler &onWake) {
    const auto deadline = After(Clock::now(), 1LL * timeouts.WriteTotalMultiplier * data.size() +
                                                  timeouts.WriteTotalConstant);
    int written = 0;
    while (written < data.size()) {
        const ssize_t n = write(fd_, data.constData() + written, data.size() - written);
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            RaiseComError(ComError::WriteFailed, errno);
        const int wait = RemainingMs(deadline);
        if (wait == 0)
            break;
        WaitFor(fd_, POLLOUT, wait, wakeFd, onWake);
    }
    return written;
}

QByteArray TermiosLine::Read(int count, const TComTimeouts &timeouts, int wakeFd,
                             const WakeHandler &onWake) {
    QByteArray text;
    if (count <= 0)
        return text;
    text.resize(count);
    const auto start = Clock::now();
    const bool totalLimit = timeouts.ReadTotalMultiplier > 0 || timeouts.ReadTotalConstant > 0;
    const auto totalDeadline =
        After(start, 1LL * timeouts.ReadTotalMultiplier * count + timeouts.ReadTotalConstant);
    Clock::time_point lastChar;
    int got = 0;
    short revents = 0;
    while (got < count) {
        const ssize_t n = read(fd_, text.data() + got, count - got);
        if (n > 0) {
            got += static_cast<int>(n);
            lastChar = Clock::now();
            continue;
        }
        if (const int fault = ReadFault(n, errno, revents))
            RaiseComError(ComError::ReadFailed, fault);
        auto deadline = totalLimit ? totalDeadline : Clock::time_point::max();
        if (got > 0 && timeouts.ReadInterval > 0)
            deadline = std::min(deadline, After(lastChar, timeouts.ReadInterval));
        const int wait = deadline == Clock::time_point::max() ? -1 : RemainingMs(deadline);
        if (wait == 0)
            break;
        revents = WaitFor(fd_, POLLIN, wait, wakeFd, onWake);
    }
    text.truncate(got);
    return text;
}

int TermiosLine::ReadFault(ssize_t result, int error, short revents) {
    // A terminal that reports data but yields none has lost its device.
    if (result == 0)
        return EIO;
    if (error == EINTR)
        return 0;
    if (error != EAGAIN)
        return error;
    // Nothing to read after the wait said the line failed: waiting again would only spin
    // until the deadline.
    if (revents & POLLNVAL)
        return EBADF;
    if (revents & (POLLERR | POLLHUP))
        return EIO;
    return 0;
}

bool TermiosLine::MayOpenFromSettingsFile(const struct stat &node) {
    return S_ISCHR(node.st_mode) && (IsSerialDevice(node.st_rdev) || IsOwnPseudoTerminal(node));
}
