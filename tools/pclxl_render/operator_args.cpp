// Reading an operator's attributes with the protocol's checks.
#include "tools/pclxl_render/operator_args.h"

#include <cmath>

#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

using pclxl::DataType;

// A data type counts as a scalar when its code lies in 0xC0..0xC5, and the three helpers below
// test the array, pair and box ranges the same way, so each accepts any element type.
bool IsScalar(DataType t) { return static_cast<unsigned>(t) >= 0xC0 && static_cast<unsigned>(t) <= 0xC5; }
bool IsArray(DataType t) { return static_cast<unsigned>(t) >= 0xC8 && static_cast<unsigned>(t) <= 0xCD; }
bool IsPair(DataType t) { return static_cast<unsigned>(t) >= 0xD0 && static_cast<unsigned>(t) <= 0xD5; }
bool IsBox(DataType t) { return static_cast<unsigned>(t) >= 0xE0 && static_cast<unsigned>(t) <= 0xE5; }

// Only the four form strings that Take is called with are checked; any other form passes every
// type.
bool FormMatches(std::string_view form, DataType t) {
  if (form == "a number") return IsScalar(t);
  if (form == "a pair") return IsPair(t);
  if (form == "a box") return IsBox(t);
  if (form == "an array") return IsArray(t);
  return true;
}

}  // namespace

// Unknown identifiers read as "attribute" followed by the decimal number.
std::string AttrName(std::uint16_t id) {
  std::string_view name = pclxl::AttributeName(id);
  return name.empty() ? "attribute " + std::to_string(id) : std::string(name);
}

// There is one taken flag per attribute, in the operator's order, and all stay false until a
// reader or Accept marks them.
OperatorArgs::OperatorArgs(const pclxl::Operator& op, std::string_view job)
    : op_(op), job_(job), taken_(op.attributes.size(), false) {}

const pclxl::Value* OperatorArgs::Find(std::uint16_t id) const {
  for (const auto& a : op_.attributes)
    if (a.id == id) return &a.value;
  return nullptr;
}

bool OperatorArgs::Has(std::uint16_t id) const { return Find(id) != nullptr; }

std::optional<pclxl::DataType> OperatorArgs::TypeOf(std::uint16_t id) const {
  const pclxl::Value* v = Find(id);
  if (!v) return std::nullopt;
  return v->type;
}

// Marks only the first attribute with this id, and does so before the type check, so a repeated
// attribute stays untaken and CheckAllTaken reports it; a type mismatch fails naming the expected
// and the actual type.
const pclxl::Value& OperatorArgs::Take(std::uint16_t id, std::string_view form) {
  for (std::size_t i = 0; i < op_.attributes.size(); ++i) {
    if (op_.attributes[i].id != id) continue;
    taken_[i] = true;
    const pclxl::Value& v = op_.attributes[i].value;
    if (!FormMatches(form, v.type)) {
      Fail(XlError::IllegalAttributeDataType, AttrName(id) + " must be " + std::string(form) + ", not " + std::string(pclxl::DataTypeName(v.type)));
    }
    return v;
  }
  Fail(XlError::MissingAttribute, "the attribute " + AttrName(id) + " is missing");
}

double OperatorArgs::Number(std::uint16_t id) { return Take(id, "a number").numbers.at(0); }

std::optional<double> OperatorArgs::OptionalNumber(std::uint16_t id) {
  if (!Has(id)) return std::nullopt;
  return Number(id);
}

PointXY OperatorArgs::XY(std::uint16_t id) {
  const auto& n = Take(id, "a pair").numbers;
  return {n.at(0), n.at(1)};
}

std::optional<PointXY> OperatorArgs::OptionalXY(std::uint16_t id) {
  if (!Has(id)) return std::nullopt;
  return XY(id);
}

BoxValue OperatorArgs::Box(std::uint16_t id) {
  const auto& n = Take(id, "a box").numbers;
  return {n.at(0), n.at(1), n.at(2), n.at(3)};
}

std::vector<double> OperatorArgs::Array(std::uint16_t id) { return Take(id, "an array").numbers; }

std::string OperatorArgs::Text(std::uint16_t id) {
  const pclxl::Value& v = Take(id, "an array");
  if (v.type != DataType::UByteArray) Fail(XlError::IllegalAttributeDataType, AttrName(id) + " must be a ubyte_array");
  std::string text;
  // Each element of the ubyte array becomes one byte of the string, with no character decoding.
  for (double d : v.numbers) text += static_cast<char>(static_cast<unsigned char>(d));
  return text;
}

unsigned OperatorArgs::Enum(std::uint16_t id, unsigned first, unsigned last) {
  double v = Number(id);
  // Rejects fractions and out-of-range values, so 2.5 or -1 fail for 0..3; Take runs again here
  // only to format the value for the message.
  if (v != std::floor(v) || v < first || v > last) {
    Fail(XlError::IllegalAttributeValue, AttrName(id) + " " + pclxl::FormatValue(Take(id, "a number")) + " is outside " + std::to_string(first) +
         ".." + std::to_string(last));
  }
  return static_cast<unsigned>(v);
}

std::optional<unsigned> OperatorArgs::OptionalEnum(std::uint16_t id, unsigned first, unsigned last) {
  if (!Has(id)) return std::nullopt;
  return Enum(id, first, last);
}

// Unlike Take, marks every attribute with this id, duplicates included, and does nothing when it
// is absent.
void OperatorArgs::Accept(std::uint16_t id) {
  for (std::size_t i = 0; i < op_.attributes.size(); ++i)
    if (op_.attributes[i].id == id) taken_[i] = true;
}

std::string_view OperatorArgs::Data() {
  if (!op_.hasData) Fail(XlError::MissingData, "the embedded data is missing");
  dataTaken_ = true;
  // The data is a view into the job text at the operator's offset, so it lives only as long as the
  // job does.
  return job_.substr(op_.dataOffset, op_.dataLength);
}

// Reports the first untaken attribute in the operator's order before any untaken data.
void OperatorArgs::CheckAllTaken() const {
  for (std::size_t i = 0; i < op_.attributes.size(); ++i) {
    if (!taken_[i]) Fail(XlError::IllegalAttribute, "the attribute " + AttrName(op_.attributes[i].id) + " is not rendered");
  }
  if (op_.hasData && !dataTaken_) Fail(XlError::ExtraData, "embedded data (" + std::to_string(op_.dataLength) + " bytes) is not rendered");
}

}  // namespace k460::pclxl_render
