#pragma once
// The objects a script has made, by name. Each entry holds its object in a variant, which is
// what a by-reference argument naming it points at; entries are shared so that one stays
// valid while a call that received it is still under way.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/core/variant.h"

namespace orvo {

enum class ObjectKind { Control, Automation, PictureBox, StdPicture, Images, Timer, Actions };

struct HostObject {
    std::string name;
    ObjectKind kind = ObjectKind::Automation;
    com::Variant value;  // the object, as an IDispatch
    // What the host must do to let the object go (close a control's site, stop a timer's
    // reports); run once by Release.
    std::function<void()> teardown;

    HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;
    ~HostObject();
    // Runs the teardown and drops the object.
    void Release();
};

class ObjectTable {
public:
    // nullptr when no object has this name.
    std::shared_ptr<HostObject> Find(std::string_view name) const;
    // The newest object last. The name must be free (check with Find first).
    void Add(std::shared_ptr<HostObject> object);
    // Takes the object out of the table; nullptr when absent.
    std::shared_ptr<HostObject> Remove(std::string_view name);
    // Releases every object, newest first.
    void ReleaseAll();
    std::vector<std::shared_ptr<HostObject>> Objects() const { return objects_; }

private:
    std::vector<std::shared_ptr<HostObject>> objects_;
};

}  // namespace orvo
