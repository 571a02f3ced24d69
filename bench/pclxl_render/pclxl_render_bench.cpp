// How fast the PCL XL renderer draws, and how much memory it holds: a job of
// A4 pages at 600 dpi (35 MB of gray each), each with a full-page fill, a
// full-page raster pattern under ROP 0xA0, 200 stroked ellipses and a
// full-page image of 2480 × 3508 pixels scaled to the page. Prints the best
// time per page of several rounds and the process's peak resident memory.
//
//   build/bin/pclxl_render_bench
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/tools/pclxl_render/xl_test_writer.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace {

using namespace k460::testing::xl;

constexpr int kPages = 3, kRounds = 3;
constexpr int kImageWidth = 2480, kImageHeight = 3508;

void Page(Writer& w) {
  w.UByte(0).Attr(at::Orientation).UByte(2).Attr(at::MediaSize).Op(op::BeginPage);
  w.UByte(1).Attr(at::ColorSpace).Op(op::SetColorSpace);
  w.UByte(200).Attr(at::GrayLevel).Op(op::SetBrushSource).UByte(0).Attr(at::NullPen).Op(op::SetPenSource);
  w.SInt16Box(0, 0, 4960, 7016).Attr(at::BoundingBox).Op(op::Rectangle);
  // An 8 × 8 pattern, tripled.
  std::string cell;
  for (int i = 0; i < 64; ++i) cell += static_cast<char>((i % 9) * 28);
  w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(8).Attr(at::SourceWidth);
  w.UInt16(8).Attr(at::SourceHeight).UInt16XY(24, 24).Attr(at::DestinationSize).SInt16(10).Attr(at::PatternDefineID);
  w.UByte(2).Attr(at::PatternPersistence).Op(op::BeginRastPattern);
  w.UInt16(0).Attr(at::StartLine).UInt16(8).Attr(at::BlockHeight).UByte(0).Attr(at::CompressMode);
  w.UByte(1).Attr(at::PadBytesMultiple).Op(op::ReadRastPattern).Data(cell).Op(op::EndRastPattern);
  w.UByte(0xA0).Attr(at::ROP3).Op(op::SetROP).SInt16(10).Attr(at::PatternSelectID).Op(op::SetBrushSource);
  w.SInt16Box(0, 0, 4960, 7016).Attr(at::BoundingBox).Op(op::Rectangle);
  w.UByte(0xFC).Attr(at::ROP3).Op(op::SetROP);
  w.UByte(0).Attr(at::NullBrush).Op(op::SetBrushSource).UByte(0).Attr(at::GrayLevel).Op(op::SetPenSource);
  w.UInt16(6).Attr(at::PenWidth).Op(op::SetPenWidth);
  for (int i = 0; i < 200; ++i) {
    const auto x = static_cast<std::int16_t>(100 + (i % 20) * 230), y = static_cast<std::int16_t>(100 + (i / 20) * 680);
    w.SInt16Box(x, y, static_cast<std::int16_t>(x + 220), static_cast<std::int16_t>(y + 600)).Attr(at::BoundingBox);
    w.Op(op::Ellipse);
  }
  // A gray ramp, one run-length packet pair per 128 bytes.
  std::string rows;
  for (int y = 0; y < kImageHeight; ++y) {
    for (int x = 0; x < kImageWidth; x += 124) {
      const int n = std::min(124, kImageWidth - x);
      rows += static_cast<char>(257 - n);
      rows += static_cast<char>((x + y) / 24);
    }
  }
  w.SInt16XY(0, 0).Attr(at::Point).Op(op::SetCursor).UByte(0xCC).Attr(at::ROP3).Op(op::SetROP);
  w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(kImageWidth).Attr(at::SourceWidth);
  w.UInt16(kImageHeight).Attr(at::SourceHeight).UInt16XY(4960, 7016).Attr(at::DestinationSize).Op(op::BeginImage);
  w.UInt16(0).Attr(at::StartLine).UInt16(kImageHeight).Attr(at::BlockHeight).UByte(1).Attr(at::CompressMode);
  w.Op(op::ReadImage).Data(rows).Op(op::EndImage);
  w.Op(op::EndPage);
}

}  // namespace

int main() {
  Writer w = SessionStart(600);
  for (int i = 0; i < kPages; ++i) Page(w);
  const std::string job = SessionEnd(w);
  double best = 1e30;
  std::string error;
  for (int round = 0; round < kRounds; ++round) {
    int pages = 0;
    const auto start = std::chrono::steady_clock::now();
    error = k460::pclxl_render::RenderJob(job, {}, [&](k460::pclxl_render::Page&&) { return ++pages > 0; });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / kPages);
  }
  if (!error.empty()) {
    std::printf("render failed: %s\n", error.c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("job of %d A4 pages at 600 dpi (4960 x 7016 pixels), %.1f MB of PCL XL\n", kPages, job.size() / 1e6);
  std::printf("render: %.2f s per page (best of %d rounds)\n", best, kRounds);
  std::printf("peak resident memory: %.0f MB (the job itself %.0f MB, one page of gray %.0f MB)\n",
              usage.ru_maxrss / 1024.0, job.size() / 1e6, 4960.0 * 7016 / 1e6);
  return 0;
}
