// Statements and expressions of resource scripts.
#include "tools/k460rc/parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/base/utf16.h"
#include "platform/module/resource_directory.h"
#include "tools/k460rc/file_resources.h"
#include "tools/k460rc/text.h"

namespace k460rc {
namespace {

namespace fs = std::filesystem;
namespace rt = k460::resources;

// Only the token's characters are uppercased, so `word` must be given in upper case: "begin"
// matches IsWord(t, "BEGIN"), but IsWord(t, "Begin") never matches anything. Only identifier
// tokens can match.
bool IsWord(const Token& token, std::string_view word) {
  if (token.kind != TokenKind::Identifier || token.text.size() != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(token.text[i])) != word[i]) return false;
  return true;
}

constexpr std::array kMemoryWords = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                     "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
constexpr std::array kTemplateTypes = {"DIALOG",      "DIALOGEX", "MENU",    "MENUEX", "ACCELERATORS",
                                       "VERSIONINFO", "CURSOR",   "TOOLBAR", "DLGINIT"};
struct DataType {
  const char* word;
  std::uint16_t type;
};
constexpr std::array kDataTypes = {DataType{"RCDATA", rt::kTypeRcData}, DataType{"HTML", rt::kTypeHtml},
                                   DataType{"MANIFEST", rt::kTypeManifest}, DataType{"FONT", rt::kTypeFont},
                                   DataType{"MESSAGETABLE", rt::kTypeMessageTable}};

bool IsAnyWord(const Token& token, auto& words) {
  return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return IsWord(token, w); });
}

// A keyword can be neither a macro used in an expression nor a resource name or type, so
// statements cannot be misread as names.
bool IsKeyword(const Token& token) {
  if (IsAnyWord(token, kMemoryWords) || IsAnyWord(token, kTemplateTypes)) return true;
  for (const auto& type : kDataTypes)
    if (IsWord(token, type.word)) return true;
  for (const char* word : {"LANGUAGE", "STRINGTABLE", "BEGIN", "END", "BITMAP", "ICON", "CHARACTERISTICS", "VERSION"})
    if (IsWord(token, word)) return true;
  return false;
}

// A number is shown by its value, so an error reads "found 16" even where the script wrote 0x10.
std::string Describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::End: return "the end of the file";
    case TokenKind::String: return "a string";
    case TokenKind::Number: return std::to_string(token.value);
    default: return "'" + token.text + "'";
  }
}

std::string Upper(const std::string& text) {
  std::string out = text;
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A resource or type name; the lexer has checked it is well-formed UTF-8.
std::u16string NameText(const std::string& name) {
  return k460::utf16::FromUtf8(name, k460::utf16::Utf8Rule::Strict);
}

// Where expressions take their tokens from: the script, or a macro's body.
class TokenStream {
 public:
  virtual ~TokenStream() = default;
  virtual const Token& Peek() = 0;
  virtual Token Next() = 0;
};

class ScriptStream : public TokenStream {
 public:
  explicit ScriptStream(Lexer& lexer) : lexer_(lexer) {}
  const Token& Peek() override { return lexer_.Peek(); }
  Token Next() override { return lexer_.Next(); }

 private:
  Lexer& lexer_;
};

class MacroStream : public TokenStream {
 public:
  // Past its tokens, Peek and Next keep answering `end_`, which carries the location where the
  // macro was used, so a body that runs out mid-expression reports at that place.
  MacroStream(const std::vector<Token>& tokens, SourceLocation end) : tokens_(tokens) { end_.where = end; }
  const Token& Peek() override { return at_ < tokens_.size() ? tokens_[at_] : end_; }
  Token Next() override { return at_ < tokens_.size() ? tokens_[at_++] : end_; }
  bool AtEnd() const { return at_ >= tokens_.size(); }

 private:
  // A reference: the vector must outlive the stream, as the local vector in Expand does.
  const std::vector<Token>& tokens_;
  std::size_t at_ = 0;
  Token end_;
};

// `isLong` marks an L-suffixed number, or any result that involved one; Block writes such values
// in 4 bytes instead of 2.
struct Value {
  std::int64_t number = 0;
  bool isLong = false;
};

class Parser {
 public:
  explicit Parser(const fs::path& script) : lexer_(script), script_(lexer_) {}

  // A script is a sequence of LANGUAGE, STRINGTABLE and resource statements up to end of file. A
  // top-level LANGUAGE sets the language for the resources that follow it. The data files read
  // along the way are appended to the lexer's files as dependencies.
  CompiledScript Run() {
    while (lexer_.Peek().kind != TokenKind::End) {
      const Token& token = lexer_.Peek();
      if (IsWord(token, "LANGUAGE")) {
        lexer_.Next();
        language_ = LanguageClause();
      } else if (IsWord(token, "STRINGTABLE")) {
        StringTable(lexer_.Next());
      } else {
        ResourceStatement();
      }
    }
    CompiledScript result{set_.Finish(), lexer_.files()};
    result.dependencies.insert(result.dependencies.end(), dataFiles_.begin(), dataFiles_.end());
    return result;
  }

 private:
  // ---- Expressions ----------------------------------------------------------
  static bool StartsExpression(const Token& token, const Lexer& lexer) {
    // An identifier starts an expression only if it names a macro, so an undefined identifier is
    // taken as a resource name or type rather than a number.
    if (token.kind == TokenKind::Number) return true;
    if (token.kind == TokenKind::Punct) return token.text == "(" || token.text == "-" || token.text == "~" || token.text == "+";
    return token.kind == TokenKind::Identifier && lexer.FindMacro(token.text);
  }

  static Value Checked(std::int64_t number, bool isLong, const SourceLocation& where) {
    // The limit is inclusive on both sides: 0xFFFFFFFF passes, 0x100000001 does not.
    constexpr std::int64_t kLimit = std::int64_t{1} << 32;
    if (number > kLimit || number < -kLimit) throw CompileError(where, "value out of range");
    return {number, isLong};
  }

  Value Expression(TokenStream& in) { return Binary(in, 0); }

  // Levels, loosest first: | ^ & + - * / %
  Value Binary(TokenStream& in, int level) {
    // Each level parses its operands at the next, tighter level, so operators of one level
    // associate to the left: 10-4-3 is (10-4)-3 = 3, and 1|2*3 is 1|(2*3) = 7. An operator is
    // recognised by its first character only.
    static const std::array<std::string, 5> kLevels = {"|", "^", "&", "+-", "*/%"};
    if (level == static_cast<int>(kLevels.size())) return Unary(in);
    Value left = Binary(in, level + 1);
    while (in.Peek().kind == TokenKind::Punct && kLevels[level].find(in.Peek().text[0]) != std::string::npos) {
      Token op = in.Next();
      Value right = Binary(in, level + 1);
      // 128-bit arithmetic keeps the product of two values near 2^32, such as
      // 0xFFFFFFFF*0xFFFFFFFF (about 2^64), from overflowing before it is checked.
      __int128 a = left.number, b = right.number, r = 0;
      switch (op.text[0]) {
        case '|': r = a | b; break;
        case '^': r = a ^ b; break;
        case '&': r = a & b; break;
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        case '/':
        case '%':
          if (b == 0) throw CompileError(op.where, "division by zero");
          // Division truncates toward zero: -7/2 is -3 and -7%2 is -1.
          r = op.text[0] == '/' ? a / b : a % b;
          break;
      }
      // The 2^40 check makes the cast to 64 bits exact; Checked then applies the tighter 2^32
      // limit.
      if (r > (__int128{1} << 40) || r < -(__int128{1} << 40)) throw CompileError(op.where, "value out of range");
      left = Checked(static_cast<std::int64_t>(r), left.isLong || right.isLong, op.where);
    }
    return left;
  }

  // Unary operators recurse, so "- -5" gives 5; a parenthesis restarts at the loosest level and
  // keeps the inner value's `isLong`.
  Value Unary(TokenStream& in) {
    Token token = in.Next();
    if (token.kind == TokenKind::Punct) {
      if (token.text == "-" || token.text == "~" || token.text == "+") {
        Value v = Unary(in);
        // For example, ~0xFFFFFFFF is -0x100000000, that is -2^32, which the inclusive limit still
        // accepts.
        std::int64_t n = token.text == "-" ? -v.number : token.text == "~" ? ~v.number : v.number;
        return Checked(n, v.isLong, token.where);
      }
      if (token.text == "(") {
        Value v = Expression(in);
        Token close = in.Next();
        if (close.kind != TokenKind::Punct || close.text != ")")
          throw CompileError(close.where, "expected ')' but found " + Describe(close));
        return v;
      }
    }
    if (token.kind == TokenKind::Number) return {token.value, token.isLong};
    if (token.kind == TokenKind::Identifier && !IsKeyword(token)) return Expand(token);
    throw CompileError(token.where, "expected a number but found " + Describe(token));
  }

  // An object-like macro's body is tokenized again at each use and parsed as a complete
  // expression.
  Value Expand(const Token& name) {
    const Macro* macro = lexer_.FindMacro(name.text);
    if (!macro) throw CompileError(name.where, "'" + name.text + "' is not defined");
    if (macro->functionLike) throw CompileError(name.where, "macro '" + name.text + "' takes arguments; it cannot be used here");
    std::vector<Token> tokens = Tokenize(macro->body, macro->bodyAt);
    if (tokens.empty()) throw CompileError(name.where, "macro '" + name.text + "' is empty");
    // `expanding_` holds the macros being expanded, so a loop through other macros is caught too:
    // with A defined as B+1 and B as A, using A fails at B's use of A.
    if (std::find(expanding_.begin(), expanding_.end(), name.text) != expanding_.end())
      throw CompileError(name.where, "macro '" + name.text + "' refers to itself");
    expanding_.push_back(name.text);
    MacroStream body(tokens, name.where);
    Value value = Expression(body);
    // The body must be used up: a body of "1 2" parses as 1, leaves 2 behind, and is refused.
    if (!body.AtEnd())
      throw CompileError(name.where, "macro '" + name.text + "' (defined at " + macro->where.Describe() +
                                         ") is not a number expression");
    expanding_.pop_back();
    return value;
  }

  std::int64_t NumberIn(std::int64_t low, std::int64_t high, const std::string& what) {
    // The location is taken before parsing, so range errors point at the expression's start; an
    // undefined identifier is reported by name before the more general "expected" message.
    SourceLocation where = lexer_.Peek().where;
    const Token& first = lexer_.Peek();
    if (first.kind == TokenKind::Identifier && !IsKeyword(first) && !lexer_.FindMacro(first.text))
      throw CompileError(where, "'" + first.text + "' is not defined");
    if (!StartsExpression(first, lexer_))
      throw CompileError(where, "expected " + what + " but found " + Describe(lexer_.Peek()));
    Value v = Expression(script_);
    if (v.number < low || v.number > high)
      throw CompileError(where, what + " " + std::to_string(v.number) + " is out of range (" + std::to_string(low) +
                                    " to " + std::to_string(high) + ")");
    return v.number;
  }

  // ---- Statements -----------------------------------------------------------
  void ExpectPunct(const std::string& punct) {
    Token token = lexer_.Next();
    if (token.kind != TokenKind::Punct || token.text != punct)
      throw CompileError(token.where, "expected '" + punct + "' but found " + Describe(token));
  }

  std::uint16_t LanguageClause() {
    auto primary = NumberIn(0, 0x3FF, "primary language");
    ExpectPunct(",");
    auto sub = NumberIn(0, 0x3F, "sub-language");
    // Sub-language in the top 6 bits, primary language in the low 10: LANGUAGE 9, 1 gives (1 <<
    // 10) | 9 = 0x409.
    return static_cast<std::uint16_t>((sub << 10) | primary);
  }

  // Options after a type or STRINGTABLE; answers the resource's language.
  std::uint16_t Options() {
    std::uint16_t language = language_;
    while (true) {
      const Token& token = lexer_.Peek();
      if (IsWord(token, "LANGUAGE")) {
        lexer_.Next();
        language = LanguageClause();
      } else if (IsWord(token, "CHARACTERISTICS") || IsWord(token, "VERSION")) {
        lexer_.Next();
        NumberIn(0, 0xFFFFFFFF, "value");
      } else if (IsAnyWord(token, kMemoryWords)) {
        lexer_.Next();
      } else {
        return language;
      }
    }
  }

  // BEGIN/END and braces are interchangeable, so BEGIN closed by '}' is accepted.
  bool IsOpen(const Token& t) { return IsWord(t, "BEGIN") || (t.kind == TokenKind::Punct && t.text == "{"); }
  bool IsClose(const Token& t) { return IsWord(t, "END") || (t.kind == TokenKind::Punct && t.text == "}"); }

  Token ExpectOpen(const std::string& what) {
    Token token = lexer_.Next();
    if (!IsOpen(token)) throw CompileError(token.where, "expected BEGIN of " + what + " but found " + Describe(token));
    return token;
  }

  // One or more adjacent literals.
  std::vector<Token> Literals() {
    // The list is empty when no string follows; each caller checks for that.
    std::vector<Token> literals;
    while (lexer_.Peek().kind == TokenKind::String) literals.push_back(lexer_.Next());
    return literals;
  }

  // Each entry is a number, an optional comma, then one or more literals joined into one string. A
  // missing END is reported at the STRINGTABLE keyword.
  void StringTable(const Token& keyword) {
    std::uint16_t language = Options();
    ExpectOpen("STRINGTABLE");
    while (true) {
      const Token& token = lexer_.Peek();
      if (token.kind == TokenKind::End)
        throw CompileError(keyword.where, "STRINGTABLE has no END");
      if (IsClose(token)) {
        lexer_.Next();
        return;
      }
      SourceLocation where = token.where;
      // The range is checked before the cast, so no value is lost.
      auto id = static_cast<std::uint16_t>(NumberIn(0, 0xFFFF, "string number"));
      if (lexer_.Peek().kind == TokenKind::Punct && lexer_.Peek().text == ",") lexer_.Next();
      auto literals = Literals();
      if (literals.empty())
        throw CompileError(lexer_.Peek().where,
                           "expected the text of string " + std::to_string(id) + " but found " + Describe(lexer_.Peek()));
      std::u16string text;
      for (const auto& literal : literals) text += DecodeWide(literal.text, literal.where);
      set_.AddString(language, id, std::move(text), where);
    }
  }

  // A name is either a number from 1 to 65535 or an identifier stored in upper case, so `myicon`
  // and `MYICON` name the same resource.
  ResourceId Name() {
    const Token& token = lexer_.Peek();
    if (StartsExpression(token, lexer_))
      return ResourceId::Number(static_cast<std::uint16_t>(NumberIn(1, 0xFFFF, "resource number")));
    if (token.kind == TokenKind::Identifier && !IsKeyword(token))
      return ResourceId::Text(NameText(Upper(lexer_.Next().text)));
    throw CompileError(token.where, "expected a resource name or a statement but found " + Describe(token));
  }

  void ResourceStatement() {
    SourceLocation where = lexer_.Peek().where;
    ResourceId name = Name();
    Token type = lexer_.Peek();
    // A string, a BEGIN or the end of the file here means the type was left out.
    if (type.kind == TokenKind::End || IsOpen(type) || type.kind == TokenKind::String)
      throw CompileError(type.where, "expected the type of resource " + name.Describe() + " but found " + Describe(type));
    if (IsAnyWord(type, kTemplateTypes))
      throw CompileError(type.where, Upper(type.text) + " resources are not supported yet");
    if (IsWord(type, "BITMAP") || IsWord(type, "ICON")) {
      lexer_.Next();
      std::uint16_t language = Options();
      fs::path file = FileOperand(Upper(type.text));
      if (IsWord(type, "BITMAP")) {
        set_.Add({ResourceId::Number(rt::kTypeBitmap), name, language, BitmapResource(ReadDataFile(file, type.where), file, type.where), where});
      } else {
        AddIcon(name, language, ReadDataFile(file, type.where), file, where);
      }
      return;
    }
    ResourceId typeId;
    bool known = false;
    // The data type words are all different, so at most one of them matches.
    for (const auto& dataType : kDataTypes)
      if (IsWord(type, dataType.word)) {
        lexer_.Next();
        typeId = ResourceId::Number(dataType.type);
        known = true;
      }
    if (!known) {
      if (StartsExpression(type, lexer_)) {
        typeId = ResourceId::Number(static_cast<std::uint16_t>(NumberIn(1, 0xFFFF, "resource type")));
        // A numbered type is checked after its range, so 6 is refused however it is written, for
        // example as 3+3.
        if (typeId.number == rt::kTypeString)
          throw CompileError(type.where, "strings are written in a STRINGTABLE, not as resources of type 6");
      } else if (type.kind == TokenKind::Identifier && !IsKeyword(type)) {
        typeId = ResourceId::Text(NameText(Upper(lexer_.Next().text)));
      } else {
        throw CompileError(type.where, "expected the type of resource " + name.Describe() + " but found " + Describe(type));
      }
    }
    std::uint16_t language = Options();
    std::vector<std::uint8_t> data;
    // The data is either a file named by a literal or an inline block.
    if (lexer_.Peek().kind == TokenKind::String) {
      fs::path file = FileOperand("resource");
      data = ReadDataFile(file, where);
    } else if (IsOpen(lexer_.Peek())) {
      data = Block();
    } else {
      throw CompileError(lexer_.Peek().where,
                         "expected a file name or BEGIN after the type but found " + Describe(lexer_.Peek()));
    }
    set_.Add({typeId, name, language, std::move(data), where});
  }

  fs::path FileOperand(const std::string& what) {
    Token literal = lexer_.Next();
    if (literal.kind != TokenKind::String)
      throw CompileError(literal.where, "expected the file name of the " + what + " but found " + Describe(literal));
    return PathFromLiteral(literal, literal.where.file);
  }

  std::vector<std::uint8_t> ReadDataFile(const fs::path& file, const SourceLocation& where) {
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    // Only a regular file is read, so a directory fails here. The file becomes a dependency only
    // after it has opened.
    if (!fs::is_regular_file(file, ec) || !in) throw CompileError(where, "cannot read data file '" + file.string() + "'");
    dataFiles_.push_back(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Each image of the icon file becomes an icon resource with a number from UnusedNumber, and each
  // is added before the next number is asked for. A group icon under the statement's name then
  // lists those numbers.
  void AddIcon(const ResourceId& name, std::uint16_t language, const std::vector<std::uint8_t>& file,
               const fs::path& path, const SourceLocation& where) {
    IconFile icon = ReadIconFile(file, path, where);
    std::vector<std::uint16_t> numbers;
    for (auto& image : icon.images) {
      std::uint16_t number = set_.UnusedNumber(ResourceId::Number(rt::kTypeIcon), where);
      numbers.push_back(number);
      set_.Add({ResourceId::Number(rt::kTypeIcon), ResourceId::Number(number), language, image, where});
    }
    set_.Add({ResourceId::Number(rt::kTypeGroupIcon), name, language, IconGroup(icon, numbers), where});
  }

  std::vector<std::uint8_t> Block() {
    Token open = lexer_.Next();
    std::vector<std::uint8_t> data;
    // Writes the value little-endian: 0x1234 in 2 bytes gives 34 12.
    auto put = [&](std::uint64_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    while (true) {
      const Token& token = lexer_.Peek();
      if (token.kind == TokenKind::End) throw CompileError(open.where, "block has no END");
      if (IsClose(token)) {
        lexer_.Next();
        return data;
      }
      if (token.kind == TokenKind::String) {
        // Wide literals give 2 bytes per UTF-16 unit, narrow ones their decoded bytes; no
        // terminator is added.
        for (const auto& literal : Literals()) {
          if (literal.wide) {
            for (char16_t c : DecodeWide(literal.text, literal.where)) put(c, 2);
          } else {
            auto bytes = DecodeNarrow(literal.text, literal.where);
            data.insert(data.end(), bytes.begin(), bytes.end());
          }
        }
      } else {
        SourceLocation where = token.where;
        if (!StartsExpression(token, lexer_))
          throw CompileError(where, "expected a number, a string or END but found " + Describe(token));
        Value v = Expression(script_);
        // 16 bits accept -32768 to 65535, so signed and unsigned values both fit: -1 is written FF
        // FF, while 70000 needs an L.
        bool fits = v.isLong ? v.number >= std::numeric_limits<std::int32_t>::min() && v.number <= 0xFFFFFFFF
                             : v.number >= -32768 && v.number <= 0xFFFF;
        if (!fits)
          throw CompileError(where, "value " + std::to_string(v.number) +
                                        (v.isLong ? " does not fit in 32 bits" : " does not fit in 16 bits (add L for 32)"));
        put(static_cast<std::uint64_t>(v.number), v.isLong ? 4 : 2);
      }
      const Token& after = lexer_.Peek();
      // Items are separated by commas, and a comma just before END is accepted. Adjacent literals
      // need no comma between them.
      if (after.kind == TokenKind::Punct && after.text == ",") {
        lexer_.Next();
      } else if (!IsClose(after)) {
        throw CompileError(after.where, "expected ',' or END but found " + Describe(after));
      }
    }
  }

  // `lexer_` must be declared before `script_`, which holds a reference to it; members are built
  // in declaration order.
  Lexer lexer_;
  ScriptStream script_;
  ResourceSet set_;
  // Language 0 applies until a top-level LANGUAGE sets another.
  std::uint16_t language_ = 0;
  std::vector<fs::path> dataFiles_;
  std::vector<std::string> expanding_;
};

}  // namespace

// Each call parses with a fresh Parser, so no state carries over from one script to the next.
CompiledScript CompileScript(const fs::path& script) { return Parser(script).Run(); }

}  // namespace k460rc
