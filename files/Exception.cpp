/*
 * Keeps the message twice: for what() and for Message().
 */
#include "Exception.h"

Exception::Exception(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message) {}
