// The dots per inch that the window is drawn at, on every Windows from 7 SP1
// on. What later versions add is looked up once, at run time, and answered
// with the older calls where it is missing:
//
// - Windows 10 1607 and later: the window's own dpi and the system's sizes
//   and fonts at any dpi (per-monitor v2, as the manifest asks);
// - Windows 8.1 to 10 1511: the dpi of the window's monitor (shcore), with
//   the system's sizes and fonts scaled from the system dpi to it;
// - Windows 7 and 8: the system dpi, which holds for every monitor.
//
// The program calls only these functions; nothing else names a function
// that Windows 7 lacks, and the build hides their declarations.
#pragma once

#include <windows.h>

namespace vantrel2::win32::dpi {

// The dpi that the window is to be drawn at.
UINT OfWindow(HWND window);
// The system dpi: the one dpi of Windows 7 and 8 and of programs that know
// no other.
UINT OfSystem();
// The outer size of a window of that style whose client area has the size,
// all in pixels at the dpi.
SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, UINT dpi);
// The system's message font, sized for the dpi.
LOGFONTW MessageFont(UINT dpi);
// GetSystemMetrics's value at the dpi, for the sizes that follow the dpi
// (SM_CXICON, SM_CYSMICON...).
int SystemMetric(int index, UINT dpi);

// How much of what later Windows add is used: for the tests, which show on
// a newer system that the older roads come to the same window.
enum class Newer {
    All,           // whatever this system has
    MonitorDpi,    // as on Windows 8.1 to 10 1511: shcore's monitor dpi only
    None,          // as on Windows 7 and 8
};
void UseForTesting(Newer newer);

}  // namespace vantrel2::win32::dpi
