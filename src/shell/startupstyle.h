#pragma once
// The program's widget style: the platform's own, except that the icons of the
// overflow buttons of menu bars and tool bars are read only when such a button is
// first drawn. Reading an image file makes Qt load every image-format plugin (and
// the libraries they need) to ask whether it reads the format, which the main
// frame's menu bar and tool bar would otherwise do before the frame is shown,
// although their overflow buttons show only when the frame is too narrow. A radio button
// or check box that has the focus shows its focus mark also when the focus came by Enter
// (the platform's style shows it only after the Tab key).

class QCoreApplication;
class QStyle;
class QTranslator;

namespace shell {

// A new style over `base` (the application's style when nullptr), owned by the caller
// or by QApplication::setStyle.
QStyle* makeProgramStyle(QStyle* base = nullptr);

// Installs Qt's own Slovenian texts (the file, printer and colour dialogs' "Išči v:",
// "Shrani", "Prekliči") into `app`, from Qt's translations folder; `app` owns the
// translator, which it returns; nullptr when the translation is not installed (Qt's
// English stays).
QTranslator* installQtTranslation(QCoreApplication& app);

}  // namespace shell
