// The attributes and embedded data of one operator, read with the checks
// the protocol asks for (data type, value range). Every attribute and the
// data an operator carries must be taken by its handler: whatever is left
// over after the handler ran is reported as not rendered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pclxl_reader/pclxl_reader.h"

namespace k460::pclxl_render {

struct PointXY {
  double x = 0;
  double y = 0;
};

struct BoxValue {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class OperatorArgs {
 public:
  OperatorArgs(const pclxl::Operator& op, std::string_view job);

  bool Has(std::uint16_t id) const;
  std::optional<pclxl::DataType> TypeOf(std::uint16_t id) const;

  // Scalars, pairs and boxes of any element type.
  double Number(std::uint16_t id);
  std::optional<double> OptionalNumber(std::uint16_t id);
  PointXY XY(std::uint16_t id);
  std::optional<PointXY> OptionalXY(std::uint16_t id);
  BoxValue Box(std::uint16_t id);
  // An array of any element type; a ubyte array is also the form of names.
  std::vector<double> Array(std::uint16_t id);
  std::string Text(std::uint16_t id);
  // A whole number in first..last (an enumeration or a count).
  unsigned Enum(std::uint16_t id, unsigned first, unsigned last);
  std::optional<unsigned> OptionalEnum(std::uint16_t id, unsigned first, unsigned last);

  // Taken as read: for attributes that do not change what is drawn (paper
  // source, duplex, error reporting), so that they are not reported.
  void Accept(std::uint16_t id);

  bool HasData() const { return op_.hasData; }
  std::string_view Data();

  // Fails on the first attribute or data that no one took.
  void CheckAllTaken() const;

 private:
  const pclxl::Value& Take(std::uint16_t id, std::string_view form);
  const pclxl::Value* Find(std::uint16_t id) const;

  const pclxl::Operator& op_;
  std::string_view job_;
  std::vector<bool> taken_;
  bool dataTaken_ = false;
};

// "PenWidth" for an attribute identifier, for messages.
std::string AttrName(std::uint16_t id);

// Attribute identifiers of the protocol that the renderer reads.
namespace attr {
inline constexpr std::uint16_t PaletteDepth = 0x02, ColorSpace = 0x03, NullBrush = 0x04, NullPen = 0x05,
                               PaletteData = 0x06, PatternSelectID = 0x08, GrayLevel = 0x09, RGBColor = 0x0B,
                               PatternOrigin = 0x0C, NewDestinationSize = 0x0D, MediaDestination = 0x24,
                               MediaSize = 0x25, MediaSource = 0x26, MediaType = 0x27, Orientation = 0x28,
                               PageAngle = 0x29, PageOrigin = 0x2A, PageScale = 0x2B, ROP3 = 0x2C, TxMode = 0x2D,
                               CustomMediaSize = 0x2F, CustomMediaSizeUnits = 0x30, PageCopies = 0x31,
                               SimplexPageMode = 0x34, DuplexPageMode = 0x35, DuplexPageSide = 0x36,
                               ArcDirection = 0x41, BoundingBox = 0x42, DashOffset = 0x43, EllipseDimension = 0x44,
                               EndPoint = 0x45, FillMode = 0x46, LineCapStyle = 0x47, LineJoinStyle = 0x48,
                               MiterLength = 0x49, LineDashStyle = 0x4A, PenWidth = 0x4B, Point = 0x4C,
                               NumberOfPoints = 0x4D, SolidLine = 0x4E, StartPoint = 0x4F, PointType = 0x50,
                               ControlPoint1 = 0x51, ControlPoint2 = 0x52, ClipRegion = 0x53, ClipMode = 0x54,
                               ColorDepth = 0x62, BlockHeight = 0x63, ColorMapping = 0x64, CompressMode = 0x65,
                               DestinationBox = 0x66, DestinationSize = 0x67, PatternPersistence = 0x68,
                               PatternDefineID = 0x69, SourceHeight = 0x6B, SourceWidth = 0x6C, StartLine = 0x6D,
                               PadBytesMultiple = 0x6E, BlockByteLength = 0x6F, CommentData = 0x81, DataOrg = 0x82,
                               Measure = 0x86, SourceType = 0x88, UnitsPerMeasure = 0x89, ErrorReport = 0x8F,
                               CharAngle = 0xA1, CharCode = 0xA2, CharDataSize = 0xA3, CharScale = 0xA4,
                               CharShear = 0xA5, CharSize = 0xA6, FontHeaderLength = 0xA7, FontName = 0xA8,
                               FontFormat = 0xA9, SymbolSet = 0xAA, TextData = 0xAB, CharSubModeArray = 0xAC,
                               WritingMode = 0xAD, XSpacingData = 0xAF, YSpacingData = 0xB0, CharBoldValue = 0xB1;
}  // namespace attr

}  // namespace k460::pclxl_render
