// The process-wide halftone tables: the active threshold set, its expanded
// matrix and the pattern rows of the 128 solid grey levels.
#include "driver/winnt/printer/src/km/halftone.h"

#include "driver/winnt/printer/src/km/threshold_set.h"

namespace k460::hbgraph {

namespace {

struct HalftoneTables {
  DitherBaseRecord active{};
  DitherMatrix matrix;
  std::uint8_t patterns[kPatternLevels][kPatternRows][kPatternRowBytes] = {};
};

void ExpandMatrix(const DitherBaseRecord& set, DitherMatrix& m) {
  m.width = set.matrixWidth;
  m.rows = set.cellCount / set.matrixWidth;
  for (int i = 0; i < set.cellCount; ++i) m.cells[i] = set.thresholds[set.order[i]];
}

// Cell c of a row turns white from level ceil(threshold / 2) up (2k >= t), so
// each row's 12-bit mask grows level by level as cells join it.
void BuildPatternRow(HalftoneTables& t, int row) {
  std::uint16_t joins[kPatternLevels + 1] = {};
  const std::uint8_t* thresholds = t.matrix.RowFor(row);
  for (int c = 0; c < t.matrix.width; ++c) joins[(thresholds[c] + 1) / 2] |= static_cast<std::uint16_t>(0x800u >> c);
  std::uint32_t mask = 0;
  for (int level = 0; level < kPatternLevels; ++level) {
    mask |= joins[level];
    const std::uint32_t bits = mask << 12 | mask;  // the matrix row twice across 24 pixels
    std::uint8_t* out = t.patterns[level][row];
    out[0] = static_cast<std::uint8_t>(bits >> 16);
    out[1] = static_cast<std::uint8_t>(bits >> 8);
    out[2] = static_cast<std::uint8_t>(bits);
  }
}

void Rebuild(HalftoneTables& t) {
  ExpandMatrix(t.active, t.matrix);
  for (int row = 0; row < kPatternRows; ++row) BuildPatternRow(t, row);
}

// Drawing before any device was enabled still finds the built-in set.
HalftoneTables BuiltInTables() {
  HalftoneTables t;
  t.active = BuiltInThresholdSet();
  Rebuild(t);
  return t;
}

HalftoneTables g_tables = BuiltInTables();

}  // namespace

void LoadHalftone(const DitherInputs& inputs) {
  g_tables.active = ChooseThresholdSet(inputs, Profile().thresholds);
  RebuildHalftone();
}

void RebuildHalftone() { Rebuild(g_tables); }

const DitherMatrix& Matrix() { return g_tables.matrix; }

const std::uint8_t* PatternRow(int level, int y) { return g_tables.patterns[level][y % kPatternRows]; }

}  // namespace k460::hbgraph
