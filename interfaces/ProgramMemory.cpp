// FMemory for a program with no game in it (the admin's tool): texts and arrays it builds with the
// plugin's code never reach a game, so they live on the program's own heap.
#include <cstdlib>
#include <new>

#include "FMemory.h"

namespace FMemory {

void* Malloc(std::size_t bytes) {
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* Realloc(void* block, std::size_t bytes) {
  void* moved = std::realloc(block, bytes == 0 ? 1 : bytes);
  if (moved == nullptr) throw std::bad_alloc();
  return moved;
}

void Free(void* block) noexcept {
  std::free(block);
}

}  // namespace FMemory
