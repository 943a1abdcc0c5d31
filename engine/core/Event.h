#pragma once
// Listener lists. Listeners run by their order (lower first; 0 unless asked), and in the
// order added within one order. Adding or removing during an invoke is safe: a listener
// added mid-invoke first runs on the next invoke, a removed one is skipped.
//
// AddListener returns a Connection. Dropping it keeps the listener for the event's life
// (scene wiring between objects that go together). A listener on an event of something
// that may outlive it is kept by its owner: a ScopedConnection member, or
// Component::Keep, which disconnects when the component is destroyed.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = uint64_t;

namespace detail {
// What a connection needs of its event's list, whatever the event's arguments.
class ListenerList {
public:
    virtual ~ListenerList() = default;
    virtual void Remove(ListenerId id) = 0;
    virtual bool Has(ListenerId id) const = 0;
};
}  // namespace detail

/// One listener's place in its event. Copyable; disconnecting through any copy removes it.
/// Safe after the event is gone.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::ListenerList> list, ListenerId id)
        : list_(std::move(list)), id_(id) {}

    void Disconnect() {
        if (auto list = list_.lock())
            list->Remove(id_);
        list_.reset();
    }
    bool connected() const {
        auto list = list_.lock();
        return list && list->Has(id_);
    }

private:
    std::weak_ptr<detail::ListenerList> list_;
    ListenerId id_ = 0;
};

/// A connection that disconnects when it goes (or is given another).
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: implicit by design
    ~ScopedConnection() { c_.Disconnect(); }
    ScopedConnection(ScopedConnection&& other) noexcept : c_(std::exchange(other.c_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            c_.Disconnect();
            c_ = std::exchange(other.c_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    void Disconnect() { c_.Disconnect(); }
    bool connected() const { return c_.connected(); }

private:
    Connection c_;
};

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    // An event belongs to one owner: its listeners are not copied with it.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    Connection AddListener(Fn fn, int order = 0) {
        if (!list_)
            list_ = std::make_shared<List>();
        const ListenerId id = list_->Add(std::move(fn), order);
        return Connection(list_, id);
    }
    void RemoveAllListeners() {
        if (list_)
            list_->RemoveAll();
    }
    int ListenerCount() const { return list_ ? list_->Count() : 0; }

    void Invoke(Args... args) {
        if (!list_)
            return;
        // Held: a listener may destroy the event's owner.
        std::shared_ptr<List> list = list_;
        list->Invoke(args...);
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    class List final : public detail::ListenerList {
    public:
        ListenerId Add(Fn fn, int order) {
            const ListenerId id = ++nextId_;
            Listener l{id, order, std::move(fn)};
            if (depth_ > 0)
                pending_.push_back(std::move(l));
            else
                Insert(std::move(l));
            return id;
        }
        void Remove(ListenerId id) override {
            for (auto* v : {&listeners_, &pending_})
                for (auto& l : *v)
                    if (l.id == id)
                        l.fn = nullptr;
            Settle();
        }
        bool Has(ListenerId id) const override {
            for (const auto* v : {&listeners_, &pending_})
                for (const auto& l : *v)
                    if (l.id == id && l.fn)
                        return true;
            return false;
        }
        void RemoveAll() {
            for (auto* v : {&listeners_, &pending_})
                for (auto& l : *v)
                    l.fn = nullptr;
            Settle();
        }
        int Count() const {
            int n = 0;
            for (const auto* v : {&listeners_, &pending_})
                for (const auto& l : *v)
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
            Settle();
        }

    private:
        struct Listener {
            ListenerId id;
            int order;
            Fn fn;
        };
        void Insert(Listener l) {
            const auto at = std::upper_bound(
                listeners_.begin(), listeners_.end(), l.order,
                [](int order, const Listener& other) { return order < other.order; });
            listeners_.insert(at, std::move(l));
        }
        // Outside every invoke: removed listeners leave, those added meanwhile take their place.
        void Settle() {
            if (depth_ > 0)
                return;
            std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
            auto pending = std::move(pending_);
            pending_.clear();
            for (auto& l : pending)
                if (l.fn)
                    Insert(std::move(l));
        }

        std::vector<Listener> listeners_;
        std::vector<Listener> pending_;
        ListenerId nextId_ = 0;
        int depth_ = 0;
    };

    std::shared_ptr<List> list_;
};

/// A list of callbacks without arguments, as scene wiring uses it.
using Action = Event<>;

}  // namespace engine
