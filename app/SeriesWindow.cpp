/*
 * Lets the operator set up, run and watch a timed series of board readings, and keep it as CSV
 * rows and as a chart. Start() checks the port and the file, RunSeries() builds the link, the
 * chart and the engine with its observers, and the stepper then drives the engine from the event
 * loop. Row() takes each row into the table, the counts and the chart. A run ends through Ended()
 * or Raised(), which meet in Finish(). The link and the chart stay after the end, so that the
 * chart can still be saved.
 */
#include "SeriesWindow.h"

#include "Chart.h"
#include "ChartPainter.h"
#include "ChartView.h"
#include "CsvColumns.h"
#include "ErrorBox.h"
#include "Exception.h"
#include "ExchangeText.h"
#include "Legible.h"
#include "ReadingCommands.h"
#include "ScreenPlace.h"
#include "SeriesChart.h"
#include "SeriesCsv.h"
#include "SeriesStepper.h"
#include "Unit1.h"
#include "WindowSeriesLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

using ExchangeText::Result;

// What the operator picks from, in the words of the main window's modules.
QString ReadingLabel(ExchangeId exchange) {
    switch (exchange) {
    case ExchangeId::Pressure:
        return QStringLiteral("Pression (ronflement et pression)");
    case ExchangeId::Clock:
        return QStringLiteral("Heure de la carte");
    case ExchangeId::Slaves:
        return QStringLiteral("État des esclaves");
    case ExchangeId::Reception:
        return QStringLiteral("Octet reçu par l'infra-rouge");
    // An exchange without a case of its own is labelled as the storage reading, so a new reading
    // needs its case here.
    default:
        return QStringLiteral("Lecture du stockage à l'adresse");
    }
}

// A series without a duration runs until stopped: ten years, beyond any lab and well within
// the monotonic clock's nanoseconds.
constexpr qint64 UnlimitedMs = qint64(10) * 365 * 24 * 3600 * 1000;

} // namespace

SeriesWindow::SeriesWindow(TForm1 &form)
    : QWidget(&form, Qt::Window), form_(form), stepper_(new SeriesStepper(this)) {
    setObjectName(QStringLiteral("SeriesWindow"));
    setWindowTitle(QStringLiteral("Série de mesures"));
    // Build() comes first, as the other calls use its widgets. Wire() follows it, so that filling
    // the boxes calls no handler; the last two lines then set the states and headings that the
    // handlers would have set.
    Build();
    Wire();
    ScreenPlace::Keep(*this);
    SetRunning(false);
    Clear(ReadingCommands().at(Reading->currentIndex()).exchange);
}

// Defined here, where the types behind the smart pointers are complete, as their deletion
// requires.
SeriesWindow::~SeriesWindow() = default;

void SeriesWindow::Build() {
    ChartArea = new ChartView(this);
    ChartArea->setObjectName(QStringLiteral("ChartArea"));
    Counts = new QLabel(QStringLiteral("Aucune ligne."), this);
    Counts->setObjectName(QStringLiteral("Counts"));
    Counts->setWordWrap(true);
    // Four columns only until Clear() sets those of the chosen reading.
    Rows = new QTableWidget(0, 4, this);
    Rows->setObjectName(QStringLiteral("Rows"));
    Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rows->verticalHeader()->hide();
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setWordWrap(true);

    Rows->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Rows->setMinimumHeight(160);

    // The settings in a column, the chart beside them as wide as the window allows, the last
    // rows under the chart.
    auto *left = new QVBoxLayout;
    left->addWidget(BuildSettings());
    left->addWidget(BuildButtons());
    left->addWidget(Counts);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    // The chart gets three parts of the height to the table's two.
    right->addWidget(ChartArea, 3);
    right->addWidget(Rows, 2);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(top, 1);
    whole->addWidget(Status);
    resize(1100, 680);
}

QWidget *SeriesWindow::BuildSettings() {
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    Reading = new QComboBox(box);
    Reading->setObjectName(QStringLiteral("Reading"));
    // Items follow the order of ReadingCommands(), so the box's index is also the command's index
    // there; Plan(), Numbers() and RunSeries() rely on it.
    for (const ReadingCommand &command : ReadingCommands())
        Reading->addItem(ReadingLabel(command.exchange), command.name);
    Address = new QSpinBox(box);
    Address->setObjectName(QStringLiteral("Address"));
    // The range of an unsigned 16-bit number.
    Address->setRange(0, 65535);
    Interval = new QSpinBox(box);
    Interval->setObjectName(QStringLiteral("Interval"));
    // From one second to one day.
    Interval->setRange(1, 86400);
    Interval->setSuffix(QStringLiteral(" s"));
    Limited = new QCheckBox(QStringLiteral("&Durée :"), box);
    Limited->setObjectName(QStringLiteral("Limited"));
    Limited->setChecked(true);
    Duration = new QTimeEdit(QTime(0, 10), box);
    Duration->setObjectName(QStringLiteral("Duration"));
    Duration->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // A limited series thus lasts at least a second, never zero.
    Duration->setMinimumTime(QTime(0, 0, 1));
    CsvPath = new QLineEdit(box);
    CsvPath->setObjectName(QStringLiteral("CsvPath"));
    CsvPath->setPlaceholderText(QStringLiteral("aucun : les lignes ne sont pas enregistrées"));
    Browse = new QPushButton(QStringLiteral("&Parcourir…"), box);
    Browse->setObjectName(QStringLiteral("Browse"));
    auto *file = new QHBoxLayout;
    file->addWidget(CsvPath, 1);
    file->addWidget(Browse);
    Dialect = new QComboBox(box);
    Dialect->setObjectName(QStringLiteral("Dialect"));
    // The order counts: RunSeries() takes index 0 as the spreadsheet form and the other as RFC
    // 4180.
    Dialect->addItem(QStringLiteral("Tableur (point-virgule, virgule décimale)"));
    Dialect->addItem(QStringLiteral("Script (virgule, point décimal)"));
    form->addRow(QStringLiteral("&Lecture :"), Reading);
    form->addRow(QStringLiteral("Ad&resse :"), Address);
    form->addRow(QStringLiteral("&Intervalle :"), Interval);
    form->addRow(Limited, Duration);
    // The form gives no buddy to a label whose field is a layout, so it is set by hand; without it
    // the label's shortcut would not reach the path.
    auto *csvLabel = new QLabel(QStringLiteral("Fichier &CSV :"), box);
    csvLabel->setBuddy(CsvPath);
    form->addRow(csvLabel, file);
    form->addRow(QStringLiteral("&Forme :"), Dialect);
    return box;
}

QWidget *SeriesWindow::BuildButtons() {
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    StartButton = new QPushButton(QStringLiteral("Dé&marrer"), box);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StopButton = new QPushButton(QStringLiteral("&Arrêter"), box);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    SaveChartButton = new QPushButton(QStringLiteral("&Enregistrer le graphique…"), box);
    SaveChartButton->setObjectName(QStringLiteral("SaveChartButton"));
    PauseDisplay = new QCheckBox(QStringLiteral("Pa&use de l'affichage"), box);
    PauseDisplay->setObjectName(QStringLiteral("PauseDisplay"));
    auto *grid = new QGridLayout;
    grid->addWidget(StartButton, 0, 0);
    grid->addWidget(StopButton, 0, 1);
    grid->addWidget(SaveChartButton, 1, 0);
    grid->addWidget(PauseDisplay, 1, 1);
    row->addLayout(grid);
    return box;
}

void SeriesWindow::Wire() {
    connect(Reading, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The address is open only for a reading that takes an argument. The index can be -1 when
        // nothing is selected, for which value() gives a default command where at() would fail.
        Address->setEnabled(!Running() && ReadingCommands().value(index).maxArgument > 0);
        // The headings follow the choice only while the table is empty: rows of a finished series
        // keep the headings they were read under.
        if (!Running() && rows_ == 0)
            Clear(ReadingCommands().value(index).exchange);
    });
    connect(Limited, &QCheckBox::toggled, this,
            [this](bool limited) { Duration->setEnabled(!Running() && limited); });
    connect(Browse, &QPushButton::clicked, this, &SeriesWindow::ChooseCsv);
    // The series runs from the event loop itself, not inside the click's handling.
    connect(StartButton, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, this, &SeriesWindow::Start); });
    connect(StopButton, &QPushButton::clicked, this, &SeriesWindow::Stop);
    connect(SaveChartButton, &QPushButton::clicked, this, &SeriesWindow::SaveChart);
    // Rows go on being counted and listed during the pause; unticking the box draws the chart as
    // it then stands.
    connect(PauseDisplay, &QCheckBox::toggled, this, [this](bool paused) {
        if (!paused)
            ShowChart();
    });
    connect(stepper_, &SeriesStepper::Ended, this, &SeriesWindow::Ended);
    connect(stepper_, &SeriesStepper::Failed, this, &SeriesWindow::Raised);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SeriesWindow::EndNow);
}

void SeriesWindow::ChooseCsv() {
    // Qt's overwrite question is turned off because AskExisting() puts its own at the start, which
    // also offers to append.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Fichier CSV de la série"), CsvPath->text(),
        QStringLiteral("Fichiers CSV (*.csv);;Tous les fichiers (*)"), nullptr,
        QFileDialog::DontConfirmOverwrite);
    // The path is empty when the dialog is cancelled: the one typed before stays.
    if (!path.isEmpty())
        CsvPath->setText(path);
}

void SeriesWindow::SetRunning(bool running) {
    for (QWidget *setting : {static_cast<QWidget *>(Reading), static_cast<QWidget *>(Interval),
                             static_cast<QWidget *>(Limited), static_cast<QWidget *>(CsvPath),
                             static_cast<QWidget *>(Browse), static_cast<QWidget *>(Dialect),
                             static_cast<QWidget *>(StartButton)})
        setting->setEnabled(!running);
    // These two depend on another setting as well as on the run, so they stay out of the loop: the
    // address on the reading, the duration on its check box.
    Address->setEnabled(!running && ReadingCommands().value(Reading->currentIndex()).maxArgument);
    Duration->setEnabled(!running && Limited->isChecked());
    StopButton->setEnabled(running);
    // Saving needs a drawn chart, not a stopped series, so it stays possible during a run; Row()
    // enables it from the first row on.
    SaveChartButton->setEnabled(chart_ && chart_->Drawn());
}

void SeriesWindow::Stop() {
    // There is no link before the first series. Nothing is torn down here: that is left to Ended()
    // or Raised(), once the stepper reports the end.
    if (link_)
        link_->Stop();
}

void SeriesWindow::closeEvent(QCloseEvent *event) {
    Stop();
    QWidget::closeEvent(event);
}

// The main window hides its own windows when it closes: the series ends with it.
void SeriesWindow::hideEvent(QHideEvent *event) {
    // A spontaneous event comes from the window system, as when the window is minimised: the
    // series goes on then. Only a hide by the program itself stops it.
    if (!event->spontaneous())
        Stop();
    QWidget::hideEvent(event);
}

// The numbers typed after the command's name: the address, for a reading of the storage.
QList<int> SeriesWindow::Numbers() const {
    if (ReadingCommands().at(Reading->currentIndex()).maxArgument > 0)
        return {Address->value()};
    return {};
}

SeriesPlan SeriesWindow::Plan() const {
    SeriesPlan plan;
    const ReadingCommand &command = ReadingCommands().at(Reading->currentIndex());
    plan.exchange = command.exchange;
    // One number for the storage reading, none for the others, beside the largest value that the
    // command accepts.
    plan.arguments = ArgumentBytes(Numbers(), {command.maxArgument});
    plan.series = true;
    plan.intervalMs = Interval->value() * qint64(1000);
    // In milliseconds: 00:10:00 gives 600000. Without a limit it is 315360000000, beyond 32 bits,
    // which is why that constant is computed in qint64 from its first factor on.
    plan.durationMs = Limited->isChecked() ? Duration->time().msecsSinceStartOfDay() : UnlimitedMs;
    return plan;
}

// A file that already has rows: the operator says what becomes of it; nothing: not started.
std::optional<CsvFile::Existing> SeriesWindow::AskExisting(const QString &path) {
    // size() is 0 for a missing file as for an empty one: neither has rows to lose, so nothing is
    // asked.
    if (QFileInfo(path).size() <= 0)
        return CsvFile::Existing::Refuse;
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Le fichier « %1 » contient déjà des lignes.").arg(Shown(path)),
                    QMessageBox::NoButton, this);
    QPushButton *append =
        box.addButton(QStringLiteral("A&jouter les lignes"), QMessageBox::AcceptRole);
    QPushButton *replace =
        box.addButton(QStringLiteral("&Remplacer le fichier"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // The Enter key takes the choice that keeps the rows already there.
    box.setDefaultButton(append);
    box.exec();
    if (box.clickedButton() == append)
        return CsvFile::Existing::Append;
    if (box.clickedButton() == replace)
        return CsvFile::Existing::Replace;
    // Reached by "Annuler" and by closing the box alike.
    return std::nullopt;
}

void SeriesWindow::Start() {
    // The click only queues this call, so a second click can queue another before the button is
    // disabled; that one ends here.
    if (Running())
        return;
    // Checked before the file, so that the operator is not asked about a file for a series that
    // cannot start.
    if (!form_.PortIsOpen()) {
        Fail(QStringLiteral("Le port COM n'est pas ouvert : activez la liaison dans la fenêtre "
                            "principale, puis démarrez la série."));
        return;
    }
    const QString path = CsvPath->text().trimmed();
    // Without a path the value is a mere filler: RunSeries() then opens no file and does not use
    // it.
    const std::optional<CsvFile::Existing> existing =
        path.isEmpty() ? CsvFile::Existing::Refuse : AskExisting(path);
    if (existing)
        RunSeries(path, *existing);
}

void SeriesWindow::RunSeries(const QString &path, CsvFile::Existing existing) {
    const SeriesPlan plan = Plan();
    command_ = ReadingCommandText(ReadingCommands().at(Reading->currentIndex()), Numbers());
    // Kept in a local until the file is open: if that fails, the last series' link and chart are
    // still in place. The link's callback wakes the stepper, for a step before the time it was
    // waiting for.
    auto link = std::make_unique<WindowSeriesLink>(form_, [this] { stepper_->Wake(); });
    try {
        if (!path.isEmpty())
            csv_ = std::make_unique<SeriesCsv>(
                path,
                Dialect->currentIndex() == 0 ? CsvDialect::Kind::Spreadsheet
                                             : CsvDialect::Kind::Rfc4180,
                existing, plan.exchange, command_, QDateTime::currentDateTime(),
                QStringLiteral("choisie dans « Forme »"));
    } catch (const Exception &error) {
        Fail(error.Message());
        return;
    }
    // The old chart goes before the old link that it was built on, which the next line deletes.
    chart_.reset();
    link_ = std::move(link);
    chart_ = std::make_unique<SeriesChart>(QString(), plan.exchange, command_, *link_);
    engine_ = std::make_unique<SeriesEngine>(*link_, plan);
    // The file first: the window shows only the rows that it holds.
    if (csv_)
        engine_->Observe(*csv_);
    engine_->Observe(*chart_);
    // Last of the observers, so that the chart already holds a row when Row() draws it.
    engine_->Observe(*this);
    // Counters, table and chart area start afresh before the first step can bring a row.
    Clear(plan.exchange);
    SetRunning(true);
    Status->setText(RunningText());
    // This only arms a timer and returns: the first step comes from the event loop, when the
    // settings are already locked.
    stepper_->Run(*engine_);
}

// The interval can be read from its field because SetRunning() keeps that field disabled during
// the run.
QString SeriesWindow::RunningText() const {
    return QStringLiteral("Série en cours : %1 toutes les %2 s.")
        .arg(command_)
        .arg(Interval->value());
}

// The file is closed first: a series started from a box that Finish shows has a file of its own.
void SeriesWindow::Ended() {
    csv_.reset();
    // The engine moves into a local, so engine_ is already free if a new series starts during
    // Finish(), while the end and its reason are still read from the old one.
    const std::unique_ptr<SeriesEngine> engine = std::move(engine_);
    Finish(engine->Ended(), engine->Why());
    ShowChart();
}

// An observer's failure (the file cannot be written) ends the series.
void SeriesWindow::Raised(const QString &why) {
    // Asked before the two resets: the wording needs both the open file and the engine's count of
    // exchanges.
    const QString told = csv_ && engine_ ? csv_->Stopped(why, engine_->Exchanges()) : why;
    csv_.reset();
    engine_.reset();
    // Finish() unlocks the settings first; the reason is told after it, so it is what the status
    // line keeps.
    Finish(SeriesEngine::End::Stopped, QString());
    Fail(QStringLiteral("Série arrêtée après %1 ligne(s) : %2").arg(rows_).arg(told));
    ShowChart();
}

// The program quits while a series runs: it ends here, its last row whole, once the event loop
// that stepped it is over. Nothing is told: the windows are gone.
void SeriesWindow::EndNow() {
    if (!Running())
        return;
    // The order matters: the stop is asked for, then the stepper's signals are cut off from this
    // window so that no handler shows a box, and only then does Finish() run what is left without
    // the event loop.
    Stop();
    disconnect(stepper_, nullptr, this, nullptr);
    stepper_->Finish();
}

void SeriesWindow::Clear(ExchangeId exchange) {
    counts_.clear();
    rows_ = 0;
    // Four fixed columns, then those of the reading. ShowRow() fills its fields in the same order,
    // so the two have to change together.
    QStringList header = {CsvColumns::Slot, CsvColumns::Time, CsvColumns::Clock,
                          CsvColumns::Status};
    for (const ExchangeText::Column &column : ExchangeText::Columns(exchange))
        header << column.name;
    Rows->setRowCount(0);
    Rows->setColumnCount(int(header.size()));
    Rows->setHorizontalHeaderLabels(header);
    ShowCounts();
    ShowChart();
}

void SeriesWindow::Row(const SeriesRow &row) {
    ++rows_;
    // The first row with a given result creates its entry, starting from 0.
    ++counts_[int(row.result)];
    ShowRow(row);
    ShowCounts();
    ShowChart();
    SaveChartButton->setEnabled(true);
    // The waiting path is emptied before the save, so that it is used once, even if a failure's
    // box lets another row in.
    if (!pendingPng_.isEmpty())
        SaveChartNow(std::exchange(pendingPng_, QString()));
}

void SeriesWindow::ShowRow(const SeriesRow &row) {
    QStringList fields = {QString::number(row.slot),
                          QLocale(QLocale::French).toString(row.elapsedMs / 1000.0, 'f', 3),
                          row.time.toString(QStringLiteral("HH:mm:ss")),
                          ExchangeText::Name(row.result)};
    fields << row.values;
    // The newest row goes on top, so the oldest is the last one. Each call adds a single row,
    // hence a single removal keeps the table at ShownRows.
    Rows->insertRow(0);
    // A row with fewer values than there are headings gets empty cells, value() giving an empty
    // text past the end.
    for (int column = 0; column < Rows->columnCount(); ++column)
        Rows->setItem(0, column, new QTableWidgetItem(fields.value(column)));
    if (Rows->rowCount() > ShownRows)
        Rows->removeRow(ShownRows);
}

// "12 ligne(s) : 10 ok, 1 pas d'écho, 1 créneau sauté", as velanor-cli's summary counts them.
void SeriesWindow::ShowCounts() {
    QStringList counts;
    // Results that have not occurred have no entry, so no zero counts are listed.
    for (auto count = counts_.cbegin(); count != counts_.cend(); ++count)
        counts << QStringLiteral("%1 %2")
                      .arg(count.value())
                      .arg(ExchangeText::Name(Result(count.key())));
    Counts->setText(rows_ == 0 ? QStringLiteral("Aucune ligne.")
                               : QStringLiteral("%1 ligne(s) : %2.")
                                     .arg(rows_)
                                     .arg(counts.join(QStringLiteral(", "))));
}

void SeriesWindow::Finish(SeriesEngine::End end, const QString &why) {
    SetRunning(false);
    // No further row will come, so a PNG still waiting for one is saved now.
    if (!pendingPng_.isEmpty())
        SaveChartNow(std::exchange(pendingPng_, QString()));
    const QString rows = QStringLiteral("%1 ligne(s)").arg(rows_);
    switch (end) {
    case SeriesEngine::End::Done:
        Status->setText(QStringLiteral("Série finie : %1.").arg(rows));
        break;
    case SeriesEngine::End::Stopped:
        // The engine reports the same end for both cases; the link, which is still there, tells a
        // closed port from the operator's stop.
        if (link_->PortClosed())
            Fail(QStringLiteral("Série arrêtée après %1 : le port COM a été fermé.").arg(rows));
        else
            Status->setText(QStringLiteral("Série arrêtée : %1.").arg(rows));
        break;
    case SeriesEngine::End::PortFailed:
    case SeriesEngine::End::JournalFailed:
        // The two-text form of arg() fills both places in one pass, so a "%1" within the reason
        // stays as it is.
        Fail(QStringLiteral("Série arrêtée après %1 : %2").arg(rows, why));
        break;
    }
}

// Told once, in a box and in the window's status, which stays.
void SeriesWindow::Fail(const QString &message) {
    Status->setText(ErrorBoxText(message));
    ShowErrorBox(this, message);
}

// Every change of the chart goes through here.
void SeriesWindow::ShowChart() {
    // A pause leaves the last picture on screen; chart_ itself goes on taking rows.
    if (PauseDisplay->isChecked())
        return;
    // Null both before the first series and while the chart has nothing drawn: the area is then
    // emptied.
    if (const Chart *chart = chart_ ? chart_->Drawn() : nullptr)
        ChartArea->Show(*chart);
    else
        ChartArea->Clear();
}

// The dialog holds no event loop of its own: a series that runs goes on while it is open.
void SeriesWindow::SaveChart() {
    auto *dialog = new QFileDialog(this, QStringLiteral("Enregistrer le graphique"));
    dialog->setObjectName(QStringLiteral("SaveChartDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The name typed decides the form: Qt's own dialog gives it as typed, where a system's may
    // add the chosen filter's suffix to a name that has the other's ("graphique.png.svg").
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilters(
        {QStringLiteral("Images SVG (*.svg)"), QStringLiteral("Images PNG (*.png)")});
    // A name typed without a suffix takes the chosen filter's.
    const auto takeSuffix = [dialog](const QString &filter) {
        // "Images SVG (*.svg)" is cut after "*." to "svg)", then before the bracket to "svg".
        dialog->setDefaultSuffix(filter.section(QStringLiteral("*."), 1).section(')', 0, 0));
    };
    // Called once by hand, since the signal comes only when the operator picks a filter.
    takeSuffix(dialog->selectedNameFilter());
    connect(dialog, &QFileDialog::filterSelected, dialog, takeSuffix);
    connect(dialog, &QFileDialog::fileSelected, this, &SeriesWindow::SaveChartAs);
    dialog->open();
}

// A PNG takes long to paint and pack: while a series runs, it is made just after a row, in the
// board's second, when no slot can be due.
void SeriesWindow::SaveChartAs(const QString &path) {
    // The suffix is compared in lower case, so "courbe.PNG" waits for a row too. An SVG is written
    // at once, even during a run.
    if (Running() && QFileInfo(path).suffix().toLower() == QLatin1String("png"))
        pendingPng_ = path;
    else
        SaveChartNow(path);
}

// By the name's suffix: SVG or PNG.
void SeriesWindow::SaveChartNow(const QString &path) {
    const Chart *chart = chart_ ? chart_->Drawn() : nullptr;
    // SavePng() below uses the drawn chart without a check of its own and relies on this one.
    if (!chart)
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A wrong suffix is thrown as an Exception, so it is told by the same handler as the other
    // errors raised here.
    try {
        if (suffix == QLatin1String("svg"))
            Chart::Save(path, chart->Svg());
        else if (suffix == QLatin1String("png"))
            SavePng(path);
        else
            throw Exception(QStringLiteral("%1 : le nom doit finir par .svg ou .png").arg(Shown(path)));
        const QString note = QStringLiteral("Graphique enregistré : %1").arg(Shown(path));
        Status->setText(note);
        // While the series runs, the status line says so again once the note has been read.
        QTimer::singleShot(NoteMs, this, [this, note] {
            // The text is compared with the note so that a newer message is left alone, and a
            // series that has ended meanwhile keeps its closing sentence.
            if (Running() && Status->text() == note)
                Status->setText(RunningText());
        });
    } catch (const Exception &error) {
        Fail(error.Message());
    }
}

// At the screen's scale, as sharp as the chart on screen.
void SeriesWindow::SavePng(const QString &path) {
    // On a screen at scale 2 the ratio handed over is 2.
    ChartPainter::SavePng(chart_->Drawn()->Picture(), path, devicePixelRatioF());
}
