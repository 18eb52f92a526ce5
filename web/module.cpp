// The module's entry points, called by page.js.
#include <emscripten.h>

#include <cstddef>
#include <vector>

#include "composer.h"
#include "page_fields.h"

namespace {

// The program's clock generator, unless a test has scripted the next draws
// (see vantrel2_script_draw): those come first, then the clock's again.
class PageGenerator final : public vantrel2::Generator {
public:
    void ReseedFromClock() override {
        if (next_ == scripted_.size()) clock_.ReseedFromClock();
    }
    float NextUniform() override {
        if (next_ == scripted_.size()) return clock_.NextUniform();
        const float u = scripted_[next_++];
        if (next_ == scripted_.size()) {
            scripted_.clear();
            next_ = 0;
        }
        return u;
    }
    void Script(float u) { scripted_.push_back(u); }

private:
    vantrel2::ClockGenerator clock_;
    // The scripted draws still to come are scripted_[next_..]: a vector
    // and an index, which is all the queue a test needs (std::deque would
    // bring a good deal of code into the module for it).
    std::vector<float> scripted_;
    std::size_t next_ = 0;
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
EMSCRIPTEN_KEEPALIVE void vantrel2_script_draw(float u) { generator.Script(u); }
}
