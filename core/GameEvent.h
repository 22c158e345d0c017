#pragma once
// A process-wide multicast event: raising it calls every subscribed handler at once, in
// subscription order, before the raiser goes on. Components subscribe when activated and
// unsubscribe when deactivated. Every raise is a line in the run's trace.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Runtime.h"

namespace sf::game {

// Payload fields of a trace line, one overload per payload type in use.
template <class T>
Value traceValueOf(const T& v) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int32_t>) return int64_t(v);
    else if constexpr (std::is_floating_point_v<T>) return double(v);
    else if constexpr (std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_same_v<T, Vec3>) return v;
    else if constexpr (std::is_pointer_v<T>) {
        // A component payload shows as its object's path.
        if constexpr (requires { v->object().path(); }) {
            if (v) return v->object().path();
        }
        return {};
    } else return {};
}

template <class... Args>
class GameEvent {
public:
    using Handler = std::function<void(Args...)>;
    explicit GameEvent(const char* name) : name_(name) {}

    // Returns an id for unsubscribe.
    int subscribe(Handler h) {
        int id = nextId_++;
        handlers_.emplace_back(id, std::move(h));
        return id;
    }
    void unsubscribe(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == id) {
                handlers_.erase(it);
                return;
            }
    }
    void raise(Args... args) {
        if (Runtime* rt = Runtime::current(); rt && rt->trace().enabled()) trace(*rt, args...);
        if (handlers_.empty()) return;
        // A handler may subscribe or unsubscribe others while the event runs; it sees the list
        // as it stood when the event was raised, minus those removed meanwhile.
        auto snapshot = handlers_;
        for (auto& [id, h] : snapshot)
            if (isSubscribed(id)) h(args...);
    }
    size_t subscriberCount() const { return handlers_.size(); }
    const char* name() const { return name_; }

private:
    bool isSubscribed(int id) const {
        for (auto& p : handlers_)
            if (p.first == id) return true;
        return false;
    }
    void trace(Runtime& rt, Args... args) {
        if constexpr (sizeof...(Args) == 0) {
            rt.trace().record("event", {{"name", std::string(name_)}});
        } else if constexpr (sizeof...(Args) == 1) {
            rt.trace().record("event", {{"name", std::string(name_)}, {"payload", traceValueOf(args)...}});
        } else {
            Value vs[] = {traceValueOf(args)...};
            if constexpr (sizeof...(Args) == 2)
                rt.trace().record("event", {{"name", std::string(name_)}, {"payload", vs[0]}, {"payload2", vs[1]}});
            else
                rt.trace().record("event", {{"name", std::string(name_)}, {"payload", vs[0]}, {"payload2", vs[1]}, {"payload3", vs[2]}});
        }
    }

    const char* name_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

}  // namespace sf::game
