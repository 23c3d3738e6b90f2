/*
 * Runs the actions and timers of nodes, driven by the tick calls; tick() steps actions first, then
 * every-frame timers, then interval and one-shot ones. Nodes are held as plain pointers, so a node
 * must take its entries out before it is destroyed. Steps, stops and call-backs may re-enter the
 * scheduler, so removal only marks an entry dead, and compact() frees it once no work is in
 * progress. What is added during a tick carries that tick's serial and is passed over until the
 * next one.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/action.h"
#include "engine/log.h"
#include "engine/node.h"

namespace eng {
namespace {

// Interval timers fire when the accumulated time is within this of the
// interval (frame times are float sums).
constexpr double kTimerTolerance = 1e-6;
// Bound on catch-up firings of one timer within one frame.
constexpr int kMaxFiringsPerFrame = 100000;
// The leading control character keeps this key apart from keys made of ordinary text, as both
// kinds share timersOf.
const std::string kUpdateKey = "\x01update";

}  // namespace

struct Scheduler::Impl {
    // A removed action leaves a null slot instead of shifting the ones behind it, because running
    // loops address slots by index.
    struct Slot {
        Action* action = nullptr;  // null once removed
        bool started = false;
        std::uint64_t addedIn = 0;  // tick serial it was added/started in (0: between ticks)
    };
    // Allocated one by one, so a Target pointer stays valid while `targets` grows.
    struct Target {
        Node* node = nullptr;
        std::vector<Slot> slots;
        // Number of slots with a non-null action; a target at 0 is freed by the next compact().
        std::size_t alive = 0;
        bool paused = true;
    };
    struct Timer {
        Node* node = nullptr;
        std::string key;
        std::function<void(float)> fn;
        bool isUpdate = false;  // calls node->update(dt)
        double interval = 0.0;
        // Firings after the first one: 0 fires once, 2 fires three times.
        unsigned repeat = Node::kRepeatForever;
        double delay = 0.0;
        bool waitingDelay = false;
        // Seconds gathered towards the next firing or, while waitingDelay is set, towards the end
        // of the delay.
        double elapsed = 0.0;
        std::uint64_t fired = 0;
        bool alive = true;
        bool paused = true;
        // Set while the call-back runs, so that killTimer() leaves the clearing of `fn` to fire().
        bool firing = false;
        std::uint64_t addedIn = 0;
    };

    std::vector<Target*> targets;
    std::unordered_map<const Node*, Target*> targetOf;
    // Holds every live action, which is how addAction() refuses one that already runs.
    std::unordered_map<const Action*, Target*> ownerOf;
    std::size_t liveActions = 0;

    std::vector<Timer*> perFrame;  // scheduleUpdate and every-frame timers
    std::vector<Timer*> timed;     // interval and one-shot timers
    std::unordered_map<const Node*, std::vector<Timer*>> timersOf;
    std::size_t liveTimers = 0;
    // Entries dropped but still in the lists: swept at the end of a tick, or
    // between ticks once they outnumber the live ones, so that taking down a
    // scene node by node stays linear in the node count.
    std::size_t deadSlots = 0;
    std::size_t deadTimers = 0;

    // `ticking` counts nested tick phases (what is added meanwhile waits for
    // the next tick); `busy` counts any work in progress, during which dead
    // entries stay in place (releasing an action or a call-back can destroy
    // nodes, which calls back in here); they are swept once the outermost
    // call is done.
    int ticking = 0;
    int busy = 0;
    std::uint64_t serial = 0;

    std::uint64_t stamp() const { return ticking > 0 ? serial : 0; }
    // An entry stamped in tick 7 is skipped while serial is 7 and runs from tick 8. A stamp of 0
    // is not fresh, so what is added between ticks takes part in the very next one.
    bool isFresh(std::uint64_t addedIn) const { return addedIn != 0 && addedIn == serial; }

    // A nested tick keeps the outer serial, so entries added since the outer one began stay fresh
    // inside it.
    void begin() {
        if (ticking++ == 0) ++serial;
        ++busy;
    }
    void end() {
        --ticking;
        if (--busy == 0 && (deadSlots > 0 || deadTimers > 0)) compact();
    }
    void enter() { ++busy; }
    // With 10 live actions, the 11th dead slot triggers the sweep here, while end() sweeps as soon
    // as there is a single dead entry.
    void done() {
        if (--busy == 0 && (deadSlots > liveActions || deadTimers > liveTimers)) compact();
    }
    struct Busy {
        Impl* impl;
        explicit Busy(Impl* i) : impl(i) { impl->enter(); }
        ~Busy() { impl->done(); }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    };

    // ---- actions ----
    void dropSlot(Target* t, Slot& s) {
        // The bookkeeping is complete before stop() and release(), since either may re-enter. `s`
        // is not touched after that, because slots added meanwhile can move the vector. The caller
        // must be inside a tick or hold a Busy, or a nested call could free `t`.
        Action* a = s.action;
        s.action = nullptr;
        --t->alive;
        --liveActions;
        ++deadSlots;
        ownerOf.erase(a);
        a->stop();
        a->release();
    }

    // Must run only with `busy` at 0: the loops elsewhere rely on stable indexes and on Timer
    // pointers staying allocated. Dead slots have already released their action and dead timers
    // have had `fn` cleared, so freeing them here does not run user code.
    void compact() {
        for (Target* t : targets) {
            if (t->alive == t->slots.size()) continue;
            t->slots.erase(std::remove_if(t->slots.begin(), t->slots.end(),
                                          [](const Slot& s) { return s.action == nullptr; }),
                           t->slots.end());
        }
        auto dead = std::remove_if(targets.begin(), targets.end(), [this](Target* t) {
            if (t->alive > 0) return false;
            // The node may already be destroyed, so its pointer serves only as a map key.
            auto it = targetOf.find(t->node);
            if (it != targetOf.end() && it->second == t) targetOf.erase(it);
            delete t;
            return true;
        });
        targets.erase(dead, targets.end());
        deadSlots = 0;
        if (deadTimers > 0) {
            auto sweep = [](std::vector<Timer*>& list) {
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [](Timer* tm) {
                                              if (tm->alive) return false;
                                              delete tm;
                                              return true;
                                          }),
                           list.end());
            };
            sweep(perFrame);
            sweep(timed);
            deadTimers = 0;
        }
    }

    void runActions(float dt) {
        // Targets added while stepping land behind `n` and wait for the next tick.
        std::size_t n = targets.size();
        for (std::size_t i = 0; i < n; ++i) {
            Target* t = targets[i];
            if (t->paused || t->alive == 0) continue;
            // A step may give up the last other reference to the node, so it is held until all its
            // slots are done.
            RefPtr<Node> keep(t->node);
            for (std::size_t j = 0; j < t->slots.size(); ++j) {
                // Tested again for each slot, because an earlier step may have paused the node.
                if (t->paused) break;
                // A copy, since step() may add actions to this node and so reallocate `slots`.
                Slot s = t->slots[j];
                if (!s.action || !s.started || isFresh(s.addedIn)) continue;
                RefPtr<Action> hold(s.action);
                s.action->step(dt);
                // The step may have removed its own action, leaving a null slot; dropping it again
                // would spoil the counts.
                if (t->slots[j].action == s.action && s.action->isDone()) dropSlot(t, t->slots[j]);
            }
        }
    }

    // ---- timers ----
    void killTimer(Timer* tm) {
        if (!tm->alive) return;
        // If this is the outermost work, leaving the scope may sweep and free `tm`. Callers must
        // not use it afterwards unless they hold a Busy or run inside a tick.
        Busy busy(this);
        tm->alive = false;
        --liveTimers;
        ++deadTimers;
        auto it = timersOf.find(tm->node);
        if (it != timersOf.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), tm), v.end());
            if (v.empty()) timersOf.erase(it);
        }
        // Last: dropping the call-back may destroy what it captured.
        if (!tm->firing) tm->fn = nullptr;
    }

    Timer* findTimer(const Node* node, const std::string& key) const {
        auto it = timersOf.find(node);
        if (it == timersOf.end()) return nullptr;
        for (Timer* tm : it->second)
            if (tm->key == key) return tm;
        return nullptr;
    }

    // Calls the timer; false when it stopped (unscheduled or its node gone).
    bool fire(Timer* tm, float arg) {
        // Relies on running inside a tick: a timer killed by its own call-back is then still
        // allocated when its flags are read below.
        RefPtr<Node> keep(tm->node);
        tm->firing = true;
        if (tm->isUpdate) tm->node->update(arg);
        else if (tm->fn) {
            auto fn = tm->fn;  // the call-back may re-schedule its own key
            fn(arg);
        }
        tm->firing = false;
        if (!tm->alive) {
            tm->fn = nullptr;
            return false;
        }
        ++tm->fired;
        if (tm->repeat != Node::kRepeatForever && tm->fired > tm->repeat) {
            killTimer(tm);
            return false;
        }
        return true;
    }

    // Adds the frame time, ends the delay if there is one, then fires once per full interval
    // gathered. With delay 1, interval 0.5 and 1.6 s elapsed, it fires for the delay with argument
    // 1, keeps 0.6, fires again with 0.5 and carries 0.1 over to the next frame.
    void advance(Timer* tm, float dt) {
        tm->elapsed += dt;
        if (tm->waitingDelay) {
            if (tm->elapsed < tm->delay - kTimerTolerance) return;
            tm->elapsed = std::max(0.0, tm->elapsed - tm->delay);
            tm->waitingDelay = false;
            // A one-shot without a delay gets here on its first eligible tick and passes the frame
            // time, as there is no delay to report.
            if (!fire(tm, static_cast<float>(tm->delay > 0.0 ? tm->delay : dt))) return;
            if (tm->interval <= 0.0) {
                tm->elapsed = 0.0;
                return;
            }
        }
        // Without an interval there is nothing to catch up on, so a long frame still gives one
        // firing, with the whole dt.
        if (tm->interval <= 0.0) {
            tm->elapsed = 0.0;
            fire(tm, dt);
            return;
        }
        for (int k = 0; k < kMaxFiringsPerFrame && tm->elapsed >= tm->interval - kTimerTolerance; ++k) {
            // The tolerance lets a timer fire slightly early: 0.4999995 s gathered for a 0.5 s
            // interval would leave a negative rest, which is cut to 0.
            tm->elapsed = std::max(0.0, tm->elapsed - tm->interval);
            if (!fire(tm, static_cast<float>(tm->interval))) return;
        }
    }

    void runTimers(std::vector<Timer*>& list, float dt) {
        std::size_t n = list.size();
        // Goes by index up to the initial count, because call-backs can append timers and
        // reallocate the list.
        for (std::size_t i = 0; i < n; ++i) {
            Timer* tm = list[i];
            if (!tm->alive || tm->paused || isFresh(tm->addedIn)) continue;
            advance(tm, dt);
        }
    }

    void addTimer(Timer* tm, bool everyFrame) {
        // A timer on a node that is not running starts paused and waits for resumeTarget().
        tm->paused = !tm->node->isRunning();
        tm->addedIn = stamp();
        ++liveTimers;
        timersOf[tm->node].push_back(tm);
        (everyFrame ? perFrame : timed).push_back(tm);
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}

Scheduler::~Scheduler() {
    // Has to come before the delete: nodes destroyed by clear() still call into impl_.
    clear();
    delete impl_;
}

// The three phases share one serial, so a timer scheduled by an action waits for the next tick.
// The separate tick calls below each take a serial of their own unless nested.
void Scheduler::tick(float dt) {
    impl_->begin();
    impl_->runActions(dt);
    impl_->runTimers(impl_->perFrame, dt);
    impl_->runTimers(impl_->timed, dt);
    impl_->end();
}

void Scheduler::tickActions(float dt) {
    impl_->begin();
    impl_->runActions(dt);
    impl_->end();
}

void Scheduler::tickUpdates(float dt) {
    impl_->begin();
    impl_->runTimers(impl_->perFrame, dt);
    impl_->end();
}

void Scheduler::tickTimers(float dt) {
    impl_->begin();
    impl_->runTimers(impl_->timed, dt);
    impl_->end();
}

// A key is unique within its node. Scheduling an existing key swaps the call-back and the interval
// only; time gathered, firing count, repeat, delay and pause state carry on.
void Scheduler::schedule(Node* node, std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                         const std::string& key) {
    if (!node) return;
    Impl::Busy busy(impl_);
    if (Impl::Timer* tm = impl_->findTimer(node, key)) {
        tm->interval = std::max(0.f, interval);
        tm->fn = std::move(fn);  // fire() runs a copy, so replacing is safe
        return;
    }
    auto* tm = new Impl::Timer;
    tm->node = node;
    tm->key = key;
    tm->fn = std::move(fn);
    tm->interval = std::max(0.f, interval);
    tm->repeat = repeat;
    tm->delay = std::max(0.f, delay);
    // Decides the list for the timer's whole life. advance() reads the interval itself, so a later
    // change of interval works in either list.
    bool everyFrame = tm->interval <= 0.0 && repeat == Node::kRepeatForever && tm->delay <= 0.0;
    // Timers with a delay, and one-shots without an interval, first wait for
    // the delay; the others for their first interval.
    tm->waitingDelay = !everyFrame && (tm->delay > 0.0 || (repeat == 0 && tm->interval <= 0.0));
    impl_->addTimer(tm, everyFrame);
}

void Scheduler::unschedule(Node* node, const std::string& key) {
    if (Impl::Timer* tm = impl_->findTimer(node, key)) impl_->killTimer(tm);
}

void Scheduler::unscheduleAll(Node* node) {
    Impl::Busy busy(impl_);
    auto it = impl_->timersOf.find(node);
    if (it == impl_->timersOf.end()) return;
    // A copy, because killTimer() erases from the vector in timersOf and removes the map entry
    // with the last timer.
    std::vector<Impl::Timer*> all = it->second;
    for (Impl::Timer* tm : all) impl_->killTimer(tm);
}

bool Scheduler::isScheduled(const Node* node, const std::string& key) const {
    return impl_->findTimer(node, key) != nullptr;
}

void Scheduler::scheduleUpdate(Node* node) {
    if (!node || impl_->findTimer(node, kUpdateKey)) return;
    auto* tm = new Impl::Timer;
    tm->node = node;
    tm->key = kUpdateKey;
    // The remaining defaults (no interval, no delay, repeat forever) lead advance() to call
    // update() with the frame time once per tick.
    tm->isUpdate = true;
    impl_->addTimer(tm, true);
}

void Scheduler::unscheduleUpdate(Node* node) { unschedule(node, kUpdateKey); }

// Retains the action until dropSlot() or clear() releases it. On a node that is not running the
// action is only stored, and resumeTarget() starts it later.
void Scheduler::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    Impl::Busy busy(impl_);
    if (impl_->ownerOf.count(action)) {
        log("Scheduler: action already running (not started again)");
        return;
    }
    Impl::Target*& t = impl_->targetOf[target];
    if (!t) {
        t = new Impl::Target;
        t->node = target;
        t->paused = !target->isRunning();
        impl_->targets.push_back(t);
    } else if (t->alive == 0) {
        // A target left with dead slots only is reused before it is swept, and takes its pause
        // state from the node as a new one would.
        t->paused = !target->isRunning();
    }
    action->retain();
    Impl::Slot slot;
    slot.action = action;
    slot.addedIn = impl_->stamp();
    t->slots.push_back(slot);
    ++t->alive;
    ++impl_->liveActions;
    impl_->ownerOf[action] = t;
    if (target->isRunning()) {
        t->paused = false;
        t->slots.back().started = true;
        // Comes last, since start() may re-enter and add slots, after which `slots.back()` would
        // be another one.
        action->start(target);
    }
}

void Scheduler::removeAction(Action* action) {
    Impl::Busy busy(impl_);
    auto it = impl_->ownerOf.find(action);
    if (it == impl_->ownerOf.end()) return;
    Impl::Target* t = it->second;
    // The loop must end right after dropSlot(), which can invalidate its iterators by way of
    // stop().
    for (auto& s : t->slots)
        if (s.action == action) {
            impl_->dropSlot(t, s);
            break;
        }
}

// Removes just the first live action with the tag, in the order they were added.
void Scheduler::removeActionByTag(Node* target, int tag) {
    Impl::Busy busy(impl_);
    auto it = impl_->targetOf.find(target);
    if (it == impl_->targetOf.end()) return;
    for (auto& s : it->second->slots)
        if (s.action && s.action->getTag() == tag) {
            impl_->dropSlot(it->second, s);
            break;
        }
}

void Scheduler::removeAllActions(Node* target) {
    Impl::Busy busy(impl_);
    auto it = impl_->targetOf.find(target);
    if (it == impl_->targetOf.end()) return;
    Impl::Target* t = it->second;
    // The size is read anew each round, so actions that a stop() adds to this node are dropped as
    // well.
    for (std::size_t j = 0; j < t->slots.size(); ++j)
        if (t->slots[j].action) impl_->dropSlot(t, t->slots[j]);
}

// The pointer returned is not retained for the caller.
Action* Scheduler::actionByTag(const Node* target, int tag) const {
    auto it = impl_->targetOf.find(target);
    if (it == impl_->targetOf.end()) return nullptr;
    for (const auto& s : it->second->slots)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

// Includes actions that are paused or not started yet.
std::size_t Scheduler::runningActions(const Node* target) const {
    auto it = impl_->targetOf.find(target);
    return it == impl_->targetOf.end() ? 0 : it->second->alive;
}

void Scheduler::resumeTarget(Node* node) {
    Impl::Busy busy(impl_);
    auto ta = impl_->targetOf.find(node);
    if (ta != impl_->targetOf.end()) {
        Impl::Target* t = ta->second;
        t->paused = false;
        // Goes by index because start() may add slots; `started` is set beforehand so that a
        // nested resume does not start the action twice.
        for (std::size_t j = 0; j < t->slots.size(); ++j) {
            Impl::Slot& s = t->slots[j];
            if (!s.action || s.started) continue;
            s.started = true;
            s.addedIn = impl_->stamp();
            RefPtr<Action> hold(s.action);
            s.action->start(node);
        }
    }
    auto tt = impl_->timersOf.find(node);
    if (tt != impl_->timersOf.end())
        for (Impl::Timer* tm : tt->second) {
            if (!tm->paused) continue;
            tm->paused = false;
            // A timer that has gathered no time counts as newly added, so one resumed during a
            // tick begins with the next; others continue where they paused.
            if (tm->fired == 0 && tm->elapsed == 0.0) tm->addedIn = impl_->stamp();
        }
}

// Only sets flags: elapsed times and action progress are kept for resumeTarget().
void Scheduler::pauseTarget(Node* node) {
    auto ta = impl_->targetOf.find(node);
    if (ta != impl_->targetOf.end()) ta->second->paused = true;
    auto tt = impl_->timersOf.find(node);
    if (tt != impl_->timersOf.end())
        for (Impl::Timer* tm : tt->second) tm->paused = true;
}

void Scheduler::clear() {
    // Take everything out first: releasing actions and call-backs may
    // destroy nodes, whose destructors call back in here.
    Impl::Busy busy(impl_);
    std::vector<Impl::Target*> targets;
    targets.swap(impl_->targets);
    std::vector<Impl::Timer*> timers;
    timers.swap(impl_->perFrame);
    timers.insert(timers.end(), impl_->timed.begin(), impl_->timed.end());
    impl_->timed.clear();
    impl_->targetOf.clear();
    impl_->ownerOf.clear();
    impl_->timersOf.clear();
    impl_->liveActions = 0;
    impl_->liveTimers = 0;
    impl_->deadSlots = 0;
    impl_->deadTimers = 0;
    for (Impl::Target* t : targets) {
        // With the maps emptied, calls from stop() or release() can no longer reach this target,
        // so its slots do not change under the loop.
        for (auto& s : t->slots)
            if (s.action) {
                Action* a = s.action;
                s.action = nullptr;
                a->stop();
                a->release();
            }
        delete t;
    }
    for (Impl::Timer* tm : timers) delete tm;
}

std::size_t Scheduler::timerCount() const { return impl_->liveTimers; }

std::size_t Scheduler::actionCount() const { return impl_->liveActions; }

}  // namespace eng
