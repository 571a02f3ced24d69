// The device's reading of a multipart/form-data body that reaches it as raw
// bytes (through the printer port; over the network the HTTP server splits
// the form). Strict, as the device is with everything it is sent: the body
// begins with its first boundary and ends with the closing one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/device/device_types.h"

namespace k460::device {

// The boundary of a "multipart/form-data; boundary=..." content type;
// nothing for any other type, or for a boundary that is empty, longer than
// 70 characters or holds a character no boundary may hold.
std::optional<std::string> FormBoundary(std::string_view contentType);

// The parts of `body`, or what is wrong with it: "" when it reads. More than
// `maxParts` parts is wrong.
std::string ReadFormParts(std::string_view body, std::string_view boundary, std::size_t maxParts,
                          std::vector<FormPart>* parts);

}  // namespace k460::device
