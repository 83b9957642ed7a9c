// Memory for the blocker's large arrays. Every fresh page the kernel hands
// a process costs a page fault, and the arrays of two full filter lists
// span thousands of pages: faulting them in one by one took about as long
// as parsing the lists. Arrays of a megabyte or more are therefore mapped
// on 2 MiB boundaries and their whole 2 MiB pages offered to the kernel
// for huge pages, so that one fault brings in 2 MiB where the kernel has
// such pages to give; the part of the last 2 MiB the array does not fill
// stays in small pages, so that it takes only what is used of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zelm {

void* AllocateLargeArray(std::size_t bytes);
void FreeLargeArray(void* memory, std::size_t bytes);
// The memory an array of `bytes` takes: its whole 2 MiB pages, which the
// kernel fills in whole when it has huge pages, and the rest in 4 KiB pages.
std::size_t LargeArrayFootprint(std::size_t bytes);

template <typename T>
struct LargeArrayAllocator {
  using value_type = T;
  LargeArrayAllocator() = default;
  template <typename U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) {}
  T* allocate(std::size_t count) { return static_cast<T*>(AllocateLargeArray(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t count) { FreeLargeArray(memory, count * sizeof(T)); }
  template <typename U>
  bool operator==(const LargeArrayAllocator<U>&) const {
    return true;
  }
};

template <typename T>
using LargeArray = std::vector<T, LargeArrayAllocator<T>>;
using LargeText = std::basic_string<char, std::char_traits<char>, LargeArrayAllocator<char>>;

}  // namespace zelm
