#pragma once

// The tests' second account: root's tests act as it for a while, to see what another member of
// a shared folder can do.

#include <QTest>
#include <sys/types.h>
#include <unistd.h>

// The other account of a shared folder: another user, in the folder's group.
constexpr uid_t MemberUid = 65534;
constexpr gid_t MemberGid = 65534;

template <typename Action> void AsMember(Action action) {
    QVERIFY(setegid(MemberGid) == 0);
    QVERIFY(seteuid(MemberUid) == 0);
    action();
    QVERIFY(seteuid(0) == 0);
    QVERIFY(setegid(0) == 0);
}
