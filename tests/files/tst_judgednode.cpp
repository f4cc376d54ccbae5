// A node opened only once judged: what is opened is what was judged, whatever happens to its
// name while it is judged, and a node that the judge refuses is never opened at all, as the
// system itself sees it (inotify's open events).

#include "JudgedNode.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor of the test's, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

void Put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What the name change does to `name` while its node is judged.
enum class Meanwhile { Nothing, ReplacedByAnotherFile, Removed, FolderRenamed };

// Opens that are not path-only, on the node at `path`, that inotify reported since the watch.
class OpenEvents {
public:
    explicit OpenEvents(const QString &path)
        : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch_(inotify_add_watch(inotify_.Get(), QFile::encodeName(path).constData(), IN_OPEN)) {}
    bool Watching() const { return watch_ >= 0; }
    int Count() const {
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        for (ssize_t n; (n = read(inotify_.Get(), buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                count += (event->mask & IN_OPEN) != 0;
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    }

private:
    Fd inotify_;
    int watch_;
};

} // namespace

Q_DECLARE_METATYPE(Meanwhile)

class TestJudgedNode : public QObject {
    Q_OBJECT

private slots:
    void openedNodeIsTheJudgedOne_data();
    void openedNodeIsTheJudgedOne();
    void refusedNodeIsNeverOpened_data();
    void refusedNodeIsNeverOpened();
};

void TestJudgedNode::openedNodeIsTheJudgedOne_data() {
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::newRow("name kept") << Meanwhile::Nothing;
    QTest::newRow("another file renamed over the name") << Meanwhile::ReplacedByAnotherFile;
    QTest::newRow("name removed") << Meanwhile::Removed;
    QTest::newRow("folder renamed") << Meanwhile::FolderRenamed;
}

void TestJudgedNode::openedNodeIsTheJudgedOne() {
    QFETCH(Meanwhile, meanwhile);
    const QTemporaryDir dir;
    QVERIFY(QDir().mkdir(dir.filePath("folder")));
    const QString path = dir.filePath("folder/node");
    Put(path, "judged");
    Put(dir.filePath("other"), "other");
    const Fd node(open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC));
    QVERIFY(node.Get() >= 0);
    struct stat judged {};
    const Fd opened(
        OpenJudgedNode(node.Get(), O_RDONLY | O_CLOEXEC, [&](const struct stat &status) {
            judged = status;
            const QByteArray name = QFile::encodeName(path);
            switch (meanwhile) {
            case Meanwhile::Nothing:
                break;
            case Meanwhile::ReplacedByAnotherFile:
                QVERIFY(rename(QFile::encodeName(dir.filePath("other")).constData(), name) == 0);
                break;
            case Meanwhile::Removed:
                QVERIFY(unlink(name.constData()) == 0);
                break;
            case Meanwhile::FolderRenamed:
                QVERIFY(rename(QFile::encodeName(dir.filePath("folder")).constData(),
                               QFile::encodeName(dir.filePath("moved")).constData()) == 0);
                break;
            }
        }));
    QVERIFY2(opened.Get() >= 0, strerror(errno));
    struct stat status {};
    QVERIFY(fstat(opened.Get(), &status) == 0);
    QCOMPARE(status.st_ino, judged.st_ino);
    QCOMPARE(status.st_dev, judged.st_dev);
    char bytes[16] = {};
    QCOMPARE(read(opened.Get(), bytes, sizeof bytes), ssize_t(6));
    QCOMPARE(QByteArray(bytes), QByteArray("judged"));
}

void TestJudgedNode::refusedNodeIsNeverOpened_data() {
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("opens");
    // The accepted node's one open tells that the watch sees opens through the descriptor.
    QTest::newRow("accepted") << true << 1;
    QTest::newRow("refused") << false << 0;
}

void TestJudgedNode::refusedNodeIsNeverOpened() {
    QFETCH(bool, accepted);
    QFETCH(int, opens);
    const QTemporaryDir dir;
    // A named pipe without a writer: opening it for reading without blocking succeeds at once,
    // as a device's open may do what cannot be taken back.
    const QString path = dir.filePath("pipe");
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    const OpenEvents events(path);
    QVERIFY(events.Watching());
    const Fd node(open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC));
    QVERIFY(node.Get() >= 0);
    bool judged = false;
    int fd = -1;
    try {
        fd = OpenJudgedNode(node.Get(), O_RDONLY | O_NONBLOCK | O_CLOEXEC,
                            [&](const struct stat &status) {
                                judged = S_ISFIFO(status.st_mode);
                                if (!accepted)
                                    throw std::runtime_error("refused");
                            });
    } catch (const std::runtime_error &) {
        QVERIFY(!accepted);
    }
    const Fd opened(fd);
    QVERIFY(judged);
    QCOMPARE(opened.Get() >= 0, accepted);
    QCOMPARE(events.Count(), opens);
}

QTEST_GUILESS_MAIN(TestJudgedNode)
#include "tst_judgednode.moc"
