#include <QApplication>

#include "main_window.h"
#include "translations.h"

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("Vantrel2"));
    QApplication::setApplicationVersion(QStringLiteral("1.03.0001"));
    // Lets a Wayland dock pair the window with the menu entry.
    QApplication::setDesktopFileName(QStringLiteral("vantrel2"));
    QApplication app(argc, argv);
    vantrel2::InstallQtTranslations();
    // Creating the window raises its load event, which shows it.
    vantrel2::MainWindow window;
    return QApplication::exec();
}
