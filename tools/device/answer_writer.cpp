/*
 * Builds the device's XML answers with pugixml and, for fault tests, spoils them. CodeAnswer fills
 * an AnswerContent with a numeric code turned into text. WriteAnswer serializes the content either
 * as a SERVER tree or as a JOB tree with a nested response element. SpoiledAnswer first alters the
 * content so the XML stays well-formed but wrong, writes it, then alters the written answer's
 * body, status, type or delivery.
 */
#include "tools/device/answer_writer.h"

#include <pugixml.hpp>

#include <sstream>

#include "tools/device/protocol_vocabulary.h"

namespace k460::device {
namespace {

namespace element = protocol::element;

// The view is copied into a std::string because pugixml takes a null-terminated name and a
// string_view need not end in one.
pugi::xml_node Append(pugi::xml_node parent, std::string_view name) {
  return parent.append_child(std::string(name).c_str());
}

void Add(pugi::xml_node parent, std::string_view name, const std::string& text) {
  Append(parent, name).text().set(text.c_str());
}

}  // namespace

AnswerContent CodeAnswer(std::string command, int code, std::string reason) {
  AnswerContent content;
  content.command = std::move(command);
  content.code = std::to_string(code);
  content.reason = std::move(reason);
  return content;
}

DeviceAnswer WriteAnswer(const AnswerContent& content) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = Append(document, content.server ? element::kServer : element::kJob);
  Add(root, element::kCommand, content.command);
  // Server answers put the code and details directly under the root; job answers nest them under
  // the response element.
  pugi::xml_node response = content.server ? root : Append(root, element::kResponse);
  // Absent optional fields are left out of the tree entirely, and the NoCode and NoServiceId
  // faults depend on that.
  if (content.code) Add(response, element::kCode, *content.code);
  if (content.serviceId) Add(response, element::kServiceId, *content.serviceId);
  for (const auto& [name, text] : content.details) Add(response, name, text);
  if (!content.reason.empty()) Add(response, element::kReason, content.reason);
  for (const FaxUser& user : content.users) {
    pugi::xml_node node = Append(root, element::kUser);
    Add(node, element::kUserHandle, std::to_string(user.handle));
    Add(node, element::kUserId, user.id);
    Add(node, element::kUserName, user.name);
  }
  std::ostringstream text;
  // The output is indented two spaces per level and encoded as UTF-8, with the declaration
  // appended first at the top.
  document.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
  DeviceAnswer answer;
  answer.body = text.str();
  return answer;
}

DeviceAnswer SpoiledAnswer(AnswerContent content, const Fault& fault) {
  // Faults not listed in either switch fall to default and leave the answer as WriteAnswer made
  // it.
  switch (fault.kind) {
    case FaultKind::NoCode: content.code.reset(); break;
    case FaultKind::NoServiceId: content.serviceId.reset(); break;
    case FaultKind::BadCode: content.code = "OK"; break;
    case FaultKind::BadServiceId:
      // A service id of "0000ABCD" becomes "JOB-0000", which is no longer 8 hexadecimal digits;
      // without a service id nothing changes.
      if (content.serviceId) content.serviceId = "JOB-" + content.serviceId->substr(0, 4);
      break;
    default: break;
  }
  DeviceAnswer answer = WriteAnswer(content);
  switch (fault.kind) {
    case FaultKind::Drop: answer.delivery = Delivery::Drop; break;
    case FaultKind::Delay: answer.delayMs = fault.value; break;
    case FaultKind::Garbage: answer.body = "<JOB><RESPONCE><CODE>600</CODE></RESPONCE><<<\x01 not the end"; break;
    case FaultKind::Huge: {
      // 2u << 20 is 2,097,152 filler characters.
      std::string filler(2u << 20, 'x');
      answer.body = "<?xml version=\"1.0\"?>\n<JOB><RESPONCE><CODE>600</CODE><STATUS>" + filler +
                    "</STATUS></RESPONCE></JOB>\n";
      break;
    }
    case FaultKind::HttpError:
      // fault.value serves as the HTTP status here, while for Delay it serves as milliseconds.
      answer.httpStatus = fault.value;
      answer.contentType = "text/plain; charset=UTF-8";
      answer.body = "the device answers HTTP " + std::to_string(fault.value) + " on request\n";
      break;
    // The body stays valid XML but is labelled as plain text.
    case FaultKind::WrongType: answer.contentType = "text/plain; charset=UTF-8"; break;
    default: break;
  }
  return answer;
}

}  // namespace k460::device
