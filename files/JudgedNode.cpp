/*
 * Checks a held node's status, then reopens it through /proc; `node` itself is never closed here.
 */
#include "JudgedNode.h"

#include <QByteArray>
#include <fcntl.h>

int OpenJudgedNode(int node, int flags, const std::function<void(const struct stat &)> &judge) {
    struct stat status {};
    if (fstat(node, &status) != 0)
        return -1;
    judge(status);
    const QByteArray same = "/proc/self/fd/" + QByteArray::number(node);
    return open(same.constData(), flags);
}
