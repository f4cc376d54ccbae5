#pragma once

#include <QString>
#include <stdexcept>

// The general error class: whatever a handler raises with it ends that handler and is shown in
// the standard error box; the program then carries on with the next event.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message);
    QString Message() const { return message_; }

private:
    QString message_;
};
