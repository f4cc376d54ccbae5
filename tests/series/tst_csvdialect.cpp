// A series' CSV file in its two forms, on its own: the bytes of a row, what the reader and
// Python's csv module read back from them, the header of a new file and the refusals of a file
// that a series may not append to.

#include "CsvColumns.h"
#include "CsvDialect.h"
#include "CsvFile.h"
#include "Exception.h"
#include "SeriesCsv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

using Kind = CsvDialect::Kind;

QString Python() {
    return QStringLiteral("/usr/bin/python3");
}

// The rows of the file at `path` as Python's csv module reads them, in the settings that its
// users give it for each form.
QList<QStringList> PythonRows(const QString &path, Kind kind) {
    const QString script = QStringLiteral(R"(import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))
)");
    QProcess python;
    python.start(Python(), {"-c", script, path, kind == Kind::Spreadsheet ? ";" : ","});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {{"python failed: " + QString::fromUtf8(python.readAllStandardError())}};
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        rows << row.toVariant().toStringList();
    return rows;
}

// The rows as the series' own reader gives them, each field out of its quotes.
QList<QStringList> ReaderRows(const QByteArray &bytes) {
    QList<QStringList> rows;
    CsvDialect::Reader reader(bytes);
    while (reader.Next(100)) {
        QStringList row;
        for (QByteArrayView field : reader.Fields())
            row << QString::fromUtf8(CsvDialect::Unquoted(field));
        rows << row;
    }
    return rows;
}

QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void Put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// How a program names the choice of the form, for the message that refuses another form's file.
const QString FormChoice = QStringLiteral("--tableur ou non");

// A moment of a zone an hour and a half behind UTC, with milliseconds, for the time columns.
QDateTime Moment() {
    return QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9, 7), QTimeZone(-(5 * 3600 + 30 * 60)));
}

} // namespace

class TestCsvDialect : public QObject {
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void numbersAndTimes_data();
    void numbersAndTimes();
    void seriesFileHeaderAndRow_data();
    void seriesFileHeaderAndRow();
    void appending_data();
    void appending();
};

void TestCsvDialect::line_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("bytes"); // the line as written
    QTest::addColumn<QStringList>("read"); // the fields that a reader gets back
    const int rfc = int(Kind::Rfc4180), sheet = int(Kind::Spreadsheet);
    const QStringList plain = {"ok", "12.5", "reçu €"};
    QTest::newRow("RFC 4180 plain")
        << rfc << plain << QByteArray("ok,12.5,re\xC3\xA7u \xE2\x82\xAC\r\n") << plain;
    QTest::newRow("spreadsheet plain")
        << sheet << plain << QByteArray("ok;12.5;re\xC3\xA7u \xE2\x82\xAC\r\n") << plain;
    QTest::newRow("RFC 4180 empty fields")
        << rfc << QStringList{"", "", ""} << QByteArray(",,\r\n") << QStringList{"", "", ""};
    QTest::newRow("spreadsheet empty fields")
        << sheet << QStringList{"", ""} << QByteArray(";\r\n") << QStringList{"", ""};
    // Either separator is quoted in either form.
    const QStringList separators = {"1,5", "a;b"};
    QTest::newRow("RFC 4180 separators")
        << rfc << separators << QByteArray("\"1,5\",\"a;b\"\r\n") << separators;
    QTest::newRow("spreadsheet separators")
        << sheet << separators << QByteArray("\"1,5\";\"a;b\"\r\n") << separators;
    const QStringList hostile = {"dit \"oui\"", "\"", "deux\r\nlignes", "cr\rseul", "lf\nseul"};
    QTest::newRow("RFC 4180 quotes and line ends")
        << rfc << hostile
        << QByteArray("\"dit \"\"oui\"\"\",\"\"\"\",\"deux\r\nlignes\",\"cr\rseul\","
                      "\"lf\nseul\"\r\n")
        << hostile;
    QTest::newRow("spreadsheet quotes and line ends")
        << sheet << hostile
        << QByteArray("\"dit \"\"oui\"\"\";\"\"\"\";\"deux\r\nlignes\";\"cr\rseul\";"
                      "\"lf\nseul\"\r\n")
        << hostile;
    // A spreadsheet would run these as formulas: typed text there starts with an apostrophe.
    const QStringList formulas = {"=1+1", "+33", "-2", "@SOMME(A1)", "a=b", "=A1;B1"};
    QTest::newRow("RFC 4180 leaves formulas")
        << rfc << formulas << QByteArray("=1+1,+33,-2,@SOMME(A1),a=b,\"=A1;B1\"\r\n") << formulas;
    QTest::newRow("spreadsheet neutralises formulas")
        << sheet << formulas << QByteArray("'=1+1;'+33;'-2;'@SOMME(A1);a=b;\"'=A1;B1\"\r\n")
        << QStringList{"'=1+1", "'+33", "'-2", "'@SOMME(A1)", "a=b", "'=A1;B1"};
    QTest::newRow("spreadsheet formula with a quote")
        << sheet << QStringList{"=\"x\""} << QByteArray("\"'=\"\"x\"\"\"\r\n")
        << QStringList{"'=\"x\""};
}

// The line's bytes; read back under a header, in the file's form, by the series' reader and by
// Python's csv module.
void TestCsvDialect::line() {
    QFETCH(int, kind);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, read);
    const CsvDialect dialect{Kind(kind)};
    QCOMPARE(dialect.Line(fields), bytes);

    QStringList header;
    for (qsizetype i = 0; i < fields.size(); ++i)
        header << QStringLiteral("colonne %1").arg(i);
    const QByteArray file = dialect.Start() + dialect.Line(header) + bytes;
    const QList<QStringList> expected = {header, read};
    QCOMPARE(ReaderRows(file), expected);
    QTemporaryDir dir;
    Put(dir.filePath("ligne.csv"), file);
    QCOMPARE(PythonRows(dir.filePath("ligne.csv"), Kind(kind)), expected);
}

void TestCsvDialect::numbersAndTimes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QStringList>("seconds"); // of 12034, 0 and 5 ms
    QTest::addColumn<QString>("time");
    QTest::newRow("RFC 4180") << int(Kind::Rfc4180) << QByteArray()
                              << QStringList{"12.034", "0.000", "0.005"}
                              << "2026-03-01T14:05:09.007";
    QTest::newRow("spreadsheet") << int(Kind::Spreadsheet) << QByteArray("\xEF\xBB\xBF")
                                 << QStringList{"12,034", "0,000", "0,005"}
                                 << "2026-03-01 14:05:09,007";
}

// The byte-order mark, the decimal separator and the time of each form; the zone, its own
// column, the same in both; numbers of either form read back.
void TestCsvDialect::numbersAndTimes() {
    QFETCH(int, kind);
    QFETCH(QByteArray, start);
    QFETCH(QStringList, seconds);
    QFETCH(QString, time);
    const CsvDialect dialect{Kind(kind)};
    QCOMPARE(dialect.Start(), start);
    QCOMPARE((QStringList{dialect.Seconds(12034), dialect.Seconds(0), dialect.Seconds(5)}),
             seconds);
    QCOMPARE(dialect.Time(Moment()), time);
    QCOMPARE(CsvDialect::Zone(Moment()), "UTC-05:30");
    QCOMPARE(CsvDialect::Zone(Moment().toOffsetFromUtc(3600)), "UTC+01:00");
    QCOMPARE(CsvDialect::Zone(Moment().toUTC()), "UTC+00:00");
    QCOMPARE(CsvDialect::Number(seconds.first().toUtf8()).value_or(-1), 12.034);
    QCOMPARE(CsvDialect::Number("\"" + seconds.first().toUtf8() + "\"").value_or(-1), 12.034);
    for (const QByteArray &other : {QByteArray("douze"), QByteArray(""), QByteArray("inf"),
                                    QByteArray("nan"), QByteArray("1e999")})
        QVERIFY2(!CsvDialect::Number(other), other.constData());
}

void TestCsvDialect::seriesFileHeaderAndRow_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("time");
    QTest::newRow("RFC 4180") << int(Kind::Rfc4180) << "1.500"
                              << "2026-03-01T14:05:09.007";
    QTest::newRow("spreadsheet") << int(Kind::Spreadsheet) << "1,500"
                                 << "2026-03-01 14:05:09,007";
}

// A new file: its header, with the run's column last, then each row as it comes, read by
// Python's csv module as its columns.
void TestCsvDialect::seriesFileHeaderAndRow() {
    QFETCH(int, kind);
    QFETCH(QString, seconds);
    QFETCH(QString, time);
    QTemporaryDir dir;
    const QString path = dir.filePath("serie.csv");
    const QStringList header = SeriesCsv::Header(ExchangeId::EchoTest);
    QCOMPARE(header.first(), CsvColumns::Slot);
    QCOMPARE(header.last(), CsvColumns::Run);
    QVERIFY(header.contains(CsvColumns::Zone));
    {
        SeriesCsv csv(path, Kind(kind), CsvFile::Existing::Refuse, ExchangeId::EchoTest,
                      "echo, \"deux\"", Moment(), FormChoice);
        SeriesRow row;
        row.slot = 3;
        row.elapsedMs = 1500;
        row.time = Moment();
        row.result = ExchangeText::Result::NoEcho;
        row.sent = "?";
        row.received = "=;x";
        row.discarded = 2;
        csv.Row(row);
    }
    const CsvDialect dialect{Kind(kind)};
    QVERIFY(Contents(path).startsWith(dialect.Start() + dialect.Line(header)));
    QVERIFY(Contents(path).endsWith("\r\n"));
    const QString received = kind == int(Kind::Spreadsheet) ? "'=;x" : "=;x";
    QStringList row = {
        "3",         seconds,          time,
        "UTC-05:30", "echo, \"deux\"", ExchangeText::Name(ExchangeText::Result::NoEcho)};
    row << QStringList(header.size() - 10) << "?" << received << "2" << time;
    const QList<QStringList> expected = {header, row};
    QCOMPARE(PythonRows(path, Kind(kind)), expected);
    QCOMPARE(ReaderRows(Contents(path)), expected);

    // One more run, appended: its rows under the same header.
    SeriesCsv(path, Kind(kind), CsvFile::Existing::Append, ExchangeId::EchoTest, "echo", Moment(),
              FormChoice)
        .Row(SeriesRow{});
    QCOMPARE(PythonRows(path, Kind(kind)).size(), 3);
    QCOMPARE(PythonRows(path, Kind(kind)).first(), header);
}

void TestCsvDialect::appending_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("before"); // what the file holds: see appending()
    QTest::addColumn<int>("existing");
    QTest::addColumn<QString>("error"); // empty: the row is appended
    const QString otherHeader = "son en-tête n'est pas celui de cette série (même commande, même "
                                "forme, " +
                                FormChoice + ") ; rien n'y a été ajouté";
    const int rfc = int(Kind::Rfc4180), sheet = int(Kind::Spreadsheet);
    const int append = int(CsvFile::Existing::Append), refuse = int(CsvFile::Existing::Refuse);
    QTest::newRow("same form, same exchange") << rfc << "same" << append << QString();
    QTest::newRow("rows with quoted line ends") << sheet << "long" << append << QString();
    QTest::newRow("older form without the run's column") << sheet << "older" << append << QString();
    QTest::newRow("spreadsheet file, RFC 4180 series")
        << rfc << "other form" << append << otherHeader;
    QTest::newRow("RFC 4180 file, spreadsheet series")
        << sheet << "other form" << append << otherHeader;
    QTest::newRow("another exchange's file") << rfc << "other exchange" << append << otherHeader;
    QTest::newRow("not a series' file") << sheet << "text" << append << otherHeader;
    const QString cut = "il ne finit pas par une ligne entière ; rien n'y a été ajouté";
    QTest::newRow("last row cut") << rfc << "cut" << append << cut;
    QTest::newRow("last row cut after a quoted line end")
        << sheet << "cut in quotes" << append << cut;
    QTest::newRow("file with rows, neither option")
        << rfc << "same" << refuse
        << "le fichier n'est pas vide ; --ajouter pour y ajouter les lignes, --remplacer pour le "
           "remplacer";
    QTest::newRow("empty file, neither option") << sheet << "empty" << refuse << QString();
}

// A series appends to a file only under its own header, after a whole row; a refused file is
// left as it was.
void TestCsvDialect::appending() {
    QFETCH(int, kind);
    QFETCH(QString, before);
    QFETCH(int, existing);
    QFETCH(QString, error);
    const CsvDialect dialect{Kind(kind)};
    const CsvDialect otherForm{kind == int(Kind::Rfc4180) ? Kind::Spreadsheet : Kind::Rfc4180};
    const QStringList header = SeriesCsv::Header(ExchangeId::EchoTest);
    // The run's column is the newer form's only.
    const QStringList fileHeader = before == "older" ? header.mid(0, header.size() - 1) : header;
    const QByteArray row = dialect.Line(QStringList(fileHeader.size(), "x"));
    // Rows whose quotes span the pieces in which a file is read.
    const int quotedRows = before == "long" || before == "cut in quotes" ? 5000 : 0;
    const QByteArray quoted =
        dialect.Line(QStringList(fileHeader.size(), "dit \"oui\"\r\n")).repeated(quotedRows);
    QByteArray bytes;
    if (before == "same" || before == "cut" || before == "older" || before == "long")
        bytes = dialect.Start() + dialect.Line(fileHeader) + quoted + row;
    if (before == "cut")
        bytes.chop(2);
    if (before == "cut in quotes") {
        bytes = dialect.Start() + dialect.Line(header) + quoted +
                dialect.Line(QStringList(header.size() - 1, "x") << "deux\r\nlignes");
        bytes.truncate(bytes.lastIndexOf("lignes"));
    }
    if (before == "other form")
        bytes = otherForm.Start() + otherForm.Line(header) + row;
    if (before == "other exchange")
        bytes = dialect.Start() + dialect.Line(SeriesCsv::Header(ExchangeId::Clock)) + row;
    if (before == "text")
        bytes = "des notes\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("serie.csv");
    Put(path, bytes);

    QString why;
    try {
        SeriesCsv(path, Kind(kind), CsvFile::Existing(existing), ExchangeId::EchoTest, "echo",
                  Moment(), FormChoice)
            .Row(SeriesRow{});
    } catch (const Exception &raised) {
        why = raised.Message();
    }
    QCOMPARE(why, error.isEmpty() ? QString() : path + " : " + error);
    if (!error.isEmpty()) {
        QCOMPARE(Contents(path), bytes);
        return;
    }
    QVERIFY(Contents(path).startsWith(bytes));
    const QList<QStringList> rows = PythonRows(path, Kind(kind));
    QCOMPARE(rows.size(), (bytes.isEmpty() ? 2 : 3) + quotedRows);
    QCOMPARE(rows.first(), fileHeader);
    for (const QStringList &read : rows)
        QCOMPARE(read.size(), fileHeader.size());
}

QTEST_GUILESS_MAIN(TestCsvDialect)
#include "tst_csvdialect.moc"
