#pragma once

#include "CsvFile.h"
#include "SeriesEngine.h"
#include "SeriesRow.h"

#include <QMap>
#include <QWidget>
#include <memory>
#include <optional>

class ChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;
class SeriesChart;
class SeriesCsv;
class SeriesStepper;
class TForm1;
class WindowSeriesLink;

// "Série de mesures": a reading repeated at a fixed interval through the main window's port,
// its rows in a CSV file as velanor-cli writes them, the last ones in a table and all of them
// in a chart. One series at a time; it ends with whole rows when stopped, when either window
// closes, when the port is closed or fails, or when its file cannot be written.
class SeriesWindow : public QWidget, private SeriesObserver {
    Q_OBJECT

public:
    // The rows the table keeps, newest first.
    static constexpr int ShownRows = 200;
    // How long a note ("Graphique enregistré : …") stays in the status line of a running series.
    static constexpr int NoteMs = 4000;

    explicit SeriesWindow(TForm1 &form);
    ~SeriesWindow() override;

    bool Running() const { return engine_ != nullptr; }
    // Ends the series at its next step; the row under way is completed first.
    void Stop();

    // Controls, for the operator's tests.
    QComboBox *Reading;
    QSpinBox *Address;
    QSpinBox *Interval; // seconds
    QCheckBox *Limited;
    QTimeEdit *Duration;
    QLineEdit *CsvPath;
    QPushButton *Browse;
    QComboBox *Dialect;
    QPushButton *StartButton, *StopButton, *SaveChartButton;
    QCheckBox *PauseDisplay;
    QLabel *Counts;
    QTableWidget *Rows;
    ChartView *ChartArea;
    QLabel *Status;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Build();
    QWidget *BuildSettings();
    QWidget *BuildButtons();
    void Wire();
    void ChooseCsv();
    void Start();
    void RunSeries(const QString &path, CsvFile::Existing existing);
    void Ended();
    void Raised(const QString &why);
    void EndNow();
    QList<int> Numbers() const;
    SeriesPlan Plan() const;
    QString RunningText() const; // the status line while the series runs
    std::optional<CsvFile::Existing> AskExisting(const QString &path);
    void Clear(ExchangeId exchange);
    void Row(const SeriesRow &row) override;
    void ShowRow(const SeriesRow &row);
    void ShowCounts();
    void Finish(SeriesEngine::End end, const QString &why);
    void Fail(const QString &message);
    void SetRunning(bool running);
    void ShowChart();
    void SaveChart();
    void SaveChartAs(const QString &path);
    void SaveChartNow(const QString &path);
    void SavePng(const QString &path);

    TForm1 &form_;
    QString command_;
    std::unique_ptr<WindowSeriesLink> link_;
    std::unique_ptr<SeriesChart> chart_;
    std::unique_ptr<SeriesCsv> csv_;
    std::unique_ptr<SeriesEngine> engine_;
    SeriesStepper *stepper_;
    QMap<int, qint64> counts_; // by ExchangeText::Result
    qint64 rows_ = 0;
    QString pendingPng_; // saved after the next row
};
