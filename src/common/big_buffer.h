#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace nordvane {

// Memory for the megabytes read while the operator waits. On Linux a large
// block is aligned to 2 MiB and offered to the kernel for huge pages:
// filling fresh memory one 4 KiB page (and one page fault) at a time can
// cost more than reading a file into it. Fails with std::bad_alloc.
void* allocate_big(std::size_t bytes);
void free_big(void* block) noexcept;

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

// A growing array of plain values (copied as bytes) in a BigBuffer: the
// long lists made while reading a large file.
template <typename T> class BigVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    using const_iterator = const T*;

    BigVector() = default;
    BigVector(BigVector&& other) noexcept
        : buffer_(std::move(other.buffer_)), size_(std::exchange(other.size_, 0)) {}
    BigVector& operator=(BigVector&& other) noexcept {
        buffer_ = std::move(other.buffer_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

    void reserve(std::size_t n) {
        if (n > capacity()) {
            move_to(n);
        }
    }
    void push_back(const T& value) {
        if (size_ == capacity()) {
            move_to(size_ < 8 ? 16 : 2 * size_);
        }
        data()[size_++] = value;
    }
    // New values are T{}; a shorter size keeps the first n.
    void resize(std::size_t n) {
        reserve(n);
        if (n > size_) {
            std::fill(data() + size_, data() + n, T{});
        }
        size_ = n;
    }
    void assign(std::size_t n, const T& value) {
        size_ = 0;
        reserve(n);
        std::fill(data(), data() + n, value);
        size_ = n;
    }

  private:
    T* data() const { return reinterpret_cast<T*>(buffer_.data()); }
    std::size_t capacity() const { return buffer_.capacity() / sizeof(T); }
    void move_to(std::size_t n) {
        BigBuffer larger(n * sizeof(T));
        if (size_ > 0) {
            std::memcpy(larger.data(), buffer_.data(), size_ * sizeof(T));
        }
        buffer_ = std::move(larger);
    }

    BigBuffer buffer_;
    std::size_t size_ = 0;
};

} // namespace nordvane
