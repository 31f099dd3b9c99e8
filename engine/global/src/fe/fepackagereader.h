// Reading ".fen" packages: the file's header, its data image and its
// relocation table become the native objects of fepackage.h.
//
// The file (every integer big-endian):
//   0   Thumbprint           four characters, not checked
//   4   Version              not checked
//   8   DataLength           bytes of the data image
//   12  PointerTableLength   bytes of the relocation table (its two low bits
//                            are ignored: PointerTableLength / 4 entries)
//   16  the data image, the root package at data offset 0
//   16 + DataLength  the relocation table: the data offsets of the image's
//                    pointer fields, each holding 0xFFFFFFFF (null) or the
//                    data offset of the object it points to
// Pointer fields left out of the table must hold 0 (null); fields the game
// fills in while running are stored as zero and left out.
//
// The image is checked whole before anything is built, and a damaged package
// is refused with a report naming it: the header must match the file, every
// relocation entry must name one pointer field, every pointer must name the
// start of an object of the class its field expects that lies wholly inside
// the image and overlaps no other, each data offset holds one class, every
// list must be a closed ring holding each of its objects once, every object
// but the package and its presentation must be in exactly one list, every
// instance must stand on a slide, no component may contain itself, and no
// instance may be nested more than FE_MAX_NESTING levels deep (counting
// through components).  Each object of the image becomes one native object,
// so objects the image shares stay shared; two loads are independent copies.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fepackage.h"

// ---- constants ---------------------------------------------------------------------

constexpr u32 FE_FILE_HEADER_SIZE = 16;
// A relocated pointer field holding this is null.
constexpr u32 FE_NULL_OFFSET = 0xFFFFFFFFu;
// The deepest nesting of instances, through components too: the renderer's
// matrix stack holds this many transforms.
constexpr int FE_MAX_NESTING = 16;

// ---- the header ---------------------------------------------------------------------

struct FE_FILE_HEADER {
  u32 Thumbprint;
  u32 Version;
  u32 DataLength;
  u32 PointerTableLength;
};

// Decodes the 16 header bytes and checks them against the size of the whole
// file: it must hold exactly the header, the data image and the table.
// False, with a report naming the package, when it does not.
bool FEReadPackageHeader(const u8* bytes, u64 fileSize, const char* name, FE_FILE_HEADER* out);

// ---- the image -----------------------------------------------------------------------

// Checks the data image and the relocation table and builds the package's
// objects into one block from the low end of the main heap (the root package
// at its start; give it back with FEFreePackage).  Null, with a report naming
// the package and what is wrong, when anything is damaged.
FEPackage* FEBuildPackage(const u8* data, u32 dataLength, const u8* table, u32 tableLength, const char* name);

// Frees a block FEBuildPackage returned; null is ignored.
void FEFreePackage(FEPackage* package);
