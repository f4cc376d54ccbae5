// The menu "&Modules": each item puts its module's panel on screen in its entry state. A
// selection never talks to the board, and leaves the port, the lockout, the slave labels and
// the scroll bars' positions alone.

#include "Globals.h"
#include "Storage.h"
#include "Unit1.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// The modules in the order of the label table's columns.
constexpr std::array<int, 7> Modules = {3, 4, 5, 6, 7, 9, 10};

enum class Mode { Kept, Hidden, Shown, Caption };

// What a selection does to one label: leave it, hide it, show it, or show it with a caption
// read from the program's state once the module's own variables are set.
struct Cell {
    Mode mode;
    QString (*caption)() = nullptr;
};

constexpr Cell K{Mode::Kept};
constexpr Cell H{Mode::Hidden};
constexpr Cell S{Mode::Shown};
constexpr Cell C(QString (*caption)()) {
    return {Mode::Caption, caption};
}

QString Text(const char *prefix, const QByteArray &received) {
    return QString::fromUtf8(prefix) + QString::fromLatin1(received);
}

QString Rumble() {
    return Slot(PressureRumble);
}
QString Pressure() {
    return Slot(PressureValue);
}
QString Hours() {
    return Slot(ClockHours);
}
QString Minutes() {
    return Slot(ClockMinutes);
}
QString LowAddress() {
    return Slot(HexByte(AddressLow));
}
QString HighAddress() {
    return Slot(HexByte(AddressHigh));
}
QString InfraRed() {
    return Slot(HexByte(InfraRedByte));
}
QString Supply() {
    return Slot(HexByte(SupplySetting));
}
QString LoneDollar() {
    return QStringLiteral("$");
}
QString PressureLine() {
    return Text("Pression : ", PressureValue);
}
QString RumbleLine() {
    return Text("Ronflement : ", PressureRumble);
}
QString Blank() {
    return QStringLiteral(" ");
}

struct LabelRow {
    QLabel *TForm1::*label;
    std::array<Cell, Modules.size()> cells; // one per module, in the order of `Modules`
};

// K kept as it was, H hidden, S shown, C(...) shown with that caption.
// clang-format off
const LabelRow LabelTable[] = {
    //                  3  4                5           6               7            9          10
    {&TForm1::Label2,  {H, H,               K,          K,              K,           K,         K}},
    {&TForm1::Label3,  {H, H,               H,          H,              H,           H,         H}},
    {&TForm1::Label4,  {H, H,               H,          H,              H,           H,         H}},
    {&TForm1::Label14, {H, H,               H,          H,              H,           H,         H}},
    {&TForm1::Label15, {H, H,               H,          H,              H,           H,         H}},
    {&TForm1::Label7,  {H, H,               H,          H,              H,           H,         H}},
    {&TForm1::Label16, {H, H,               H,          H,              H,           H,         H}},
    {&TForm1::Label27, {H, H,               H,          H,              H,           H,         H}},
    {&TForm1::Label17, {H, H,               K,          K,              K,           K,         K}},
    {&TForm1::Label5,  {H, C(Rumble),       C(Hours),   C(LowAddress),  C(InfraRed), C(Supply), H}},
    {&TForm1::Label6,  {H, C(Pressure),     C(Minutes), C(HighAddress), H,           H,         H}},
    {&TForm1::Label18, {H, H,               H,          C(LoneDollar),  H,           H,         H}},
    {&TForm1::Label8,  {H, H,               H,          S,              H,           H,         H}},
    {&TForm1::Label9,  {H, H,               H,          H,              H,           H,         H}},
    {&TForm1::Label19, {H, C(PressureLine), C(Blank),   H,              H,           H,         H}},
    {&TForm1::Label20, {H, C(RumbleLine),   H,          H,              H,           H,         H}},
};
// clang-format on

// A module's panel, its own variables and its status-bar text.
struct Panel {
    std::vector<QWidget *> enabled;  // shown and enabled
    std::vector<QWidget *> disabled; // shown but disabled
    void (*state)(TForm1 &form);     // the module's own variables, in their order
    const char *status;              // nullptr: the status bar keeps its text
};

void TurbineState(TForm1 &form) {
    MotorOffSelected = 1;
    form.RadioButton1->setChecked(true);
    SpeedHigh = 0;
    SpeedLow = 0;
}

void StorageState(TForm1 &form) {
    // "Lire" goes first: its handler writes Label5 and Label6 in its own arrangement, and the
    // captions of the label table, applied afterwards, are the ones that stay.
    form.RadioButton7->setChecked(true);
    SplitAddress(form.ScrollBar2->value());
    StorageWriteMode = 0;
}

void InfraRedState(TForm1 &form) {
    InfraRedByte = form.ScrollBar4->value();
}
void SupplyState(TForm1 &form) {
    SupplySetting = form.ScrollBar5->value();
}
void NoState(TForm1 &) {}

Panel PanelOf(TForm1 &f, int module) {
    switch (module) {
    case 3:
        return {{f.RadioButton1, f.RadioButton2, f.Button1},
                {f.ScrollBar1},
                TurbineState,
                "Commande de la turbine (Module 3)"};
    case 4:
        return {{f.Button2}, {}, NoState, "Mesure de la pression (Module 4)"};
    case 5:
        return {{f.Button3}, {}, NoState, "Horloge temps réel (Module 5)"};
    case 6:
        return {{f.RadioButton6, f.RadioButton7, f.Button4, f.ScrollBar2},
                {f.ScrollBar3},
                StorageState,
                "Stockage et sauvegarde des données (Module 6)"};
    case 7:
        return {{f.Button5, f.ScrollBar4}, {}, InfraRedState, "Liaison infra-rouge (Module 7)"};
    case 9:
        return {{f.Button6, f.ScrollBar5}, {}, SupplyState, "Alimentation (Module 9)"};
    default:
        return {{f.Button13}, {}, NoState, nullptr};
    }
}

// The sixteen controls that belong to a module panel.
std::vector<QWidget *> PanelControls(TForm1 &f) {
    return {f.RadioButton1, f.RadioButton2, f.Button1,    f.ScrollBar1, f.Button2,    f.Button3,
            f.RadioButton6, f.RadioButton7, f.Button4,    f.ScrollBar2, f.ScrollBar3, f.Button5,
            f.ScrollBar4,   f.Button6,      f.ScrollBar5, f.Button13};
}

bool Contains(const std::vector<QWidget *> &controls, QWidget *control) {
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

void ShowPanel(TForm1 &form, const Panel &panel) {
    for (QWidget *control : PanelControls(form)) {
        const bool enabled = Contains(panel.enabled, control);
        control->setVisible(enabled || Contains(panel.disabled, control));
        control->setEnabled(enabled);
    }
}

void ApplyLabels(TForm1 &form, std::size_t column) {
    for (const LabelRow &row : LabelTable) {
        QLabel *label = form.*row.label;
        const Cell &cell = row.cells[column];
        if (cell.mode == Mode::Caption)
            label->setText(cell.caption());
        if (cell.mode != Mode::Kept)
            label->setVisible(cell.mode != Mode::Hidden);
    }
}

void SelectModule(TForm1 &form, int module) {
    if (CurrentModule == module)
        return;
    const Panel panel = PanelOf(form, module);
    const auto column =
        std::size_t(std::find(Modules.begin(), Modules.end(), module) - Modules.begin());
    ShowPanel(form, panel);
    // The labels' captions come from the variables that the module's steps have just set.
    panel.state(form);
    ApplyLabels(form, column);
    CurrentModule = module;
    if (panel.status)
        form.StatusBar1->showMessage(QString::fromUtf8(panel.status));
}

} // namespace

void TForm1::WireModuleSelection() {
    On(Commandedelaturbine1, &QAction::triggered, &TForm1::Commandedelaturbine1Click);
    On(Mesuredelapression1, &QAction::triggered, &TForm1::Mesuredelapression1Click);
    On(Horlogetempsrel1, &QAction::triggered, &TForm1::Horlogetempsrel1Click);
    On(Stockageetsauvegardedesdonnes1, &QAction::triggered,
       &TForm1::Stockageetsauvegardedesdonnes1Click);
    On(Liaisoninfrarouge1, &QAction::triggered, &TForm1::Liaisoninfrarouge1Click);
    On(Alimentation1, &QAction::triggered, &TForm1::Alimentation1Click);
    On(Liaisoninfrarouge2, &QAction::triggered, &TForm1::Liaisoninfrarouge2Click);
}

void TForm1::Commandedelaturbine1Click(QObject *) {
    SelectModule(*this, 3);
}
void TForm1::Mesuredelapression1Click(QObject *) {
    SelectModule(*this, 4);
}
void TForm1::Horlogetempsrel1Click(QObject *) {
    SelectModule(*this, 5);
}
void TForm1::Stockageetsauvegardedesdonnes1Click(QObject *) {
    SelectModule(*this, 6);
}
void TForm1::Liaisoninfrarouge1Click(QObject *) {
    SelectModule(*this, 7);
}
void TForm1::Alimentation1Click(QObject *) {
    SelectModule(*this, 9);
}
void TForm1::Liaisoninfrarouge2Click(QObject *) {
    SelectModule(*this, 10);
}
