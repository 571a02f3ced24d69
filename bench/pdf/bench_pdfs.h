// The PDF pages the benchmark makes itself: a vector drawing, a photo page
// and a mixed page, A4, written with their streams compressed as a PDF
// writer would.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace k460::bench {

// compressBound gives zlib's worst-case output size, so one compress2 call at level 6 fits; the
// resize then trims the buffer to the bytes actually written.
inline std::string Deflated(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  out.resize(size);
  return out;
}

// One A4 page: its content and resources; objects beyond the first four are `extra`.
inline void WritePdf(const std::string& path, const std::string& content, const std::string& resources,
                     const std::vector<std::string>& extra = {}) {
  const std::string packed = Deflated(content);
  // Objects are numbered from 1 in this order (catalog 1, pages 2, page 3, content stream 4), so
  // the first entry of `extra` becomes object 5, which is what the callers' "5 0 R" references
  // point at.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << " + resources + " >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream"};
  objects.insert(objects.end(), extra.begin(), extra.end());
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it is the byte position of its "N 0
    // obj" line, as the cross-reference table requires.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The subsection starts at object 0, the free-list head, so its count is one more than the
  // objects; with five objects it reads "0 6".
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[24];
    // Every cross-reference entry is 20 bytes: a 10-digit offset, a 5-digit generation, the n flag
    // and the line end; the 24-byte buffer holds those plus the terminating NUL.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  // startxref names the byte offset saved just before the "xref" keyword was appended.
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << out;
}

// Fixed two decimals keep content streams compact; for example 3.14159 becomes "3.14".
inline std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// A map-like drawing: filled and stroked curves, thin and wide, dashed, in grays.
inline std::string VectorContent(int shapes) {
  std::string c;
  unsigned seed = 7;
  // A linear congruential generator seeded with 7, so every run writes the same drawing; bits 8 to
  // 23 give 65536 steps from lo to hi inclusive.
  auto rnd = [&](double lo, double hi) {
    seed = seed * 1103515245 + 12345;
    return lo + (hi - lo) * ((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int i = 0; i < shapes; ++i) {
    const double x = rnd(30, 560), y = rnd(30, 810), r = rnd(3, 40);
    c += Num(rnd(0, 1)) + " g " + Num(rnd(0, 0.8)) + " G " + Num(rnd(0.1, 2)) + " w ";
    // Every seventh shape is dashed, and the reset on the same turn keeps the dash from carrying
    // into the next shape.
    if (i % 7 == 0) c += "[" + Num(rnd(1, 6)) + " " + Num(rnd(1, 4)) + "] 0 d ";
    c += Num(x) + " " + Num(y) + " m " + Num(x + r) + " " + Num(y + r / 2) + " " + Num(x + r) + " " +
         Num(y + r) + " " + Num(x) + " " + Num(y + r) + " c " + Num(x - r / 2) + " " + Num(y + r / 3) + " l h ";
    // Cycles through fill-and-stroke, even-odd fill and stroke only.
    c += i % 3 == 0 ? "B\n" : i % 3 == 1 ? "f*\n" : "S\n";
    if (i % 7 == 0) c += "[] 0 d\n";
  }
  return c;
}

// Continuous tone that compresses as a photograph does: smooth shapes and grain.
inline std::string PhotoPixels(int width, int height) {
  // Three bytes per pixel, row by row, with the size computed in size_t.
  std::string pixels(static_cast<std::size_t>(width) * height * 3, '\0');
  unsigned seed = 11;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      // Bits 16 to 20 of the seed, shifted to the range -16 to 15.
      const double grain = ((seed >> 16) & 31) - 16;
      const double u = double(x) / width, v = double(y) / height;
      // The shade stays within 38 to 218; the tints and grain can push a channel past 0 or 255,
      // which the clamps catch.
      const double shade = 128 + 90 * std::sin(6 * u + 3 * v) * std::cos(4 * v - 2 * u);
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      pixels[at] = static_cast<char>(std::clamp(shade + 40 * u + grain, 0.0, 255.0));
      pixels[at + 1] = static_cast<char>(std::clamp(shade + grain, 0.0, 255.0));
      pixels[at + 2] = static_cast<char>(std::clamp(shade - 40 * v + grain, 0.0, 255.0));
    }
  return pixels;
}

inline std::string ImageObject(int width, int height) {
  const std::string packed = Deflated(PhotoPixels(width, height));
  // Length is the size of the compressed bytes, which is what a reader consumes before endstream.
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
         " >>\nstream\n" + packed + "\nendstream";
}

inline std::string TextContent(double top, int lines) {
  // With a leading of 12, each ' operator moves down one line and shows its string, so 30 lines
  // from 800 end near 452.
  std::string c = "0 g BT /F1 10 Tf 12 TL 50 " + Num(top) + " Td\n";
  for (int i = 0; i < lines; ++i)
    c += "(Line " + std::to_string(i + 1) +
         ": the quick brown fox jumps over the lazy dog, and printers print what applications draw.) '\n";
  return c + "ET\n";
}

inline const char kFontResource[] = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

// Writes the three pages into `folder`; answers their names and files.
inline std::vector<std::pair<std::string, std::string>> MakeBenchPdfs(const std::string& folder) {
  const std::string vector = folder + "/vector.pdf", photo = folder + "/photo.pdf", mixed = folder + "/mixed.pdf";
  WritePdf(vector, VectorContent(4000), "");
  // The matrix scales the unit image square to 515 by 343 points at (40, 450); Im1 is object 5,
  // the image passed in `extra`.
  WritePdf(photo, "q 515 0 0 343 40 450 cm /Im1 Do Q\n", "/XObject << /Im1 5 0 R >>", {ImageObject(2400, 1600)});
  WritePdf(mixed,
           TextContent(800, 30) + VectorContent(300) + "q 250 0 0 166 300 60 cm /Im1 Do Q\n" +
               "q 50 60 200 150 re W n /Sh1 sh Q\n",
           std::string(kFontResource) +
               " /XObject << /Im1 5 0 R >> /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceGray "
               "/Coords [50 0 250 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >>",
           {ImageObject(800, 533)});
  return {{"vector drawing", vector}, {"photo page", photo}, {"mixed page", mixed}};
}

}  // namespace k460::bench
