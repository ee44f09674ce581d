/*
 * Keeps a script's objects in creation order and lets them go in a controlled way. Release runs an
 * object's teardown while its value is still held, and a second call, such as the destructor's,
 * finds no teardown left.
 */
#include "script/host_objects.h"

#include <algorithm>

namespace orvo {

HostObject::~HostObject() { Release(); }

void HostObject::Release() {
    // Taken first: the teardown may run code that comes back here.
    if (auto t = std::exchange(teardown, nullptr)) t();
    value = com::Variant();
}

std::shared_ptr<HostObject> ObjectTable::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->name == name) return o;
    return nullptr;
}

void ObjectTable::Add(std::shared_ptr<HostObject> object) { objects_.push_back(std::move(object)); }

std::shared_ptr<HostObject> ObjectTable::Remove(std::string_view name) {
    const auto it = std::find_if(objects_.begin(), objects_.end(),
                                 [&](const auto& o) { return o->name == name; });
    if (it == objects_.end()) return nullptr;
    std::shared_ptr<HostObject> o = std::move(*it);
    objects_.erase(it);
    return o;
}

void ObjectTable::ReleaseAll() {
    // Each object leaves the table before its release, so a teardown that searches the table no
    // longer finds it.
    while (!objects_.empty()) {
        std::shared_ptr<HostObject> o = std::move(objects_.back());
        objects_.pop_back();
        o->Release();
    }
}

}  // namespace orvo
