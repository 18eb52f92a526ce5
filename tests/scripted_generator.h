// The generator the window tests script: it hands out the u values it was
// given, then 0 once they are used up, so a test knows every draw. On demand
// its nth draw throws an exception that is no RunTimeError, as a broken
// generator would.
#pragma once

#include <deque>
#include <stdexcept>

#include "composer.h"

namespace vantrel2::testing_support {

class ScriptedGenerator final : public Generator {
public:
    // What the draw at throwAtDraw throws: a standard exception, or
    // something that is none.
    enum class Fault { Standard, Unknown };

    void ReseedFromClock() override {}
    float NextUniform() override {
        ++draws;
        if (draws == throwAtDraw) {
            if (fault == Fault::Unknown) throw 42;
            throw std::logic_error("generator broke");
        }
        if (values.empty()) return 0.0f;
        const float u = values.front();
        values.pop_front();
        return u;
    }

    std::deque<float> values;
    int throwAtDraw = 0;  // counted from 1; 0 throws never
    Fault fault = Fault::Standard;
    int draws = 0;
};

// The u that draws index k of a category with draw count n.
inline float Pick(int k, int n) { return (static_cast<float>(k) + 0.5f) / static_cast<float>(n); }

}  // namespace vantrel2::testing_support
