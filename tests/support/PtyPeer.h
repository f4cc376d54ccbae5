#pragma once

#include <QByteArray>
#include <QString>

// The far end of a pseudo-terminal, for tests of the serial layer on its own: the test writes
// and reads the master side directly. The slave stays open inside, so the port may be opened
// and closed freely.
class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    QString Path() const { return path_; }
    int Terminal() const { return slave_; } // for the line's modes, which every opener shares
    void Send(const QByteArray &bytes);
    QByteArray Receive(int waitMs = 200); // whatever arrives within `waitMs`
    void HangUp();                        // the device vanishes: both ends are closed

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};
