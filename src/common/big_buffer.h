#pragma once

#include <cstddef>
#include <new>

namespace nordvane {

// Memory for the megabytes read while the operator waits. On Linux a large
// block is aligned to 2 MiB and offered to the kernel for huge pages:
// filling fresh memory one 4 KiB page (and one page fault) at a time can
// cost more than reading a file into it. Fails with std::bad_alloc.
void* allocate_big(std::size_t bytes);
void free_big(void* block) noexcept;

// An allocator for vectors that may grow large.
template <typename T> struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <typename U> BigAllocator(const BigAllocator<U>& /*other*/) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_big(n * sizeof(T))); }
    void deallocate(T* block, std::size_t /*n*/) noexcept { free_big(block); }
    template <typename U> bool operator==(const BigAllocator<U>& /*other*/) const noexcept {
        return true;
    }
};

// A block of memory from allocate_big.
class BigBuffer {
  public:
    BigBuffer() = default;
    explicit BigBuffer(std::size_t capacity);
    ~BigBuffer();
    BigBuffer(BigBuffer&& other) noexcept;
    BigBuffer& operator=(BigBuffer&& other) noexcept;
    BigBuffer(const BigBuffer&) = delete;
    BigBuffer& operator=(const BigBuffer&) = delete;

    char* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

  private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
};

} // namespace nordvane
