// Sending a print file to a printer's raw port (the "9100" face of a
// network printer): one TCP connection that carries the file and is then
// closed, which ends the job.
#pragma once

#include <filesystem>
#include <string>

namespace k460::tool {

// "" once the whole file went to host:port, else what went wrong.
std::string SendToRawPort(const std::string& host, int port, const std::filesystem::path& file);

}  // namespace k460::tool
