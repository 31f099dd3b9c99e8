// The rigid-body library's start-up: its memory goes to the engine's main
// heap and its reports to the report channel.
//
// The library is started once per process and never closed: closing it
// forgets the geometry classes that the additions register once, on their
// first geometry.  Every physics world, space and object starts it on
// construction, so nothing needs to call it first.
#pragma once

#include <cstddef>

#include "engine/global/src/core/types.h"

// The category under which the library's blocks are taken from the main heap.
constexpr const char* PHYSICS_ODE_ALLOC_CATEGORY = "Physics/ODEAlloc";
// The alignment of every block the library gets.
constexpr u32 PHYSICS_ODE_ALIGNMENT = 8;

// Call before the first use of the library (the physics constructors do):
// installs the allocation hooks below and the library's message, debug and
// error reports, then initialises the library.  Later calls do nothing.
void PhysicsStartup();

// The library's allocation hooks: blocks from the main heap with alignment 8,
// from the low end.  Running out of memory stops the program, as for every
// engine allocation.  ODERealloc copies the old contents (as much as fits)
// into a new block and frees the old one; ODEFree ignores the size.
void* ODEAlloc(std::size_t size);
void* ODERealloc(void* block, std::size_t oldSize, std::size_t newSize);
void ODEFree(void* block, std::size_t size);
