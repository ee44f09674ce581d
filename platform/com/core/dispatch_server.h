#pragma once
// The server side of late binding: a class's member table (members.h), with the type
// information derived from it. Invoke finds the member by dispatch id and call kind in one
// lookup, checks the argument count, converts by-value arguments to the declared types,
// passes by-reference ones through, and turns a thrown com::Error into the failure status
// the caller sees.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "com/core/members.h"
#include "com/export.h"

namespace com {

// Checks `args` against `member` (nullptr: no such member) and runs `call`; the result
// reaches the caller as the member's declared type.
ORVO_COM_API HRESULT InvokeMember(const MemberInfo* member, std::span<Variant> args,
                                  Variant* result, ExcepInfo* excep, void* context,
                                  HRESULT (*call)(void* context, DispArgs& args, Variant* result));

ORVO_COM_API HRESULT GetIDOfName(const InterfaceInfo& info, std::string_view name, DISPID* id);

// Which of the kinds present for one dispatch id (bit 1 << kind each) a call with `flags`
// reaches: a property put reaches only a put; a method call or a property get reaches a
// method or a get of that id. -1 for none.
ORVO_COM_API int SelectKind(unsigned presentKinds, std::uint16_t flags);

// Runs `body`, turning a thrown com::Error (or an allocation failure) into a status.
template <class F>
HRESULT Guarded(F&& body, ExcepInfo* excep = nullptr) {
    try {
        return body();
    } catch (const Error& e) {
        if (excep) *excep = ExcepInfo{e.hr(), "", e.description()};
        return e.hr();
    } catch (const std::bad_alloc&) {
        if (excep) *excep = ExcepInfo{E_OUTOFMEMORY, "", DescribeStatus(E_OUTOFMEMORY)};
        return E_OUTOFMEMORY;
    }
}

// The member table of class Self, built once from its member list. The type information
// lists the members in the list's order; a dispatch id may carry one member of each kind.
template <class Self>
class DispatchTable {
public:
    DispatchTable(std::string name, const IID& iid, std::uint32_t flags,
                  std::initializer_list<MemberLine<Self>> lines)
        : info_{std::move(name), iid, flags, {}} {
        for (const MemberLine<Self>& line : lines)
            for (const Member<Self>& m : line.members) {
                info_.members.push_back(m.info);
                calls_.push_back(m.call);
            }
        for (std::size_t i = 0; i < info_.members.size(); ++i)
            index_.push_back({info_.members[i].dispid, info_.members[i].kind, i});
        std::sort(index_.begin(), index_.end());
        for (std::size_t i = 1; i < index_.size(); ++i)
            if (index_[i - 1].id == index_[i].id && index_[i - 1].kind == index_[i].kind)
                throw std::logic_error(info_.name + ": two members of one kind have dispatch id " +
                                       std::to_string(index_[i].id));
    }

    const InterfaceInfo& info() const { return info_; }

    HRESULT GetIDsOfNames(std::string_view name, DISPID* id) const {
        return GetIDOfName(info_, name, id);
    }

    HRESULT Invoke(Self& self, DISPID id, std::uint16_t flags, std::span<Variant> args,
                   Variant* result, ExcepInfo* excep) const {
        const std::size_t i = Lookup(id, flags);
        if (i == kNone) return InvokeMember(nullptr, args, result, excep, nullptr, nullptr);
        struct Context {
            MemberCall<Self> call;
            Self* self;
        } context{calls_[i], &self};
        return InvokeMember(&info_.members[i], args, result, excep, &context,
                            [](void* c, DispArgs& a, Variant* r) -> HRESULT {
                                auto* x = static_cast<Context*>(c);
                                return x->call(*x->self, a, r);
                            });
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    struct Entry {
        DISPID id;
        MemberKind kind;
        std::size_t member;  // in info_.members
        auto operator<=>(const Entry&) const = default;
    };

    // One binary search for the id; its members of each kind stand next to each other.
    std::size_t Lookup(DISPID id, std::uint16_t flags) const {
        auto first = std::lower_bound(index_.begin(), index_.end(), id,
                                      [](const Entry& e, DISPID v) { return e.id < v; });
        auto last = first;
        unsigned present = 0;
        for (; last != index_.end() && last->id == id; ++last)
            present |= 1u << static_cast<unsigned>(last->kind);
        const int kind = SelectKind(present, flags);
        for (auto e = first; e != last; ++e)
            if (static_cast<int>(e->kind) == kind) return e->member;
        return kNone;
    }

    InterfaceInfo info_;
    std::vector<MemberCall<Self>> calls_;  // in the order of info_.members
    std::vector<Entry> index_;             // sorted by (id, kind)
};

}  // namespace com
