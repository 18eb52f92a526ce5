// The module's entry points, called by page.js.
#include <emscripten.h>

#include <deque>

#include "composer.h"
#include "page_fields.h"

namespace {

// The program's clock generator, unless a test has scripted the next draws
// (see vantrel2_script_draw): those come first, then the clock's again.
class PageGenerator final : public vantrel2::Generator {
public:
    void ReseedFromClock() override {
        if (scripted.empty()) clock_.ReseedFromClock();
    }
    float NextUniform() override {
        if (scripted.empty()) return clock_.NextUniform();
        const float u = scripted.front();
        scripted.pop_front();
        return u;
    }

    std::deque<float> scripted;

private:
    vantrel2::ClockGenerator clock_;
};

vantrel2::PageFields fields;
PageGenerator generator;

}  // namespace

extern "C" {

// The click of faming: the invention run over the page's fields; a failure
// is shown in the page's message box, and the page carries on.
EMSCRIPTEN_KEEPALIVE void vantrel2_press() {
    if (const auto failure = vantrel2::PressInvent(fields, generator)) {
        vantrel2::ShowFailure(*failure);
    }
}

// For the tests only, reached through a hook that page.js offers to a
// script that a test injects before the page's own: the value of the next
// draw, as the desktop window tests script theirs.
EMSCRIPTEN_KEEPALIVE void vantrel2_script_draw(float u) { generator.scripted.push_back(u); }
}
