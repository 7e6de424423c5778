#pragma once
// Marks the measured part of a benchmark for callgrind: run under
//   valgrind --tool=callgrind --collect-atstart=no <bench> --benchmark_filter=…
// and only what runs inside a Section is counted (instruction counts do not
// depend on what else loads the machine). A section made with counted =
// false (the first, cold round: fonts, glyph caches) is left out. Outside
// valgrind it costs nothing.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MOVARA_BENCH_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define MOVARA_BENCH_TOGGLE() ((void)0)
#endif

namespace bench_profile {

class Section {
public:
    explicit Section(bool counted = true) : m_open(counted) {
        if (m_open) MOVARA_BENCH_TOGGLE();
    }
    ~Section() { end(); }
    void end() {
        if (m_open) MOVARA_BENCH_TOGGLE();
        m_open = false;
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

private:
    bool m_open;
};

}  // namespace bench_profile
