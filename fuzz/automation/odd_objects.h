#pragma once
// Host objects that a careless or hostile host could hand the control: objects that lack
// the members the control reaches by name, whose members fail, or that answer with values
// of the wrong type. Each answers every name alike, so one object stands in for a hotspot
// collection, a timer, an action object, a picture box or a picture object.
#include <cstdint>
#include <vector>

#include "com/core/dispatch.h"

namespace orvo::fuzz {

enum class Oddity : std::uint8_t {
    LacksMembers,  // GetIDsOfNames fails for every name
    MembersFail,   // every call fails with an automation error
    WrongTypes,    // every call answers with a string
    Numbers,       // every call answers with the same number
    Collection,    // enumerates items (odd objects themselves); other calls answer a number
    Last = Collection,
};

// `value` is the number answered by Numbers and Collection; `items` the collection's items.
com::ComPtr<com::IDispatch> MakeOddObject(Oddity oddity, double value,
                                          std::vector<com::Variant> items = {});

}  // namespace orvo::fuzz
