#pragma once
// The program's own Slovenian texts for Qt's dialogs and buttons: the standard buttons
// ("Prekliči", "V redu", "Shrani"), the file dialog, the print dialog, the edit menus
// of text fields and spin boxes, the scroll bars' menus, and the workspace windows' system
// menus and title-button tips. Compiled from qtbase_sl.ts when the program is built and carried in
// it, so they do not depend on what translations the system has.

class QCoreApplication;
class QTranslator;

namespace platform {

// Installs the texts into `app`, which owns the translator it returns; it is searched
// before translators installed earlier. nullptr when the build carries no texts.
QTranslator* installOwnQtTexts(QCoreApplication& app);

}  // namespace platform
