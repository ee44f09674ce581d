#pragma once
// What `orvo script` prints: one line for each thing that happens, in the order it happens.
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "com/core/hresult.h"
#include "com/core/unknown.h"
#include "com/core/variant.h"

namespace orvo {

// Numbers objects by identity, from 1 in the order they are first shown. It keeps each
// numbered object alive, so that a number is never reused by a later object that happens to
// get the same address.
class ObjectNumbers {
public:
    ObjectNumbers() = default;
    ObjectNumbers(const ObjectNumbers&) = delete;
    ObjectNumbers& operator=(const ObjectNumbers&) = delete;

    int NumberOf(const com::ComPtr<com::IUnknown>& object);
    void Clear() { numbers_.clear(); }

private:
    std::map<com::IUnknown*, std::pair<int, com::ComPtr<com::IUnknown>>> numbers_;
};

// A value as the container shows it: numbers in decimal, booleans -1 and 0, Empty, Null,
// strings in quotes (a quote inside doubled), objects as <object N> and an empty object
// reference as Nothing.
std::string FormatValue(const com::Variant& value, ObjectNumbers& numbers);

// "! 0x800A0006 Overflow"
std::string FormatFailure(com::HRESULT status, const std::string& description);

// The lines go to one stream, each flushed at once, so that what the container prints
// interleaves correctly with anything the platform writes.
class Output {
public:
    explicit Output(std::ostream& out) : out_(out) {}
    void Line(const std::string& text);

private:
    std::ostream& out_;
};

}  // namespace orvo
