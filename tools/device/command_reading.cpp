/*
 * Parses and validates a command document sent to the device, filling a Command or returning a
 * Refusal with a code and reason. Every failed check throws a Refused, which ReadCommand catches
 * at its single exit, so the first failure decides the answer. Children walks a section's element
 * children strictly in order, so each reader asks for elements in protocol order and calls End to
 * reject leftovers. ReadCommand picks the JOB or SERVER root, and ReadJob picks the command from
 * COMMAND and TYPE and hands PARAM to ReadPrint or ReadFax. The Transport decides which
 * network-only fields must appear, and form parameters are checked last.
 */
#include "tools/device/command_reading.h"

#include <pugixml.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <span>

#include "tools/device/protocol_vocabulary.h"

namespace k460::device {
namespace {

namespace element = protocol::element;
namespace fax_param = protocol::fax_param;
namespace keyword = protocol::keyword;
namespace verb = protocol::command;

// Carries the protocol code and reason out of any depth of nested readers up to ReadCommand.
struct Refused {
  int code;
  std::string reason;
};

[[noreturn]] void Refuse(int code, std::string reason) { throw Refused{code, std::move(reason)}; }

// The element children of a node, taken in order.
class Children {
 public:
  // Whitespace-only text such as indentation is allowed, any other text is refused, and other node
  // types are ignored.
  explicit Children(pugi::xml_node parent) : parent_(parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) {
        children_.push_back(child);
      } else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) && !Blank(child.value())) {
        Refuse(kCodeBadTree, std::string("text inside the section ") + parent.name());
      }
    }
  }
  // The next child when it is named `name`.
  pugi::xml_node Optional(std::string_view name) {
    // Only the child at the cursor is compared, so with children A then B, Optional("B") returns
    // an empty node and leaves the cursor on A; out-of-order elements are therefore refused later.
    if (next_ < children_.size() && name == children_[next_].name()) return children_[next_++];
    return {};
  }
  pugi::xml_node Required(std::string_view name) {
    pugi::xml_node node = Optional(name);
    if (!node) {
      // The reason names the element actually found at the cursor, if any, to show an ordering
      // mistake.
      std::string found = next_ < children_.size() ? std::string(", found ") + children_[next_].name() : "";
      Refuse(kCodeBadTree, std::string(parent_.name()) + " lacks " + std::string(name) + found);
    }
    return node;
  }
  // Must be called after the last read of a section, otherwise extra trailing children pass
  // unnoticed.
  void End() {
    if (next_ < children_.size())
      Refuse(kCodeBadTree, std::string("unexpected ") + children_[next_].name() + " in " + parent_.name());
  }

 private:
  static bool Blank(const char* text) {
    for (; *text; ++text) {
      if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    }
    return true;
  }
  pugi::xml_node parent_;
  std::vector<pugi::xml_node> children_;
  std::size_t next_ = 0;
};

// Returns the node's text, or an empty string when it has none, and refuses a node that holds
// child elements.
std::string Value(pugi::xml_node node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) Refuse(kCodeBadTree, std::string(node.name()) + " holds elements");
  }
  return node.text().get();
}

// The end check refuses trailing characters, so "600 " or "12a" fail; from_chars accepts no
// leading plus or space, and a value too large for int reports an error.
int Integer(pugi::xml_node node, int low, int high) {
  std::string text = Value(node);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    Refuse(kCodeBadValue, std::string(node.name()) + " \"" + text + "\" is not a number from " + std::to_string(low) +
                              " to " + std::to_string(high));
  return value;
}

std::string Keyword(pugi::xml_node node, std::span<const std::string_view> keywords) {
  std::string text = Value(node);
  if (std::find(keywords.begin(), keywords.end(), text) == keywords.end())
    Refuse(kCodeBadValue, std::string(node.name()) + " \"" + text + "\" is no keyword of it");
  return text;
}

// The 1024 limit counts bytes of UTF-8, not characters.
std::string Text(pugi::xml_node node, bool mayBeEmpty) {
  std::string text = Value(node);
  if ((!mayBeEmpty && text.empty()) || text.size() > 1024)
    Refuse(kCodeBadValue, std::string(node.name()) + " is empty or too long");
  return text;
}

std::uint32_t ServiceId(pugi::xml_node node) {
  std::string text = Value(node);
  std::optional<std::uint32_t> id = ReadServiceId(text);
  if (!id) Refuse(kCodeBadValue, "SERVICEID \"" + text + "\" is not 8 hexadecimal digits");
  return *id;
}

std::string Address(pugi::xml_node node) {
  std::string text = Value(node);
  in_addr parsed{};
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) Refuse(kCodeBadValue, "SENDERIP \"" + text + "\" is no address");
  return text;
}

// SERVICEID and SENDERIP travel only over the network.
bool Network(Transport transport) { return transport == Transport::Network; }

// The elements must come in exactly this order, and each accepted value is appended to
// settings.values under its element name; numbers are stored re-written from the parsed value, so
// "0600" is kept as "600".
void ReadImageInfo(pugi::xml_node section, Command* command) {
  Children children(section);
  PageSettings& settings = command->settings;
  auto keep = [&](pugi::xml_node node, std::string value) { settings.values.emplace_back(node.name(), value); };
  pugi::xml_node node = children.Required(element::kImageFormat);
  if (Value(node) != keyword::kImageFormatMmr)
    Refuse(kCodeBadValue, "IMAGEFORMAT \"" + Value(node) + "\": the device takes MMR");
  keep(node, std::string(keyword::kImageFormatMmr));
  node = children.Required(element::kOrientation);
  keep(node, Keyword(node, keyword::kOrientations));
  node = children.Required(element::kSetPageSize);
  keep(node, Keyword(node, keyword::kPageSizes));
  node = children.Required(element::kXSize);
  settings.width = Integer(node, 1, 32767);
  keep(node, std::to_string(settings.width));
  node = children.Required(element::kYSize);
  settings.height = Integer(node, 1, 32767);
  keep(node, std::to_string(settings.height));
  node = children.Required(element::kXResolution);
  settings.resolution = Integer(node, 1, 9600);
  keep(node, std::to_string(settings.resolution));
  node = children.Required(element::kYResolution);
  // Only one resolution is stored, so YRESOLUTION must repeat XRESOLUTION and is recorded with
  // that same number.
  if (Integer(node, 1, 9600) != settings.resolution) Refuse(kCodeBadValue, "XRESOLUTION and YRESOLUTION differ");
  keep(node, std::to_string(settings.resolution));
  node = children.Required(element::kAngle);
  settings.angle = Integer(node, 0, 270);
  // The range check and the multiple-of-90 check leave 0, 90, 180 and 270.
  if (settings.angle % 90 != 0) Refuse(kCodeBadValue, "ANGLE " + std::to_string(settings.angle));
  keep(node, std::to_string(settings.angle));
  children.End();
  // This check runs after End, so a structural error is reported before a size error; the largest
  // allowed product, 32767 × 32767 = 1,073,676,289, is computed in 64 bits.
  if (static_cast<std::uint64_t>(settings.width) * static_cast<std::uint64_t>(settings.height) > kMaxPagePixels)
    Refuse(kCodeBadValue, "a page larger than the device takes");
}

void ReadOutputInfo(pugi::xml_node section, Command* command) {
  Children children(section);
  auto& values = command->settings.values;
  // Reads a required keyword element, records it and returns it so that conditional follow-ups can
  // test it.
  auto take = [&](std::string_view name, std::span<const std::string_view> keywords) {
    pugi::xml_node node = children.Required(name);
    std::string value = Keyword(node, keywords);
    values.emplace_back(node.name(), value);
    return value;
  };
  take(element::kPaperSource, keyword::kPaperSources);
  take(element::kOutBin, keyword::kOutputBins);
  take(element::kPaperType, keyword::kPaperTypes);
  take(element::kEconomyMode, keyword::kOffOn);
  take(element::kOutputOrder, keyword::kOutputOrders);
  take(element::kStack, keyword::kStackings);
  // A finishing detail comes exactly when its setting is on.
  if (take(element::kDuplex, keyword::kOffOn) != keyword::kOff) take(element::kBinding, keyword::kBindings);
  // The count may come as QUANTITY or COPIES, and the name actually found is the one recorded.
  pugi::xml_node copies = children.Optional(element::kQuantity);
  if (!copies) copies = children.Required(element::kCopies);
  values.emplace_back(copies.name(), std::to_string(Integer(copies, 1, 9999)));
  if (take(element::kPunch, keyword::kEdges) != keyword::kOff) take(element::kPunchHoles, keyword::kPunchHoles);
  if (take(element::kStaple, keyword::kEdges) != keyword::kOff) take(element::kStaplePoint, keyword::kStaplePoints);
  children.End();
}

// Create needs a job name and a computer name, which may be empty. GetStatus needs a service id
// only over the network, and Add and End need a page number plus a network-only service id. Every
// command except GetStatus needs a sender address over the network, and only Create and Add carry
// image and output sections.
void ReadPrint(pugi::xml_node print, CommandName name, Transport transport, Command* command) {
  Children sections(print);
  Children jobInfo(sections.Required(element::kJobInfo));
  if (name == CommandName::Create) {
    command->jobName = Text(jobInfo.Required(element::kJobName), false);
    command->computer = Text(jobInfo.Required(element::kOutputPc), true);
  } else if (name == CommandName::GetStatus) {
    pugi::xml_node id =
        Network(transport) ? jobInfo.Required(element::kServiceId) : jobInfo.Optional(element::kServiceId);
    if (id) command->serviceId = ServiceId(id);
  } else {
    if (Network(transport)) command->serviceId = ServiceId(jobInfo.Required(element::kServiceId));
    command->pageNumber = Integer(jobInfo.Required(element::kPageNumber), 0, 99999);
  }
  if (name != CommandName::GetStatus && Network(transport))
    command->senderIp = Address(jobInfo.Required(element::kSenderIp));
  jobInfo.End();
  if (name == CommandName::Create || name == CommandName::Add) {
    ReadImageInfo(sections.Required(element::kImageInfo), command);
    ReadOutputInfo(sections.Required(element::kOutputInfo), command);
  }
  sections.End();
}

// The sender address is required unconditionally because ReadJob already refuses fax creation off
// the network.
void ReadFax(pugi::xml_node fax, Command* command) {
  Children sections(fax);
  Children jobInfo(sections.Required(element::kJobInfo));
  command->jobName = Text(jobInfo.Required(element::kJobName), false);
  command->computer = Text(jobInfo.Required(element::kOutputPc), true);
  command->senderIp = Address(jobInfo.Required(element::kSenderIp));
  jobInfo.End();
  Children condition(sections.Required(element::kCondition));
  command->fileSizeKb = Integer(condition.Required(element::kFileSize), 1, 1'000'000);
  condition.End();
  sections.End();
}

// "faxauto" = "1" with "userno", "password", "item" and, unless the item is
// "tmp", "txdoc"; or "faxauto" = "0" alone; or no parameters at all: a fax
// of a driver without the automatic submission, which the user completes
// on the fax login page.
void ReadFaxParams(const std::vector<const FormPart*>& params, Command* command) {
  // An empty parameter list is accepted as it is.
  auto& kept = command->faxParams;
  for (const FormPart* part : params) kept.emplace_back(part->name, part->data);
  if (kept.empty()) return;
  // Returns the first parameter with that name; a duplicate name makes the count check below fail.
  auto value = [&](std::string_view name) -> const std::string* {
    for (auto& [key, text] : kept) {
      if (key == name) return &text;
    }
    return nullptr;
  };
  std::vector<std::string_view> expected{fax_param::kAutomatic};
  const std::string* automatic = value(fax_param::kAutomatic);
  if (!automatic || (*automatic != keyword::kNo && *automatic != keyword::kYes))
    Refuse(kCodeBadTree, "CREATE FAX without faxauto 0 or 1");
  if (*automatic == keyword::kYes) {
    expected.insert(expected.end(), {fax_param::kUserNumber, fax_param::kPassword, fax_param::kItem});
    const std::string* item = value(fax_param::kItem);
    const auto& items = keyword::kFaxItems;
    if (!item || std::find(items.begin(), items.end(), *item) == items.end())
      Refuse(kCodeBadValue, "the fax item is missing or no keyword");
    if (*item != keyword::kFaxItemTemporary) {
      expected.push_back(fax_param::kTransmitDocument);
      const std::string* list = value(fax_param::kTransmitDocument);
      if (list && *list != keyword::kNo && *list != keyword::kYes) Refuse(kCodeBadValue, "txdoc \"" + *list + "\"");
    }
  }
  // The count check and the presence loop together demand exactly the expected names. For example,
  // faxauto 1 with an item other than tmp expects five names, so a missing txdoc is caught at the
  // presence loop even though its value check above is skipped.
  if (kept.size() != expected.size())
    Refuse(kCodeBadTree, "CREATE FAX carries " + std::to_string(kept.size()) + " fax parameters, not " +
                             std::to_string(expected.size()));
  for (std::string_view name : expected) {
    if (!value(name)) Refuse(kCodeBadTree, "CREATE FAX lacks the parameter " + std::string(name));
  }
}

// The name and recognized are set before PARAM is read, so a later refusal still leaves them set
// in the command.
CommandName ReadJob(pugi::xml_node root, Transport transport, Command* command) {
  Children children(root);
  std::string said = Value(children.Required(element::kCommand));
  std::string type = Value(children.Required(element::kType));
  CommandName name;
  if (said == verb::kGetStatus && type == verb::kTypePrint) name = CommandName::GetStatus;
  else if (said == verb::kCreate && type == verb::kTypePrint) name = CommandName::Create;
  else if (said == verb::kAdd && type == verb::kTypePrint) name = CommandName::Add;
  else if (said == verb::kEnd && type == verb::kTypePrint) name = CommandName::End;
  else if (said == verb::kCreate && type == verb::kTypeFaxStorage) name = CommandName::CreateFax;
  else Refuse(kCodeUnknownCommand, "unknown command " + said + " of type " + type);
  if (name == CommandName::CreateFax && !Network(transport)) Refuse(kCodeUnknownCommand, "no fax over the port");
  command->name = name;
  command->recognized = true;
  Children param(children.Required(element::kParam));
  children.End();
  if (name == CommandName::CreateFax) {
    ReadFax(param.Required(element::kFax), command);
  } else {
    ReadPrint(param.Required(element::kPrint), name, transport, command);
  }
  param.End();
  return name;
}

}  // namespace

// Fax creation maps to "FAX"; "*" is reached only for a value outside the listed enumerators.
std::string_view TargetOf(CommandName name) {
  switch (name) {
    case CommandName::GetStatus: return verb::kGetStatus;
    case CommandName::Create: return verb::kCreate;
    case CommandName::Add: return verb::kAdd;
    case CommandName::End: return verb::kEnd;
    case CommandName::CreateFax: return "FAX";
    case CommandName::GetUserId: return verb::kGetUserId;
  }
  return "*";
}

std::string_view AnswerNameOf(CommandName name) {
  // Fax creation is answered under the CREATE verb rather than "FAX".
  return name == CommandName::CreateFax ? verb::kCreate : TargetOf(name);
}

std::optional<std::uint32_t> ReadServiceId(std::string_view text) {
  // The value must be exactly 8 characters and read as base 16 with no prefix, so "0000ABCD" gives
  // 43981 and any 8 hexadecimal digits fit in 32 bits.
  if (text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Refusal ReadCommand(std::string_view document, const std::vector<const FormPart*>& params, Transport transport,
                    Command* command) {
  *command = Command();
  try {
    pugi::xml_document xml;
    pugi::xml_parse_result parsed = xml.load_buffer(document.data(), document.size(), pugi::parse_default,
                                                    pugi::encoding_utf8);
    // Parse failures use kCodeBadDocument, structural errors kCodeBadTree, and bad values
    // kCodeBadValue.
    if (!parsed) Refuse(kCodeBadDocument, std::string("the command is not XML: ") + parsed.description());
    pugi::xml_node root = xml.document_element();
    if (!root) Refuse(kCodeBadDocument, "the command document has no element");
    // A missing mode attribute reads as an empty string, which then fails the mode comparison
    // below.
    std::string mode = root.attribute(std::string(protocol::kModeAttribute).c_str()).value();
    if (element::kJob == root.name()) {
      if (mode != protocol::kJobMode) Refuse(kCodeBadTree, "a job command in mode \"" + mode + "\"");
      ReadJob(root, transport, command);
    } else if (element::kServer == root.name()) {
      if (mode != protocol::kServerMode) Refuse(kCodeBadTree, "a server query in mode \"" + mode + "\"");
      Children children(root);
      if (Value(children.Required(element::kCommand)) != verb::kGetUserId) Refuse(kCodeUnknownCommand, "unknown query");
      command->name = CommandName::GetUserId;
      command->recognized = true;
      children.End();
    } else {
      Refuse(kCodeBadTree, std::string("unknown root element ") + root.name());
    }
    // Form parameters belong only to fax creation, and any other command that carries one is
    // refused, naming the first parameter.
    if (command->name == CommandName::CreateFax) {
      ReadFaxParams(params, command);
    } else if (!params.empty()) {
      Refuse(kCodeBadTree, "parameter \"" + params.front()->name + "\" with " + std::string(TargetOf(command->name)));
    }
  } catch (const Refused& refused) {
    return {refused.code, refused.reason};
  }
  // A default Refusal means the command was accepted.
  return {};
}

}  // namespace k460::device
