#pragma once

// Whole files, read and written by the tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// What the file holds; empty when it cannot be read.
inline QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the file hold `bytes` and nothing else.
inline void Put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
