// The yardstick of velanor-cli's start-up: a bare Qt Core program that answers --version and
// --help as velanor-cli does, through QCoreApplication and its arguments, with a text of the same
// size converted to the locale's encoding.

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.contains(QStringLiteral("--version"))) {
        std::puts("bare_core 1.0");
        return 0;
    }
    const QString usage =
        QStringLiteral("Usage : bare_core [OPTIONS] COMMANDE [ARGUMENTS]\n"
                       "  --option VALEUR          une ligne d'aide en français\n")
            .repeated(27);
    std::fputs(usage.toLocal8Bit().constData(), stdout);
    return 0;
}
