/*
 * Tries each folder in turn and installs the first translation that loads; the application owns
 * the translator, which is deleted at once when neither loads.
 */
#include "QtFrench.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtFrench(QCoreApplication &application) {
    auto *translator = new QTranslator(&application);
    for (const QString &folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/translations")})
        if (translator->load(QStringLiteral("qtbase_fr"), folder))
            return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}
