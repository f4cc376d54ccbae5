// The window's series at the shortest interval, as an operator runs it: the main window on the
// port PORT (velanor-board's), "Série de mesures" of the pressure every second for SLOTS slots
// into the CSV file CSV (the script form), and every BOX_EVERY seconds "?" clicked in the main
// window during the board's second, whose busy message is left open BOX_HOLD seconds. bench/grid.sh
// reads the figures from the file. Usage: bench_windowgrid PORT CSV SLOTS [BOX_EVERY BOX_HOLD]

#include "SeriesWindow.h"
#include "TComPort.h"
#include "TransactionState.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <cstdio>

namespace {

// Clicks "?" at the board's next second, so that it brings the busy message and never an
// exchange of its own, and closes that message `holdMs` later.
void OpenBusyBox(TForm1 &form, int holdMs) {
    if (BoardReady != 0) {
        QTimer::singleShot(5, &form, [&form, holdMs] { OpenBusyBox(form, holdMs); });
        return;
    }
    QTimer::singleShot(holdMs, &form, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->buttons().first()->click();
    });
    form.Button11->click();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: bench_windowgrid PORT CSV SLOTS [BOX_EVERY BOX_HOLD]\n");
        return 2;
    }
    const int slotCount = QByteArray(argv[3]).toInt();
    const int everyMs = argc == 6 ? QByteArray(argv[4]).toInt() * 1000 : 0;
    const int holdMs = argc == 6 ? QByteArray(argv[5]).toInt() * 1000 : 0;
    TForm1 form;
    form.ComPort1->SetPort(QString::fromLocal8Bit(argv[1]));
    form.show();
    form.Button7->click();
    form.Seriedemesures1->trigger();
    auto *window = form.findChild<SeriesWindow *>(QStringLiteral("SeriesWindow"));
    window->Reading->setCurrentIndex(window->Reading->findData(QStringLiteral("pression")));
    window->Interval->setValue(1);
    window->Limited->setChecked(true);
    window->Duration->setTime(QTime(0, 0).addSecs(slotCount));
    window->CsvPath->setText(QString::fromLocal8Bit(argv[2]));
    window->Dialect->setCurrentIndex(1);
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, &form, [&] { OpenBusyBox(form, holdMs); });
    QTimer ended;
    QObject::connect(&ended, &QTimer::timeout, &form, [&] {
        if (!window->Running())
            QCoreApplication::quit();
    });
    QTimer::singleShot(0, &form, [&] {
        window->StartButton->click();
        if (everyMs > 0)
            boxes.start(everyMs);
        ended.start(100);
    });
    return QApplication::exec();
}
