#include "platform/scene/FrameProfile.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#if SF_FRAME_PROFILE_TSC
#include <cpuid.h>
#endif

namespace sf {

namespace {

constexpr const char* kNames[FrameProfiler::SectionCount] = {
    "scene", "hooks", "routines", "timers", "physics", "navigation", "animators",
    "tweens", "interface", "destruction", "other", "autoplay"};


void appendNumber(std::string& out, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    // Trim trailing zeros so long per-frame arrays stay small.
    size_t n = std::strlen(buf);
    while (n > 1 && buf[n - 1] == '0') --n;
    if (n > 1 && buf[n - 1] == '.') --n;
    out.append(buf, n);
}

void appendStats(std::string& out, const FrameProfiler::Stats& s) {
    out += "{\"p50_us\":";
    appendNumber(out, s.p50);
    out += ",\"p99_us\":";
    appendNumber(out, s.p99);
    out += ",\"max_us\":";
    appendNumber(out, s.max);
    out += ",\"mean_us\":";
    appendNumber(out, s.mean);
    out += "}";
}

}  // namespace

FrameProfiler::Stats FrameProfiler::statsOf(std::vector<uint64_t>& ns) {
    FrameProfiler::Stats s;
    if (ns.empty()) return s;
    std::sort(ns.begin(), ns.end());
    // Nearest rank: the smallest value with at least p of the frames at or below it.
    auto rank = [&](double p) {
        size_t k = size_t(std::ceil(p * double(ns.size())));
        return double(ns[std::clamp<size_t>(k, 1, ns.size()) - 1]) / 1000.0;
    };
    s.p50 = rank(0.50);
    s.p99 = rank(0.99);
    s.max = double(ns.back()) / 1000.0;
    uint64_t sum = 0;
    for (uint64_t v : ns) sum += v;
    s.mean = double(sum) / double(ns.size()) / 1000.0;
    return s;
}

const char* FrameProfiler::sectionName(Section s) { return s < SectionCount ? kNames[s] : "other"; }

namespace {
// A counter that ticks at one rate whatever the core's clock or sleep state does (the
// processor says so), and that the kernel itself keeps time by.
bool invariantTsc() {
#if SF_FRAME_PROFILE_TSC
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0x80000007, &a, &b, &c, &d)) return false;
    return (d >> 8) & 1u;
#else
    return false;
#endif
}
}  // namespace

FrameProfiler::FrameProfiler() : useTsc_(invariantTsc()) {}

void FrameProfiler::readTogether(uint64_t& t, uint64_t& ns) const {
    // The counter on both sides of the steady-clock read; where the thread was interrupted
    // between them (a loaded machine), the pair is read again, up to a few times, and the
    // closest pair wins, so that the rate is not skewed by a pause inside the pair.
    uint64_t best = UINT64_MAX;
    for (int i = 0; i < 4 && best > kPairTicks; ++i) {
        const uint64_t before = ticks();
        const uint64_t n = steadyNanoseconds();
        const uint64_t after = ticks();
        if (after - before < best) {
            best = after - before;
            t = before + (after - before) / 2;
            ns = n;
        }
    }
}

void FrameProfiler::beginRow() {
    current_ = {};
    open_ = true;
    mark();
    if (!based_ && useTsc_) {
        readTogether(baseTicks_, baseNs_);
        based_ = true;
    }
}

void FrameProfiler::endRow() {
    if (!open_) return;
    // Nanoseconds per tick over everything since the first row: the longer the base, the
    // finer the rate, and the steady clock is read once a row rather than once a lap.
    double rate = 1;
    if (useTsc_) {
        uint64_t t = 0, ns = 0;
        readTogether(t, ns);
        if (t > baseTicks_ && ns > baseNs_) rate = double(ns - baseNs_) / double(t - baseTicks_);
    }
    Row row;
    for (size_t s = 0; s < row.size(); ++s)
        row[s] = uint32_t(std::min(double(current_[s]) * rate, double(UINT32_MAX)));
    rows_.push_back(row);
    open_ = false;
}

uint64_t FrameProfiler::total(size_t i) const {
    uint64_t t = 0;
    for (uint32_t v : rows_[i]) t += v;
    return t;
}

FrameProfiler::Stats FrameProfiler::stats(Section s, size_t from) const {
    std::vector<uint64_t> ns;
    for (size_t i = from; i < rows_.size(); ++i) ns.push_back(rows_[i][s]);
    return statsOf(ns);
}

FrameProfiler::Stats FrameProfiler::totalStats(size_t from) const {
    std::vector<uint64_t> ns;
    for (size_t i = from; i < rows_.size(); ++i) ns.push_back(total(i));
    return statsOf(ns);
}

std::string FrameProfiler::json() const {
    std::string out = "{\"frames\":" + std::to_string(rows_.size()) + ",\"summary\":{\"total\":";
    appendStats(out, totalStats());
    for (int s = 0; s < SectionCount; ++s) {
        out += ",\"";
        out += kNames[s];
        out += "\":";
        appendStats(out, stats(Section(s)));
    }
    out += "},\"sections\":[";
    for (int s = 0; s < SectionCount; ++s) {
        if (s) out += ",";
        out += "\"";
        out += kNames[s];
        out += "\"";
    }
    out += "],\"per_frame_us\":{\"total\":[";
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (i) out += ",";
        appendNumber(out, double(total(i)) / 1000.0);
    }
    out += "]";
    for (int s = 0; s < SectionCount; ++s) {
        out += ",\"";
        out += kNames[s];
        out += "\":[";
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (i) out += ",";
            appendNumber(out, double(rows_[i][s]) / 1000.0);
        }
        out += "]";
    }
    out += "}}\n";
    return out;
}

bool FrameProfiler::writeJson(const std::string& file) const {
    std::ofstream out(file, std::ios::binary);
    if (out) out << json();
    if (!out) {
        std::fprintf(stderr, "cannot write the profile file %s\n", file.c_str());
        return false;
    }
    return true;
}

std::string FrameProfiler::summaryLine() const {
    const Stats t = totalStats();
    char buf[160];
    std::snprintf(buf, sizeof buf, "frame logic p50 %.1f us, p99 %.1f us, max %.1f us over %zu frames", t.p50, t.p99,
                  t.max, rows_.size());
    std::string line = buf;
    // The sections that cost anything, by their p99.
    for (int s = 0; s < SectionCount; ++s) {
        const Stats st = stats(Section(s));
        if (st.max <= 0) continue;
        std::snprintf(buf, sizeof buf, "; %s p50 %.1f p99 %.1f max %.1f", kNames[s], st.p50, st.p99, st.max);
        line += buf;
    }
    return line;
}

}  // namespace sf
