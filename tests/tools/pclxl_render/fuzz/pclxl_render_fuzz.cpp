// Feeds arbitrary bytes to the renderer as a job: it must answer every
// input with pages or an error that begins with the byte offset, and stay
// within bounded memory and time, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/pclxl_render/pclxl_render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace k460::pclxl_render;
  // A low resolution keeps large pages cheap; the job's own units still
  // decide every size.
  RenderOptions options;
  options.dpi = 30;
  const std::string error = RenderJob(std::string_view(reinterpret_cast<const char*>(data), size), options,
                                      [](Page&& page) {
                                        if (page.gray.size() != static_cast<std::size_t>(page.width) * page.height) {
                                          __builtin_trap();
                                        }
                                        return true;
                                      });
  if (!error.empty() && error.rfind("byte ", 0) != 0) __builtin_trap();
  return 0;
}
