/*
 * Loads Qt's Japanese catalogues into translators owned by the application object, so a call made
 * before that object exists returns false and can be repeated later.
 */
#include "platform/framework/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslations()
{
    static bool installed = false;
    if (installed)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    bool any = false;
    for (const char* catalogue : {"qtbase", "qtserialport"}) {
        auto* translator = new QTranslator(app);
        if (translator->load(japanese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            any = true;
        } else {
            delete translator;
        }
    }
    // One catalogue is enough; if neither loads, the flag stays false and the next call tries
    // again.
    installed = any;
    return installed;
}
