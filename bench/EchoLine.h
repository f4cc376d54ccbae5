#pragma once

#include <QString>
#include <thread>

// An instant far end: a pseudo-terminal whose master side sends back every character at once,
// on a thread of its own. The slave stays open inside, so the port may be opened and closed.
class EchoLine {
public:
    EchoLine();
    ~EchoLine();
    EchoLine(const EchoLine &) = delete;
    EchoLine &operator=(const EchoLine &) = delete;
    QString Path() const { return path_; }

private:
    void Run();
    int master_ = -1;
    int slave_ = -1;
    int stopFd_ = -1;
    QString path_;
    std::thread thread_;
};
