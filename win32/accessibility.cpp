#include "accessibility.h"

#include <oleacc.h>

#include <utility>

namespace vantrel2::win32 {
namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A control's standard object, of its client area or of its window, that
// tells the face's name, role and states for itself and leaves the rest,
// its children included, to the standard object.
class FacedObject final : public IAccessible, public IOleWindow, public IEnumVARIANT {
public:
    FacedObject(HWND control, LONG objectId, AccessibleFace face, IAccessible* standard)
        : control_(control),
          client_(objectId == OBJID_CLIENT),
          face_(std::move(face)),
          standard_(standard) {
        if (FAILED(standard_->QueryInterface(__uuidof(IEnumVARIANT),
                                             reinterpret_cast<void**>(&children_)))) {
            children_ = nullptr;
        }
    }
    ~FacedObject() {
        if (children_ != nullptr) children_->Release();
        standard_->Release();
    }
    FacedObject(const FacedObject&) = delete;
    FacedObject& operator=(const FacedObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
        } else if (iid == __uuidof(IOleWindow)) {
            *object = static_cast<IOleWindow*>(this);
        } else if (iid == __uuidof(IEnumVARIANT) && children_ != nullptr) {
            *object = static_cast<IEnumVARIANT*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const auto left = static_cast<ULONG>(InterlockedDecrement(&references_));
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: not offered for scripting, as with most servers' objects.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible: the face for the object itself.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child)) return standard_->get_accName(child, name);
        if (name == nullptr) return E_POINTER;
        *name = SysAllocStringLen(face_.name.data(), static_cast<UINT>(face_.name.size()));
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!IsSelf(child) || face_.seen) return standard_->get_accValue(child, value);
        if (value == nullptr) return E_POINTER;
        *value = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child)) return standard_->get_accRole(child, role);
        if (role == nullptr) return E_POINTER;
        role->vt = VT_I4;
        role->lVal = client_ ? face_.role : ROLE_SYSTEM_WINDOW;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!IsSelf(child)) return standard_->get_accState(child, state);
        if (state == nullptr) return E_POINTER;
        VARIANT standardState;
        VariantInit(&standardState);
        LONG bits = 0;
        if (SUCCEEDED(standard_->get_accState(child, &standardState)) &&
            standardState.vt == VT_I4) {
            bits = standardState.lVal;
        }
        VariantClear(&standardState);
        if (!face_.takesFocus) bits &= ~(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
        if (!face_.seen) bits |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        if (client_ && face_.role == ROLE_SYSTEM_CHECKBUTTON) {
            bits &= ~(STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED);
            const LRESULT check = SendMessageW(control_, BM_GETCHECK, 0, 0);
            if (check == BST_CHECKED) bits |= STATE_SYSTEM_CHECKED;
            if (check == BST_INDETERMINATE) bits |= STATE_SYSTEM_MIXED;
        }
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }

    // IAccessible: the standard object's answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        return standard_->get_accFocus(focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

    // IOleWindow: the control, for WindowFromAccessibleObject.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (window == nullptr) return E_POINTER;
        *window = control_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IEnumVARIANT: the standard object's children.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override {
        return children_->Next(count, children, fetched);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return children_->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return children_->Reset(); }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override { return children_->Clone(copy); }

private:
    LONG references_ = 1;
    HWND control_;
    bool client_;
    AccessibleFace face_;
    IAccessible* standard_;
    IEnumVARIANT* children_ = nullptr;
};

// A control of a system class with a face: its window procedure is
// replaced by FacedProcedure, which hands every message but WM_GETOBJECT on
// to it. (SetWindowSubclass would do the same, but under Wine its dispatch
// looks a window property up in the server for every message, which made a
// press with all twenty boxes ten times slower.)
struct FacedControl {
    AccessibleFace face;
    WNDPROC original = nullptr;
};

LRESULT CALLBACK FacedProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* faced = reinterpret_cast<FacedControl*>(GetWindowLongPtrW(control, GWLP_USERDATA));
    const WNDPROC original = faced->original;
    if (message == WM_GETOBJECT) {
        if (const LRESULT answer = AnswerGetObject(control, wParam, lParam, faced->face)) {
            return answer;
        }
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        SetWindowLongPtrW(control, GWLP_USERDATA, 0);
        delete faced;
    }
    return CallWindowProcW(original, control, message, wParam, lParam);
}

}  // namespace

LRESULT AnswerGetObject(HWND control, WPARAM wParam, LPARAM lParam, const AccessibleFace& face) {
    const auto objectId = static_cast<LONG>(static_cast<DWORD>(lParam));
    if (objectId != OBJID_CLIENT && (objectId != OBJID_WINDOW || face.seen)) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(control, objectId, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard)))) {
        return 0;
    }
    auto* object = new FacedObject(control, objectId, face, standard);
    const LRESULT answer =
        LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();
    return answer;
}

void GiveFace(HWND control, AccessibleFace face) {
    auto* faced = new FacedControl{std::move(face)};
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(faced));
    faced->original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FacedProcedure)));
}

}  // namespace vantrel2::win32
