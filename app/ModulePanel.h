#pragma once

#include <QString>
#include <span>
#include <vector>

class QAction;
class QLabel;
class QObject;
class QWidget;
class TForm1;

// What entering a module does to one of the labels that selection touches: leave it as it is,
// show it, or show it with a caption read once the module's own variables are set.
struct LabelCell {
    enum Mode { Kept, Shown, Written };
    Mode mode;
    QLabel *TForm1::*label;
    QString (*caption)() = nullptr; // Written only
};

constexpr LabelCell Keep(QLabel *TForm1::*label) {
    return {LabelCell::Kept, label};
}
constexpr LabelCell Show(QLabel *TForm1::*label) {
    return {LabelCell::Shown, label};
}
constexpr LabelCell Write(QLabel *TForm1::*label, QString (*caption)()) {
    return {LabelCell::Written, label, caption};
}

// The controls of a module's panel: shown and enabled, or shown but disabled.
struct PanelControls {
    std::vector<QWidget *> enabled, disabled;
};

// One board module as the menu "&Modules" selects it, described in the module's own file.
struct ModulePanel {
    int number;                          // its value of CurrentModule
    QAction *TForm1::*item;              // its item in the menu "&Modules"
    void (TForm1::*select)(QObject *);   // that item's handler, which calls SelectModule
    const char *status;                  // the status bar's text; nullptr: the bar keeps its text
    PanelControls (*controls)(TForm1 &); // its panel
    void (*enter)(TForm1 &) = nullptr;   // its own variables' entry steps, in their order
    std::span<const LabelCell> labels{}; // the labels it keeps or shows; the others are hidden
};

// Every module, in the order of the menu; the first is the one whose panel the design shows at
// start-up. The modules' folder gathers them: the window reaches its panels only through here.
std::span<const ModulePanel *const> ModuleTable();

// Puts `module`'s panel on screen in its entry state, unless it is already there.
void SelectModule(TForm1 &form, const ModulePanel &module);
