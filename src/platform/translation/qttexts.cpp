/*
 * Loads the translation file carried in the program and installs it, deleting the translator again
 * when either step fails.
 */
#include "platform/translation/qttexts.h"

#include <QCoreApplication>
#include <QTranslator>

namespace platform {

QTranslator* installOwnQtTexts(QCoreApplication& app)
{
#if defined(ZV_QT_TEXTS)
    auto* texts = new QTranslator(&app);
    if (texts->load(QStringLiteral(":/zv/translations/qtbase_sl.qm")) && QCoreApplication::installTranslator(texts))
        return texts;
    delete texts;
#else
    (void)app;
#endif
    return nullptr;
}

}  // namespace platform
