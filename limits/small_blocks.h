// Small blocks for GMP's numbers: most of a problem's rationals hold one or two limbs, and a
// file of 30 000 columns makes and frees hundreds of thousands of them. Each size class (8
// and 16 bytes) has a free list per thread, refilled from chunks that are never given back;
// a block may be freed on another thread than the one that took it. The size is the one GMP
// passes to its free and reallocate functions, so a block carries no header.
#pragma once

#include <cstddef>

// Under AddressSanitizer every block is the allocator's own, so that it sees each one.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t smallBlockBytes = 0;
#else
constexpr std::size_t smallBlockBytes = 16;
#endif

// A block of size bytes (at most smallBlockBytes), aligned for a limb.
void* smallBlock(std::size_t size);
// Gives back a block of smallBlock(size).
void freeSmallBlock(void* block, std::size_t size);
