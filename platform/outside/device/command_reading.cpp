/*
 * Checks an XML command document against a fixed tree of sections and fills a Command from it, or
 * reports the first fault as a Refusal with a code and a reason. ReadCommand parses the buffer and
 * picks a reader by root element: job commands go through ReadJob into ReadPrint or ReadFax, and
 * the SERVER query is read inline. Each section is walked with Children, which hands out element
 * children strictly in document order, and End, which refuses anything left over. Leaf readers
 * such as Integer, Keyword, Text, ServiceId and Address check one value each and throw Refused,
 * which only ReadCommand catches. Form parts are accepted only with the fax creation command and
 * are checked after the tree.
 */
#include "platform/outside/device/command_reading.h"

#include <pugixml.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

#include "formats/page_stream/page_codes.h"
#include "monitors/common/command_keys.h"

namespace k460::device {
namespace {

using command::CommandKeyName;
using pagestream::CodedField;
namespace keys = command;

// Carries the code and reason from the failing check to the catch in ReadCommand, which turns it
// into the returned Refusal.
struct Refused {
  int code;
  std::string reason;
};

[[noreturn]] void Refuse(int code, std::string reason) { throw Refused{code, std::move(reason)}; }

// Every element and parameter name compared in this file comes from here, so a key's spelling is
// decided by CommandKeyName alone.
std::string_view Name(int key) { return CommandKeyName(key); }

// The element children of a node, taken in order.
class Children {
 public:
  // All element children are collected up front. Comments and other non-text nodes are skipped,
  // but non-blank text or CDATA refuses the whole section, so a section holds either subsections
  // or a value, never both.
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
  pugi::xml_node Optional(int key) {
    // Only the child at the cursor is compared, and the cursor moves only on a match. A wanted
    // element that stands later in the list is therefore not found, so the document must give
    // elements in exactly the order the readers ask for them.
    if (next_ < children_.size() && Name(key) == children_[next_].name()) return children_[next_++];
    return {};
  }
  // The message names what stands at the cursor, for example "IMAGEINFO lacks XSIZE, found YSIZE"
  // when two elements are swapped. The ", found" part is left off when the section has run out.
  pugi::xml_node Required(int key) {
    pugi::xml_node node = Optional(key);
    if (!node) {
      std::string found = next_ < children_.size() ? std::string(", found ") + children_[next_].name() : "";
      Refuse(kCodeBadTree, std::string(parent_.name()) + " lacks " + std::string(Name(key)) + found);
    }
    return node;
  }
  // Called after the last expected key. Unknown, repeated or out-of-place elements are refused
  // here rather than ignored.
  void End() {
    if (next_ < children_.size())
      Refuse(kCodeBadTree, std::string("unexpected ") + children_[next_].name() + " in " + parent_.name());
  }

 private:
  // Only space, tab, CR and LF count as blank, so any other whitespace character in a section
  // refuses it.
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

// Refuses an element that has child elements. For a leaf it returns the first text child, or an
// empty string when the element has none.
std::string Value(pugi::xml_node node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) Refuse(kCodeBadTree, std::string(node.name()) + " holds elements");
  }
  return node.text().get();
}

int Integer(pugi::xml_node node, int low, int high) {
  std::string text = Value(node);
  int value = 0;
  // from_chars takes no leading plus sign or space, and the end check refuses trailing characters.
  // For example, "300" gives 300, while "300 " and "3e2" are refused. Values too large for int
  // fail with an error, and the range check is inclusive at both ends.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    Refuse(kCodeBadValue, std::string(node.name()) + " \"" + text + "\" is not a number from " + std::to_string(low) +
                              " to " + std::to_string(high));
  return value;
}

std::string Keyword(pugi::xml_node node, CodedField field) {
  std::string text = Value(node);
  // The accepted spellings are the keywords of the page stream code table for this field, compared
  // exactly, with case counting.
  auto keywords = pagestream::CodeTableOf(field).keywords;
  if (std::find(keywords.begin(), keywords.end(), text) == keywords.end())
    Refuse(kCodeBadValue, std::string(node.name()) + " \"" + text + "\" is no keyword of it");
  return text;
}

std::string Text(pugi::xml_node node, bool mayBeEmpty) {
  std::string text = Value(node);
  // The 1024 limit counts bytes of the UTF-8 text, not characters. An empty value passes only when
  // mayBeEmpty is set.
  if ((!mayBeEmpty && text.empty()) || text.size() > 1024)
    Refuse(kCodeBadValue, std::string(node.name()) + " is empty or too long");
  return text;
}

std::uint32_t ServiceId(pugi::xml_node node) {
  std::string text = Value(node);
  // ReadServiceId wants exactly eight hexadecimal digits.
  std::optional<std::uint32_t> id = ReadServiceId(text);
  if (!id) Refuse(kCodeBadValue, "SERVICEID \"" + text + "\" is not 8 hexadecimal digits");
  return *id;
}

std::string Address(pugi::xml_node node) {
  std::string text = Value(node);
  in_addr parsed{};
  // With AF_INET only dotted IPv4 text parses. The text is kept as written, not in its parsed
  // form.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) Refuse(kCodeBadValue, "SENDERIP \"" + text + "\" is no address");
  return text;
}

// SERVICEID and SENDERIP travel only over the network.
bool Network(Transport transport) { return transport == Transport::Network; }

void ReadImageInfo(pugi::xml_node section, Command* command) {
  Children children(section);
  PageSettings& settings = command->settings;
  // Each element's name and accepted value go into settings.values in the order they are read, so
  // the order of these calls fixes the order of the stored values.
  auto keep = [&](pugi::xml_node node, std::string value) { settings.values.emplace_back(node.name(), value); };
  pugi::xml_node node = children.Required(keys::KEY_IMAGEFORMAT);
  if (Value(node) != "MMR") Refuse(kCodeBadValue, "IMAGEFORMAT \"" + Value(node) + "\": the device takes MMR");
  keep(node, "MMR");
  node = children.Required(keys::KEY_ORIENTATION);
  keep(node, Keyword(node, CodedField::Orient));
  node = children.Required(keys::KEY_SETPAGESIZE);
  keep(node, Keyword(node, CodedField::Paper));
  node = children.Required(keys::KEY_XSIZE);
  settings.width = Integer(node, 1, 32767);
  keep(node, std::to_string(settings.width));
  node = children.Required(keys::KEY_YSIZE);
  settings.height = Integer(node, 1, 32767);
  keep(node, std::to_string(settings.height));
  node = children.Required(keys::KEY_XRESOLUTION);
  settings.resolution = Integer(node, 1, 9600);
  keep(node, std::to_string(settings.resolution));
  node = children.Required(keys::KEY_YRESOLUTION);
  // Only one resolution is kept, so YRESOLUTION must equal XRESOLUTION. Its copy in values repeats
  // that same number.
  if (Integer(node, 1, 9600) != settings.resolution) Refuse(kCodeBadValue, "XRESOLUTION and YRESOLUTION differ");
  keep(node, std::to_string(settings.resolution));
  node = children.Required(keys::KEY_ANGLE);
  settings.angle = Integer(node, 0, 270);
  // Integer allows 0 to 270, and this step narrows that to 0, 90, 180 or 270. For example, 45
  // passes Integer but is refused here.
  if (settings.angle % 90 != 0) Refuse(kCodeBadValue, "ANGLE " + std::to_string(settings.angle));
  keep(node, std::to_string(settings.angle));
  children.End();
  // The product is formed in 64 bits and is checked only after End, so a malformed section is
  // reported before an oversized page.
  if (static_cast<std::uint64_t>(settings.width) * static_cast<std::uint64_t>(settings.height) > kMaxPagePixels)
    Refuse(kCodeBadValue, "a page larger than the device takes");
}

void ReadOutputInfo(pugi::xml_node section, Command* command) {
  Children children(section);
  auto& values = command->settings.values;
  // Reads the next required element, checks it against the field's keywords, records it and
  // returns the value so that callers can branch on it.
  auto keyword = [&](int key, CodedField field) {
    pugi::xml_node node = children.Required(key);
    std::string value = Keyword(node, field);
    values.emplace_back(node.name(), value);
    return value;
  };
  keyword(keys::KEY_PAPERSOURCE, CodedField::Casset);
  keyword(keys::KEY_OUTBIN, CodedField::Outbin);
  keyword(keys::KEY_PAPERTYPE, CodedField::PaperType);
  keyword(keys::KEY_ECNOMODE, CodedField::TonerSaving);
  keyword(keys::KEY_OUTPUTORDER, CodedField::OutputOder);
  keyword(keys::KEY_STACK, CodedField::Stack);
  // A finishing detail comes exactly when its setting is on.
  if (keyword(keys::KEY_DUPLEX, CodedField::Duplex) != "OFF") keyword(keys::KEY_BINDING, CodedField::DuplexBinding);
  // Either QTY or COPIES may fill this spot, and QTY is tried first. The count, from 1 to 9999, is
  // stored under whichever name appeared.
  pugi::xml_node copies = children.Optional(keys::KEY_QTY);
  if (!copies) copies = children.Required(keys::KEY_COPIES);
  values.emplace_back(copies.name(), std::to_string(Integer(copies, 1, 9999)));
  // When PUNCH is OFF, a PUNCHHOLES element left in the document stands at the cursor. The
  // following STAPLE request then refuses it with "found PUNCHHOLES".
  if (keyword(keys::KEY_PUNCH, CodedField::Punch) != "OFF") keyword(keys::KEY_PUNCHHOLES, CodedField::PunchHoles);
  if (keyword(keys::KEY_STAPLE, CodedField::Staple) != "OFF") keyword(keys::KEY_STAPLEPOINT, CodedField::StaplePoint);
  children.End();
}

// What JOBINFO holds depends on the command. Create takes a job name and a computer that may be
// empty. GetStatus takes a service id, which is required over the network and optional otherwise.
// Add and End take the service id over the network and a page number from 0 to 99999. SENDERIP
// follows these, over the network, for every command but GetStatus. Only Create and Add carry the
// IMAGEINFO and OUTPUTINFO sections.
void ReadPrint(pugi::xml_node print, CommandName name, Transport transport, Command* command) {
  Children sections(print);
  Children jobInfo(sections.Required(keys::KEY_JOBINFO));
  if (name == CommandName::Create) {
    command->jobName = Text(jobInfo.Required(keys::KEY_JOBNAME), false);
    command->computer = Text(jobInfo.Required(keys::KEY_OUTPUTPC), true);
  } else if (name == CommandName::GetStatus) {
    // Over the port an absent SERVICEID leaves serviceId at the default that ReadCommand reset it
    // to.
    if (pugi::xml_node id = Network(transport) ? jobInfo.Required(keys::KEY_SERVICEID) : jobInfo.Optional(keys::KEY_SERVICEID))
      command->serviceId = ServiceId(id);
  } else {
    if (Network(transport)) command->serviceId = ServiceId(jobInfo.Required(keys::KEY_SERVICEID));
    command->pageNumber = Integer(jobInfo.Required(keys::KEY_PAGENUMBER), 0, 99999);
  }
  if (name != CommandName::GetStatus && Network(transport))
    command->senderIp = Address(jobInfo.Required(keys::KEY_SENDERIP));
  jobInfo.End();
  if (name == CommandName::Create || name == CommandName::Add) {
    ReadImageInfo(sections.Required(keys::KEY_IMAGEINFO), command);
    ReadOutputInfo(sections.Required(keys::KEY_OUTPUTINFO), command);
  }
  sections.End();
}

// Only network commands reach this reader, so SENDERIP is always required. The file size must be
// from 1 to 1,000,000.
void ReadFax(pugi::xml_node fax, Command* command) {
  Children sections(fax);
  Children jobInfo(sections.Required(keys::KEY_JOBINFO));
  command->jobName = Text(jobInfo.Required(keys::KEY_JOBNAME), false);
  command->computer = Text(jobInfo.Required(keys::KEY_OUTPUTPC), true);
  command->senderIp = Address(jobInfo.Required(keys::KEY_SENDERIP));
  jobInfo.End();
  Children condition(sections.Required(keys::KEY_CONDITION));
  command->fileSizeKb = Integer(condition.Required(keys::KEY_FILESIZE), 1, 1'000'000);
  condition.End();
  sections.End();
}

// "faxauto" = "1" with "userno", "password", "item" and, unless the item is
// "tmp", "txdoc"; or "faxauto" = "0" alone.
void ReadFaxParams(const std::vector<const FormPart*>& params, Command* command) {
  // Every form part is copied into faxParams before any check runs, so a refused command still
  // holds the parts it was given.
  auto& kept = command->faxParams;
  for (const FormPart* part : params) kept.emplace_back(part->name, part->data);
  // Finds the first part of a name. Duplicates are caught by the counts. For example, faxauto 1
  // with item tmp expects four names, so a fifth part refuses at the count check. A duplicated
  // userno that takes the place of a missing password passes the count but fails the name loop.
  auto value = [&](std::string_view name) -> const std::string* {
    for (auto& [key, text] : kept) {
      if (key == name) return &text;
    }
    return nullptr;
  };
  std::vector<std::string_view> expected{Name(keys::KEY_FAXAUTO)};
  const std::string* automatic = value(Name(keys::KEY_FAXAUTO));
  // An absent faxauto and any value other than "0" or "1" are both refused before either branch is
  // chosen.
  if (!automatic || (*automatic != "0" && *automatic != "1")) Refuse(kCodeBadTree, "CREATE FAX without faxauto 0 or 1");
  if (*automatic == "1") {
    expected.insert(expected.end(), {Name(keys::KEY_USERNO), Name(keys::KEY_FAXPASSWORD), Name(keys::KEY_ITEM)});
    const std::string* item = value(Name(keys::KEY_ITEM));
    auto items = pagestream::CodeTableOf(CodedField::FaxItem).keywords;
    if (!item || std::find(items.begin(), items.end(), *item) == items.end())
      Refuse(kCodeBadValue, "the fax item is missing or no keyword");
    if (*item != "tmp") {
      expected.push_back(Name(keys::KEY_TXDOC));
      const std::string* list = value(Name(keys::KEY_TXDOC));
      // Only a txdoc that is present is checked here. An absent one is refused by the name loop
      // below.
      if (list && *list != "0" && *list != "1") Refuse(kCodeBadValue, "txdoc \"" + *list + "\"");
    }
  }
  if (kept.size() != expected.size())
    Refuse(kCodeBadTree, "CREATE FAX carries " + std::to_string(kept.size()) + " fax parameters, not " +
                             std::to_string(expected.size()));
  for (std::string_view name : expected) {
    if (!value(name)) Refuse(kCodeBadTree, "CREATE FAX lacks the parameter " + std::string(name));
  }
}

// COMMAND and TYPE must be the first two children, and only the listed verb and type pairs,
// spelled exactly, are accepted. The name and recognized are set before PARAM is read, so a
// refusal from a later check still leaves them in the command.
CommandName ReadJob(pugi::xml_node root, Transport transport, Command* command) {
  Children children(root);
  std::string verb = Value(children.Required(keys::KEY_COMMAND));
  std::string type = Value(children.Required(keys::KEY_TYPE));
  // This is left unset only on the path where Refuse throws.
  CommandName name;
  if (verb == "GETSTATUS" && type == "PRINT") name = CommandName::GetStatus;
  else if (verb == "CREATE" && type == "PRINT") name = CommandName::Create;
  else if (verb == "ADD" && type == "PRINT") name = CommandName::Add;
  else if (verb == "END" && type == "PRINT") name = CommandName::End;
  else if (verb == "CREATE" && type == "FAX/STRAGE") name = CommandName::CreateFax;
  else Refuse(kCodeUnknownCommand, "unknown command " + verb + " of type " + type);
  if (name == CommandName::CreateFax && !Network(transport)) Refuse(kCodeUnknownCommand, "no fax over the port");
  command->name = name;
  command->recognized = true;
  // PARAM must be the last child of the root, because End runs right after it. param.End then
  // refuses anything after the PRINT or FAX section.
  Children param(children.Required(keys::KEY_PARAM));
  children.End();
  if (name == CommandName::CreateFax) {
    ReadFax(param.Required(keys::KEY_FAX), command);
  } else {
    ReadPrint(param.Required(keys::KEY_PRINT), name, transport, command);
  }
  param.End();
  return name;
}

}  // namespace

// Values outside the listed cases give "*".
std::string_view TargetOf(CommandName name) {
  switch (name) {
    case CommandName::GetStatus: return "GETSTATUS";
    case CommandName::Create: return "CREATE";
    case CommandName::Add: return "ADD";
    case CommandName::End: return "END";
    case CommandName::CreateFax: return "FAX";
    case CommandName::GetUserId: return "GETUSERID";
  }
  return "*";
}

// The fax creation command answers under the name CREATE, although its target is FAX.
std::string_view AnswerNameOf(CommandName name) {
  return name == CommandName::CreateFax ? "CREATE" : TargetOf(name);
}

// The digits may be upper or lower case, with no "0x" prefix and no sign. Eight hexadecimal digits
// always fit in 32 bits, so "00A1B2C3" gives 0x00A1B2C3.
std::optional<std::uint32_t> ReadServiceId(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The command is reset first, and the fields read before a refusal are left in place. An empty
// Refusal means success. The root's mode attribute must be "2" for the job element and "1" for
// SERVER. An absent attribute reads as an empty string and is refused.
Refusal ReadCommand(std::string_view document, const std::vector<const FormPart*>& params, Transport transport,
                    Command* command) {
  *command = Command();
  try {
    pugi::xml_document xml;
    // The buffer is always read as UTF-8, whatever its XML declaration says.
    pugi::xml_parse_result parsed = xml.load_buffer(document.data(), document.size(), pugi::parse_default,
                                                    pugi::encoding_utf8);
    if (!parsed) Refuse(kCodeBadDocument, std::string("the command is not XML: ") + parsed.description());
    pugi::xml_node root = xml.document_element();
    if (!root) Refuse(kCodeBadDocument, "the command document has no element");
    std::string mode = root.attribute("mode").value();
    if (Name(keys::KEY_JOB) == root.name()) {
      if (mode != "2") Refuse(kCodeBadTree, "a job command in mode \"" + mode + "\"");
      ReadJob(root, transport, command);
    } else if (std::string_view("SERVER") == root.name()) {
      if (mode != "1") Refuse(kCodeBadTree, "a server query in mode \"" + mode + "\"");
      Children children(root);
      // The SERVER query holds a single COMMAND child, and its only accepted value is GETUSERID.
      if (Value(children.Required(keys::KEY_COMMAND)) != "GETUSERID") Refuse(kCodeUnknownCommand, "unknown query");
      command->name = CommandName::GetUserId;
      command->recognized = true;
      children.End();
    } else {
      Refuse(kCodeBadTree, std::string("unknown root element ") + root.name());
    }
    // Parameters are checked only after the whole tree has passed. For any command other than fax
    // creation, a non-empty list refuses and names the first part.
    if (command->name == CommandName::CreateFax) {
      ReadFaxParams(params, command);
    } else if (!params.empty()) {
      Refuse(kCodeBadTree, "parameter \"" + params.front()->name + "\" with " + std::string(TargetOf(command->name)));
    }
  } catch (const Refused& refused) {
    return {refused.code, refused.reason};
  }
  return {};
}

}  // namespace k460::device
