/*
 * Serves Sample's members from one table of lambdas. Name lookup and calls both go to that table,
 * and Invoke passes the object along, so the table is shared by every instance while value and
 * sumCalls stay in the object.
 */
#include "sample_object.h"

#include <optional>

using namespace com;

namespace {

const DispatchTable<Sample>& Table() {
    // Built on the first call and kept until the program ends, so the reference that Info hands
    // out stays valid.
    static const DispatchTable<Sample> table(
        "_Sample",
        IID{0x5A3B1E00, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}},
        TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE,
        {
            Property<[](const Sample& s) { return s.value; },
                     [](Sample& s, std::int32_t v) { s.value = v; }>("Value", 0, "v"),
            Method<[](Sample& s, std::int16_t a, std::optional<std::int16_t> b) {
                // Counts runs of the body, so a call refused before it leaves the count alone.
                ++s.sumCalls;
                // Widened before adding: 32767 + 1 gives 32768.
                return std::int32_t{a} + std::int32_t{b.value_or(0)};
            }>("Sum", 1, {"a", "b"}),
            Method<[](Sample&, std::int32_t& n) { n *= 2; }>("Twice", 2, {"n"}),
            Method<[](Sample&, Variant& v) {
                // Read the type first; the next line replaces it.
                std::string type = std::to_string(v.vt());
                v = Variant("seen");
                return type;
            }>("Describe", 3, {"v"}),
            Get<[](const Sample&) { return std::string("fixed"); }>("ReadOnly", 4),
            Method<[](Sample&) { Raise(CTL_E_DIVISIONBYZERO, "Sample failure"); }>("Fail", 5),
            // Reads x without checking whether it was left out.
            Method<[](Sample&, std::optional<std::int16_t> x) { return std::int32_t{x.value()}; }>(
                "UseMissingAsInteger", 6, {"x"}),
        });
    return table;
}

}  // namespace

const InterfaceInfo& Sample::Info() { return Table().info(); }

HRESULT Sample::GetIDsOfNames(std::string_view name, DISPID* id) {
    return Table().GetIDsOfNames(name, id);
}

HRESULT Sample::Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                       ExcepInfo* excep) {
    return Table().Invoke(*this, id, flags, args, result, excep);
}
