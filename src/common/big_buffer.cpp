/*
 * Hands out raw, uninitialised blocks from the C heap and wraps one in an owner that can be moved
 * but not copied. Both ways of allocating end in the same free(), so a block needs no record of
 * how it was made.
 */
#include "common/big_buffer.h"

#include <cstdlib>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace nordvane {
namespace {

#ifdef __linux__
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a huge page costs more to clear than the small pages' faults.
constexpr std::size_t kHugeFrom = std::size_t{256} << 10;
#endif

} // namespace

void* allocate_big(std::size_t bytes) {
    void* block = nullptr;
#ifdef __linux__
    if (bytes >= kHugeFrom) {
        // aligned_alloc is given a multiple of the alignment: 300 KiB becomes 2 MiB, and 3 MiB
        // becomes 4 MiB.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        block = std::aligned_alloc(kHugePage, rounded);
        if (block != nullptr) {
            // Only advice: without huge pages the memory works all the same.
            madvise(block, rounded, MADV_HUGEPAGE);
        }
    } else {
        // malloc(0) may return null, which would pass for a failure below.
        block = std::malloc(bytes == 0 ? 1 : bytes);
    }
#else
    block = std::malloc(bytes == 0 ? 1 : bytes);
#endif
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void free_big(void* block) noexcept {
    std::free(block);
}

BigBuffer::BigBuffer(std::size_t capacity)
    : data_(static_cast<char*>(allocate_big(capacity))), capacity_(capacity) {}

BigBuffer::~BigBuffer() {
    free_big(data_);
}

BigBuffer::BigBuffer(BigBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

BigBuffer& BigBuffer::operator=(BigBuffer&& other) noexcept {
    // Moving onto itself would otherwise free the block and keep pointing at it.
    if (this != &other) {
        free_big(data_);
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

} // namespace nordvane
