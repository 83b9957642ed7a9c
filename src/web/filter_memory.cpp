#include "web/filter_memory.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zelm {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = std::size_t{4} << 10;
constexpr std::size_t kLargeArray = std::size_t{1} << 20;

constexpr std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {
std::size_t WholeHugePages(std::size_t bytes) { return bytes / kHugePage * kHugePage; }
}  // namespace

std::size_t LargeArrayFootprint(std::size_t bytes) {
  return bytes < kLargeArray ? bytes : WholeHugePages(bytes) + RoundUp(bytes % kHugePage, kSmallPage);
}

void* AllocateLargeArray(std::size_t bytes) {
  if (bytes < kLargeArray) return ::operator new(bytes);
  const std::size_t size = RoundUp(bytes, kHugePage);
  // Room to move the start to a 2 MiB boundary; the rest is given back.
  const std::size_t mapped = size + kHugePage;
  void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  char* const begin = static_cast<char*>(memory);
  const auto address = reinterpret_cast<std::uintptr_t>(begin);
  char* const aligned = begin + (RoundUp(address, kHugePage) - address);
  if (aligned != begin) ::munmap(begin, static_cast<std::size_t>(aligned - begin));
  if (char* const end = aligned + size; end != begin + mapped) ::munmap(end, static_cast<std::size_t>(begin + mapped - end));
  // Advice only: without huge pages the array works the same.
  const std::size_t whole = WholeHugePages(bytes);
  if (whole > 0) ::madvise(aligned, whole, MADV_HUGEPAGE);
  if (whole < size) ::madvise(aligned + whole, size - whole, MADV_NOHUGEPAGE);
  return aligned;
}

void FreeLargeArray(void* memory, std::size_t bytes) {
  if (bytes < kLargeArray) {
    ::operator delete(memory);
    return;
  }
  ::munmap(memory, RoundUp(bytes, kHugePage));
}

#else

std::size_t LargeArrayFootprint(std::size_t bytes) { return bytes; }
void* AllocateLargeArray(std::size_t bytes) { return ::operator new(bytes); }
void FreeLargeArray(void* memory, std::size_t) { ::operator delete(memory); }

#endif

}  // namespace zelm
