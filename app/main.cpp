#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "main_window.h"
#include "translations.h"

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("Vantrel2"));
    QApplication::setApplicationVersion(QStringLiteral("1.03.0001"));
    // Lets a Wayland dock pair the window with the menu entry: the desktop
    // entry's reverse-DNS id, which is the Wayland app id too.
    QApplication::setDesktopFileName(QStringLiteral("org.vantrel2.vantrel2"));
    QApplication app(argc, argv);
    vantrel2::InstallQtTranslations();
    int status = 0;
    {
        // Creating the window raises its load event, which shows it.
        vantrel2::MainWindow window;
        status = QApplication::exec();
    }
    // The window is unloaded and nothing is kept, so on Wayland the program
    // ends here, at once: Qt 6.8's teardown of its Wayland connection can
    // wait forever for its own event thread, leaving a program without a
    // window running. (No leak check runs then either: it would count what
    // Qt still holds. The X11 runs keep the whole teardown and the check.)
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
