#include "Unit1.h"

#include "ErrorBox.h"
#include "Exception.h"
#include "Globals.h"
#include "ModulePanel.h"
#include "PortLine.h"
#include "ScreenPlace.h"
#include "TComPort.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>

namespace {

// The design's 8-point sans-serif at 96 dpi is 11 pixels high; the build's sans-serif (Arial
// on Windows, Liberation Sans, which has its metrics, elsewhere) fits the design's sizes.
QFont DesignFont() {
    QFont font(QStringLiteral(VELANOR_SANS_FONT));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The design's place and outer size; the outer size stands for the frame until the window
// system has drawn one.
constexpr QPoint DesignPlace(226, 323);
constexpr QSize DesignFrame(499, 392);

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velanor Contrôle de la carte gestion (module 2)"));
    setFont(DesignFont());
    BuildDesign();
    move(DesignPlace);
    adjustSize();

    WireShell();
    WireLink();
    WireCommands();
    WireModuleSelection();
    WireTurbine();
    WirePressure();
    WireClock();
    WireStorage();
    WireInfraRed();
    WireReception();
    WireSupply();
    WireSlaves();
    WireConfiguration();
    WireHelp();
    WireSeries();

    // The design shows the first module's panel, the turbine's, with "Moteur Off" selected.
    CurrentModule = ModuleTable().front()->number;
    MotorOffSelected = 1;
}

TForm1::~TForm1() = default;

void TForm1::WireShell() {
    On(Quitter1, &QAction::triggered, &TForm1::Quitter1Click);
}

void TForm1::Run(Handler handler, QObject *sender) {
    try {
        (this->*handler)(sender);
    } catch (const Exception &error) {
        ShowErrorBox(this, error.Message());
    }
}

void TForm1::OnSelected(QRadioButton *radio, Handler handler) {
    // A radio button's click handler runs when it becomes selected, by the operator or by
    // the program, and not when it is clicked while already selected.
    connect(radio, &QRadioButton::toggled, this, [this, radio, handler](bool checked) {
        if (checked)
            Run(handler, radio);
    });
}

bool TForm1::event(QEvent *event) {
    // Menus and their items send their (empty) status tips when opened or passed over; only
    // module selection writes the status bar.
    if (event->type() == QEvent::StatusTip)
        return true;
    if (event->type() == QEvent::Show)
        FitOnScreen();
    return QMainWindow::event(event);
}

void TForm1::FitOnScreen() {
    const QScreen *holder = QGuiApplication::screenAt(pos());
    if (!holder)
        holder = screen();
    move(FittedPlace(pos(), frameGeometry().size().expandedTo(DesignFrame),
                     holder->availableGeometry()));
}

void TForm1::closeEvent(QCloseEvent *event) {
    // The main window's end is the program's end, whatever other window is open.
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Its own windows (the about box, the help) leave with it.
    for (QWidget *owned : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (owned->isWindow())
            owned->hide();
    QCoreApplication::quit();
}

void TForm1::Quitter1Click(QObject *) {
    ComPort1->Close();
    close();
}

QString Slot(const QByteArray &characters) {
    return QLatin1Char('$') + QString::fromLatin1(characters);
}
