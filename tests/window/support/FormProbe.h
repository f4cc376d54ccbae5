#pragma once

#include "Unit1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QStyleOptionButton>
#include <QTest>
#include <cstdlib>

// Reading and driving the main window by its controls' names, for table-driven tests.
namespace FormProbe {

template <typename T = QWidget> T *Find(const TForm1 &form, const QString &name) {
    T *child = form.findChild<T *>(name);
    if (!child)
        qFatal("no control %s", qPrintable(name));
    return child;
}

// The eight trace slots, top to bottom, each as its caption or "-" when hidden.
inline QString Trace(const TForm1 &f) {
    QStringList texts;
    for (const QLabel *label :
         {f.Label2, f.Label3, f.Label4, f.Label14, f.Label15, f.Label7, f.Label16, f.Label27})
        texts << (label->isHidden() ? QStringLiteral("-") : label->text());
    return texts.join(QLatin1Char(' '));
}

// Labels in the notation of `expected`: "Name=caption" (shown with that caption), "Name+"
// (shown) or "Name-" (hidden). Returns what the window shows in the same notation.
inline QStringList LabelState(const TForm1 &form, const QStringList &expected) {
    static const QRegularExpression mark(QStringLiteral("[=+-]"));
    QStringList state;
    for (const QString &item : expected) {
        const QString name = item.section(mark, 0, 0);
        const auto *label = Find<QLabel>(form, name);
        if (item.contains(QLatin1Char('=')))
            state << (label->isHidden() ? name + QLatin1Char('-')
                                        : name + QLatin1Char('=') + label->text());
        else
            state << name + (label->isHidden() ? QLatin1Char('-') : QLatin1Char('+'));
    }
    return state;
}

// The window on screen and active, as the operator finds it.
inline void ShowActive(TForm1 &form) {
    form.show();
    form.activateWindow(); // the test's X server has no window manager to do it
    if (!QTest::qWaitForWindowActive(&form))
        qFatal("the main window did not become active");
}

// Opens the menu that holds `item` with a click on its title in the menu bar.
inline QMenu *OpenMenuOf(TForm1 &form, QAction *item) {
    auto *menu = qobject_cast<QMenu *>(item->parent());
    QMenuBar *bar = form.MainMenu1;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitForWindowExposed(menu))
        qFatal("the menu %s did not open", qPrintable(menu->objectName()));
    return menu;
}

// Chooses a menu item with the mouse: its menu's title in the menu bar, then the item.
inline void ChooseByMouse(TForm1 &form, QAction *item) {
    QMenu *menu = OpenMenuOf(form, item);
    const QPoint spot = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, spot);
    QTest::mouseClick(menu, Qt::LeftButton, {}, spot);
    if (menu->isVisible())
        qFatal("the menu %s stayed open", qPrintable(menu->objectName()));
}

// Clicks a radio button on its round indicator.
inline void ClickRadio(QRadioButton *radio) {
    QStyleOptionButton option;
    option.initFrom(radio);
    QTest::mouseClick(
        radio, Qt::LeftButton, {},
        radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio).center());
}

// Moves an enabled scroll bar to `value` with the keyboard: Page keys for its large steps,
// arrows for the rest.
inline void MoveByKeys(QScrollBar *bar, int value) {
    if (!bar->isEnabled() || !bar->isVisible())
        qFatal("%s cannot be moved by the operator", qPrintable(bar->objectName()));
    bar->setFocus(Qt::TabFocusReason);
    while (bar->value() != value) {
        const int before = bar->value();
        const bool up = value > before;
        const bool page = std::abs(value - before) >= bar->pageStep();
        QTest::keyClick(bar, page ? (up ? Qt::Key_PageDown : Qt::Key_PageUp)
                                  : (up ? Qt::Key_Right : Qt::Key_Left));
        if (bar->value() == before)
            qFatal("%s does not move by keys", qPrintable(bar->objectName()));
    }
}

// Drives the window as the operator does: "Name" chooses a menu item with the mouse or clicks
// a radio button, "Name=value" moves a scroll bar with the keyboard.
inline void Operate(TForm1 &form, const QStringList &steps) {
    if (!form.isActiveWindow())
        ShowActive(form);
    for (const QString &step : steps) {
        if (step.contains(QLatin1Char('='))) {
            MoveByKeys(Find<QScrollBar>(form, step.section(QLatin1Char('='), 0, 0)),
                       step.section(QLatin1Char('='), 1).toInt());
        } else if (auto *radio = form.findChild<QRadioButton *>(step)) {
            ClickRadio(radio);
        } else {
            ChooseByMouse(form, Find<QAction>(form, step));
        }
    }
}

} // namespace FormProbe
