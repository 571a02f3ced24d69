// The printer's 78 resident faces as the metrics generator describes them:
// the face name applications see, the installed font whose metrics stand in
// for the printer's, and what the PCL font selection of the face says.
#pragma once

#include <cstdint>
#include <span>

namespace fontmetrics {

enum class Family : uint8_t { Roman = 0x10, Swiss = 0x20, Modern = 0x30, Script = 0x40, Decorative = 0x50 };

struct ResidentFace {
  const char* face;         // face name offered to applications (ASCII)
  const char* source;       // file name of the installed font read for the metrics
  uint16_t weight;          // 100 .. 900
  bool italic;
  bool condensed;
  Family family;
  uint16_t typeface;        // PCL typeface number
  const char* symbolSet;    // PCL symbol set ("19U"); symbol faces have their own
};

// Rows 1 .. 78 in order (index 0 is row 1).
std::span<const ResidentFace> ResidentFaces();

// True for the faces whose codes are the font's own encoding, not Windows Latin 1.
bool IsSymbolFace(const ResidentFace& face);

}  // namespace fontmetrics
