/*
 * Puts each byte value from 0 to 255 through filterNumericKey: twelve codes must come back
 * unchanged, the others as discardedKey.
 */
#include "banner/NumericKeyFilter.h"

#include <gtest/gtest.h>

#include <set>

using namespace korvane;

TEST(FilterNumericKey, acceptsExactlyDigitsFullStopAndBackspace)
{
    const std::set<int> accepted = {0x08, 0x2E, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};
    int acceptedCount = 0;
    for (int code = 0; code <= 0xFF; ++code) {
        // From 0x80 up this is negative where char is signed, so the set is searched by code.
        const char key = static_cast<char>(code);
        const char result = filterNumericKey(key);
        if (accepted.count(code)) {
            EXPECT_EQ(result, key) << "code " << code;
            ++acceptedCount;
        } else {
            EXPECT_EQ(result, discardedKey) << "code " << code;
        }
    }
    EXPECT_EQ(acceptedCount, 12);
}
