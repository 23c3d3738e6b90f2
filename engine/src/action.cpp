/*
 * Animates nodes by driving small action objects with per-frame time steps. An action is started
 * on a target, stepped with the frame's seconds until isDone(), then stopped; overflow() tells how
 * much of the last step it did not use. Composites pass that leftover time to the next part or
 * run, so chained timings do not drift with the frame rate. Each start resets the run's state,
 * which lets Repeat run one object many times. The act functions return autoreleased objects, so
 * whatever keeps an action longer must retain it, as Parts, Repeat and Eased do.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/node.h"

namespace eng {
namespace {

// Time within which a timed action counts as finished: accumulated frame
// times are float sums, and 0.5 s must be exactly 30 frames at 1/60 s.
constexpr double kFinishTolerance = 1e-4;
// Upper bound on restarts of a repeated inner action within one step, so a
// zero-length inner repeated 2^32 - 1 times cannot stall a frame.
constexpr std::uint64_t kMaxRestartsPerStep = 1u << 16;

}  // namespace

// ---- bases ------------------------------------------------------------------

void Action::start(Node* target) {
    target_ = target;
    stopped_ = false;
}

void Action::stop() { stopped_ = true; }

void InstantAction::start(Node* target) {
    Action::start(target);
    done_ = false;
    overflow_ = 0.0;
}

// Uses no time, so the whole step becomes overflow: with dt 0.016 a sequence hands all 0.016 s to
// its next part. The state is set before fire(), which comes last because it may run game code
// that queries or stops this action.
void InstantAction::step(float dt) {
    if (done_) return;
    done_ = true;
    overflow_ = dt > 0.f ? dt : 0.0;
    fire();
}

TimedAction::TimedAction(double duration) : duration_(std::max(0.0, duration)) {}

void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0.0;
    overflow_ = 0.0;
    done_ = false;
}

// Adds up time in a double and turns it into progress. For a 0.25 s action at 0.24 s, a step of
// 0.03 s reaches 0.27, finishes, and reports 0.02 s of overflow.
void TimedAction::step(float dt) {
    if (done_) return;
    if (dt > 0.f) elapsed_ += dt;
    // Zero durations finish here, so the division below has a positive divisor. An action may end
    // up to kFinishTolerance early: 0.5 s finishes at 0.49995, and the clamp turns the negative
    // remainder into zero overflow.
    if (duration_ <= 0.0 || elapsed_ >= duration_ - kFinishTolerance) {
        done_ = true;
        overflow_ = std::max(0.0, elapsed_ - duration_);
        update(1.f);
        return;
    }
    update(static_cast<float>(elapsed_ / duration_));
}

bool TimedAction::isDone() const { return done_; }

namespace {

// Timed updates set the exact end value when t is exactly 1 (the finishing
// step passes 1); eased progress may overshoot past 1 before that.

// ---- instants ---------------------------------------------------------------

class Show : public InstantAction {
    void fire() override { target_->setVisible(true); }
};
class Hide : public InstantAction {
    void fire() override { target_->setVisible(false); }
};
class ToggleVisibility : public InstantAction {
    void fire() override { target_->setVisible(!target_->isVisible()); }
};
class Place : public InstantAction {
public:
    explicit Place(Vec2 at) : at_(at) {}

private:
    void fire() override { target_->setPosition(at_); }
    Vec2 at_;
};
class Call : public InstantAction {
public:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}

private:
    void fire() override {
        // An empty std::function throws when called, so a missing callback is skipped and the
        // action still completes.
        if (fn_) fn_();
    }
    std::function<void()> fn_;
};
class RemoveSelf : public InstantAction {
    void fire() override { target_->removeFromParent(true); }
};

// ---- timed ----------------------------------------------------------------

class Delay : public TimedAction {
public:
    explicit Delay(double d) : TimedAction(d) {}
    void update(float) override {}
};

class Move : public TimedAction {
public:
    Move(double d, Vec2 v, bool relative) : TimedAction(d), v_(v), relative_(relative) {}
    // The start position is read here rather than at construction, so a relative move begins
    // wherever earlier parts left the node. Repeating a move by (5, 0) from x = 10 ends at 15,
    // then at 20.
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->getPosition();
        to_ = relative_ ? from_ + v_ : v_;
    }
    void update(float t) override {
        if (t == 1.f) target_->setPosition(to_);
        else target_->setPosition(from_ + (to_ - from_) * t);
    }

private:
    Vec2 v_, from_, to_;
    bool relative_;
};

class Jump : public TimedAction {
public:
    Jump(double d, Vec2 v, float height, int jumps, bool relative)
        : TimedAction(d), v_(v), height_(height), jumps_(std::max(0, jumps)), relative_(relative) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->getPosition();
        to_ = relative_ ? from_ + v_ : v_;
    }
    void update(float t) override {
        if (t == 1.f) {
            target_->setPosition(to_);
            return;
        }
        // Splits the path into jumps_ equal arcs, f being the position within the current one.
        // 4f(1 - f) is 0 at both ends and 1 in the middle: with two jumps, t = 0.25 gives f = 0.5
        // and full height, and t = 0.5 gives f = 0, back on the line.
        double phase = static_cast<double>(t) * jumps_;
        double f = phase - std::floor(phase);
        double lift = static_cast<double>(height_) * 4.0 * f * (1.0 - f);
        Vec2 delta = to_ - from_;
        target_->setPosition(from_.x + delta.x * t, static_cast<float>(from_.y + delta.y * t + lift));
    }

private:
    Vec2 v_, from_, to_;
    float height_;
    int jumps_;
    bool relative_;
};

class Scale : public TimedAction {
public:
    Scale(double d, float x, float y, bool relative) : TimedAction(d), vx_(x), vy_(y), relative_(relative) {}
    void start(Node* target) override {
        TimedAction::start(target);
        fx_ = target->getScaleX();
        fy_ = target->getScaleY();
        tx_ = relative_ ? fx_ * vx_ : vx_;
        ty_ = relative_ ? fy_ * vy_ : vy_;
    }
    void update(float t) override {
        if (t == 1.f) target_->setScale(tx_, ty_);
        else target_->setScale(fx_ + (tx_ - fx_) * t, fy_ + (ty_ - fy_) * t);
    }

private:
    float vx_, vy_, fx_ = 1.f, fy_ = 1.f, tx_ = 1.f, ty_ = 1.f;
    bool relative_;
};

class Rotate : public TimedAction {
public:
    Rotate(double d, float v, bool relative) : TimedAction(d), v_(v), relative_(relative) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->getRotation();
        if (relative_) {
            to_ = from_ + v_;
            diff_ = v_;
        } else {
            // The shorter way round; a half turn goes clockwise.
            double diff = std::fmod(static_cast<double>(v_) - from_, 360.0);
            // fmod leaves a value between -360 and 360, and these two lines fold it to at most
            // half a turn. From 350 to 10 gives -340, then 20, so the node turns 20 degrees
            // forward through 360.
            if (diff > 180.0) diff -= 360.0;
            if (diff < -180.0) diff += 360.0;
            diff_ = static_cast<float>(diff);
            // The end value is the requested angle, not from_ + diff_: in that example the node
            // ends at 10 instead of 370.
            to_ = v_;
        }
    }
    void update(float t) override {
        if (t == 1.f) target_->setRotation(to_);
        else target_->setRotation(from_ + diff_ * t);
    }

private:
    float v_, from_ = 0.f, to_ = 0.f, diff_ = 0.f;
    bool relative_;
};

class Fade : public TimedAction {
public:
    Fade(double d, std::uint8_t to) : TimedAction(d), to_(to) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->getOpacity();
    }
    void update(float t) override {
        if (t == 1.f) {
            target_->setOpacity(to_);
            return;
        }
        float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
        // An overshooting curve can push v out of the byte range, where the cast is undefined:
        // from 0 to 255 at t = 1.1 gives 280.5, clamped to 255.
        target_->setOpacity(static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f)));
    }

private:
    std::uint8_t to_, from_ = 255;
};

class Tint : public TimedAction {
public:
    Tint(double d, Color3B to) : TimedAction(d), to_(to) {}
    void start(Node* target) override {
        TimedAction::start(target);
        from_ = target->getColor();
    }
    void update(float t) override {
        if (t == 1.f) {
            target_->setColor(to_);
            return;
        }
        auto mix = [t](std::uint8_t a, std::uint8_t b) {
            float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
            return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f));
        };
        target_->setColor({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
    }

private:
    Color3B to_, from_;
};

// ---- composites -------------------------------------------------------------

// Holds retained parts; releases them on destruction.
class Parts {
public:
    // Drops null entries, so the composites can use each part without checking. Order is kept, and
    // a part listed twice is retained twice and released twice.
    explicit Parts(const std::vector<Action*>& parts) {
        for (Action* a : parts)
            if (a) {
                a->retain();
                parts_.push_back(a);
            }
    }
    ~Parts() {
        for (Action* a : parts_) a->release();
    }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

protected:
    std::vector<Action*> parts_;
};

class Sequence : public Action, private Parts {
public:
    explicit Sequence(const std::vector<Action*>& parts) : Parts(parts) {
        for (Action* a : parts_) duration_ += a->duration();
    }
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
        done_ = false;
        overflow_ = 0.0;
        // Only the first part starts now. Each later one starts when its turn comes, so it
        // captures the node's state as its predecessors left it.
        if (!parts_.empty()) parts_[0]->start(target);
    }
    // Carries one frame's time across as many parts as it covers. With parts of 0.1 s and 0.2 s, a
    // step of 0.15 s ends the first with 0.05 s over, then starts the second and steps it by 0.05
    // s.
    void step(float dt) override {
        if (done_) return;
        if (parts_.empty()) {
            done_ = true;
            overflow_ = std::max(0.f, dt);
            return;
        }
        double left = std::max(0.f, dt);
        for (;;) {
            Action* part = parts_[index_];
            part->step(static_cast<float>(left));
            // The part's code may have stopped this sequence; going on would start the next part
            // after stop() had already run.
            if (stopped_) return;
            if (!part->isDone()) return;
            // Even with nothing left the loop goes on, so an instant that follows a timed part
            // fires in the same frame in which that part ends.
            left = part->overflow();
            part->stop();
            if (++index_ == parts_.size()) {
                done_ = true;
                overflow_ = left;
                return;
            }
            parts_[index_]->start(target_);
        }
    }
    void stop() override {
        // At most one part is running: earlier ones were stopped on finishing and later ones have
        // not started. The stopped_ test makes a second call leave the part alone.
        if (!stopped_ && !done_ && index_ < parts_.size()) parts_[index_]->stop();
        Action::stop();
    }
    bool isDone() const override { return done_; }
    double duration() const override { return duration_; }
    double overflow() const override { return overflow_; }

private:
    double duration_ = 0.0;
    std::size_t index_ = 0;
    bool done_ = false;
    double overflow_ = 0.0;
};

class Spawn : public Action, private Parts {
public:
    explicit Spawn(const std::vector<Action*>& parts) : Parts(parts) {
        for (Action* a : parts_) duration_ = std::max(duration_, a->duration());
    }
    void start(Node* target) override {
        Action::start(target);
        done_ = false;
        overflow_ = 0.0;
        for (Action* a : parts_) a->start(target);
    }
    void step(float dt) override {
        if (done_) return;
        bool allDone = true;
        // Starts as the whole step, which is also what an empty spawn passes on. If two parts end
        // in this step with 0.08 s and 0.03 s over, the minimum, 0.03, is the time after both have
        // ended.
        double last = std::max(0.f, dt);
        for (Action* part : parts_) {
            if (part->isDone()) continue;
            part->step(dt);
            if (stopped_) return;
            if (part->isDone()) {
                // The part that finishes last decides what is left over.
                last = std::min(last, part->overflow());
                part->stop();
            } else {
                allDone = false;
            }
        }
        if (allDone) {
            done_ = true;
            overflow_ = last;
        }
    }
    void stop() override {
        if (!stopped_ && !done_)
            for (Action* a : parts_)
                if (!a->isDone()) a->stop();
        Action::stop();
    }
    bool isDone() const override { return done_; }
    double duration() const override { return duration_; }
    double overflow() const override { return overflow_; }

private:
    double duration_ = 0.0;
    bool done_ = false;
    double overflow_ = 0.0;
};

class Repeat : public Action {
public:
    // forever: times is ignored.
    Repeat(Action* inner, std::uint64_t times, bool forever) : inner_(inner), times_(times), forever_(forever) {
        if (inner_) inner_->retain();
    }
    ~Repeat() override {
        if (inner_) inner_->release();
    }
    void start(Node* target) override {
        Action::start(target);
        count_ = 0;
        done_ = false;
        overflow_ = 0.0;
        if (inner_ && (forever_ || times_ > 0)) inner_->start(target);
    }
    // Spends one step on as many inner runs as fit: a 0.1 s inner given 0.25 s completes twice,
    // and its third run gets the last 0.05 s.
    void step(float dt) override {
        if (done_) return;
        double left = std::max(0.f, dt);
        if (!inner_ || (!forever_ && times_ == 0)) {
            done_ = true;
            overflow_ = left;
            return;
        }
        bool restartedWithNothingLeft = false;
        for (std::uint64_t restarts = 0;; ++restarts) {
            inner_->step(static_cast<float>(left));
            if (stopped_) return;
            if (!inner_->isDone()) return;
            left = inner_->overflow();
            inner_->stop();
            ++count_;
            if (!forever_ && count_ >= times_) {
                done_ = true;
                overflow_ = left;
                return;
            }
            inner_->start(target_);
            // A forever of a zero-length inner runs it once per step; finite
            // repeats run all of theirs, within the restart bound.
            if ((forever_ && inner_->duration() <= 0.0) || restarts + 1 >= kMaxRestartsPerStep) return;
            // A restart with no time left still fires the inner's leading
            // instants, but only once per step.
            if (left <= 0.0 && inner_->duration() > 0.0) {
                // An inner shorter than kFinishTolerance completes even on zero time. With a
                // 0.00005 s inner and dt 0, the first run completes, restarts and sets the flag;
                // the second completes and returns here.
                if (restartedWithNothingLeft) return;
                restartedWithNothingLeft = true;
            }
        }
    }
    void stop() override {
        if (!stopped_ && !done_ && inner_ && !inner_->isDone()) inner_->stop();
        Action::stop();
    }
    bool isDone() const override { return done_; }
    double duration() const override {
        // Infinity carries through the sums and maxima of enclosing composites, so they report an
        // endless duration too.
        if (forever_) return std::numeric_limits<double>::infinity();
        return inner_ ? inner_->duration() * static_cast<double>(times_) : 0.0;
    }
    double overflow() const override { return overflow_; }
    std::uint64_t completed() const { return count_; }

private:
    Action* inner_;
    std::uint64_t times_;
    bool forever_;
    std::uint64_t count_ = 0;
    bool done_ = false;
    double overflow_ = 0.0;
};

// Maps progress from 0 to 1 onto a curve; rate matters only to In, Out and InOut. The ends return
// exactly 0 and 1, and the exact 1 is what makes actions set their end value. For In at rate 2, t
// = 0.5 gives 0.25.
double easeValue(Ease curve, double t, double rate) {
    constexpr double kPi = 3.14159265358979323846;
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    switch (curve) {
        case Ease::Linear: return t;
        case Ease::In: return std::pow(t, rate);
        case Ease::Out: return std::pow(t, 1.0 / rate);
        case Ease::InOut: {
            // Two mirrored halves that meet at 0.5: at rate 2, t = 0.25 gives 0.125 and t = 0.75
            // gives 0.875.
            double u = t * 2.0;
            return u < 1.0 ? 0.5 * std::pow(u, rate) : 1.0 - 0.5 * std::pow(2.0 - u, rate);
        }
        case Ease::BounceOut: {
            // Four parabolas, each reaching 1 where it meets the next. The first hits 1 at t =
            // 1/2.75 because 7.5625 is 2.75 squared; the later ones dip to 0.75, 0.9375 and
            // 0.984375 between touches.
            if (t < 1.0 / 2.75) return 7.5625 * t * t;
            if (t < 2.0 / 2.75) {
                t -= 1.5 / 2.75;
                return 7.5625 * t * t + 0.75;
            }
            if (t < 2.5 / 2.75) {
                t -= 2.25 / 2.75;
                return 7.5625 * t * t + 0.9375;
            }
            t -= 2.625 / 2.75;
            return 7.5625 * t * t + 0.984375;
        }
        case Ease::SineIn: return 1.0 - std::cos(t * kPi / 2.0);
        case Ease::SineOut: return std::sin(t * kPi / 2.0);
        case Ease::SineInOut: return -0.5 * (std::cos(kPi * t) - 1.0);
        case Ease::BackOut: {
            constexpr double kOvershoot = 1.70158;
            double u = t - 1.0;
            return u * u * ((kOvershoot + 1.0) * u + kOvershoot) + 1.0;
        }
        case Ease::ElasticOut: {
            constexpr double kPeriod = 0.3;
            // A sine whose swing around 1 shrinks as 2^(-10t); t = 0.15 gives about 1.354, so
            // eased actions must accept progress above 1.
            return std::pow(2.0, -10.0 * t) * std::sin((t - kPeriod / 4.0) * 2.0 * kPi / kPeriod) + 1.0;
        }
    }
    return t;
}

// Easing re-maps a timed action's progress.
class Eased : public TimedAction {
public:
    Eased(TimedAction* inner, Ease curve, float rate)
        : TimedAction(inner->duration()), inner_(inner), curve_(curve), rate_(rate) {
        inner_->retain();
    }
    ~Eased() override { inner_->release(); }
    void start(Node* target) override {
        TimedAction::start(target);
        // The inner is started to capture its target and start values, but it is not stepped: this
        // object keeps the time and calls inner_->update() directly. Nested eases therefore apply
        // one curve to the result of the other.
        inner_->start(target);
    }
    void update(float t) override { inner_->update(static_cast<float>(easeValue(curve_, t, rate_))); }
    void stop() override {
        inner_->stop();
        TimedAction::stop();
    }

private:
    TimedAction* inner_;
    Ease curve_;
    float rate_;
};

template <class T>
Action* made(T* action) {
    action->autorelease();
    return action;
}

}  // namespace

namespace act {

Action* moveTo(float duration, Vec2 to) { return made(new Move(duration, to, false)); }
Action* moveBy(float duration, Vec2 delta) { return made(new Move(duration, delta, true)); }
Action* jumpTo(float duration, Vec2 to, float height, int jumps) {
    return made(new Jump(duration, to, height, jumps, false));
}
Action* jumpBy(float duration, Vec2 delta, float height, int jumps) {
    return made(new Jump(duration, delta, height, jumps, true));
}
Action* scaleTo(float duration, float scale) { return made(new Scale(duration, scale, scale, false)); }
Action* scaleTo(float duration, float sx, float sy) { return made(new Scale(duration, sx, sy, false)); }
Action* scaleBy(float duration, float factor) { return made(new Scale(duration, factor, factor, true)); }
Action* scaleBy(float duration, float fx, float fy) { return made(new Scale(duration, fx, fy, true)); }
Action* rotateTo(float duration, float degrees) { return made(new Rotate(duration, degrees, false)); }
Action* rotateBy(float duration, float degrees) { return made(new Rotate(duration, degrees, true)); }
Action* fadeTo(float duration, std::uint8_t opacity) { return made(new Fade(duration, opacity)); }
Action* fadeIn(float duration) { return made(new Fade(duration, 255)); }
Action* fadeOut(float duration) { return made(new Fade(duration, 0)); }
Action* tintTo(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return made(new Tint(duration, Color3B{r, g, b}));
}

Action* show() { return made(new Show); }
Action* hide() { return made(new Hide); }
Action* toggleVisibility() { return made(new ToggleVisibility); }
Action* place(Vec2 at) { return made(new Place(at)); }
Action* delay(float duration) { return made(new Delay(duration)); }
Action* call(std::function<void()> fn) { return made(new Call(std::move(fn))); }
Action* removeSelf() { return made(new RemoveSelf); }

Action* sequence(std::initializer_list<Action*> parts) { return sequence(std::vector<Action*>(parts)); }
Action* sequence(const std::vector<Action*>& parts) { return made(new Sequence(parts)); }
Action* spawn(std::initializer_list<Action*> parts) { return spawn(std::vector<Action*>(parts)); }
Action* spawn(const std::vector<Action*>& parts) { return made(new Spawn(parts)); }
Action* repeat(Action* inner, std::uint32_t times) { return made(new Repeat(inner, times, false)); }
Action* forever(Action* inner) { return made(new Repeat(inner, 0, true)); }

Action* ease(Action* inner, Ease curve, float rate) {
    // Easing needs the update() of a TimedAction. Instants, sequences, spawns and repeats come
    // back as they are, and null comes back as null.
    if (auto* timed = dynamic_cast<TimedAction*>(inner)) return made(new Eased(timed, curve, rate));
    if (inner) log("act::ease: only timed actions can be eased; running it unchanged");
    return inner;
}

}  // namespace act
}  // namespace eng
