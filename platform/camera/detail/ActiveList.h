#pragma once
// Process-wide list of the active and enabled components of one type, in activation order.
// Components add themselves in onActivated and leave in onDeactivated and in their
// destructor (a runtime tearing down frees components without calling hooks). Lookups filter
// by runtime, so several runtimes (tests) can live side by side.
#include <algorithm>
#include <vector>

namespace sf::detail {

template <class T>
class ActiveList {
public:
    static const std::vector<T*>& items() { return list(); }
    static void add(T* t) {
        auto& v = list();
        if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
    }
    static void remove(T* t) {
        auto& v = list();
        auto it = std::find(v.begin(), v.end(), t);
        if (it != v.end()) v.erase(it);
    }

private:
    // Never destroyed: a runtime that outlives static destruction may still free components.
    static std::vector<T*>& list() {
        static auto* v = new std::vector<T*>();
        return *v;
    }
};

}  // namespace sf::detail
