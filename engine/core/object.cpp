/*
 * Gives each object a fresh id and anchor, and empties the anchor on destruction so that every Ref
 * reads null.
 */
#include "engine/core/object.hpp"

namespace engine {

namespace {
int nextInstanceId = 0;
}

Object::Object() : instanceId_(++nextInstanceId), anchor_(std::make_shared<LifeAnchor>()) {
    anchor_->object = this;
}

Object::Object(const Object&) : Object() {}

Object::~Object() { anchor_->object = nullptr; }

}  // namespace engine
