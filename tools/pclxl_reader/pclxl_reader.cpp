// The parser: text mode (Universal Exit Language and PJL lines) until the
// language switch, then the stream header, then the binary binding until a
// Universal Exit Language sequence brings it back to text mode.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "tools/pclxl_reader/pclxl_reader.h"

namespace k460::pclxl {
namespace {

// The Universal Exit Language sequence is nine bytes long and is recognised in both modes. Binary
// mode leaves it unread so that text mode emits it.
constexpr std::string_view kUel = "\x1B%-12345X";
constexpr std::string_view kStreamClass = "HP-PCL XL";

// These tags are neither data types nor operators: an attribute identifier of one byte (0xF8) or
// two bytes (0xF9), and embedded data with a four-byte (0xFA) or one-byte (0xFB) length.
enum TagByte : std::uint8_t {
  kAttrUByte = 0xF8,
  kAttrUInt16 = 0xF9,
  kDataLength = 0xFA,
  kDataLengthByte = 0xFB,
};

// NUL, tab, line feed, vertical tab, form feed, carriage return and space are passed over between
// items in both modes.
bool IsWhitespace(std::uint8_t b) {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0B || b == 0x0C || b == 0x0D || b == 0x20;
}

// Size of one element, or 0 for a byte that is no data type of class 2.0.
std::size_t ElementSize(std::uint8_t tag) {
  if (DataTypeName(static_cast<DataType>(tag)).empty()) return 0;
  // The low three bits give the element type. For example, 0xD3 (SInt16XY) has 3 there, so each
  // element is 2 bytes.
  switch (tag & 0x07) {
    case 0: return 1;              // ubyte
    case 1: case 3: return 2;      // uint16, sint16
    case 2: case 4: case 5: return 4;  // uint32, sint32, real32
  }
  return 0;
}

// How many elements a tag carries: 1, 2, 4, or 0 for an array.
std::size_t ElementCount(std::uint8_t tag) {
  // The upper five bits choose scalar (0xC0), array (0xC8), pair (0xD0) or box (0xE0). An array's
  // count is read from the stream instead.
  switch (tag & 0xF8) {
    case 0xC0: return 1;
    case 0xC8: return 0;
    case 0xD0: return 2;
    case 0xE0: return 4;
  }
  return 0;
}

std::uint32_t ReadLE(const std::uint8_t* p, std::size_t size) {
  std::uint32_t v = 0;
  // Builds the number from the last byte down, so the first byte is the lowest: 0x58 0x02 reads as
  // 0x0258 = 600.
  for (std::size_t i = size; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

double Decode(std::uint8_t tag, const std::uint8_t* p) {
  std::uint32_t raw = ReadLE(p, ElementSize(tag));
  // Signed types are sign-extended by casting through the narrow type, and real32 reinterprets the
  // integer's bits as a float. Unsigned values are returned as read.
  switch (tag & 0x07) {
    case 3: return static_cast<std::int16_t>(raw);
    case 4: return static_cast<std::int32_t>(raw);
    case 5: {
      float f;
      std::memcpy(&f, &raw, sizeof f);
      return f;
    }
  }
  return raw;
}

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", v);
  return text;
}

}  // namespace

// Positions are offsets in the whole job; the buffer holds the bytes from
// base_ on that are not read yet. A step that needs bytes beyond the buffer
// waits for the next piece (More) unless the job has ended, when it fails
// as a truncated job does.
class JobReader::Parser {
 public:
  explicit Parser(std::function<void(Item)> onItem) : onItem_(std::move(onItem)) {}

  // After the steps run, the consumed bytes are dropped and base_ moves to pos_. The buffer then
  // keeps only the unread tail, and none of the embedded data bytes that were passed over.
  bool Feed(std::string_view bytes) {
    if (error_) return false;
    buffer_.append(bytes);
    Run();
    buffer_.erase(0, pos_ - base_);
    base_ = pos_;
    return !error_;
  }

  bool Finish() {
    if (error_) return false;
    // With ended_ set, Waiting turns false, so every step that lacks bytes fails as truncated
    // instead of returning More.
    ended_ = true;
    Run();
    // Data still left to skip means the declared length ran past the input. For example, 100 bytes
    // declared with 40 present gives "100 data bytes, 40 left".
    if (!error_ && skipData_ > 0) {
      Fail(ErrorKind::DataPastEnd, dataStart_,
           std::to_string(dataLength_) + " data bytes, " + std::to_string(dataLength_ - skipData_) + " left");
    }
    // A job that ends in binary mode must not leave a value or attributes without their operator.
    if (!error_ && mode_ == Mode::Binary) CheckNothingPending(pos_);
    // The last operator may still be held, waiting for possible data, and is emitted here.
    Release();
    return !error_;
  }

  const std::optional<ParseError>& Error() const { return error_; }

 private:
  enum class Mode { Text, Binary };
  enum class Step { Go, More, Stop };

  // The loop ends only when a step returns More or Stop, or when an error has been set.
  void Run() {
    Step step = Step::Go;
    while (step == Step::Go && !error_) step = mode_ == Mode::Text ? TextStep() : BinaryStep();
  }

  // ---- The buffer ------------------------------------------------------------
  std::size_t Left() const { return base_ + buffer_.size() - pos_; }
  // Positions are job offsets; callers keep at within [base_, base_ + buffer_.size()).
  std::uint8_t ByteAt(std::size_t at) const { return static_cast<std::uint8_t>(buffer_[at - base_]); }
  const std::uint8_t* Ptr(std::size_t at) const { return reinterpret_cast<const std::uint8_t*>(buffer_.data()) + (at - base_); }
  std::string_view Text(std::size_t at, std::size_t n) const {
    std::string_view all(buffer_);
    // A start past the buffer gives an empty view, and substr cuts at the buffer's end. At
    // therefore fails on a pattern that is not yet fully buffered instead of reading past the
    // buffer.
    return at - base_ >= all.size() ? std::string_view() : all.substr(at - base_, n);
  }
  bool At(std::string_view s, std::size_t at) const { return Text(at, s.size()) == s; }
  std::size_t FindLineEnd(std::size_t from) const {
    // Searches the unread buffer and turns the found index back into a job offset; npos stays
    // npos.
    std::size_t end = std::string_view(buffer_).find('\n', from - base_);
    return end == std::string_view::npos ? end : base_ + end;
  }
  // Fewer than n bytes are there yet, and more may come.
  bool Waiting(std::size_t n) const { return Left() < n && !ended_; }

  void Emit(Item item) { onItem_(std::move(item)); }
  // An operator waits for the embedded data that may follow it.
  void Release() {
    // An operator is held back until it is known whether embedded data follows, so its data fields
    // can be filled in before it is handed over.
    if (held_) Emit(std::move(*held_));
    held_.reset();
  }

  Step Fail(ErrorKind kind, std::size_t offset, std::string message) {
    // The held operator goes out first, so every item read before the error is emitted.
    Release();
    error_ = ParseError{kind, offset, std::move(message)};
    return Step::Stop;
  }

  bool StartsWithHeader(std::size_t at) const {
    // The binding byte is read only when it is buffered. A header starts with the binding byte, a
    // space and the stream class.
    char binding = Left() > at - pos_ ? static_cast<char>(ByteAt(at)) : 0;
    return (binding == ')' || binding == '(' || binding == '\'') && At(" ", at + 1) && At(kStreamClass, at + 2);
  }
  // Binding byte, space and "HP-PCL XL": 2 + 9 = 11 bytes.
  static constexpr std::size_t kHeaderStart = 2 + kStreamClass.size();

  // ---- Text mode -----------------------------------------------------------
  Step TextStep() {
    // Text mode waits for 11 bytes (the longer of the UEL and the header start) unless the job has
    // ended, so each comparison below sees whole patterns.
    if (Waiting(std::max(kUel.size(), kHeaderStart))) return Step::More;
    // Right after an ENTER LANGUAGE line, the header must start at the very next byte, since
    // whitespace is not skipped first. A job that ends with nothing left fails here.
    if (headerDue_) {
      headerDue_ = false;
      if (!StartsWithHeader(pos_))
        return Fail(ErrorKind::BadHeader, pos_, "no PCL XL stream header after the language switch");
      return ReadHeader();
    }
    if (Left() == 0) return Step::More;
    if (At(kUel, pos_)) {
      Emit(UniversalExit{pos_});
      pos_ += kUel.size();
      return Step::Go;
    }
    if (IsWhitespace(ByteAt(pos_))) {
      ++pos_;
      return Step::Go;
    }
    // "@PJL" is tested before the header; any other byte fails.
    if (At("@PJL", pos_)) return ReadPjlLine();
    if (StartsWithHeader(pos_)) return ReadHeader();
    return Fail(ErrorKind::UnexpectedText, pos_, "byte " + Hex(ByteAt(pos_)) + " outside a PJL line");
  }

  Step ReadPjlLine() {
    std::size_t start = pos_;
    std::size_t end = FindLineEnd(pos_);
    // A PJL line is emitted only when whole: without a line feed it waits for more bytes, and at
    // the end of the job the rest of the input counts as the line.
    if (end == std::string_view::npos && !ended_) return Step::More;
    std::size_t stop = end == std::string_view::npos ? base_ + buffer_.size() : end;
    std::string_view line = Text(start, stop - start);
    // A CR before the LF is dropped from the text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool enter = IsEnterPclXl(line);
    Emit(PjlLine{std::string(line), start});
    pos_ = end == std::string_view::npos ? stop : end + 1;
    // Only a line that switches to PCL XL makes the next step require the header.
    headerDue_ = enter;
    return Step::Go;
  }

  static bool IsEnterPclXl(std::string_view line) {
    std::string squeezed;
    for (char c : line) {
      // Spaces and tabs are removed and letters are uppercased, so "@PJL ENTER LANGUAGE = pclxl"
      // matches.
      if (c != ' ' && c != '\t') squeezed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return squeezed == "@PJLENTERLANGUAGE=PCLXL";
  }

  // ---- Stream header -------------------------------------------------------
  Step ReadHeader() {
    std::size_t start = pos_;
    StreamHeader header;
    header.offset = start;
    header.binding = static_cast<char>(ByteAt(start));
    // Only the binary binding with the low byte first is read; '(' and the quote binding are
    // refused.
    if (header.binding != ')') {
      return Fail(ErrorKind::UnsupportedBinding, start,
                  std::string("binding '") + header.binding + "' (only ')', binary low byte first, is read)");
    }
    std::size_t end = FindLineEnd(start);
    if (end == std::string_view::npos) {
      if (!ended_) return Step::More;
      return Fail(ErrorKind::BadHeader, start, "stream header without line end");
    }
    // Takes the text after the binding and space, up to the LF. For ") HP-PCL XL;2;0;note" this is
    // "HP-PCL XL;2;0;note", giving class 2, revision 0 and comment "note".
    std::string_view line = Text(start + 2, end - start - 2);
    // "HP-PCL XL;<class>;<revision>;<comment>"
    std::size_t semi1 = line.find(';');
    // Without a second ';' there is no class field, and the header fails.
    std::size_t semi2 = semi1 == std::string_view::npos ? semi1 : line.find(';', semi1 + 1);
    if (semi2 == std::string_view::npos) return Fail(ErrorKind::BadHeader, start, "stream header without class");
    std::size_t semi3 = line.find(';', semi2 + 1);
    header.streamClass = std::string(line.substr(0, semi1));
    if (!ReadNumber(line.substr(semi1 + 1, semi2 - semi1 - 1), header.protocolClass) ||
        !ReadNumber(line.substr(semi2 + 1, semi3 == std::string_view::npos ? semi3 : semi3 - semi2 - 1),
                    header.revision)) {
      return Fail(ErrorKind::BadHeader, start, "protocol class or revision is not a number");
    }
    if (semi3 != std::string_view::npos) header.comment = std::string(line.substr(semi3 + 1));
    Emit(std::move(header));
    pos_ = end + 1;
    // The binary part starts right after the header's LF.
    mode_ = Mode::Binary;
    return Step::Go;
  }

  static bool ReadNumber(std::string_view digits, unsigned& out) {
    // Allowing at most nine digits keeps the result below 10^9, which fits in a 32-bit unsigned.
    if (digits.empty() || digits.size() > 9) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
  }

  // ---- Binary binding ------------------------------------------------------
  Step BinaryStep() {
    // Pending embedded data is consumed before any tag is looked at, because its bytes may look
    // like tags.
    if (skipData_ > 0) return SkipData();
    if (Left() == 0) return Step::More;
    std::uint8_t b = ByteAt(pos_);
    if (IsWhitespace(b)) {
      ++pos_;
      return Step::Go;
    }
    // An ESC that does not begin the UEL falls through to the tag checks.
    if (b == 0x1B) {
      if (Waiting(kUel.size())) return Step::More;
      if (At(kUel, pos_)) {  // text mode takes the sequence
        // Switching back requires that no value or attributes are pending. The held operator is
        // released, and pos_ stays on the UEL so that text mode emits it.
        if (!CheckNothingPending(pos_)) return Step::Stop;
        Release();
        mode_ = Mode::Text;
        return Step::Go;
      }
    }
    // Data types are tested before the attribute, data and operator tags.
    if (ElementSize(b)) return ReadValue();
    if (b == kAttrUByte || b == kAttrUInt16) return ReadAttribute();
    if (b == kDataLength || b == kDataLengthByte) return ReadData();
    if (!OperatorName(b).empty()) return ReadOperator();
    return Fail(ErrorKind::UnknownTag, pos_, "unknown tag " + Hex(b));
  }

  bool CheckNothingPending(std::size_t at) {
    // The error is reported at the offset of the value or of the first attribute, not at `at`.
    if (pendingValue_) {
      Fail(ErrorKind::ValueWithoutAttribute, pendingValue_->offset, "value without attribute at the end");
      return false;
    }
    if (!pendingAttributes_.empty()) {
      Fail(ErrorKind::AttributesWithoutOperator, pendingAttributes_.front().offset,
           "attributes without operator before byte " + std::to_string(at));
      return false;
    }
    return true;
  }

  Step ReadValue() {
    std::size_t start = pos_;
    std::uint8_t tag = ByteAt(pos_);
    // Values must alternate with attribute identifiers, so a second value in a row fails at the
    // offset of the first one.
    if (pendingValue_) {
      return Fail(ErrorKind::ValueWithoutAttribute, pendingValue_->offset, "value not followed by an attribute");
    }
    std::size_t size = ElementSize(tag);
    std::size_t count = ElementCount(tag);
    std::size_t at = start + 1;  // the elements, after the tag and an array's length
    // An array is laid out as the tag, a length tag (ubyte or uint16), the length, then the
    // elements. For example, C8 C0 05 followed by five bytes is a ubyte array of 5 with a 3-byte
    // header.
    if (count == 0) {  // array: the element count is a ubyte or uint16 value
      if (Waiting(2)) return Step::More;
      if (Left() < 2) return Fail(ErrorKind::TruncatedValue, start, "array without length");
      std::uint8_t lengthTag = ByteAt(start + 1);
      if (lengthTag != static_cast<std::uint8_t>(DataType::UByte) &&
          lengthTag != static_cast<std::uint8_t>(DataType::UInt16)) {
        return Fail(ErrorKind::BadArrayLength, start + 1, "array length tagged " + Hex(lengthTag));
      }
      std::size_t lengthSize = ElementSize(lengthTag);
      if (Waiting(2 + lengthSize)) return Step::More;
      if (Left() < 2 + lengthSize) return Fail(ErrorKind::TruncatedValue, start, "array length cut short");
      count = ReadLE(Ptr(start + 2), lengthSize);
      at = start + 2 + lengthSize;
    }
    const std::size_t header = at - start;
    if (Waiting(header + count * size)) return Step::More;
    // Before the job ends, Waiting above returns More whenever bytes are short, so this failure is
    // reached only at the end. Dividing avoids multiplying by the count again.
    if ((Left() - header) / size < count) {
      return Fail(ErrorKind::TruncatedValue, start, std::string(DataTypeName(static_cast<DataType>(tag))) + " cut short");
    }
    // The value stays pending until an attribute identifier claims it.
    Value value{static_cast<DataType>(tag), {}, start};
    value.numbers.reserve(count);
    for (std::size_t i = 0; i < count; ++i, at += size) value.numbers.push_back(Decode(tag, Ptr(at)));
    pos_ = at;
    pendingValue_ = std::move(value);
    return Step::Go;
  }

  Step ReadAttribute() {
    std::size_t start = pos_;
    // 0xF8 carries a one-byte identifier and 0xF9 a two-byte one.
    std::size_t idSize = ByteAt(pos_) == kAttrUByte ? 1 : 2;
    if (Waiting(1 + idSize)) return Step::More;
    if (Left() < 1 + idSize) return Fail(ErrorKind::TruncatedValue, start, "attribute identifier cut short");
    auto id = static_cast<std::uint16_t>(ReadLE(Ptr(pos_ + 1), idSize));
    // Each attribute takes the one value in front of it, and its identifier must be defined by
    // class 2.0.
    if (!pendingValue_) return Fail(ErrorKind::AttributeWithoutValue, start, "attribute " + Hex(id) + " without value");
    if (AttributeName(id).empty()) return Fail(ErrorKind::UnknownAttribute, start, "unknown attribute " + Hex(id));
    pendingAttributes_.push_back(Attribute{id, std::move(*pendingValue_), start});
    pendingValue_.reset();
    pos_ += 1 + idSize;
    return Step::Go;
  }

  Step ReadOperator() {
    if (pendingValue_) {
      return Fail(ErrorKind::ValueWithoutAttribute, pendingValue_->offset, "value not followed by an attribute");
    }
    // The previous operator had no data, so it is emitted before this one is held, keeping the
    // items in stream order.
    Release();
    Operator op;
    op.code = ByteAt(pos_);
    op.offset = pos_;
    // The attributes read since the last operator belong to this one; the vector is cleared after
    // the move so that it starts empty again.
    op.attributes = std::move(pendingAttributes_);
    pendingAttributes_.clear();
    held_ = std::move(op);
    ++pos_;
    return Step::Go;
  }

  // The data's bytes are passed over as they come; only its place is kept.
  Step ReadData() {
    std::size_t start = pos_;
    // 0xFA is followed by a four-byte length, 0xFB by a one-byte length.
    std::size_t lengthSize = ByteAt(pos_) == kDataLength ? 4 : 1;
    // Data must directly follow an operator: one must be held, with no value or attribute after
    // it. DataDone releases the operator, so a second data block in a row fails here.
    if (!held_ || pendingValue_ || !pendingAttributes_.empty()) {
      return Fail(ErrorKind::DataWithoutOperator, start, "embedded data that follows no operator");
    }
    if (Waiting(1 + lengthSize)) return Step::More;
    if (Left() < 1 + lengthSize) return Fail(ErrorKind::TruncatedValue, start, "data length cut short");
    dataLength_ = ReadLE(Ptr(pos_ + 1), lengthSize);
    dataStart_ = start;
    pos_ += 1 + lengthSize;
    skipData_ = dataLength_;
    // Zero-length data completes at once, because BinaryStep calls SkipData only while skipData_
    // is above 0.
    if (skipData_ == 0) return DataDone();
    return Step::Go;
  }

  Step SkipData() {
    // Takes only what is buffered. Feed drops those bytes afterwards, so large data never piles up
    // in the buffer.
    const std::size_t n = std::min<std::size_t>(skipData_, Left());
    pos_ += n;
    skipData_ -= n;
    if (skipData_ > 0) return Step::More;
    return DataDone();
  }

  Step DataDone() {
    held_->hasData = true;
    held_->dataLength = dataLength_;
    // pos_ is just past the data, so subtracting the length gives the first data byte. For
    // example, FB 03 at offset 100 puts the data at 102 to 104 and pos_ at 105, so the offset is
    // 102.
    held_->dataOffset = pos_ - dataLength_;
    Release();
    return Step::Go;
  }

  std::function<void(Item)> onItem_;
  std::string buffer_;
  std::size_t base_ = 0;  // offset of buffer_[0] in the job
  // Job offset of the next byte to read; it never falls below base_.
  std::size_t pos_ = 0;
  bool ended_ = false;
  Mode mode_ = Mode::Text;
  bool headerDue_ = false;  // a language switch was read
  std::optional<ParseError> error_;
  // A value that has been read but not yet claimed by an attribute.
  std::optional<Value> pendingValue_;
  // Attributes waiting for their operator.
  std::vector<Attribute> pendingAttributes_;
  // The last operator, held until it is known whether data follows it.
  std::optional<Operator> held_;
  // Length of the data under way, kept for DataDone and for the message in Finish.
  std::uint32_t dataLength_ = 0;
  std::size_t dataStart_ = 0;
  // Bytes of the data not yet passed over.
  std::size_t skipData_ = 0;
};

JobReader::JobReader(std::function<void(Item)> onItem) : parser_(std::make_unique<Parser>(std::move(onItem))) {}
JobReader::~JobReader() = default;
bool JobReader::Feed(std::string_view bytes) { return parser_->Feed(bytes); }
bool JobReader::Finish() { return parser_->Finish(); }
const std::optional<ParseError>& JobReader::Error() const { return parser_->Error(); }

Job ParseJob(std::string_view bytes) {
  Job job;
  JobReader reader([&job](Item item) { job.items.push_back(std::move(item)); });
  // The whole input goes in as one piece, then the end. Items reach job.items in order through the
  // callback, including those read before an error.
  reader.Feed(bytes);
  reader.Finish();
  job.error = reader.Error();
  return job;
}

}  // namespace k460::pclxl
