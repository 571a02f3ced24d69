// Pages drawn through the engine's device context onto xlgraph, loaded by
// name as the spooler's driver host loads it, and what the printer
// receives of them: the job's bytes and the page's drawing read back with
// the PCL XL reader.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/pcl/printer_common/settings/settings.h"
#include "platform/engine/device_context.h"
#include "platform/spooler/capture.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_items.h"
#include "tests/support/machine_fixture.h"
#include "tools/pclxl_reader/pclxl_reader.h"

namespace xltest {

using Lines = std::vector<std::string>;

inline JobSettings EngineDefaults(bool rasterGraphics = false) {
  JobSettings js;
  SettingsDefaults(js, u"K-460 PCL XL", false, nullptr);
  js.pv.pvGraphicsMode = rasterGraphics ? 1 : 0;
  return js;
}

// The page's drawing, one formatted item per operator: from the first
// operator after the page's set-up (SetPageDefaultCTM, SetPageOrigin,
// SetPageScale, SetClipMode, SetCursor, SetColorSpace) to the one before
// EndPage; one list per page.
inline std::vector<Lines> PageDrawings(const std::string& bytes, bool names = false) {
  using namespace k460::pclxl;
  Job job = ParseJob(bytes);
  if (job.error) ADD_FAILURE() << FormatError(*job.error);
  std::vector<Lines> pages;
  bool inPage = false;
  int setup = 0;
  for (const auto& item : job.items) {
    const auto* op = std::get_if<Operator>(&item);
    if (!op) continue;
    std::string name(OperatorName(op->code));
    if (name == "BeginPage") {
      inPage = true;
      setup = 0;
      pages.emplace_back();
      continue;
    }
    if (name == "EndPage") inPage = false;
    if (!inPage || ++setup <= 6) continue;
    pages.back().push_back(names ? name : FormatItem(item).substr(10));
  }
  return pages;
}

inline Lines DrawingOperators(const std::string& bytes) {
  auto pages = PageDrawings(bytes, true);
  return pages.empty() ? Lines{} : pages.front();
}

inline Lines DrawingItems(const std::string& bytes) {
  auto pages = PageDrawings(bytes);
  return pages.empty() ? Lines{} : pages.front();
}

// The formatted drawing items whose operator is `name`.
inline Lines ItemsNamed(const std::string& bytes, const std::string& name) {
  using namespace k460::pclxl;
  Lines found;
  for (const auto& item : ParseJob(bytes).items) {
    std::string text = FormatItem(item).substr(10);
    if (text == name || text.starts_with(name + " ")) found.push_back(text);
  }
  return found;
}

class XlEngineTest : public k460::testing::MachineTest {
 protected:
  using Draw = std::function<void(k460::engine::DeviceContext&)>;

  // A document of one page per drawing, as the printer receives it.
  std::string PrintPages(const JobSettings& js, const std::vector<Draw>& pages) {
    HANDLE printer = k460::OpenCapturePrinter();
    k460::engine::DeviceOptions options;
    options.deviceName = u"K-460 PCL XL";
    auto dc = k460::engine::DeviceContext::Open(u"xlgraph", printer, &js.dm, options);
    EXPECT_TRUE(dc) << GetLastError();
    std::string bytes;
    if (dc) {
      EXPECT_TRUE(dc->StartDoc(u"Drawing"));
      for (const Draw& draw : pages) {
        EXPECT_TRUE(dc->StartPage());
        draw(*dc);
        EXPECT_TRUE(dc->EndPage()) << GetLastError();
      }
      EXPECT_TRUE(dc->EndDoc());
      dc->Close();
      bytes = k460::CapturedOutput(printer);
    }
    CloseHandle(printer);
    return bytes;
  }
  std::string PrintPage(const JobSettings& js, const Draw& draw) { return PrintPages(js, {draw}); }
};

}  // namespace xltest
