// Paper sizes and orientations.
#include "tools/pclxl_render/page_setup.h"

#include <cmath>

#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

// One paper size, with its MediaSize code and its name; sizes are kept in millimetres, and inch
// sizes are converted through kInch.
struct Media {
  int code;
  const char* name;
  double widthMm, lengthMm;
};

// The MediaSize enumeration with the names of its string form; 19 to 24 are
// the sizes this printer family adds.
constexpr double kInch = 25.4;
constexpr Media kMedia[] = {
    {0, "LETTER", 8.5 * kInch, 11 * kInch},     {1, "LEGAL", 8.5 * kInch, 14 * kInch},
    {2, "A4", 210, 297},                        {3, "EXEC", 7.25 * kInch, 10.5 * kInch},
    {4, "LEDGER", 11 * kInch, 17 * kInch},      {5, "A3", 297, 420},
    {6, "COM10", 4.125 * kInch, 9.5 * kInch},   {7, "MONARCH", 3.875 * kInch, 7.5 * kInch},
    {8, "C5", 162, 229},                        {9, "DL", 110, 220},
    {10, "JISB4", 257, 364},                    {11, "JISB5", 182, 257},
    {12, "B5", 176, 250},                       {14, "JPOST", 100, 148},
    {15, "JPOSTD", 200, 148},                   {16, "A5", 148, 210},
    {17, "A6", 105, 148},                       {18, "JISB6", 128, 182},
    {19, "F4", 210, 330},                       {20, "HALFLETTER", 140, 216},
    {21, "8K", 270, 390},                       {22, "16K", 195, 270},
    {23, "CHOU4", 90, 205},                     {24, "KAKU2", 240, 332},
};

// The attribute's data type picks the form: any type but ubyte_array is read as an enumeration
// code, and a ubyte_array as a name compared exactly with the table's names. A code or name the
// table lacks fails with IllegalMediaSize.
const Media& FindMedia(OperatorArgs& args) {
  if (args.Has(attr::MediaSize)) {
    // The enumeration is a ubyte; the name form a ubyte_array.
    if (args.TypeOf(attr::MediaSize) != pclxl::DataType::UByteArray) {
      const unsigned code = args.Enum(attr::MediaSize, 0, 255);
      for (const Media& m : kMedia)
        if (static_cast<unsigned>(m.code) == code) return m;
      Fail(XlError::IllegalMediaSize, "MediaSize " + std::to_string(code) + " is no paper size this renderer knows");
    }
    const std::string name = args.Text(attr::MediaSize);
    for (const Media& m : kMedia)
      if (name == m.name) return m;
    Fail(XlError::IllegalMediaSize, "MediaSize \"" + name + "\" is no paper name this renderer knows");
  }
  // Reached only when MediaSize is absent; the caller has already taken the CustomMediaSize branch
  // when that attribute is given.
  Fail(XlError::MissingAttribute, "BeginPage gives neither MediaSize nor CustomMediaSize");
}

}  // namespace

PageGeometry ReadPageGeometry(OperatorArgs& args, double unitsPerInchX, double unitsPerInchY, double dpiX,
                              double dpiY) {
  static const char* const kOrientations[] = {"portrait", "landscape", "reverse portrait", "reverse landscape"};
  const unsigned orientation = args.Enum(attr::Orientation, 0, 3);
  double widthIn, lengthIn;
  // CustomMediaSize takes this branch, but giving MediaSize as well fails rather than picking one
  // of them.
  if (args.Has(attr::CustomMediaSize)) {
    if (args.Has(attr::MediaSize)) Fail(XlError::IllegalAttribute, "BeginPage gives both MediaSize and CustomMediaSize");
    static constexpr double kPerInch[] = {1, kInch, kInch * 10};
    // The units select a divisor per inch: 1 reads inches, kInch reads millimetres and kInch*10
    // reads tenths of millimetres. So 210 x 297 with units 1 gives about 8.27 x 11.69 inches.
    const double perInch = kPerInch[args.Enum(attr::CustomMediaSizeUnits, 0, 2)];
    const PointXY size = args.XY(attr::CustomMediaSize);
    if (size.x <= 0 || size.y <= 0) Fail(XlError::IllegalMediaSize, "CustomMediaSize must be positive");
    widthIn = size.x / perInch;
    lengthIn = size.y / perInch;
  } else {
    const Media& m = FindMedia(args);
    widthIn = m.widthMm / kInch;
    lengthIn = m.lengthMm / kInch;
  }
  // Paper handling that leaves the page's image as it is.
  for (std::uint16_t id : {attr::MediaSource, attr::MediaType, attr::MediaDestination, attr::SimplexPageMode,
                           attr::DuplexPageMode, attr::DuplexPageSide})
    args.Accept(id);

  PageGeometry g;
  // Width and height stay those of the sheet in portrait whatever the orientation; A4 at 600 dpi
  // rounds to 4961 x 7016 pixels.
  g.width = static_cast<int>(std::lround(widthIn * dpiX));
  g.height = static_cast<int>(std::lround(lengthIn * dpiY));
  // The pixel count is multiplied in double so the 3e8 limit is checked without int overflow.
  if (g.width < 1 || g.height < 1 || static_cast<double>(g.width) * g.height > 3e8) {
    Fail(XlError::IllegalMediaSize, "a page of " + std::to_string(g.width) + "x" + std::to_string(g.height) + " pixels is not rendered");
  }
  g.orientation = kOrientations[orientation];
  const double kx = dpiX / unitsPerInchX, ky = dpiY / unitsPerInchY;
  const double w = g.width, h = g.height;
  cairo_matrix_t& m = g.defaultCtm;
  // Landscape turns the page a quarter counterclockwise on the sheet: its
  // top edge runs up the sheet's left edge.
  switch (orientation) {
    case 0: cairo_matrix_init(&m, kx, 0, 0, ky, 0, 0); break;
    // Landscape maps user (x, y) to device (y·dpiX/unitsPerInchY, h − x·dpiY/unitsPerInchX): the
    // user origin is the sheet's bottom left and user x runs up it. Reverse landscape puts the
    // origin at the top right with x running down, and reverse portrait puts it at the bottom
    // right with both axes turned.
    case 1: cairo_matrix_init(&m, 0, -dpiY / unitsPerInchX, dpiX / unitsPerInchY, 0, 0, h); break;
    case 2: cairo_matrix_init(&m, -kx, 0, 0, -ky, w, h); break;
    case 3: cairo_matrix_init(&m, 0, dpiY / unitsPerInchX, -dpiX / unitsPerInchY, 0, w, 0); break;
  }
  return g;
}

}  // namespace k460::pclxl_render
