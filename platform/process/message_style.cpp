// What a message box style means: its buttons, its default answer, and a
// readable description for people reading the log.
#include <cstdio>
#include <iterator>

#include "platform/process/message_log.h"

namespace k460 {

// The low bits under MB_TYPEMASK select the button set; answers come in the order the buttons
// appear.
std::vector<int> MessageBoxButtons(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {};
  }
}

int MessageBoxDefaultAnswer(UINT style) {
  auto buttons = MessageBoxButtons(style);
  if (buttons.empty()) return 0;
  // The MB_DEFMASK field is a zero-based button index: MB_YESNO | MB_DEFBUTTON2 gives index 1,
  // which is IDNO. Without buttons the answer is 0.
  std::size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

std::string DescribeMessageBoxStyle(UINT style) {
  // Each table is indexed directly by its masked and shifted field, with nullptr where the field's
  // zero value adds no word.
  static const char* const kButtons[] = {"OK", "OKCANCEL", "ABORTRETRYIGNORE", "YESNOCANCEL", "YESNO", "RETRYCANCEL"};
  static const char* const kIcons[] = {nullptr, "ICONERROR", "ICONQUESTION", "ICONWARNING", "ICONINFORMATION"};
  static const char* const kModes[] = {nullptr, "SYSTEMMODAL", "TASKMODAL", "SYSTEMMODAL|TASKMODAL"};
  std::string out;
  auto add = [&](const std::string& word) { out += (out.empty() ? "" : " ") + word; };

  UINT type = style & MB_TYPEMASK;
  // A button set beyond the table is written as BUTTONS and its number instead of failing.
  add(type < std::size(kButtons) ? kButtons[type] : "BUTTONS" + std::to_string(type));
  UINT icon = (style & MB_ICONMASK) >> 4;
  if (icon) add(icon < std::size(kIcons) ? kIcons[icon] : "ICON" + std::to_string(icon));
  // The field is zero-based, but the flag names count from one.
  if (UINT def = (style & MB_DEFMASK) >> 8) add("DEFBUTTON" + std::to_string(def + 1));
  // The two mode bits give values 0 to 3, and kModes has an entry for each of them.
  if (UINT mode = (style & MB_MODEMASK) >> 12) add(kModes[mode]);
  if (style & MB_SETFOREGROUND) add("SETFOREGROUND");
  if (style & MB_TOPMOST) add("TOPMOST");
  if (style & MB_SERVICE_NOTIFICATION) add("SERVICE_NOTIFICATION");
  constexpr UINT kKnown = MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK | MB_MODEMASK | MB_SETFOREGROUND | MB_TOPMOST |
                          MB_SERVICE_NOTIFICATION;
  // Any bits outside the known fields are shown in hex, so the description drops nothing.
  if (UINT rest = style & ~kKnown) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", rest);
    add(hex);
  }
  return out;
}

// kAnswerFailed has a name of its own; any other unknown answer is written as its number.
std::string MessageAnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    case kAnswerFailed: return "Failed";
    default: return std::to_string(answer);
  }
}

}  // namespace k460
