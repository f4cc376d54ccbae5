/*
 * Builds the about box in code: three labels and one button at fixed pixel places, all children of
 * the form, so Qt deletes them with it. The form's own sans-serif font reaches only the button,
 * because each label is given a serif font of its own. The button's click goes through
 * Button1Click, which closes the window.
 */
#include "Unit2.h"

#include "Credits.h"
#include "ScreenPlace.h"
#include "Unit1.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

// Set by main to a box on its stack, and null before that and after the event loop returns.
TForm2 *Form2 = nullptr;

namespace {

// The design's Times New Roman, or Liberation Serif, which has its metrics.
QFont SerifFont(int pixels, bool bold) {
    QFont font(QStringLiteral(VELANOR_SERIF_FONT));
    font.setStyleHint(QFont::Serif);
    // Pixels rather than points, so that the text keeps its proportion to the fixed label
    // rectangles whatever the screen's resolution.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel *AddLabel(QWidget *form, const char *name, const QRect &place, const QString &caption,
                 const QFont &font, bool wrap) {
    auto *label = new QLabel(caption, form);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QString TeachersLine() {
    // One arg call with three names fills the places in a single pass, so a "%" inside a name is
    // never taken for a place.
    return QStringLiteral("Professeurs : Messieurs %1, %2 et %3")
        .arg(QString::fromUtf8(TeacherNames[0]), QString::fromUtf8(TeacherNames[1]),
             QString::fromUtf8(TeacherNames[2]));
}

} // namespace

TForm2::TForm2(TForm1 *owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("A propos"));
    QFont font(QStringLiteral(VELANOR_SANS_FONT));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);

    Label1 = AddLabel(this, "Label1", {96, 8, 233, 89},
                      QStringLiteral("Velanor Contrôle de la carte gestion (module 2)"),
                      SerifFont(24, true), true);
    Label2 = AddLabel(this, "Label2", {104, 112, 169, 25},
                      QStringLiteral("Auteur : ") + QString::fromUtf8(AuthorName),
                      SerifFont(16, false), false);
    Label3 =
        AddLabel(this, "Label3", {104, 136, 185, 49}, TeachersLine(), SerifFont(16, false), true);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(144, 200, 81, 25);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });

    // The design's outer size 362 x 282 less a classic frame and caption.
    resize(354, 255);
    move(461, 381);
    ScreenPlace::Keep(*this);
}

void TForm2::Button1Click(QObject *) {
    // Without Qt::WA_DeleteOnClose, close() hides the box and deletes nothing, as an object on
    // main's stack requires.
    close();
}
