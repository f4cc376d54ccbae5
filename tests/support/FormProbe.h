#pragma once

#include "Unit1.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QTest>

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

// Drives the window as the operator would: "Name" triggers a menu item or clicks a radio
// button, "Name=value" moves a scroll bar.
inline void Operate(TForm1 &form, const QStringList &steps) {
    for (const QString &step : steps) {
        if (step.contains(QLatin1Char('='))) {
            Find<QScrollBar>(form, step.section(QLatin1Char('='), 0, 0))
                ->setValue(step.section(QLatin1Char('='), 1).toInt());
        } else if (auto *radio = form.findChild<QRadioButton *>(step)) {
            radio->click();
        } else {
            Find<QAction>(form, step)->trigger();
        }
    }
}

} // namespace FormProbe
