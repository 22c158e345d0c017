#pragma once
// A process-wide multicast event: raising it calls every subscribed handler at once, in
// subscription order, before the raiser goes on. Components subscribe when activated and
// unsubscribe when deactivated. Every raise is a line in the run's trace.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Runtime.h"
#include "platform/scene/StoragePool.h"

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
        detail::roomForOneMore(handlers_, 64);  // customers subscribe as they come: room for a full shop
        handlers_.push_back(std::make_unique<Entry>(Entry{id, std::move(h)}));
        return id;
    }
    void unsubscribe(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if ((*it)->id == id) {
                // While the event runs, the entry only leaves the list afterwards: its handler
                // may be the one running.
                if (raising_) {
                    (*it)->id = 0;
                    removedWhileRaising_ = true;
                } else {
                    handlers_.erase(it);
                }
                return;
            }
    }
    void raise(Args... args) {
        if (Runtime* rt = Runtime::current(); rt && rt->trace().enabled()) trace(*rt, args...);
        // A handler may subscribe or unsubscribe others while the event runs: it runs the
        // handlers as they stood when it was raised, minus those removed meanwhile. Entries are
        // held by pointer, so the list may grow under the walk; nothing is allocated here.
        ++raising_;
        const size_t n = handlers_.size();
        for (size_t i = 0; i < n; ++i) {
            Entry* e = handlers_[i].get();
            if (e->id != 0) e->handler(args...);
        }
        if (--raising_ == 0 && removedWhileRaising_) {
            removedWhileRaising_ = false;
            std::erase_if(handlers_, [](const std::unique_ptr<Entry>& e) { return e->id == 0; });
        }
    }
    size_t subscriberCount() const {
        size_t n = 0;
        for (auto& e : handlers_) n += e->id != 0;
        return n;
    }
    const char* name() const { return name_; }

private:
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
    struct Entry {
        int id;  // 0 once removed during a raise
        Handler handler;
        // Customers subscribe as they come and go: entries are recycled.
        SF_POOLED_STORAGE
    };
    std::vector<std::unique_ptr<Entry>> handlers_;
    int nextId_ = 1;
    int raising_ = 0;
    bool removedWhileRaising_ = false;
};

}  // namespace sf::game
