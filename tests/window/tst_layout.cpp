// Every text that the program can put in a control, against that control at its design place
// and at the program's own font: the text must be wholly visible.

#include "Probes.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <cmath>

namespace {

// What the board sends is shown as it came, one Latin-1 character a byte: any printable one.
QString BoardCharacters() {
    QString set;
    for (int code = 0x20; code <= 0xFF; ++code)
        if (code < 0x7F || code >= 0xA0)
            set += QChar(code);
    return set;
}

// Characters of a serial device's name.
const QString PortNameCharacters =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-");

// The character of `set` that is widest in `font`, `count` times over.
QString Widest(const QFont &font, const QString &set, int count) {
    const QFontMetricsF metrics(font);
    QChar widest = set.front();
    for (QChar c : set)
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    return QString(count, widest);
}

int Ceil(qreal value) {
    return int(std::ceil(value - 1e-6));
}

// The size that `widget` needs to show `text` whole, as its style lays the text out.
QSize Needed(QWidget *widget, const QString &text) {
    const QFontMetricsF metrics(widget->font(), widget);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const QMargins margins = label->contentsMargins();
        const int frame = 2 * label->margin() + margins.left() + margins.right();
        if (label->wordWrap()) {
            const int width = label->width() - frame;
            const QRectF wrapped =
                metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text);
            return {Ceil(wrapped.width()) + frame, Ceil(wrapped.height()) + 2 * label->margin() +
                                                       margins.top() + margins.bottom()};
        }
        return {Ceil(metrics.horizontalAdvance(text)) + frame,
                Ceil(metrics.height()) + 2 * label->margin() + margins.top() + margins.bottom()};
    }
    if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        // Across: the indicator, the spacing, the text and the room of the focus frame, as its
        // size hint gives them. Down: the taller of the indicator and the text.
        const QString saved = radio->text();
        radio->setText(text);
        const int width = radio->sizeHint().width();
        radio->setText(saved);
        const int indicator =
            radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, radio);
        return {width, qMax(indicator, Ceil(metrics.height()))};
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // The push button's size from its contents, without the style's minimum width for a
        // button with text: the label and the style's margins and frame around it.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        QStyle *style = button->style();
        int margins = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                      2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        if (button->autoDefault())
            margins += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
        QString shown = text;
        shown.remove(QLatin1Char('&'));
        return {Ceil(metrics.horizontalAdvance(shown)) + margins, Ceil(metrics.height()) + margins};
    }
    if (qobject_cast<QStatusBar *>(widget)) {
        // The status bar writes its message from 6 pixels in to 12 pixels before its end.
        return {Ceil(metrics.horizontalAdvance(text)) + 18, Ceil(metrics.height())};
    }
    qFatal("no measure for %s", qPrintable(widget->objectName()));
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void textsFit_data();
    void textsFit();
    void controlsInsideWindow();

private:
    QWidget *Control(const QString &name) const;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TForm2> about_;
};

void TestLayout::initTestCase() {
    form_ = std::make_unique<TForm1>();
    about_ = std::make_unique<TForm2>(form_.get());
    form_->show();
    about_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QVERIFY(QTest::qWaitForWindowExposed(about_.get()));
}

// "Name" is a control of the main window, "Form2.Name" one of the about box.
QWidget *TestLayout::Control(const QString &name) const {
    if (name.startsWith(QLatin1String("Form2.")))
        return about_->findChild<QWidget *>(name.mid(6));
    return form_->findChild<QWidget *>(name);
}

void TestLayout::textsFit_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    auto row = [](const QString &control, const QString &text) {
        QTest::addRow("%s %s", qPrintable(control), qPrintable(text)) << control << text;
    };

    // Every caption of the design, as the window and the about box show them at start-up.
    for (auto *widget : form_->centralWidget()->findChildren<QLabel *>())
        row(widget->objectName(), widget->text());
    for (auto *widget : form_->centralWidget()->findChildren<QAbstractButton *>())
        row(widget->objectName(), widget->text());
    row("StatusBar1", form_->StatusBar1->currentMessage());
    for (auto *widget : about_->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            row("Form2." + widget->objectName(), label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            row("Form2." + widget->objectName(), button->text());
    }

    const QFont font = form_->font();
    const QString byte = Widest(font, BoardCharacters(), 2);
    const QString slot = "$" + byte;

    // The trace panel: a byte as the PC sends it or as the board sent it.
    for (const char *name : {"Label2", "Label3", "Label4", "Label14", "Label15", "Label7",
                             "Label16", "Label27", "Label5", "Label6", "Label18"})
        row(name, slot);

    // The link message and "Activer"/"Stop".
    row("Label10", "Le port COM n'est pas ouvert!!!");
    row("Label10", "Port libéré");
    row("Label10", "Liaison série : COM1");
    row("Label10", "Liaison série : " + Widest(font, PortNameCharacters, 20));
    row("Button7", "Activer");
    row("Button7", "Stop");

    // The status line.
    row("Label17", Texts::FailureTitle);
    row("Label17", "Transmission effectuée.");

    // The reading lines of the pressure and clock panels.
    row("Label19", "Pression : " + byte);
    row("Label20", "Ronflement : " + byte);
    row("Label19", "Il est " + byte + " : " + byte);
    row("Label19", " ");

    // The slave lines after an exchange.
    for (int n = 1; n <= 6; ++n)
        row(QStringLiteral("Label%1").arg(20 + n), QStringLiteral("l'esclave %1 : ").arg(n) + byte);

    // The status bar's module names.
    for (const char *text :
         {"Commande de la turbine (Module 3)", "Mesure de la pression (Module 4)",
          "Horloge temps réel (Module 5)", "Stockage et sauvegarde des données (Module 6)",
          "Liaison infra-rouge (Module 7)", "Alimentation (Module 9)"})
        row("StatusBar1", QString::fromUtf8(text));
}

void TestLayout::textsFit() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QWidget *widget = Control(control);
    QVERIFY2(widget, qPrintable("no control " + control));
    const QSize needed = Needed(widget, text);
    const QSize has = widget->size();
    const int width = needed.width() - has.width(), height = needed.height() - has.height();
    if (width > 0 || height > 0)
        QFAIL(qPrintable(QStringLiteral("%1 (%2 x %3) cuts \"%4\": %5 x %6 pixels missing")
                             .arg(control)
                             .arg(has.width())
                             .arg(has.height())
                             .arg(text)
                             .arg(qMax(width, 0))
                             .arg(qMax(height, 0))));
}

// A control widened for its text stays wholly inside the window's client area.
void TestLayout::controlsInsideWindow() {
    QWidget *client = form_->centralWidget();
    for (auto *widget : client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(client->rect().contains(widget->geometry()), qPrintable(widget->objectName()));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
