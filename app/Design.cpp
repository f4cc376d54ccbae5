// The main window's design: every control at its place, with its caption and its state at
// start-up. Positions are client pixels (left, top), sizes width x height.

#include "Unit1.h"

#include "Lockout.h"
#include "ModulePanel.h"
#include "TComLed.h"
#include "TComPort.h"
#include "TScrollBar.h"
#include "TTimer.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <algorithm>
#include <vector>

namespace {

struct Place {
    int left, top, width, height;
};

// One label to build. `member` names the window's field that receives the widget, so one loop can
// fill differently named fields; the tables below work the same way.
struct LabelRow {
    QLabel *TForm1::*member;
    const char *name;
    Place place;
    // Captions are UTF-8 and go through fromUtf8, which the accented ones need.
    const char *caption;
    bool visible;
};

// `tab` is a rank in the window's one tab order, shared with the radio buttons and scroll bars, so
// a rank should be used once across the three tables; labels take none.
struct ButtonRow {
    QPushButton *TForm1::*member;
    const char *name;
    Place place;
    const char *caption;
    bool visible, enabled;
    int tab;
};

// All rows fall in one exclusive group, so one at most should have `checked` set: a later one
// would clear the earlier.
struct RadioRow {
    QRadioButton *TForm1::*member;
    const char *name;
    Place place;
    const char *caption;
    bool visible, enabled, checked;
    int tab;
};

// Ranges start at 0 with a step of 1, so only the maximum and the page step are given. There is no
// enabled flag because BuildDesign starts every bar disabled.
struct ScrollRow {
    QScrollBar *TForm1::*member;
    const char *name;
    Place place;
    int max, largeChange;
    bool visible;
    int tab;
    const char *purpose; // its name for assistive technologies
};

// The trace labels run down one column 16 pixels apart, from Label2 at 96 to Label27 at 208, in
// the order in which Trace counts its slots. Their captions here stay hidden until Trace sets a
// text and shows the label.
const LabelRow Labels[] = {
    {&TForm1::Label1, "Label1", {336, 72, 137, 17}, "Les octets transitants sont :", true},
    {&TForm1::Label2, "Label2", {336, 96, 57, 17}, "$00", false},
    {&TForm1::Label3, "Label3", {336, 112, 57, 17}, "$XX", false},
    {&TForm1::Label4, "Label4", {336, 128, 57, 17}, "$0X", false},
    {&TForm1::Label14, "Label14", {336, 144, 65, 17}, "$XX", false},
    {&TForm1::Label15, "Label15", {336, 160, 65, 17}, "$YY", false},
    {&TForm1::Label7, "Label7", {336, 176, 57, 17}, "$ZZ", false},
    {&TForm1::Label16, "Label16", {336, 192, 73, 17}, "$GG", false},
    {&TForm1::Label27, "Label27", {336, 208, 49, 17}, "$RR", false},
    {&TForm1::Label5, "Label5", {424, 96, 57, 17}, "$XX", false},
    {&TForm1::Label6, "Label6", {424, 112, 57, 17}, "$YY", false},
    {&TForm1::Label18, "Label18", {424, 128, 57, 17}, "$", false},
    // Wide enough for "Liaison série : " and a port name of 20 characters.
    {&TForm1::Label10, "Label10", {200, 40, 279, 17}, "", true},
    {&TForm1::Label11, "Label11", {224, 80, 89, 17}, "Connexion", true},
    {&TForm1::Label13, "Label13", {224, 104, 89, 17}, "RxD", true},
    {&TForm1::Label12, "Label12", {224, 128, 89, 17}, "TxD", true},
    {&TForm1::Label17, "Label17", {40, 304, 217, 17}, "", true},
    {&TForm1::Label21, "Label21", {216, 192, 89, 17}, "L'esclave 1 : ", true},
    {&TForm1::Label22, "Label22", {216, 208, 89, 17}, "L'esclave 2 : ", true},
    {&TForm1::Label23, "Label23", {216, 224, 89, 17}, "L'esclave 3 : ", true},
    {&TForm1::Label24, "Label24", {216, 240, 89, 17}, "L'esclave 4 : ", true},
    {&TForm1::Label25, "Label25", {216, 256, 89, 17}, "L'esclave 5 : ", true},
    {&TForm1::Label26, "Label26", {216, 272, 89, 17}, "L'esclave 6 : ", true},
    {&TForm1::Label8, "Label8", {16, 112, 89, 17}, "Adresse mémoire", false},
    {&TForm1::Label9, "Label9", {16, 152, 57, 17}, "Données", false},
    {&TForm1::Label19, "Label19", {16, 16, 137, 17}, "", false},
    // Wide enough for "Ronflement : " and any two characters.
    {&TForm1::Label20, "Label20", {16, 40, 88, 17}, "", false},
};

// Places may overlap: Button5 and Button6 share {48, 48}, and Button2 covers Button1. The visible
// flags avoid such clashes at start-up, so code that shows one of a pair must hide the other.
const ButtonRow Buttons[] = {
    {&TForm1::Button8, "Button8", {200, 8, 145, 25}, "Paramètres de transmission", true, true, 17},
    {&TForm1::Button7, "Button7", {240, 152, 57, 25}, "Activer", true, true, 16},
    {&TForm1::Button9,
     "Button9",
     {8, 200, 177, 25},
     "Les esclaves fonctionnent-ils?",
     true,
     true,
     18},
    {&TForm1::Button10,
     "Button10",
     {16, 232, 161, 25},
     "Vider le tampon de réception",
     true,
     true,
     19},
    {&TForm1::Button11, "Button11", {32, 264, 49, 25}, "?", true, true, 20},
    {&TForm1::Button12, "Button12", {88, 264, 73, 25}, "Temps", true, true, 21},
    {&TForm1::Button1, "Button1", {128, 24, 57, 25}, "Ok", true, true, 4},
    {&TForm1::Button2, "Button2", {120, 24, 73, 25}, "Actualiser", false, false, 5},
    {&TForm1::Button3, "Button3", {32, 72, 113, 25}, "Quelle heure est-il?", false, false, 6},
    {&TForm1::Button4, "Button4", {48, 80, 57, 25}, "Ok", false, false, 7},
    {&TForm1::Button5, "Button5", {48, 48, 57, 25}, "Ok", false, false, 8},
    {&TForm1::Button6, "Button6", {48, 48, 57, 25}, "Ok", false, false, 9},
    {&TForm1::Button13, "Button13", {48, 24, 81, 25}, "Actualiser", false, true, 22},
};

// RadioButton1 is checked at start-up; as the group covers all four, choosing "Sauvegarder" later
// unchecks "Moteur Off" too.
const RadioRow Radios[] = {
    {&TForm1::RadioButton1, "RadioButton1", {16, 16, 81, 17}, "Moteur Off", true, true, true, 0},
    {&TForm1::RadioButton2, "RadioButton2", {16, 40, 77, 17}, "Moteur On", true, true, false, 1},
    {&TForm1::RadioButton6,
     "RadioButton6",
     {32, 16, 89, 17},
     "Sauvegarder",
     false,
     false,
     false,
     2},
    {&TForm1::RadioButton7, "RadioButton7", {32, 40, 73, 17}, "Lire", false, false, false, 3},
};

// 65535 is the most that two bytes hold and 255 the most that one holds. A page of 1024 moves the
// high byte by 4, as 1024 = 4 x 256.
const ScrollRow ScrollBars[] = {
    {&TForm1::ScrollBar1,
     "ScrollBar1",
     {16, 72, 129, 17},
     65535,
     1024,
     true,
     10,
     "Vitesse de la turbine"},
    {&TForm1::ScrollBar2,
     "ScrollBar2",
     {16, 128, 129, 17},
     65535,
     1024,
     false,
     11,
     "Adresse mémoire"},
    {&TForm1::ScrollBar3, "ScrollBar3", {16, 168, 129, 17}, 255, 16, false, 12, "Données"},
    {&TForm1::ScrollBar4, "ScrollBar4", {16, 16, 129, 17}, 255, 16, false, 13, "Octet à émettre"},
    {&TForm1::ScrollBar5,
     "ScrollBar5",
     {16, 16, 129, 17},
     255,
     16,
     false,
     15,
     "Réglage de l'alimentation"},
};

// From here on the plain name Place means this function, which hides the struct; callers pass the
// struct as a row's field or as a braced list. The object name lets findChild reach the widget.
void Place(QWidget *widget, const char *name, const ::Place &place) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(place.left, place.top, place.width, place.height);
}

} // namespace

// Creates the widgets and stores them in the window's fields, so it must run before the Wire
// methods and the handlers use them. Their Qt parents own them, so the fields are not to be
// deleted. Labels and port come before the lights, which take their names from the first and are
// built on the second.
void TForm1::BuildDesign() {
    auto *client = new QWidget(this);
    // Fixed, because the controls sit at absolute places: the rightmost labels end at 424 + 57 =
    // 481 of 491.
    client->setFixedSize(491, 329);
    setCentralWidget(client);

    // Pairs of rank and widget gathered from three tables, to be chained once all the widgets
    // exist.
    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (const LabelRow &row : Labels) {
        auto *label = new QLabel(QString::fromUtf8(row.caption), client);
        label->setTextFormat(Qt::PlainText); // board text is shown as it came, never as markup
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Place(label, row.name, row.place);
        // Set explicitly, because Qt shows a child along with its window unless the child itself
        // was hidden.
        label->setVisible(row.visible);
        this->*row.member = label;
    }
    for (const ButtonRow &row : Buttons) {
        auto *button = new QPushButton(QString::fromUtf8(row.caption), client);
        button->setAutoDefault(false);
        Place(button, row.name, row.place);
        button->setVisible(row.visible);
        button->setEnabled(row.enabled);
        tabOrder.emplace_back(row.tab, button);
        this->*row.member = button;
    }
    // One parent for the four radio buttons: they form one exclusive group.
    for (const RadioRow &row : Radios) {
        auto *radio = new QRadioButton(QString::fromUtf8(row.caption), client);
        Place(radio, row.name, row.place);
        radio->setChecked(row.checked);
        radio->setVisible(row.visible);
        radio->setEnabled(row.enabled);
        tabOrder.emplace_back(row.tab, radio);
        this->*row.member = radio;
    }
    for (const ScrollRow &row : ScrollBars) {
        auto *bar = new TScrollBar(client);
        Place(bar, row.name, row.place);
        bar->setRange(0, row.max);
        bar->setSingleStep(1);
        bar->setPageStep(row.largeChange);
        bar->setAccessibleName(QString::fromUtf8(row.purpose));
        bar->setVisible(row.visible);
        bar->setEnabled(false);
        tabOrder.emplace_back(row.tab, bar);
        this->*row.member = bar;
    }
    // Ranks are compared, not used as indexes, so a gap does no harm: 13 is followed by 15.
    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // Each call links a widget to the one before it, hence the start at 1: RadioButton1 to
    // RadioButton2, then RadioButton2 to RadioButton6, and so on.
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);

    ComPort1 = new TComPort(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComLed1 = new TComLed(client, ComPort1, TComSignal::lsConn, TLedKind::lkRedLight);
    ComLed2 = new TComLed(client, ComPort1, TComSignal::lsRx, TLedKind::lkGreenLight);
    ComLed3 = new TComLed(client, ComPort1, TComSignal::lsTx, TLedKind::lkBlueLight);
    Place(ComLed1, "ComLed1", {200, 72, 25, 25});
    Place(ComLed2, "ComLed2", {200, 96, 25, 25});
    Place(ComLed3, "ComLed3", {200, 120, 25, 25});
    // Each light is known by the caption beside it.
    ComLed1->setAccessibleName(Label11->text());
    // Label13, not Label12, stands beside ComLed2: the light is at 96 and the caption "RxD" at
    // 104.
    ComLed2->setAccessibleName(Label13->text());
    ComLed3->setAccessibleName(Label12->text());

    // The period goes in as a bare number, so the unit of LockoutPeriod must stay the one TTimer
    // counts in.
    Timer1 = new TTimer(this, static_cast<int>(LockoutPeriod.count()));
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // statusBar(), like menuBar() in BuildMenu, creates the bar at the first call, and the window
    // owns it.
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(17);
    // The text comes from the first module, so the table must hold at least one.
    StatusBar1->showMessage(QString::fromUtf8(ModuleTable().front()->status));

    BuildMenu();
}

// Adds the menus in the order they appear and keeps each action in a field, which the Wire methods
// connect afterwards.
void TForm1::BuildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The action belongs to the menu it is added to. In a caption "&" marks the access key:
    // "A&ide" answers to I.
    auto item = [](QMenu *menu, const char *name, const char *caption, const char *hint,
                   const QKeySequence &shortcut) {
        QAction *action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        // An empty sequence, as for Seriedemesures1, leaves the item without a shortcut.
        action->setShortcut(shortcut);
        // Kept with the item but shown nowhere.
        action->setProperty("Hint", QString::fromUtf8(hint));
        return action;
    };

    Fichier1 = MainMenu1->addMenu(QStringLiteral("&Fichier"));
    Fichier1->setObjectName(QStringLiteral("Fichier1"));
    Sauvegarderconfiguration1 =
        item(Fichier1, "Sauvegarderconfiguration1", "&Sauvegarder", "", QKeySequence("Ctrl+S"));
    Charger1 = item(Fichier1, "Charger1", "&Charger", "", QKeySequence("Ctrl+C"));
    Quitter1 = item(Fichier1, "Quitter1", "&Quitter", "", QKeySequence("Ctrl+Q"));

    Modules1 = MainMenu1->addMenu(QStringLiteral("&Modules"));
    Modules1->setObjectName(QStringLiteral("Modules1"));
    Commandedelaturbine1 = item(Modules1, "Commandedelaturbine1", "Commande de la &turbine",
                                "Module 3", QKeySequence("Ctrl+T"));
    Mesuredelapression1 = item(Modules1, "Mesuredelapression1", "Mesure de la &pression",
                               "Module 4", QKeySequence("Ctrl+P"));
    Horlogetempsrel1 = item(Modules1, "Horlogetempsrel1", "&Horloge temps réel", "Module 5",
                            QKeySequence("Ctrl+H"));
    Stockageetsauvegardedesdonnes1 =
        item(Modules1, "Stockageetsauvegardedesdonnes1", "&Stockage et sauvegarde des données",
             "Module 6", QKeySequence("Ctrl+D"));
    Liaisoninfrarouge1 = item(Modules1, "Liaisoninfrarouge1", "Liaison &infra-rouge", "Module 7",
                              QKeySequence("Ctrl+I"));
    Alimentation1 =
        item(Modules1, "Alimentation1", "&Alimentation", "Module 9", QKeySequence("Ctrl+A"));
    Liaisoninfrarouge2 =
        item(Modules1, "Liaisoninfrarouge2", "&Réception d'un octet de l' infra-rouge", "",
             QKeySequence("Ctrl+R"));

    Serie1 = MainMenu1->addMenu(QStringLiteral("&Série"));
    Serie1->setObjectName(QStringLiteral("Serie1"));
    Seriedemesures1 = item(Serie1, "Seriedemesures1", "Série de &mesures…", "", QKeySequence());

    Aide1 = MainMenu1->addMenu(QStringLiteral("&Aide"));
    Aide1->setObjectName(QStringLiteral("Aide1"));
    Aide2 = item(Aide1, "Aide2", "A&ide", "Aide", QKeySequence(Qt::Key_F1));
    Apropos1 = item(Aide1, "Apropos1", "&A propos", "About", QKeySequence(Qt::Key_F2));
}
