// Renders the program's windows into PNG files, for a person to look at: the main window before
// and after opening the link, then on each of the seven panels after its command against the
// simulated board, the "Setup" dialog, the about box, the help window and the series' window
// during a series.
//
//   screenshots FOLDER
//
// Run it with QT_QPA_PLATFORM=offscreen and QT_SCALE_FACTOR for the scale to render.

#include "BoardSimulator.h"
#include "HelpWindow.h"
#include "SeriesWindow.h"
#include "TApplication.h"
#include "TComPort.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>

namespace {

QString folder;
int failures = 0;

void Shoot(QWidget *window, const QString &name) {
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (window->grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

// One panel: choose it from the menu, set its controls, press its command button after the
// lockout of the previous command has been ended with "Temps".
struct Panel {
    const char *shot;
    QAction *TForm1::*item;
    std::function<void(TForm1 &)> setup;
    QPushButton *TForm1::*command;
};

void ShootSetupDialog(TForm1 &form) {
    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            Shoot(dialog, QStringLiteral("setup"));
            static_cast<QDialog *>(dialog)->reject();
        }
    });
    form.Button8->click();
}

// The box that "Activer" shows for a port that the settings file named and that is neither a
// serial port nor a terminal of this account.
void ShootRefusedPort(TForm1 &form) {
    form.Button7->click(); // "Stop"
    form.ComPort1->SetPort(QStringLiteral("/dev/tty"), PortOrigin::OwnSettingsFile);
    QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            Shoot(box, QStringLiteral("error-refused-port"));
            static_cast<QDialog *>(box)->reject();
        }
    });
    form.Button7->click(); // "Activer"
}

void ShootHelp(TForm1 &form) {
    form.Aide2->trigger();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *help = qobject_cast<HelpWindow *>(window); help && help->isVisible())
            Shoot(help, QStringLiteral("help"));
}

// The series' window while a series of pressures runs, its CSV file in the folder: the pressure
// climbs, and one exchange meets a silent board.
void ShootSeries(TForm1 &form, BoardSimulator &board) {
    form.Seriedemesures1->trigger();
    auto *window = form.findChild<SeriesWindow *>();
    window->CsvPath->setText(QDir(folder).filePath(QStringLiteral("series.csv")));
    QFile::remove(window->CsvPath->text());
    bool shot = false;
    for (int second = 0; second < 9; ++second)
        QTimer::singleShot(second * 1000 + 500, window, [&board, second] {
            board.setPressure(0x1A, static_cast<std::uint8_t>(40 + second * second * 2));
            BoardFaults faults;
            faults.silent = second == 5;
            board.setFaults(faults);
        });
    QTimer::singleShot(9300, window, [&] {
        Shoot(window, QStringLiteral("series-running"));
        window->Stop();
        shot = true;
    });
    window->StartButton->click();
    while (!shot || window->Running())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots FOLDER\n");
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    Application->HelpFile = QStringLiteral(VELANOR_BUILT_HELP_FILE);

    BoardSimulator board;
    board.setFixedClock(ClockTime{14, 25});
    board.start();
    TForm1 form;
    TForm2 about(&form);
    Form2 = &about;
    form.ComPort1->SetPort(QString::fromStdString(board.slavePath()));
    form.show();

    form.Button11->click(); // "?" with the port closed
    Shoot(&form, QStringLiteral("main-0-closed"));
    form.Button7->click(); // "Activer"
    Shoot(&form, QStringLiteral("main-1-connected"));
    form.Button11->click();
    form.Button12->click();
    form.Button9->click(); // the slaves
    Shoot(&form, QStringLiteral("main-2-slaves"));

    const Panel panels[] = {
        {"main-3-turbine", &TForm1::Commandedelaturbine1,
         [](TForm1 &f) {
             f.RadioButton2->click();
             f.ScrollBar1->setValue(4660);
         },
         &TForm1::Button1},
        {"main-4-pressure", &TForm1::Mesuredelapression1, nullptr, &TForm1::Button2},
        {"main-5-clock", &TForm1::Horlogetempsrel1, nullptr, &TForm1::Button3},
        {"main-6-storage", &TForm1::Stockageetsauvegardedesdonnes1,
         [](TForm1 &f) {
             f.RadioButton6->click();
             f.ScrollBar2->setValue(300);
             f.ScrollBar3->setValue(9);
         },
         &TForm1::Button4},
        {"main-7-infrared", &TForm1::Liaisoninfrarouge1,
         [](TForm1 &f) { f.ScrollBar4->setValue(200); }, &TForm1::Button5},
        {"main-9-supply", &TForm1::Alimentation1, [](TForm1 &f) { f.ScrollBar5->setValue(171); },
         &TForm1::Button6},
        {"main-10-reception", &TForm1::Liaisoninfrarouge2, nullptr, &TForm1::Button13},
    };
    for (const Panel &panel : panels) {
        (form.*panel.item)->trigger();
        if (panel.setup)
            panel.setup(form);
        form.Button12->click();
        (form.*panel.command)->click();
        Shoot(&form, QString::fromLatin1(panel.shot));
    }

    ShootSetupDialog(form);
    form.Apropos1->trigger();
    Shoot(&about, QStringLiteral("about"));
    ShootHelp(form);
    ShootSeries(form, board);
    ShootRefusedPort(form);

    form.ComPort1->Close();
    Form2 = nullptr;
    return failures == 0 ? 0 : 1;
}
