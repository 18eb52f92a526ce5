#include "announce.h"

#include <objbase.h>
#include <oleacc.h>

#include "layout.h"

namespace vantrel2::win32::announce {
namespace {

// The functions of later Windows, typed as their headers declare them but
// for the provider, an IRawElementProviderSimple held as its IUnknown (the
// Windows 7 floor of the build hides those declarations).
using HostProviderFromHwndFunction = HRESULT(WINAPI*)(HWND, IUnknown**);
using RaiseNotificationEventFunction = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);
constexpr int kActionCompleted = 2;           // NotificationKind_ActionCompleted
constexpr int kCurrentThenMostRecent = 4;     // NotificationProcessing_: polite
constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
constexpr LONG kPolite = 1;                   // LiveSetting: Polite
constexpr GUID kLiveSetting = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr GUID kAccPropServicesClass = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};

struct Functions {
    // Windows 10 1709
    RaiseNotificationEventFunction raiseNotificationEvent = nullptr;
    // Windows 7 (uiautomationcore is there from 7 on)
    HostProviderFromHwndFunction hostProviderFromHwnd = nullptr;
    // UI Automation's live regions: Windows 8, which first has this function
    bool liveRegions = false;
};

template <typename Function>
Function Find(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const Functions& Resolved() {
    static const Functions functions = [] {
        Functions found;
        // Taken from System32 alone; it stays loaded for as long as the
        // program runs.
        const HMODULE core =
            LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        found.raiseNotificationEvent =
            Find<RaiseNotificationEventFunction>(core, "UiaRaiseNotificationEvent");
        found.hostProviderFromHwnd =
            Find<HostProviderFromHwndFunction>(core, "UiaHostProviderFromHwnd");
        found.liveRegions = Find<FARPROC>(core, "UiaDisconnectProvider") != nullptr;
        return found;
    }();
    return functions;
}

Newer used = Newer::All;

Functions Active() {
    Functions active = Resolved();
    if (used != Newer::All) active.raiseNotificationEvent = nullptr;
    if (used == Newer::None) active.liveRegions = false;
    return active;
}

bool Notify(const Functions& functions, HWND field, const std::wstring& text) {
    if (functions.raiseNotificationEvent == nullptr || functions.hostProviderFromHwnd == nullptr) {
        return false;
    }
    IUnknown* provider = nullptr;
    if (FAILED(functions.hostProviderFromHwnd(field, &provider)) || provider == nullptr) {
        return false;
    }
    const BSTR display = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    const BSTR activity = SysAllocString(L"Vantrel2.Result");
    const HRESULT raised = functions.raiseNotificationEvent(
        provider, kActionCompleted, kCurrentThenMostRecent, display, activity);
    SysFreeString(activity);
    SysFreeString(display);
    provider->Release();
    return SUCCEEDED(raised);
}

IAccPropServices* PropertyServices() {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                kAccPropServicesInterface, reinterpret_cast<void**>(&services)))) {
        return nullptr;
    }
    return services;
}

}  // namespace

void MakeLiveRegion(HWND field) {
    if (!Active().liveRegions) return;
    // Kept with the window by the system; the services object is needed only
    // to set it.
    if (IAccPropServices* services = PropertyServices()) {
        VARIANT polite;
        VariantInit(&polite);
        polite.vt = VT_I4;
        polite.lVal = kPolite;
        services->SetHwndProp(field, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSetting,
                              polite);
        services->Release();
    }
}

void ForgetLiveRegion(HWND field) {
    if (!Active().liveRegions) return;
    if (IAccPropServices* services = PropertyServices()) {
        services->ClearHwndProps(field, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 &kLiveSetting, 1);
        services->Release();
    }
}

Road Result(HWND field, const std::wstring& text) {
    const Functions functions = Active();
    // wchar_t is UTF-16 on Windows, as the shared text is.
    const std::wstring said = text.empty() ? std::wstring(layout::kEmptyResultAnnouncement.begin(),
                                                          layout::kEmptyResultAnnouncement.end())
                                           : text;
    if (Notify(functions, field, said)) {
        return Road::Notification;
    }
    if (functions.liveRegions) {
        NotifyWinEvent(kLiveRegionChanged, field, OBJID_CLIENT, CHILDID_SELF);
        return Road::LiveRegion;
    }
    return Road::None;
}

void UseForTesting(Newer newer) { used = newer; }

}  // namespace vantrel2::win32::announce
