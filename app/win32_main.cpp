// vantrel2.exe: the window `main`, then the message loop until it closes.
#include <objbase.h>
#include <windows.h>

#include "main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A screen reader gets the controls' accessible objects through COM.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 0;
    {
        vantrel2::win32::MainWindow window;
        code = vantrel2::win32::RunMessageLoop(window);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return code;
}
