#include "common/big_buffer.h"

#include <gtest/gtest.h>
#include <numeric>
#include <utility>
#include <vector>

namespace nordvane {
namespace {

TEST(BigBuffer, smallAndHugeBlocksHoldWhatIsWritten) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{300} << 10, std::size_t{5} << 20}) {
        BigBuffer buffer(size);
        std::iota(buffer.data(), buffer.data() + size, '\0');
        BigBuffer moved(std::move(buffer));
        EXPECT_EQ(buffer.data(), nullptr);
        EXPECT_EQ(moved.capacity(), size);
        EXPECT_EQ(moved.data()[size - 1], static_cast<char>(size - 1));
    }
    std::vector<int, BigAllocator<int>> numbers;
    for (int i = 0; i < 500000; ++i) {
        numbers.push_back(i);
    }
    EXPECT_EQ(std::accumulate(numbers.begin(), numbers.end(), 0LL), 124999750000LL);
}

} // namespace
} // namespace nordvane
