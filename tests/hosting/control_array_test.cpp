// Control arrays of image controls: enumeration order, Item by Index, bounds; the image
// control's own members.
#include <vector>

#include "com/core/dispatch.h"
#include "hosting/control_array.h"
#include "hosting/errors.h"
#include "hosting/image_control.h"
#include "hosting_fixture.h"

namespace hosting::testing {
namespace {

using ControlArrayTest = HostingTest;

// Images made here differ only in Left, which lets a test recognise one by reading that property.
com::ComPtr<ImageControl> Image(float left) { return CreateImageControl(0, left, 0, 100, 100); }

TEST_F(ControlArrayTest, EnumeratesInInsertionOrderAndFindsItemsByIndex) {
    auto array = CreateControlArray();
    // Neither sorted nor contiguous, so insertion order, position and Index each give a different
    // answer.
    const std::int16_t indexes[] = {3, 0, 7};
    std::vector<com::ComPtr<ImageControl>> images;
    for (std::int16_t i : indexes) {
        // Left is ten times the Index: the image with Index 7 has Left 70, which is checked below.
        images.push_back(Image(float(i) * 10));
        array->Add(images.back(), i);
    }
    const com::Variant v = AsVariant(array);

    std::vector<std::int16_t> seen;
    com::late::ForEach(v, [&](const com::Variant& item) {
        seen.push_back(com::late::Get(item, "Index").AsI2());
    });
    EXPECT_EQ(seen, (std::vector<std::int16_t>{3, 0, 7}));

    // Item by Index, not by position; the default member is Item.
    EXPECT_EQ(com::late::Get(com::late::Item(v, com::Variant(7)), "Left").AsR4(), 70);
    // Index 0 belongs to the second image added; a look-up by position would return images[0].
    // Comparing dispatch pointers proves it is the same object.
    EXPECT_EQ(com::late::Item(v, com::Variant(std::int16_t{0})).AsDispatch().get(),
              static_cast<com::IDispatch*>(images[1].get()));
    // The member name is in lower case here, so names must match without regard to case.
    EXPECT_EQ(com::late::Call(v, "item", {com::Variant(3)}).AsDispatch().get(),
              static_cast<com::IDispatch*>(images[0].get()));
    // Count is the number of elements, while the bounds are the lowest and highest Index. With
    // gaps, Count is not UBound - LBound + 1: here 3 against 8.
    EXPECT_EQ(com::late::Get(v, "Count").AsI2(), 3);
    EXPECT_EQ(com::late::Get(v, "LBound").AsI2(), 0);
    EXPECT_EQ(com::late::Get(v, "UBound").AsI2(), 7);

    // Index 1 lies within the bounds 0 to 7 but has no element. A try block is used because both
    // the status and the text are checked.
    try {
        com::late::Item(v, com::Variant(1));
        ADD_FAILURE() << "index 1 found";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.hr(), com::MakeHResult(0x800A0154));
        EXPECT_EQ(e.description(), "Control array element '1' doesn't exist");
    }
    EXPECT_THROW(array->Add(Image(0), 7), com::Error);  // Index taken
    EXPECT_THROW(com::late::Item(v, com::Variant("x")), com::Error);

    // An element removed no longer knows an Index.
    array->Remove(0);
    EXPECT_THROW(com::late::Item(v, com::Variant(0)), com::Error);
    // The images vector still holds the removed control, so it is alive and can be asked for its
    // Index.
    EXPECT_THROW(images[1]->Index(), com::Error);
    // Three added and one removed: the refused second 7 left nothing behind.
    EXPECT_EQ(array->Count(), 2);
}

TEST_F(ControlArrayTest, ArrayWithoutElementZeroFailsItsLookUp) {
    auto array = CreateControlArray();
    EXPECT_EQ(array->Count(), 0);
    // An empty array reports -1, one below the lowest Index used here.
    EXPECT_EQ(array->UBound(), -1);
    array->Add(Image(0), 1);
    try {
        // The array has one element, but its Index is 1, so asking for 0 fails instead of
        // returning the first element.
        array->Item(0);
        ADD_FAILURE();
    } catch (const com::Error& e) {
        EXPECT_EQ(e.hr(), CTL_E_CONTROLARRAYELEMENT);
    }
}

TEST_F(ControlArrayTest, ImageControlMembersLateBound) {
    auto image = CreateImageControl(0, 2280, 480, 975, 1095);
    const com::Variant v = AsVariant(image);
    EXPECT_FLOAT_EQ(com::late::Get(v, "Left").AsR4(), 2280);
    com::late::Put(v, "Left", com::Variant(12.5));  // kept exactly, not rounded to pixels
    EXPECT_FLOAT_EQ(image->Left(), 12.5f);
    EXPECT_EQ(com::late::Get(v, "Visible").AsBool(), com::VARIANT_TRUE);
    com::late::Put(v, "MousePointer", com::Variant(std::int16_t{99}));
    EXPECT_EQ(image->MousePointer(), 99);
    auto icon = CreatePicture(backend::Pixels(2, 2), true);
    com::late::Put(v, "MouseIcon", AsVariant(icon));
    // The very same picture object comes back, not an equal copy.
    EXPECT_EQ(com::late::Get(v, "MouseIcon").AsDispatch().get(),
              static_cast<com::IDispatch*>(icon.get()));
    // Tag holds text, so the number is converted on the way in.
    com::late::Put(v, "Tag", com::Variant(5));
    EXPECT_EQ(image->Tag(), "5");

    // Not in an array: no Index ("Object not an array"); Index is read-only.
    try {
        com::late::Get(v, "Index");
        ADD_FAILURE();
    } catch (const com::Error& e) {
        EXPECT_EQ(e.hr(), CTL_E_OBJECTNOTANARRAY);
    }
    EXPECT_THROW(com::late::Put(v, "Index", com::Variant(1)), com::Error);
    EXPECT_THROW(com::late::Put(v, "Width", com::Variant(-1)), com::Error);
    EXPECT_THROW(com::late::Put(v, "MousePointer", com::Variant(50)), com::Error);
    // The refused 50 left the earlier pointer in place.
    EXPECT_EQ(image->MousePointer(), 99);
}

}  // namespace
}  // namespace hosting::testing
