/*
 * Checks that a colour box shows a known colour by its name, adds an unknown one to its list only
 * once and signals each selection.
 */
#include "core/windows/ColorBox.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(ColorBox, NamedColoursAreListedAndOthersAddedOnce) {
    TColorBox box;
    int changes = 0;
    TColor last = 0;
    QObject::connect(&box, &TColorBox::ColorChanged, [&](TColor c) {
        ++changes;
        last = c;
    });
    box.SetSelected(0xC0C0C0);
    EXPECT_EQ(box.currentText(), "Silver");
    EXPECT_EQ(box.Selected(), 0xC0C0C0u);
    const int listed = box.count();
    box.SetSelected(0xFF123456);  // the top byte is not part of the colour
    EXPECT_EQ(box.Selected(), 0x123456u);
    EXPECT_EQ(box.count(), listed + 1);
    box.SetSelected(0x123456);
    EXPECT_EQ(box.count(), listed + 1);
    // Added colours go in before this entry, which stays last.
    EXPECT_EQ(box.itemText(box.count() - 1), "Custom...");
    // Selecting the colour that is already selected signals too.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(last, 0x123456u);
}

}  // namespace
}  // namespace zentrel
