/*
 * Routes touches and key releases to listeners bound to nodes of the running scene, front-most
 * first. A new touch is offered to claim listeners one by one until one accepts it, and that
 * listener gets the rest of the touch; unclaimed touches go as one batch to the multi-touch
 * listeners. Handlers may remove listeners or change the tree, so delivery works on a retained
 * snapshot from audience and asks canHear again before a call. The list and an open claim hold a
 * reference apiece, and removal gives both back.
 */
#include "engine/events.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace eng {

// The new listener is left to the autorelease pool, so it must be added or retained before the
// drain that closes the frame. The other two create functions work the same way.
MultiTouchListener* MultiTouchListener::create() {
    auto* l = new MultiTouchListener;
    l->autorelease();
    return l;
}

TouchClaimListener* TouchClaimListener::create() {
    auto* l = new TouchClaimListener;
    l->autorelease();
    return l;
}

KeyListener* KeyListener::create() {
    auto* l = new KeyListener;
    l->autorelease();
    return l;
}

struct EventDispatcher::Impl {
    std::vector<EventListener*> listeners;  // registration order, retained
    struct Active {
        Touch touch;
        EventListener* claimedBy = nullptr;  // retained while set
        bool dropped = false;                // began while input was held back
    };
    std::map<int, Active> touches;

    // Listeners of one kind that may hear an event now, front-most first.
    template <class L>
    std::vector<RefPtr<L>> audience() const {
        std::vector<RefPtr<L>> out;
        Scene* scene = Director::instance().getRunningScene();
        if (!scene) return out;
        // Draw order of the running scene: negative z children, the node,
        // then the others; the last drawn is the front-most.
        std::unordered_map<const Node*, std::size_t> order;
        std::size_t next = 0;
        auto walk = [&](auto&& self, const Node* n) -> void {
            std::vector<Node*> kids = n->sortedChildren();
            std::size_t i = 0;
            // Relies on sortedChildren putting negative z first. For a node P with children A at z
            // -1 and B at z 0, A gets 0, P gets 1 and B gets 2, so B hears first, then P, then A.
            for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) self(self, kids[i]);
            order[n] = next++;
            for (; i < kids.size(); ++i) self(self, kids[i]);
        };
        walk(walk, scene);
        struct Ranked {
            L* listener;
            float globalZ;
            std::size_t order;
            std::size_t registered;
        };
        std::vector<Ranked> ranked;
        for (std::size_t k = 0; k < listeners.size(); ++k) {
            auto* l = dynamic_cast<L*>(listeners[k]);
            // The enabled flag is left to canHear at delivery time, so a listener switched on or
            // off by an earlier handler is treated by its newest state.
            if (!l || !l->getNode() || !l->getNode()->isRunning()) continue;
            auto it = order.find(l->getNode());
            // A node can be running and still be absent here: during a transition the outgoing
            // scene's nodes are not in the walked tree.
            if (it == order.end()) continue;
            ranked.push_back({l, l->getNode()->getGlobalZOrder(), it->second, k});
        }
        // Global z outranks tree order. Registration order settles the tie between listeners on
        // the same node, the earlier one first.
        std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
            if (a.order != b.order) return a.order > b.order;
            return a.registered < b.registered;
        });
        for (const Ranked& r : ranked) out.emplace_back(r.listener);
        return out;
    }

    // A listener may hear an event: still registered, enabled, its node in
    // the running scene.
    static bool canHear(const EventListener* l) {
        return l->getNode() && l->isEnabled() && l->getNode()->isRunning() &&
               l->getNode()->getScene() == Director::instance().getRunningScene();
    }

    // View y grows downwards from the top edge, world y upwards. With a 768 by 1024 view and
    // origin (0, 0), view point (100, 24) becomes (100, 1000).
    static Vec2 toWorld(Vec2 view) {
        Director& d = Director::instance();
        Size s = d.getVisibleSize();
        Vec2 o = d.getVisibleOrigin();
        return {o.x + view.x, o.y + s.height - view.y};
    }

    void unclaim(Active& a) {
        if (a.claimedBy) {
            EventListener* l = a.claimedBy;
            // Cleared before the release, which may destroy the listener, so the touch never
            // points at a dead one.
            a.claimedBy = nullptr;
            l->release();
        }
    }

    void deliverMulti(TouchPhase phase, const std::vector<Touch>& batch) {
        if (batch.empty()) return;
        for (auto& l : audience<MultiTouchListener>()) {
            if (!canHear(l.get())) continue;  // removed or disabled by an earlier handler
            MultiTouchListener::Handler* h = nullptr;
            switch (phase) {
                case TouchPhase::Began: h = &l->onBegan; break;
                case TouchPhase::Moved: h = &l->onMoved; break;
                case TouchPhase::Ended: h = &l->onEnded; break;
                case TouchPhase::Cancelled: h = &l->onCancelled; break;
            }
            if (!*h) continue;
            // The handler may remove the node or replace its own function, so the node is held and
            // a copy of the function is called.
            RefPtr<Node> keep(l->getNode());
            MultiTouchListener::Handler fn = *h;
            fn(batch);
        }
    }

    void began(const std::vector<std::pair<int, Vec2>>& points) {
        bool hold = Director::instance().isInTransition();
        std::vector<Touch> unclaimed;
        for (const auto& [id, view] : points) {
            auto old = touches.find(id);
            if (old != touches.end()) {
                // An id that is still down starts over as a new touch, and the earlier claim is
                // released.
                unclaim(old->second);
                touches.erase(old);
            }
            Active a;
            a.touch.id = id;
            a.touch.location = a.touch.startLocation = a.touch.previousLocation = toWorld(view);
            a.dropped = hold;
            // Stored even while input is held back: the dropped mark keeps the touch's later moves
            // and its end silent after the transition is over.
            touches[id] = a;
            if (hold) continue;
            bool claimed = false;
            // Built anew for each point, since the handler of the previous point may have changed
            // the tree or the listeners.
            for (auto& l : audience<TouchClaimListener>()) {
                if (!canHear(l.get()) || !l->onBegan) continue;
                RefPtr<Node> keep(l->getNode());
                auto fn = l->onBegan;
                if (fn(a.touch)) {
                    // Looked up again because the handler may have cleared the map or ended this
                    // touch. The touch still counts as claimed then and stays out of the
                    // multi-touch batch.
                    auto it = touches.find(id);
                    if (it != touches.end() && !it->second.claimedBy) {
                        l->retain();
                        it->second.claimedBy = l.get();
                    }
                    claimed = true;
                    break;
                }
            }
            if (!claimed) unclaimed.push_back(a.touch);
        }
        deliverMulti(TouchPhase::Began, unclaimed);
    }

    // Works in two passes: the first updates the stored touches and collects what to deliver, the
    // second calls handlers. No handler runs while the map is being used, so handlers may begin,
    // end or clear touches.
    void later(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& points) {
        bool hold = Director::instance().isInTransition();
        bool finishing = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
        std::vector<Touch> unclaimed;
        std::vector<std::pair<RefPtr<TouchClaimListener>, Touch>> claimed;
        for (const auto& [id, view] : points) {
            auto it = touches.find(id);
            if (it == touches.end()) continue;  // never began: nothing to continue
            Active& a = it->second;
            a.touch.previousLocation = a.touch.location;
            a.touch.location = toWorld(view);
            Touch t = a.touch;
            bool deliver = !hold && !a.dropped;
            if (deliver) {
                // The cast holds because began stores nothing but claim listeners here. The
                // collected RefPtr keeps the listener alive once unclaim below drops the claim's
                // reference.
                if (a.claimedBy) claimed.emplace_back(static_cast<TouchClaimListener*>(a.claimedBy), t);
                else unclaimed.push_back(t);
            }
            if (finishing) {
                unclaim(a);
                touches.erase(it);
            }
        }
        for (auto& [l, t] : claimed) {
            if (!canHear(l.get())) continue;
            std::function<void(const Touch&)>* h = phase == TouchPhase::Moved   ? &l->onMoved
                                                   : phase == TouchPhase::Ended ? &l->onEnded
                                                                                : &l->onCancelled;
            if (!*h) continue;
            RefPtr<Node> keep(l->getNode());
            auto fn = *h;
            fn(t);
        }
        deliverMulti(phase, unclaimed);
    }

    // The caller has already unbound the listener from its node.
    void detach(EventListener* l) {
        // Claims go first, while the list's own reference still keeps the listener alive; the
        // release after the loop may be the last one.
        for (auto& [id, a] : touches)
            if (a.claimedBy == l) unclaim(a);
        l->release();
    }
};

// Created on first use. Functions that merely look up or remove test impl_ instead and do nothing
// when it is null.
EventDispatcher::Impl* EventDispatcher::impl() {
    if (!impl_) impl_ = new Impl;
    return impl_;
}

EventDispatcher::~EventDispatcher() {
    clear();
    delete impl_;
}

void EventDispatcher::add(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->node_) {
        log("EventDispatcher: listener already registered (not added again)");
        return;
    }
    listener->retain();
    listener->node_ = node;
    impl()->listeners.push_back(listener);
}

void EventDispatcher::remove(EventListener* listener) {
    if (!listener || !impl_) return;
    auto& v = impl_->listeners;
    auto it = std::find(v.begin(), v.end(), listener);
    if (it == v.end()) return;
    v.erase(it);
    listener->node_ = nullptr;
    impl_->detach(listener);
}

void EventDispatcher::removeFor(Node* node) {
    if (!impl_ || !node) return;
    std::vector<EventListener*> gone;
    auto& v = impl_->listeners;
    for (auto it = v.begin(); it != v.end();) {
        if ((*it)->node_ == node) {
            gone.push_back(*it);
            it = v.erase(it);
        } else {
            ++it;
        }
    }
    // Erased and unbound in full before the first release, so code run by a destroyed listener
    // meets a consistent list.
    for (EventListener* l : gone) l->node_ = nullptr;
    for (EventListener* l : gone) impl_->detach(l);
}

void EventDispatcher::setEnabledFor(Node* node, bool on) {
    if (!impl_) return;
    for (EventListener* l : impl_->listeners)
        if (l->node_ == node) l->setEnabled(on);
}

std::vector<EventListener*> EventDispatcher::listenersFor(const Node* node) const {
    std::vector<EventListener*> out;
    if (!impl_) return out;
    for (EventListener* l : impl_->listeners)
        if (l->node_ == node) out.push_back(l);
    return out;
}

void EventDispatcher::touchesBegan(const std::vector<std::pair<int, Vec2>>& viewPoints) {
    impl()->began(viewPoints);
}

void EventDispatcher::touchesMoved(const std::vector<std::pair<int, Vec2>>& viewPoints) {
    impl()->later(TouchPhase::Moved, viewPoints);
}

void EventDispatcher::touchesEnded(const std::vector<std::pair<int, Vec2>>& viewPoints) {
    impl()->later(TouchPhase::Ended, viewPoints);
}

void EventDispatcher::touchesCancelled(const std::vector<std::pair<int, Vec2>>& viewPoints) {
    impl()->later(TouchPhase::Cancelled, viewPoints);
}

// Keys are not claimed: every key listener that can hear gets the release, front-most first.
// During a transition the key is discarded, not queued.
void EventDispatcher::keyReleased(int keyCode) {
    if (Director::instance().isInTransition()) return;
    for (auto& l : impl()->audience<KeyListener>()) {
        if (!Impl::canHear(l.get()) || !l->onReleased) continue;
        RefPtr<Node> keep(l->getNode());
        auto fn = l->onReleased;
        fn(keyCode);
    }
}

void EventDispatcher::clear() {
    if (!impl_) return;
    std::vector<EventListener*> all;
    // The list is emptied first and its references live on in the local copy, so dropping the
    // claims cannot destroy a listener early. The dispatcher can be used again afterwards.
    all.swap(impl_->listeners);
    for (auto& [id, a] : impl_->touches) impl_->unclaim(a);
    impl_->touches.clear();
    for (EventListener* l : all) {
        l->node_ = nullptr;
        l->release();
    }
}

}  // namespace eng
