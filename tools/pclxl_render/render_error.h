// What the renderer's operators throw when they cannot render what the job
// asks for; the dispatcher adds the byte offset and the operator's name.
#pragma once

#include <stdexcept>
#include <string>

namespace k460::pclxl_render {

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const std::string& message) { throw RenderError(message); }

}  // namespace k460::pclxl_render
