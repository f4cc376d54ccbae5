#pragma once

// The tests' second account: root's tests act as it for a while, to see what another member of
// a shared folder can do.

#include <QTest>
#include <sys/types.h>
#include <unistd.h>

// The other account of a shared folder: another user, in the folder's group; and a second
// member of that group, with files of its own that no one else may read.
constexpr uid_t MemberUid = 65534;
constexpr uid_t SecondUid = 65533;
constexpr gid_t MemberGid = 65534;

// Runs `action` as `uid`, in the folder's group, then as root again.
template <typename Action> void AsAccount(uid_t uid, Action action) {
    QVERIFY(setegid(MemberGid) == 0);
    QVERIFY(seteuid(uid) == 0);
    action();
    QVERIFY(seteuid(0) == 0);
    QVERIFY(setegid(0) == 0);
}

template <typename Action> void AsMember(Action action) {
    AsAccount(MemberUid, action);
}

template <typename Action> void AsSecondMember(Action action) {
    AsAccount(SecondUid, action);
}
