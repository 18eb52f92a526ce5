// vantrel2.exe: the window `main`, then the message loop until it closes.
#include <windows.h>

#include "main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    vantrel2::win32::MainWindow window;
    return vantrel2::win32::RunMessageLoop(window);
}
