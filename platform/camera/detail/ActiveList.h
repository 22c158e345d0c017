#pragma once
// The active and enabled components of one type in one runtime, in activation order.
// Components add themselves in onActivated and leave in onDeactivated and in their
// destructor (a runtime tearing down frees components without calling hooks). Each runtime
// keeps its own list (Runtime::local), so several runtimes in one process never see each
// other's components.
#include <algorithm>
#include <vector>

#include "platform/scene/Runtime.h"

namespace sf::detail {

template <class T>
class ActiveList {
public:
    static const std::vector<T*>& items(const Runtime& rt) { return rt.local<List>().items; }
    static void add(T* t) {
        auto& v = t->runtime().template local<List>().items;
        if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
    }
    static void remove(T* t) {
        auto& v = t->runtime().template local<List>().items;
        auto it = std::find(v.begin(), v.end(), t);
        if (it != v.end()) v.erase(it);
    }

private:
    struct List {
        std::vector<T*> items;
    };
};

}  // namespace sf::detail
