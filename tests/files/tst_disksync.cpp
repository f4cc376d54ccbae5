// A file's flush to the disk off the writer's thread: the writer never waits for it, no request
// is left without a flush after it, and the end waits for the last one.

#include "DiskSync.h"

#include <QTest>
#include <atomic>
#include <future>

class TestDiskSync : public QObject {
    Q_OBJECT

private slots:
    void writerNeverWaitsForTheDisk();
    void endWaitsForTheLastFlush();
};

// The flush hangs on a disk that does not answer until the test lets it: requests made
// meanwhile return at once and are served by one more flush.
void TestDiskSync::writerNeverWaitsForTheDisk() {
    std::promise<void> diskAnswers;
    const std::shared_future<void> answered = diskAnswers.get_future().share();
    std::atomic<int> started{0};
    std::atomic<int> done{0};
    {
        DiskSync sync([&] {
            ++started;
            answered.wait();
            ++done;
        });
        sync.Request();
        QTRY_COMPARE(started.load(), 1);
        for (int i = 0; i < 3; ++i)
            sync.Request();
        QCOMPARE(done.load(), 0);
        diskAnswers.set_value();
        QTRY_COMPARE(done.load(), 2);
    }
    QCOMPARE(done.load(), 2);
}

void TestDiskSync::endWaitsForTheLastFlush() {
    std::atomic<int> flushed{0};
    {
        DiskSync sync([&] { ++flushed; });
        QTRY_COMPARE(flushed.load(), 0);
        sync.Request();
    }
    QCOMPARE(flushed.load(), 1);
    {
        DiskSync idle([&] { ++flushed; });
    }
    QCOMPARE(flushed.load(), 1);
}

QTEST_GUILESS_MAIN(TestDiskSync)
#include "tst_disksync.moc"
