#pragma once

#include "Transaction.h"

#include <QByteArray>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStatusBar;
class SeriesWindow;
class TComLed;
class PortLine;
class TComPort;
class TTimer;

// The main window: every control of the panel, the serial port and the lockout timer, and
// every event handler of the program. The handlers are defined with the module they serve.
class TForm1 : public QMainWindow, private TransactionView {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls, named as on the panel's design.
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8,
        *Button9, *Button10, *Button11, *Button12, *Button13;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9,
        *Label10, *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17, *Label18,
        *Label19, *Label20, *Label21, *Label22, *Label23, *Label24, *Label25, *Label26, *Label27;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton6, *RadioButton7;
    QScrollBar *ScrollBar1, *ScrollBar2, *ScrollBar3, *ScrollBar4, *ScrollBar5;
    TComLed *ComLed1, *ComLed2, *ComLed3;
    QStatusBar *StatusBar1;
    QMenuBar *MainMenu1;
    QMenu *Fichier1, *Modules1, *Serie1, *Aide1;
    QAction *Sauvegarderconfiguration1, *Charger1, *Quitter1;
    QAction *Commandedelaturbine1, *Mesuredelapression1, *Horlogetempsrel1,
        *Stockageetsauvegardedesdonnes1, *Liaisoninfrarouge1, *Alimentation1, *Liaisoninfrarouge2;
    QAction *Seriedemesures1;
    QAction *Aide2, *Apropos1;
    TComPort *ComPort1;
    TTimer *Timer1;

    // Start-up and quitting
    void Quitter1Click(QObject *Sender); // "&Quitter"

    // Module selection, each with its module's panel (ModulePanel)
    void Commandedelaturbine1Click(QObject *Sender);           // "Commande de la &turbine"
    void Mesuredelapression1Click(QObject *Sender);            // "Mesure de la &pression"
    void Horlogetempsrel1Click(QObject *Sender);               // "&Horloge temps réel"
    void Stockageetsauvegardedesdonnes1Click(QObject *Sender); // "&Stockage et sauvegarde ..."
    void Liaisoninfrarouge1Click(QObject *Sender);             // "Liaison &infra-rouge"
    void Alimentation1Click(QObject *Sender);                  // "&Alimentation"
    void Liaisoninfrarouge2Click(QObject *Sender);             // "&Réception d'un octet ..."

    // Series of readings
    void Seriedemesures1Click(QObject *Sender); // "Série de &mesures…"
    // Runs exchange `id` for a series through the one transaction, shown as every exchange is,
    // but with no box: a failure is told in the status line and the series' row, and nothing
    // waits for the operator in the middle of the series. Raises what the transaction raises.
    TransactionOutcome RunForSeries(ExchangeId id, const QList<int> &arguments);
    bool PortIsOpen() const { return PortOpen(); }

    // About box and help
    void Aide2Click(QObject *Sender);    // "A&ide"
    void Apropos1Click(QObject *Sender); // "&A propos"

    // Serial link
    void Button7Click(QObject *Sender);  // "Activer" / "Stop"
    void Button8Click(QObject *Sender);  // "Paramètres de transmission"
    void Button10Click(QObject *Sender); // "Vider le tampon de réception"

    // Command transaction
    void Button11Click(QObject *Sender); // "?"
    void Button12Click(QObject *Sender); // "Temps"
    void Timer1Timer(QObject *Sender);

    // Configuration file
    void Sauvegarderconfiguration1Click(QObject *Sender); // "&Sauvegarder"
    void Charger1Click(QObject *Sender);                  // "&Charger"

    // Turbine
    void RadioButton1Click(QObject *Sender); // "Moteur Off"
    void RadioButton2Click(QObject *Sender); // "Moteur On"
    void ScrollBar1Change(QObject *Sender);  // speed
    void Button1Click(QObject *Sender);      // "Ok"

    // Pressure
    void Button2Click(QObject *Sender); // "Actualiser"

    // Clock
    void Button3Click(QObject *Sender); // "Quelle heure est-il?"

    // Data storage
    void RadioButton6Click(QObject *Sender); // "Sauvegarder"
    void RadioButton7Click(QObject *Sender); // "Lire"
    void ScrollBar2Change(QObject *Sender);  // memory address
    void ScrollBar3Change(QObject *Sender);  // data byte
    void Button4Click(QObject *Sender);      // "Ok"

    // Infra-red transmission
    void ScrollBar4Change(QObject *Sender); // infra-red byte
    void Button5Click(QObject *Sender);     // "Ok"

    // Infra-red byte reception
    void Button13Click(QObject *Sender); // "Actualiser"

    // Power supply
    void ScrollBar5Change(QObject *Sender); // supply byte
    void Button6Click(QObject *Sender);     // "Ok"

    // Slave supervision
    void Button9Click(QObject *Sender); // "Les esclaves fonctionnent-ils?"

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    using Handler = void (TForm1::*)(QObject *);
    // Where a module puts reply `reply` of its exchange, beside the trace.
    using ReplySink = std::function<void(int reply, const QList<QByteArray> &replies)>;

    void BuildDesign();
    // Keeps the whole window on the screen that holds it, moved the least from where it is.
    void FitOnScreen();
    void BuildMenu();
    // Wiring of the controls to their handlers, one function per module.
    void WireShell();
    void WireLink();
    void WireCommands();
    void WireModuleSelection();
    void WireConfiguration();
    void WireHelp();
    void WireSeries();
    void WireTurbine();
    void WirePressure();
    void WireClock();
    void WireStorage();
    void WireInfraRed();
    void WireReception();
    void WireSupply();
    void WireSlaves();

    // Runs `handler` as the platform runs an event handler: an error ends it and is shown in
    // the standard error box, and the program carries on.
    void Run(Handler handler, QObject *sender);
    template <typename Sender, typename Signal>
    void On(Sender *sender, Signal signal, Handler handler);
    void OnSelected(QRadioButton *radio, Handler handler);

    // The one transaction of the window's exchanges, made on first use.
    Transaction &OneTransaction();
    // Runs exchange `id` with the bytes `arguments` through the one transaction; the window
    // shows it as below, and `sink` shows the replies in the module's own lines.
    void RunCommand(ExchangeId id, const QList<int> &arguments = {}, ReplySink sink = {});

    // The window's view of a transaction: the trace, the link message, the status line and
    // the message boxes.
    void Begin(const Exchange &exchange) override;
    bool PortOpen() const override;
    void Busy() override;
    void PortClosed() override;
    void Trace(int slot, const QByteArray &characters) override;
    void Reply(int reply, const QList<QByteArray> &replies) override;
    void Report(bool failed) override;

    std::unique_ptr<PortLine> line_;
    std::unique_ptr<Transaction> transaction_;
    ReplySink sink_;
    bool quiet_ = false; // the exchange is a series': no box
    SeriesWindow *seriesWindow_ = nullptr;
};
// A byte as a trace slot shows it: "$" followed by its characters.
QString Slot(const QByteArray &characters);

template <typename Sender, typename Signal>
void TForm1::On(Sender *sender, Signal signal, Handler handler) {
    connect(sender, signal, this, [this, sender, handler] { Run(handler, sender); });
}
