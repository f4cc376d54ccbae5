// The menu "&Modules": each item puts its module's panel on screen in its entry state. A
// selection never talks to the board, and leaves the port, the lockout, the slave labels and
// the scroll bars' positions alone.

#include "Globals.h"
#include "ModulePanel.h"
#include "Unit1.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>

namespace {

// The labels that a selection touches, in the order it sets them: the trace panel, the status
// line, the storage captions and the two reading lines. A module names only these.
constexpr QLabel *TForm1::*TouchedLabels[] = {
    &TForm1::Label2,  &TForm1::Label3, &TForm1::Label4,  &TForm1::Label14,
    &TForm1::Label15, &TForm1::Label7, &TForm1::Label16, &TForm1::Label27,
    &TForm1::Label17, &TForm1::Label5, &TForm1::Label6,  &TForm1::Label18,
    &TForm1::Label8,  &TForm1::Label9, &TForm1::Label19, &TForm1::Label20};

// Every selection sets the state of every panel control: each belongs to one module.
void ShowPanel(TForm1 &form, const ModulePanel &chosen) {
    for (const ModulePanel *module : ModuleTable()) {
        const bool shown = module == &chosen;
        const PanelControls panel = module->controls(form);
        for (QWidget *control : panel.enabled) {
            control->setVisible(shown);
            control->setEnabled(shown);
        }
        for (QWidget *control : panel.disabled) {
            control->setVisible(shown);
            control->setEnabled(false);
        }
    }
}

void ShowLabels(TForm1 &form, std::span<const LabelCell> cells) {
    for (QLabel *TForm1::*member : TouchedLabels) {
        QLabel *label = form.*member;
        const auto cell = std::find_if(cells.begin(), cells.end(),
                                       [member](const LabelCell &c) { return c.label == member; });
        if (cell == cells.end()) {
            label->hide();
            continue;
        }
        if (cell->mode == LabelCell::Written)
            label->setText(cell->caption());
        if (cell->mode != LabelCell::Kept)
            label->show();
    }
}

} // namespace

void SelectModule(TForm1 &form, const ModulePanel &module) {
    if (CurrentModule == module.number)
        return;
    ShowPanel(form, module);
    // The labels' captions come from the variables that the module's steps have just set.
    if (module.enter)
        module.enter(form);
    ShowLabels(form, module.labels);
    CurrentModule = module.number;
    if (module.status)
        form.StatusBar1->showMessage(QString::fromUtf8(module.status));
}

void TForm1::WireModuleSelection() {
    for (const ModulePanel *module : ModuleTable())
        On(this->*module->item, &QAction::triggered, module->select);
}
