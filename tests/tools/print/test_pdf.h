// PDF files written by hand for the tests, with what a page may use: a
// TrueType font (DejaVu Sans) and a CFF font in OpenType (Nimbus Sans)
// embedded whole as /F1 and /F2, a 4 x 4 gray image /Im1, an image /Huge
// that claims 60000 x 60000 pixels, an 8 x 2 stencil mask /Mask (its top
// row painting on the left half, its bottom row on the right), a gray axial
// shading /Sh1 and a half-transparent graphics state /GS1. `locked`
// encrypts the file for a user password that is not the empty one.
// Coordinates in the content are PDF points, y upward from the bottom-left
// corner.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace k460::testing {

inline const char kTrueTypeFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char kCffFile[] = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TestPdf {
 public:
  // Each string is one page's content stream.
  explicit TestPdf(std::vector<std::string> pages, double width = 595, double height = 842)
      : pages_(std::move(pages)), width_(width), height_(height) {}
  bool locked = false;

  std::string Bytes() const {
    std::vector<std::string> objects;  // object n is objects[n - 1]
    const int first = 12;              // page objects from here: page, then its content
    std::string kids;
    for (std::size_t i = 0; i < pages_.size(); ++i) kids += std::to_string(first + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding "
                      "/FontDescriptor 4 0 R >>");
    objects.push_back(Descriptor("DejaVuSans", "/FontFile2 5 0 R"));
    objects.push_back(Stream("", FileText(kTrueTypeFile)));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular /Encoding /WinAnsiEncoding "
                      "/FontDescriptor 7 0 R >>");
    objects.push_back(Descriptor("NimbusSans-Regular", "/FontFile3 8 0 R"));
    objects.push_back(Stream("/Subtype /OpenType", FileText(kCffFile)));
    objects.push_back(Stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray "
                             "/BitsPerComponent 8",
                             std::string("\x00\x40\x80\xC0\x40\x80\xC0\xFF\x00\x40\x80\xC0\x40\x80\xC0\xFF", 16)));
    objects.push_back(Stream("/Type /XObject /Subtype /Image /Width 60000 /Height 60000 /ColorSpace /DeviceGray "
                             "/BitsPerComponent 8",
                             "\x80"));
    objects.push_back(Stream("/Type /XObject /Subtype /Image /Width 8 /Height 2 /ImageMask true", "\x0F\xF0"));
    const std::string resources =
        "/Resources << /Font << /F1 3 0 R /F2 6 0 R >> /XObject << /Im1 9 0 R /Huge 10 0 R /Mask 11 0 R >> "
        "/Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> /Extend [true true] >> >> "
        "/ExtGState << /GS1 << /ca 0.5 /CA 0.5 >> >> >>";
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(width_) + " " + Number(height_) +
                        "] " + resources + " /Contents " + std::to_string(first + 2 * i + 1) + " 0 R >>");
      objects.push_back(Stream("", pages_[i]));
    }
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
      out += line;
    }
    // Standard security, revision 2: with made-up keys no password but the right one opens it.
    const std::string encrypt =
        locked ? " /Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O <" + std::string(64, 'A') + "> /U <" +
                     std::string(64, 'B') + "> >> /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]"
               : "";
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + encrypt + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
  }

  void Write(const std::string& path) const { std::ofstream(path, std::ios::binary) << Bytes(); }

 private:
  static std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  static std::string Stream(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  }
  static std::string Descriptor(const std::string& name, const std::string& file) {
    return "<< /Type /FontDescriptor /FontName /" + name +
           " /Flags 32 /FontBBox [-1000 -500 2000 1300] /ItalicAngle 0 /Ascent 900 /Descent -250 /CapHeight 700 "
           "/StemV 80 " + file + " >>";
  }

  std::vector<std::string> pages_;
  double width_, height_;
};

// A page with one of each: an even-odd frame, a dashed line, a line of
// text in each font, an image clipped to a square, a shading in a box, a
// stencil mask painted dark red.
inline const char kEveryKindOfDrawing[] =
    "0 g 50 700 m 250 700 l 250 800 l 50 800 l h 100 725 m 200 725 l 200 775 l 100 775 l h f*\n"
    "0 G 4 w [12 6] 0 d 50 650 m 545 650 l S [] 0 d\n"
    "BT /F1 24 Tf 50 600 Td (Hello) Tj ET\n"
    "BT /F2 24 Tf 50 560 Td (World) Tj ET\n"
    "q 300 400 100 100 re W n q 200 0 0 200 250 350 cm /Im1 Do Q Q\n"
    "q 50 200 200 100 re W n /Sh1 sh Q\n"
    "q 160 0 0 40 350 150 cm 0.5 0 0 rg /Mask Do Q\n";

}  // namespace k460::testing
