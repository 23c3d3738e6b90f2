/*
 * Defines the Scene and Layer nodes, whose init() sets the anchor to (0, 0) and the size to the
 * director's visible size.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace eng {

Scene* Scene::create() { return createWith(new Scene); }

bool Scene::init() {
    setAnchorPoint({0.f, 0.f});
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

Layer* Layer::create() { return createWith(new Layer); }

bool Layer::init() {
    setAnchorPoint({0.f, 0.f});
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

}  // namespace eng
