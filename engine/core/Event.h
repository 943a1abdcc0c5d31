#pragma once
// Listener lists: invoked in the order added; adding or removing during an invoke is safe
// (a listener added mid-invoke first runs on the next invoke, a removed one is skipped).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    /// `identity` lets a listener be removed by its owner (usually the owning component).
    ListenerId AddListener(Fn fn, const void* identity = nullptr) {
        const ListenerId id = ++nextId_;
        listeners_.push_back({id, identity, std::move(fn)});
        return id;
    }
    void RemoveListener(ListenerId id) {
        for (auto& l : listeners_)
            if (l.id == id)
                Kill(l);
        Compact();
    }
    /// Removes every listener added with this identity.
    void RemoveListenersOf(const void* identity) {
        if (!identity)
            return;
        for (auto& l : listeners_)
            if (l.identity == identity)
                Kill(l);
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& l : listeners_)
            Kill(l);
        Compact();
    }
    int ListenerCount() const {
        int n = 0;
        for (const auto& l : listeners_)
            n += l.fn ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!listeners_[i].fn)
                continue;
            Fn fn = listeners_[i].fn;  // copy: the listener may remove itself
            fn(args...);
        }
        --depth_;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Listener {
        ListenerId id;
        const void* identity;
        Fn fn;
    };
    void Kill(Listener& l) {
        l.fn = nullptr;
        l.identity = nullptr;
    }
    void Compact() {
        if (depth_ > 0)
            return;
        std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
    }

    std::vector<Listener> listeners_;
    ListenerId nextId_ = 0;
    int depth_ = 0;
};

/// A list of callbacks without arguments, as scene wiring uses it.
using Action = Event<>;

}  // namespace engine
