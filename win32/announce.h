// Tells a screen reader, politely (after what it is saying) and without
// moving the focus, what a press has put into the result field. What later
// Windows add for this is looked up once, at run time:
//
// - Windows 10 1709 and later: a UI Automation notification raised on the
//   result field, carrying the text itself, or for an empty result a short
//   text that says so;
// - Windows 8 to 10 1703 (and where the notification is refused): the
//   result field is a polite live region, and its change is signalled
//   (EVENT_OBJECT_LIVEREGIONCHANGED); the screen reader reads the field
//   again, its name and its text;
// - Windows 7: neither exists; nothing is raised, and a screen reader learns
//   the result when the user moves to the field.
//
// The program calls only these functions; nothing else names a function
// that Windows 7 lacks.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vantrel2::win32::announce {

enum class Road {
    Notification,  // UiaRaiseNotificationEvent
    LiveRegion,    // EVENT_OBJECT_LIVEREGIONCHANGED on a polite live region
    None,
};

// Marks the result field as a polite live region, where that road is
// taken; and takes the mark off again before the field goes.
void MakeLiveRegion(HWND field);
void ForgetLiveRegion(HWND field);
// Announces the field's new text; the road it took.
Road Result(HWND field, const std::wstring& text);

// How much of what later Windows add is used: for the tests, which show on
// a newer system that the older roads are taken as those Windows would.
enum class Newer {
    All,         // whatever this system has
    LiveRegion,  // as on Windows 8 to 10 1703: no notification
    None,        // as on Windows 7
};
void UseForTesting(Newer newer);

}  // namespace vantrel2::win32::announce
