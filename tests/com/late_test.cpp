/*
 * Tests the late:: functions, which reach an object held in a Variant by member name or id, and
 * the enumerator behind ForEach. Calls on Sample check how dispatch failures turn into the
 * runtime's error codes, while Collection answers just the two ids that Item and ForEach need. The
 * late:: functions throw Error on failure, so StatusOf turns the exception back into a status to
 * compare; the enumerator returns its status directly.
 */
#include <gtest/gtest.h>

#include "com/core/dispatch.h"
#include "com/core/dispatch_server.h"
#include "sample_object.h"

using namespace com;

namespace {

// Gives the status of the Error that f throws, or S_OK if f returns. Other exception types are not
// caught here, and description is written only when an Error arrives.
HRESULT StatusOf(const std::function<void()>& f, std::string* description = nullptr) {
    try {
        f();
    } catch (const Error& e) {
        if (description) *description = e.description();
        return e.hr();
    }
    return S_OK;
}

// A collection: Item(index) as its default member, and _NewEnum.
class Collection final : public Object<IDispatch> {
public:
    // With enumerable false, the collection still answers DISPID_NEWENUM, but with a number
    // instead of an enumerator.
    explicit Collection(std::vector<Variant> items, bool enumerable = true)
        : items_(std::move(items)), enumerable_(enumerable) {}
    // No name resolves, so this object can be reached only by the fixed ids.
    HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, std::uint16_t, std::span<Variant> args, Variant* result,
                   ExcepInfo*) override {
        // The status is S_OK in both cases, so a caller has to look at the type of the result as
        // well.
        if (id == DISPID_NEWENUM) {
            *result = enumerable_ ? Variant(ComPtr<IUnknown>(MakeEnumerator(items_)))
                                  : Variant(std::int32_t{0});
            return S_OK;
        }
        if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
        const std::int32_t i = args[0].ToI4();
        // Indexes start at 0: with three items 0 to 2 are valid and 3 is refused. The size is cast
        // to a signed type so that both comparisons are signed.
        if (i < 0 || i >= std::int32_t(items_.size())) return DISP_E_BADINDEX;
        *result = items_[std::size_t(i)];
        return S_OK;
    }

private:
    std::vector<Variant> items_;
    bool enumerable_;
};

// An object that is not automation-capable.
class Plain final : public Object<IUnknown> {};

TEST(LateBinding, ObjectErrorsMapToTheRuntimesNumbers) {
    const Variant sample(ComPtr<IDispatch>(Make<Sample>()));
    const Variant plain(ComPtr<IUnknown>(Make<Plain>()));
    // The call is kept as a function so that it runs, and throws, inside the try block of
    // StatusOf.
    struct Case {
        const char* what;
        std::function<void()> call;
        HRESULT hr;
    };
    // A null reference gives "object not set", while a value that is no object gives "object
    // required". An unknown name or id, a put on a read-only member and an object without
    // IDispatch share one code, as do a wrong argument count and a missing required argument.
    const Case cases[] = {
        {"Nothing", [] { late::Get(Variant(ComPtr<IDispatch>()), "Value"); }, CTL_E_OBJECTNOTSET},
        {"empty IUnknown", [] { late::Call(Variant(ComPtr<IUnknown>()), "Sum"); }, CTL_E_OBJECTNOTSET},
        {"a number", [] { late::Get(Variant(std::int32_t{3}), "Value"); }, CTL_E_OBJECTREQUIRED},
        {"a string", [] { late::Put(Variant("x"), "Value", Variant(1.0)); }, CTL_E_OBJECTREQUIRED},
        {"Empty", [] { late::GetById(Variant(), 0); }, CTL_E_OBJECTREQUIRED},
        {"missing member", [&] { late::Call(sample, "NoSuchMember"); }, CTL_E_MEMBERNOTSUPPORTED},
        {"missing id", [&] { late::GetById(sample, 77); }, CTL_E_MEMBERNOTSUPPORTED},
        {"put on read-only", [&] { late::Put(sample, "ReadOnly", Variant("x")); },
         CTL_E_MEMBERNOTSUPPORTED},
        {"no IDispatch", [&] { late::Get(plain, "Value"); }, CTL_E_MEMBERNOTSUPPORTED},
        {"type mismatch", [&] { late::Call(sample, "Sum", {Variant("abc")}); }, CTL_E_TYPEMISMATCH},
        {"overflow", [&] { late::Call(sample, "Sum", {Variant(1e6)}); }, CTL_E_OVERFLOW},
        {"argument count", [&] { late::Call(sample, "Sum"); }, CTL_E_INVALIDPROCEDURECALL},
        {"not optional", [&] { late::Call(sample, "Sum", {Variant::Missing()}); },
         CTL_E_INVALIDPROCEDURECALL},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusOf(c.call), c.hr) << c.what;

    std::string why;
    EXPECT_EQ(StatusOf([&] { late::Call(sample, "Fail"); }, &why), CTL_E_DIVISIONBYZERO);
    EXPECT_EQ(why, "Sample failure");  // the object's own failure keeps its text
}

TEST(LateBinding, CallsReachTheMembers) {
    const Variant sample(ComPtr<IDispatch>(Make<Sample>()));
    // 41.6 is rounded to the Long 42; cutting off the fraction would give 41.
    late::Put(sample, "Value", Variant(41.6));
    EXPECT_EQ(late::Get(sample, "value"), Variant(std::int32_t{42}));
    EXPECT_EQ(late::Call(sample, "Sum", {Variant(std::int16_t{1}), Variant(std::int16_t{2})}),
              Variant(std::int32_t{3}));
    EXPECT_EQ(late::GetById(sample, DISPID_VALUE), Variant(std::int32_t{42}));
    // A reference in a by-reference variant works like the object itself.
    Variant held = sample;
    EXPECT_EQ(late::Get(Variant::ByRef(held), "ReadOnly").AsString(), "fixed");
}

TEST(LateBinding, ItemAndForEachOverACollection) {
    const std::vector<Variant> items{Variant(std::int32_t{1}), Variant("two"), Variant(3.0)};
    const Variant collection(ComPtr<IDispatch>(Make<Collection>(items)));
    EXPECT_EQ(late::Item(collection, Variant(std::int16_t{1})), Variant("two"));
    // Index 3 is one past the end, and the collection's own status comes through without being
    // mapped to another code.
    EXPECT_EQ(StatusOf([&] { late::Item(collection, Variant(std::int32_t{3})); }), DISP_E_BADINDEX);

    std::vector<Variant> seen;
    late::ForEach(collection, [&](const Variant& v) { seen.push_back(v); });
    EXPECT_EQ(seen, items);
    late::ForEach(Variant(ComPtr<IDispatch>(Make<Collection>(std::vector<Variant>{}))),
                  [](const Variant&) { ADD_FAILURE() << "an empty collection has no items"; });

    const Variant notEnumerable(ComPtr<IDispatch>(Make<Collection>(items, false)));
    // Here the request for an enumerator succeeds but yields a number, which has to be reported
    // like a missing member.
    EXPECT_EQ(StatusOf([&] { late::Enumerate(notEnumerable); }), CTL_E_MEMBERNOTSUPPORTED);
    const Variant sample(ComPtr<IDispatch>(Make<Sample>()));
    EXPECT_EQ(StatusOf([&] { late::Enumerate(sample); }), CTL_E_MEMBERNOTSUPPORTED);
}

TEST(LateBinding, EnumeratorNextSkipReset) {
    // The enumerator keeps its position between calls, so the steps below depend on their order.
    ComPtr<IEnumVARIANT> e = MakeEnumerator({Variant("a"), Variant("b"), Variant("c")});
    Variant out[4];
    std::uint32_t fetched = 9;
    EXPECT_EQ(e->Next(2, out, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[1], Variant("b"));
    // Four are asked for with one left: the item is still delivered, and S_FALSE with fetched 1
    // tells the caller that the end was reached.
    EXPECT_EQ(e->Next(4, out, &fetched), S_FALSE);  // only one left
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0], Variant("c"));
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(2), S_OK);
    // From position 2 only one item can be skipped, so the position stops at the end and the next
    // fetch gets nothing.
    EXPECT_EQ(e->Skip(2), S_FALSE);  // past the end
    EXPECT_EQ(e->Next(1, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Next(1, nullptr, &fetched), E_POINTER);
    EXPECT_EQ(e->Next(1, out, &fetched), S_OK);  // the failed call took nothing
    EXPECT_EQ(out[0], Variant("a"));
}

}  // namespace
