// The menu "&Aide" of the main window: the help file and the about box.

#include "Help.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAction>

void TForm1::WireHelp() {
    On(Aide2, &QAction::triggered, &TForm1::Aide2Click);
    On(Apropos1, &QAction::triggered, &TForm1::Apropos1Click);
}

// "A&ide": the Help Topics window of the help file at its "Rechercher" tab.
void TForm1::Aide2Click(QObject *) {
    WinHelp(this, Application->HelpFile, HELP_TAB, HelpTabFind);
}

// "&A propos": shows the about box; one already shown stays where it is, behind or in front.
void TForm1::Apropos1Click(QObject *) {
    if (!Form2->isVisible())
        Form2->show();
}
