// A series' CSV file read back as its chart: the rows its writer wrote, of either form, under the
// title of its first row, and the rows it cannot read left out and told.

#include "CsvDialect.h"
#include "CsvFile.h"
#include "SeriesCsv.h"
#include "SeriesCsvReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

using Kind = CsvDialect::Kind;

constexpr int GoodRows = 3;

// A pressure series of GoodRows rows as the series writes it, started at 14:05:09.
void WriteSeries(const QString &path, Kind kind) {
    const QDateTime start(QDate(2026, 3, 1), QTime(14, 5, 9, 7), QTimeZone(3600));
    SeriesCsv csv(path, kind, CsvFile::Existing::Refuse, ExchangeId::Pressure, "pression", start,
                  QStringLiteral("--tableur ou non"));
    for (int slot = 0; slot < GoodRows; ++slot) {
        SeriesRow row;
        row.slot = slot;
        row.elapsedMs = slot * 1000;
        row.time = start.addSecs(slot);
        row.values = {QString::number(slot * 7), QString::number(200 - slot)};
        csv.Row(row);
    }
}

void Append(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What the messages tell of the short row "1,2,2026" at each of `lines`.
QStringList ShortRows(int first, int last) {
    QStringList told;
    for (int line = first; line <= last; ++line)
        told << QStringLiteral("ligne %1 illisible (3 champs au lieu de 12) : « 1,2,2026 »")
                    .arg(line);
    return told;
}

} // namespace

class TestSeriesCsvReader : public QObject {
    Q_OBJECT

private slots:
    void readsBackWhatTheSeriesWrote_data();
    void readsBackWhatTheSeriesWrote();
};

void TestSeriesCsvReader::readsBackWhatTheSeriesWrote_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("appended"); // lines after the series' rows
    QTest::addColumn<qint64>("leftOut");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("RFC 4180") << int(Kind::Rfc4180) << QByteArray() << qint64(0) << QStringList();
    QTest::newRow("spreadsheet") << int(Kind::Spreadsheet) << QByteArray() << qint64(0)
                                 << QStringList();
    QTest::newRow("a short row") << int(Kind::Rfc4180) << QByteArray("1,2,2026\r\n") << qint64(1)
                                 << ShortRows(5, 5);
    // Told legible, and cut short: 120 characters, the escape's four included, then "…".
    QTest::newRow("a long row with an escape")
        << int(Kind::Rfc4180) << "\x1b[31m" + QByteArray(300, 'x') + "\r\n"
        << qint64(1)
        << QStringList{QStringLiteral("ligne 5 illisible (1 champs au lieu de 12) : « \\x1B[31m") +
                       QString(112, QLatin1Char('x')) + QStringLiteral("… »")};
    QTest::newRow("fifteen short rows: the first ten told")
        << int(Kind::Rfc4180) << QByteArray("1,2,2026\r\n").repeated(15) << qint64(15)
        << ShortRows(5, 14);
}

void TestSeriesCsvReader::readsBackWhatTheSeriesWrote() {
    QFETCH(int, kind);
    QFETCH(QByteArray, appended);
    QFETCH(qint64, leftOut);
    QFETCH(QStringList, told);
    QTemporaryDir dir;
    const QString path = dir.filePath("série.csv");
    WriteSeries(path, Kind(kind));
    Append(path, appended);

    SeriesCsvReader::Skipped skipped;
    const Chart chart = SeriesCsvReader::Read(path, skipped);
    QCOMPARE(chart.Rows(), GoodRows);
    QVERIFY(QString::fromUtf8(chart.Svg()).contains("Série « pression » du 2026-03-01 14:05:09"));
    QCOMPARE(skipped.count, leftOut);
    QCOMPARE(skipped.first, told);
}

QTEST_GUILESS_MAIN(TestSeriesCsvReader)
#include "tst_seriescsvreader.moc"
