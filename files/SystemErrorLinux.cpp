/*
 * Copies strerror's text, which a later call may overwrite, into a QString.
 */
#include "SystemError.h"

#include <cstring>

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
