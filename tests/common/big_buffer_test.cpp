/*
 * Checks that the large-memory buffer and vector keep their contents through growth, resizing and
 * moves, and that a moved-from object is left empty.
 */
#include "common/big_buffer.h"

#include <gtest/gtest.h>
#include <numeric>
#include <utility>
#include <vector>

namespace nordvane {
namespace {

TEST(BigBuffer, smallAndHugeBlocksHoldWhatIsWritten) {
    // One byte, 300 KiB and 5 MiB cover very different block sizes.
    for (const std::size_t size : {std::size_t{1}, std::size_t{300} << 10, std::size_t{5} << 20}) {
        BigBuffer buffer(size);
        // The char counter wraps at 256, so in the 307200-byte block the last byte is 307199 mod
        // 256 = 255, the value the cast below gives.
        std::iota(buffer.data(), buffer.data() + size, '\0');
        BigBuffer moved(std::move(buffer));
        EXPECT_EQ(buffer.data(), nullptr);
        EXPECT_EQ(moved.capacity(), size);
        EXPECT_EQ(moved.data()[size - 1], static_cast<char>(size - 1));
    }
    BigVector<int> numbers;
    for (int i = 0; i < 500000; ++i) {
        numbers.push_back(i);
    }
    EXPECT_EQ(numbers.size(), 500000u);
    // The sum of 0 to 499999 is 499999 * 500000 / 2; the long long start value keeps it from
    // overflowing an int.
    EXPECT_EQ(std::accumulate(numbers.begin(), numbers.end(), 0LL), 124999750000LL);
}

TEST(BigVector, resizeKeepsTheFirstValuesAndAssignFillsAll) {
    BigVector<int> numbers;
    EXPECT_TRUE(numbers.empty());
    numbers.reserve(3);
    for (const int n : {7, 8, 9}) {
        numbers.push_back(n);
    }
    numbers.resize(2);
    // Growing again must give zeros, not the 9 that was cut off before.
    numbers.resize(4);
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), (std::vector<int>{7, 8, 0, 0}));
    numbers[3] = 5;
    EXPECT_EQ(numbers[3], 5);
    numbers.assign(100000, 3);
    EXPECT_EQ(std::accumulate(numbers.begin(), numbers.end(), 0LL), 300000LL);
    BigVector<int> moved(std::move(numbers));
    EXPECT_EQ(moved.size(), 100000u);
    EXPECT_EQ(moved[99999], 3);
    EXPECT_TRUE(numbers.empty());
}

} // namespace
} // namespace nordvane
