// What assistive technology is told of the window's controls, so that a
// screen reader meets what a sighted user sees and nothing more.
//
// A control answers WM_GETOBJECT for its client area with the system's
// standard object for it, wrapped: the wrapper gives the control's name and
// role (Wine's standard objects call a button or a box a client area), and
// its state as the standard object tells it but for a frame's taking no
// focus, a box's tick and a slot's never being seen; everything else
// (place, focus, default action, navigation, children) is the standard
// object's. The frames are groupings named by their captions; Text3 and Text2
// bear their frames' captions, the button and the boxes their own. The word
// slots, which lie beneath Frame6, are named 词槽 0 to 词槽 60 and told as
// invisible and off screen, for their window too, and their texts, never
// shown, are not offered; Tab still reaches them and typing still goes in.
// The objects reach another process through COM, which the program starts
// on its thread (app/win32_main.cpp). (Dynamic Annotation through
// IAccPropServices could say the same of the standard objects, but Wine's
// oleacc does not implement it, so nothing could test it here.)
#pragma once

#include <windows.h>

#include <string>

namespace vantrel2::win32 {

struct AccessibleFace {
    std::wstring name;
    LONG role;        // ROLE_SYSTEM_...
    bool takesFocus;  // false for the frames, which the focus never reaches
    bool seen;        // false for the word slots
};

// The answer to WM_GETOBJECT for a control with that face: its client area
// (and, for one never seen, its window) as the face says, 0 for the
// objects that the system answers for itself.
LRESULT AnswerGetObject(HWND control, WPARAM wParam, LPARAM lParam, const AccessibleFace& face);

// Makes a control of a system class (an edit, a button) answer WM_GETOBJECT
// with that face for as long as it lives.
void GiveFace(HWND control, AccessibleFace face);

}  // namespace vantrel2::win32
