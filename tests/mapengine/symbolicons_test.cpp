/*
 * Loads symbol icons by resource number and checks their size, then lets LoadSymbolIcons fill a
 * style table and checks its slots and one icon's mask.
 */
#include "mapengine/symbolicons.h"

#include <gtest/gtest.h>

#include "mapengine/styletable.h"

namespace {

TEST(SymbolIcons, ResourcesHoldOneIconPerSymbol)
{
    for (int id : {161, 162, 204, 251}) {
        const CIcon icon = LoadSymbolIcon(id);
        ASSERT_FALSE(icon.IsNull()) << id;
        EXPECT_EQ(icon.Width(), 32);
        EXPECT_EQ(icon.Height(), 32);
    }
    // Numbers just outside the tested range give a null icon, which callers can test for.
    EXPECT_TRUE(LoadSymbolIcon(160).IsNull());
    EXPECT_TRUE(LoadSymbolIcon(252).IsNull());

    CStyleTable table;
    EXPECT_TRUE(table.SymbolIcon(0).IsNull());
    LoadSymbolIcons(table);
    for (int s = 0; s < CStyleTable::kSymbolCount; ++s)
        EXPECT_FALSE(table.SymbolIcon(s).IsNull()) << s;
    // Transparent around the badge, opaque inside it.
    const CIcon& water = table.SymbolIcon(1);
    EXPECT_EQ(water.Mask().pixelIndex(0, 0), 1);
    EXPECT_EQ(water.Mask().pixelIndex(16, 16), 0);
}

}  // namespace
