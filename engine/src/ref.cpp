/*
 * Objects delete themselves when release() drops their last reference, and the pool holds releases
 * put off until drain().
 */
#include "engine/ref.h"

#include <vector>

#include "engine/log.h"

namespace eng {
namespace {
long gLiveObjects = 0;
std::vector<Ref*>& poolQueue() {
    static std::vector<Ref*> queue;
    return queue;
}
}  // namespace

Ref::Ref() { ++gLiveObjects; }

Ref::~Ref() { --gLiveObjects; }

void Ref::retain() { ++refs_; }

void Ref::release() {
    if (refs_ <= 0) {
        log("Ref: release of an object with no reference left (ignored)");
        return;
    }
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

long Ref::liveObjects() { return gLiveObjects; }

void AutoreleasePool::add(Ref* object) {
    if (object) poolQueue().push_back(object);
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Releasing may run destructors that autorelease more objects. Swapping the queue out keeps
    // such additions from disturbing the loop over the batch, and the outer loop then releases
    // them too.
    while (!poolQueue().empty()) {
        batch.clear();
        batch.swap(poolQueue());
        for (Ref* r : batch) r->release();
    }
}

std::size_t AutoreleasePool::pending() { return poolQueue().size(); }

}  // namespace eng
