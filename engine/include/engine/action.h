// Timed actions.
//
// Timing convention (kept by every action):
// - An action starts when it is run on a running node, or when its node
//   enters the running scene; start values (position, scale, ...) are
//   captured at that moment.
// - Every frame the action phase steps each running action by the frame's
//   delta, including the first frame after it started: an action of duration
//   d started before a frame's action phase finishes in the first action
//   phase whose accumulated time reaches d (within 1e-4 s, so 0.5 s is
//   exactly 30 frames at 1/60 s).
// - An action started during the action phase (from a call-back step, say)
//   takes its first step in the next frame.
// - A sequence carries the time left over by a finishing part into the next
//   part, and instant parts (call-backs, show, hide, place, ...) fire in order
//   within the update that reaches them.
// - Instants take no time: the frame time they are stepped with all goes on
//   to the next part. A timed action of duration 0 finishes in its first
//   step.
// - Finished actions are removed at the end of the update that finished them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    // Called when the action starts on `target` (captures start values).
    virtual void start(Node* target);
    // Advances by dt seconds of game time.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called once when the action is removed from its target (finished or
    // stopped).
    virtual void stop();
    // Total duration in seconds (0 for instant actions, infinity for forever).
    virtual double duration() const = 0;
    // Time of `dt` not consumed by the last step (for sequences).
    virtual double overflow() const { return 0.0; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // True once stop() ran and until the next start(). Composites check it
    // after every part they step: a part may stop the whole action (a
    // call-back that stops its node's actions or removes the node).
    bool isStopped() const { return stopped_; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
    bool stopped_ = false;
};

// Action that happens at once when stepped (show, hide, call-backs, ...).
// It consumes no time: the whole dt it was stepped with is its overflow.
class InstantAction : public Action {
public:
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    double duration() const override { return 0.0; }
    double overflow() const override { return overflow_; }

protected:
    // The instant's effect on target_.
    virtual void fire() = 0;

private:
    bool done_ = false;
    double overflow_ = 0.0;
};

// Action with a duration and a normalised progress update(t), t in [0, 1].
class TimedAction : public Action {
public:
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double duration() const override { return duration_; }
    double overflow() const override { return overflow_; }
    double elapsed() const { return elapsed_; }
    // Progress hook; t = elapsed / duration clamped to [0, 1]; a zero-length
    // action is updated once with t = 1.
    virtual void update(float t) = 0;

protected:
    explicit TimedAction(double duration);

private:
    double duration_;
    double elapsed_ = 0.0;
    double overflow_ = 0.0;
    bool done_ = false;
};

// Easing curves usable by act::ease.
enum class Ease { Linear, In, Out, InOut, BounceOut, SineIn, SineOut, SineInOut, BackOut, ElasticOut };

// Factories; every one returns a new autoreleased action.
namespace act {

Action* moveTo(float duration, Vec2 to);
Action* moveBy(float duration, Vec2 delta);
// y offset = height * 4 * f * (1 - f) within each of `jumps` jumps; ends
// exactly on the target.
Action* jumpTo(float duration, Vec2 to, float height, int jumps);
Action* jumpBy(float duration, Vec2 delta, float height, int jumps);
Action* scaleTo(float duration, float scale);
Action* scaleTo(float duration, float sx, float sy);
Action* scaleBy(float duration, float factor);
Action* scaleBy(float duration, float fx, float fy);
// Turns the shorter way round to the target angle.
Action* rotateTo(float duration, float degrees);
Action* rotateBy(float duration, float degrees);
Action* fadeTo(float duration, std::uint8_t opacity);
Action* fadeIn(float duration);
Action* fadeOut(float duration);
Action* tintTo(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);

Action* show();
Action* hide();
Action* toggleVisibility();
Action* place(Vec2 at);
Action* delay(float duration);
// Runs `fn` once when reached. Bind arguments by capture:
//   act::call([this] { DelayTask(15); })
Action* call(std::function<void()> fn);
// Removes the target from its parent (with cleanup) when reached.
Action* removeSelf();

Action* sequence(std::initializer_list<Action*> parts);
Action* sequence(const std::vector<Action*>& parts);
// All parts at once; lasts as long as the longest part.
Action* spawn(std::initializer_list<Action*> parts);
Action* spawn(const std::vector<Action*>& parts);
// Runs the inner action `times` times (full unsigned 32-bit range); each
// run restarts the inner (fresh start values) with the time the previous
// one left over, so its leading instants fire in the update that finished
// the previous run. A zero-length inner runs all its times in one update
// (at most 65536 per update, so a huge count cannot stall a frame).
Action* repeat(Action* inner, std::uint32_t times);
// Like repeat without end; a zero-length inner runs once per update.
Action* forever(Action* inner);
// Wraps a timed action in an easing curve; `rate` for In/Out/InOut.
Action* ease(Action* inner, Ease curve, float rate = 2.f);
inline Action* bounceOut(Action* inner) { return ease(inner, Ease::BounceOut); }

}  // namespace act

}  // namespace eng
