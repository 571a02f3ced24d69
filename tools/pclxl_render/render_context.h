// Everything the operators of a job work on: the session, the page under
// way with its graphics state, defined patterns and the image or pattern
// being read.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/pclxl_render/graphics_state.h"
#include "tools/pclxl_render/operator_args.h"
#include "tools/pclxl_render/page_setup.h"
#include "tools/pclxl_render/pclxl_render.h"
#include "tools/pclxl_render/raster_data.h"
#include "tools/pclxl_render/raster_patterns.h"
#include "tools/pclxl_render/text_fonts.h"

namespace k460::pclxl_render {

struct ImageUnderWay {
  RasterCollector rows;
  cairo_matrix_t sourceToDevice;  // source pixels to device pixels
};

struct PatternUnderWay {
  RasterCollector rows;
  int id;
  PatternStore::Lifetime lifetime;
  cairo_matrix_t cellToDevice;  // source pixels to device offsets
};

struct FontHeaderUnderWay {
  std::string name;
  std::string bytes;
};

struct CharsUnderWay {
  std::shared_ptr<DownloadedFont> font;
};

struct RenderContext {
  RenderOptions options;
  std::function<bool(Page&&)> onPage;
  bool stopped = false;  // the page sink wants no more pages

  // The session.
  bool inSession = false;
  double unitsPerInchX = 0, unitsPerInchY = 0;
  bool dataSourceOpen = false;
  bool dataLowByteFirst = true;
  PatternStore patterns;
  FontStore fonts;
  std::optional<FontHeaderUnderWay> fontHeader;
  std::optional<CharsUnderWay> charDownload;
  // The resident fonts' faces read so far, by file.
  std::map<std::string, std::shared_ptr<const OutlineFace>> residentFaces;

  // The page under way.
  bool inPage = false;
  PageGeometry geometry;
  GrayPage canvas;
  GraphicsState gs;
  std::vector<GraphicsState> saved;
  std::optional<ImageUnderWay> image;
  std::optional<PatternUnderWay> patternDefinition;

  IntRect PageRect() const { return {0, 0, canvas.width, canvas.height}; }
  // Fails unless a page is under way.
  void RequirePage() const;
  // Fails unless a session is open.
  void RequireSession() const;
};

using OperatorHandler = void (*)(RenderContext&, OperatorArgs&);
using OperatorTable = std::array<OperatorHandler, 256>;

// Each group of operators enters its handlers in the table.
void AddSessionOperators(OperatorTable& table);
void AddStateOperators(OperatorTable& table);
void AddClipOperators(OperatorTable& table);
void AddPathOperators(OperatorTable& table);
void AddPaintOperators(OperatorTable& table);
void AddImageOperators(OperatorTable& table);
void AddPatternOperators(OperatorTable& table);
void AddFontOperators(OperatorTable& table);
void AddTextOperators(OperatorTable& table);

// The handler that adds a shape to the path, by its operator code.
OperatorHandler PathBuilderFor(std::uint8_t code);

}  // namespace k460::pclxl_render
