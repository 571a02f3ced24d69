// The page a PCL XL printer prints when a job stops with an error: the
// error's name, the operator and its position in the job, and what went
// wrong, in the printer's Courier. The device draws it like any page,
// from a small PCL XL job of its own.
#pragma once

#include <string>

namespace k460::device {

// The PCL XL job of the error page for an error as the interpreter reports
// it ("byte 1234, Text: CharacterUndefined: character code 3 ...").
// `title` heads the page ("PCL XL error").
std::string ErrorPageJob(const std::string& title, const std::string& error);

}  // namespace k460::device
