// Qt's own texts in Simplified Chinese, whatever the user's locale: the
// context menus of the text fields and the button of the message box speak
// the window's language. Loaded once at start-up, before the window is
// built, by the program and by the tests alike.
#pragma once

#include <QString>

class QTranslator;

namespace vantrel2 {

// Loads qtbase_zh_CN from `directory`, Qt's translations folder when empty,
// and installs it for the application, which owns it. Gives null, and Qt
// keeps its English, when the file is not there.
QTranslator* InstallQtTranslations(const QString& directory = {});

}  // namespace vantrel2
