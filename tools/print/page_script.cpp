/*
 * Reads a line-based page script into a Document of pages that hold drawing operations. A
 * ScriptParser cuts the text into lines and each line into words with SplitScriptLine. It then
 * looks up the first word in the Commands table and calls that handler, which reads its arguments
 * through an Args cursor that converts lengths with units and throws LineError. Parse rewraps each
 * LineError as a DocumentError prefixed with name:line. Pen, brush, font and text colour live in
 * the parser and are replayed at the top of each new page. Images are read once per path and
 * shared, and a script that yields no page is rejected.
 */
#include "tools/print/page_script.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/base/text.h"
#include "platform/base/utf16.h"
#include "tools/print/file_kind.h"
#include "tools/print/image_reader.h"
#include "tools/print/media.h"
#include "tools/print/print_error.h"
#include "tools/print/script_lexer.h"

namespace k460::print {
namespace {

struct UnitName {
  std::string_view name;
  double units;
};
// Internal units per script unit; "dot" is 1, so a length in dots is taken as internal units
// unchanged. kUnitList must name the same units for the messages.
constexpr UnitName kUnitNames[] = {{"pt", kUnitsPerPoint},
                                   {"mm", kUnitsPerMillimetre},
                                   {"cm", 10 * kUnitsPerMillimetre},
                                   {"in", kUnitsPerInch},
                                   {"dot", 1}};
constexpr std::string_view kUnitList = "pt, mm, cm, in, dot";

// Coordinates and lengths beyond this (about 400 metres) are typing errors.
constexpr double kLargestValue = 1e7;
// The engine's face names hold 31 characters.
constexpr std::size_t kLongestFace = 31;
// Upper bound on the lengths in one dash= pen style, checked in ParsePenStyle.
constexpr std::size_t kMostDashes = 16;

struct NamedColor {
  std::string_view name;
  Color color;
};
// Exact, case-sensitive names, tried by ParseColor before the gray: and rgb: forms.
constexpr NamedColor kColorNames[] = {{"black", Color::Black()},          {"white", Color::White()},
                                      {"gray", Color::Gray(128)},         {"red", Color::Rgb(255, 0, 0)},
                                      {"green", Color::Rgb(0, 128, 0)},   {"blue", Color::Rgb(0, 0, 255)},
                                      {"cyan", Color::Rgb(0, 255, 255)},  {"magenta", Color::Rgb(255, 0, 255)},
                                      {"yellow", Color::Rgb(255, 255, 0)}};

struct NamedPenStyle {
  std::string_view name;
  PenStyle style;
};
constexpr NamedPenStyle kPenStyles[] = {{"solid", PenStyle::Solid},
                                        {"dash", PenStyle::Dash},
                                        {"dot", PenStyle::Dot},
                                        {"dashdot", PenStyle::DashDot},
                                        {"dashdotdot", PenStyle::DashDotDot}};

struct NamedHatch {
  std::string_view name;
  HatchStyle hatch;
};
constexpr NamedHatch kHatches[] = {{"horizontal", HatchStyle::Horizontal},
                                   {"vertical", HatchStyle::Vertical},
                                   {"fdiagonal", HatchStyle::ForwardDiagonal},
                                   {"bdiagonal", HatchStyle::BackwardDiagonal},
                                   {"cross", HatchStyle::Cross},
                                   {"diagcross", HatchStyle::DiagonalCross}};

// Accepts an optional leading '+', which from_chars rejects, and turns down trailing text,
// infinities and NaN. "+2.5" gives 2.5, while "2.5x", "" and "inf" give nothing.
std::optional<double> ParseDouble(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Whole numbers 0..255 with no extra text; "-1" parses but is refused by the range check, and
// "256" is refused too.
std::optional<int> ParseByte(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255) return std::nullopt;
  return value;
}

std::optional<Color> ParseColor(std::string_view text) {
  for (const NamedColor& named : kColorNames)
    if (text == named.name) return named.color;
  if (text.starts_with("gray:")) {
    if (auto level = ParseByte(text.substr(5))) return Color::Gray(static_cast<std::uint8_t>(*level));
    return std::nullopt;
  }
  if (text.starts_with("rgb:")) {
    std::string_view rest = text.substr(4);
    int channel[3];
    for (int i = 0; i < 3; ++i) {
      const std::size_t comma = rest.find(',');
      // The first two channels must end at a comma and the third must not. For "rgb:255,0,128"
      // this reads 255, then 0, then 128 as the rest, while "rgb:1,2" or "rgb:1,2,3,4" fails.
      if ((i < 2) != (comma != std::string_view::npos)) return std::nullopt;
      const auto value = ParseByte(rest.substr(0, comma));
      if (!value) return std::nullopt;
      channel[i] = *value;
      rest = i < 2 ? rest.substr(comma + 1) : std::string_view();
    }
    return Color::Rgb(static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
                      static_cast<std::uint8_t>(channel[2]));
  }
  return std::nullopt;
}

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// The words of one command line after the command word, read in order.
class Args {
 public:
  // The words belong to the caller's vector, which must outlive the Args. unit is the script unit
  // in force when the command's line began.
  Args(std::string_view command, std::string_view usage, const std::vector<ScriptWord>& words, double unit)
      : command_(command), usage_(usage), words_(words), unit_(unit) {}

  // next_ starts at 1, so Left counts only argument words; call Peek only when AtEnd is false.
  bool AtEnd() const { return next_ >= words_.size(); }
  std::size_t Left() const { return words_.size() - next_; }
  const std::string& Peek() const { return words_[next_].text; }

  // Both Fail and FailWithUsage always throw a LineError prefixed with the command name, so
  // callers need no return after them.
  [[noreturn]] void Fail(const std::string& message) const { throw LineError(std::string(command_) + ": " + message); }
  [[noreturn]] void FailWithUsage(const std::string& message) const {
    Fail(message + "; usage: " + std::string(usage_));
  }

  // Consumes the next word; what names the argument in the "missing" message.
  const std::string& Word(const char* what) {
    if (AtEnd()) FailWithUsage(std::string("missing ") + what);
    return words_[next_++].text;
  }

  // A number, with a unit suffix or in the script's current unit.
  double Length(const char* what) {
    const std::string& text = Word(what);
    return ToLength(text, what);
  }

  // Trailing letters are split off as a unit suffix, so "12mm" gives 12 times kUnitsPerMillimetre
  // while "12" uses the current unit. The result must lie within kLargestValue either side of
  // zero.
  double ToLength(std::string_view text, const char* what) const {
    std::size_t split = text.size();
    while (split > 0 && std::isalpha(static_cast<unsigned char>(text[split - 1]))) --split;
    const std::string_view number = text.substr(0, split), suffix = text.substr(split);
    double unit = unit_;
    if (!suffix.empty()) {
      const UnitName* found = nullptr;
      for (const UnitName& u : kUnitNames)
        if (suffix == u.name) found = &u;
      // An unknown suffix, or a unit with no number before it, is reported by whether the digit
      // part parses: "mm" alone and "abc" are not numbers, while "12xy" has an unknown unit.
      if (!found || number.empty()) {
        if (!ParseDouble(number)) Fail(Quote(text) + " is not a number (" + what + ")");
        Fail(Quote(text) + " has an unknown unit " + Quote(suffix) + " (units: " + std::string(kUnitList) + ")");
      }
      unit = found->units;
    }
    const auto value = ParseDouble(number);
    if (!value) Fail(Quote(text) + " is not a number (" + what + ")");
    const double units = *value * unit;
    if (std::fabs(units) > kLargestValue) Fail(Quote(text) + " is out of range (" + what + ")");
    return units;
  }

  // Zero fails as well, so widths, heights and font sizes are strictly positive.
  double Positive(const char* what) {
    const double value = Length(what);
    if (value <= 0) Fail(std::string(what) + " must be more than 0");
    return value;
  }

  Point NextPoint() {
    const double x = Length("X");
    const double y = Length("Y");
    return {x, y};
  }

  // The rest of the line as points: an even count, at least `least` points.
  std::vector<Point> Points(std::size_t least) {
    // Both counts are checked on the remaining words before any is parsed, so "polyline 1 2 3"
    // fails on pairing rather than on a length.
    if (Left() % 2 != 0) FailWithUsage("X and Y values come in pairs");
    if (Left() / 2 < least) FailWithUsage("needs at least " + std::to_string(least) + " points");
    std::vector<Point> points;
    while (!AtEnd()) points.push_back(NextPoint());
    return points;
  }

  // X and Y may be negative, but width and height must be positive.
  Rect NextRect() {
    const double x = Length("X");
    const double y = Length("Y");
    const double w = Positive("WIDTH");
    const double h = Positive("HEIGHT");
    return Rect::FromSize(x, y, w, h);
  }

  Color NextColor() {
    const std::string& text = Word("COLOUR");
    const auto color = ParseColor(text);
    if (!color)
      Fail("unknown colour " + Quote(text) +
           " (black, white, gray, red, green, blue, cyan, magenta, yellow, gray:LEVEL, rgb:R,G,B)");
    return *color;
  }

  FillMode NextFillMode() {
    const std::string& text = Word("FILL-MODE");
    if (text == "alternate") return FillMode::Alternate;
    if (text == "winding") return FillMode::Winding;
    Fail("fill mode must be 'alternate' or 'winding', not " + Quote(text));
  }

  // Handlers that take a fixed number of words call this so that stray trailing words are errors
  // rather than ignored.
  void End() const {
    if (!AtEnd()) FailWithUsage("unexpected " + Quote(words_[next_].text));
  }

  std::string_view Command() const { return command_; }

 private:
  std::string_view command_;
  std::string_view usage_;
  const std::vector<ScriptWord>& words_;
  double unit_;
  std::size_t next_ = 1;  // words_[0] is the command
};

class ScriptParser {
 public:
  ScriptParser(std::string name, std::filesystem::path baseDirectory)
      : name_(std::move(name)), base_(std::move(baseDirectory)) {
    document_.source = name_;
  }

  // Each line is checked as UTF-8 before it is split, and any LineError becomes a DocumentError
  // naming the script and line, so the first bad line stops the parse.
  Document Parse(std::string_view text) {
    // Stored in lineNumber_ so that Text can tag its operation with the line being read.
    int& lineNumber = lineNumber_;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      ++lineNumber;
      try {
        if (!utf16::IsValidUtf8(line)) throw LineError("the line is not valid UTF-8");
        const std::vector<ScriptWord> words = SplitScriptLine(line);
        if (!words.empty()) Dispatch(words);
      } catch (const LineError& error) {
        throw DocumentError(name_ + ":" + std::to_string(lineNumber) + ": " + error.what());
      }
    }
    if (document_.pages.empty()) throw DocumentError(name_ + ": nothing to print: the script draws no page");
    // Moves the document out of the parser; ParsePageScript builds a fresh parser for each call.
    return std::move(document_);
  }

 private:
  using Handler = void (ScriptParser::*)(Args&);
  struct Command {
    std::string_view name;
    std::string_view usage;
    Handler handler;
  };

  // Built once, on first use. Dispatch matches name exactly and case-sensitively, and usage is the
  // text FailWithUsage appends.
  static const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"unit", "unit pt|mm|cm|in|dot", &ScriptParser::Unit},
        {"page", "page [MEDIA | WIDTH HEIGHT] [portrait|landscape]", &ScriptParser::NewPage},
        {"pen", "pen WIDTH COLOUR [solid|dash|dot|dashdot|dashdotdot|dash=LENGTH,LENGTH...] | pen none",
         &ScriptParser::SetPen},
        {"brush", "brush none | brush solid COLOUR | brush hatch STYLE COLOUR | brush pattern HEX16 COLOUR",
         &ScriptParser::SetBrush},
        {"font", "font FACE SIZE [bold] [italic] [angle=DEGREES]", &ScriptParser::SetFont},
        {"textcolor", "textcolor COLOUR", &ScriptParser::SetTextColor},
        {"text", "text X Y TEXT", &ScriptParser::Text},
        {"line", "line X1 Y1 X2 Y2", &ScriptParser::Line},
        {"polyline", "polyline X Y X Y [X Y ...]", &ScriptParser::Polyline},
        {"bezier", "bezier X Y CX1 CY1 CX2 CY2 X Y [CX1 CY1 CX2 CY2 X Y ...]", &ScriptParser::Bezier},
        {"rect", "rect X Y WIDTH HEIGHT", &ScriptParser::Rectangle},
        {"polygon", "polygon alternate|winding X Y X Y X Y [X Y ...]", &ScriptParser::Polygon},
        {"image", "image FILE X Y WIDTH HEIGHT", &ScriptParser::Image},
        {"clip",
         "clip rect X Y WIDTH HEIGHT | clip path alternate|winding M X Y [L X Y | C X Y X Y X Y | Z]... | clip none",
         &ScriptParser::Clip},
    };
    return commands;
  }

  void Dispatch(const std::vector<ScriptWord>& words) {
    const std::string& name = words[0].text;
    for (const Command& command : Commands()) {
      if (command.name == name) {
        // The Args reads from the second word and keeps the unit in force as this line begins.
        Args args(command.name, command.usage, words, unit_);
        (this->*command.handler)(args);
        return;
      }
    }
    throw LineError("unknown command " + Quote(name));
  }

  // ---- Pages and state ----
  Page& CurrentPage() {
    if (document_.pages.empty()) StartPage({});
    return document_.pages.back();
  }

  // Replays the remembered state at the top of the new page, skipping values equal to their
  // defaults. This is how state set before the first page reaches it, since AddState drops
  // operations while no page exists.
  void StartPage(const PageSetup& setup) {
    Page& page = document_.pages.emplace_back();
    page.setup = setup;
    // Pen, brush, font and text colour carry over from page to page.
    if (pen_ != kDefaultPen) page.operations.push_back(PenOp{pen_});
    if (brush_ != kDefaultBrush) page.operations.push_back(BrushOp{brush_});
    if (font_ != kDefaultFont) page.operations.push_back(FontOp{font_});
    if (textColor_ != kDefaultTextColor) page.operations.push_back(TextColorOp{textColor_});
  }

  // State set before the first page waits for it; afterwards it goes on the page.
  void AddState(Operation operation) {
    if (!document_.pages.empty()) document_.pages.back().operations.push_back(std::move(operation));
  }

  void Add(Operation operation) { CurrentPage().operations.push_back(std::move(operation)); }

  // End runs before the lookup, so an extra word is reported first. The new unit applies only to
  // later lines, and lengths already read keep theirs.
  void Unit(Args& args) {
    const std::string& name = args.Word("UNIT");
    args.End();
    for (const UnitName& unit : kUnitNames) {
      if (name == unit.name) {
        unit_ = unit.units;
        return;
      }
    }
    args.Fail("unknown unit " + Quote(name) + " (units: " + std::string(kUnitList) + ")");
  }

  // Each word is peeked at and taken as an orientation, a media name or the start of WIDTH HEIGHT,
  // in any order. A named medium is swapped for landscape. A WIDTH HEIGHT pair is kept as given,
  // and an unset orientation follows from it, so "page 200mm 100mm" becomes landscape. With no
  // size word, setup.size is left as it was.
  void NewPage(Args& args) {
    PageSetup setup;
    std::optional<Size> size;
    while (!args.AtEnd()) {
      const std::string word = args.Peek();
      if (word == "portrait" || word == "landscape") {
        if (setup.orientation != Orientation::Unspecified) args.FailWithUsage("orientation given twice");
        setup.orientation = word == "portrait" ? Orientation::Portrait : Orientation::Landscape;
        args.Word("ORIENTATION");
      } else if (const Media* media = FindMediaByName(word)) {
        if (size || !setup.mediaName.empty()) args.FailWithUsage("page size given twice");
        setup.mediaName = std::string(media->name);
        size = Size{static_cast<double>(media->physicalWidth), static_cast<double>(media->physicalLength)};
        args.Word("MEDIA");
      } else if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.' || word[0] == '+') {
        if (size || !setup.mediaName.empty()) args.FailWithUsage("page size given twice");
        const double width = args.Positive("WIDTH");
        const double height = args.Positive("HEIGHT");
        size = Size{width, height};
      } else {
        std::string names;
        for (const Media& media : MediaTable()) names += (names.empty() ? "" : ", ") + std::string(media.name);
        args.Fail("unknown paper " + Quote(word) + " (papers: " + names + "; or WIDTH HEIGHT)");
      }
    }
    if (size) {
      const bool named = !setup.mediaName.empty();
      if (named && setup.orientation == Orientation::Landscape) std::swap(size->width, size->height);
      if (!named && setup.orientation == Orientation::Unspecified)
        setup.orientation = size->width > size->height ? Orientation::Landscape : Orientation::Portrait;
      setup.size = size;
    }
    StartPage(setup);
  }

  // "pen none" takes no other words. Otherwise a width of 0 is allowed but a negative one is not,
  // the colour is required and the style is optional. pen_ is updated even before the first page
  // so that StartPage can replay it.
  void SetPen(Args& args) {
    Pen pen;
    if (!args.AtEnd() && args.Peek() == "none") {
      args.Word("none");
      args.End();
      pen.style = PenStyle::None;
    } else {
      pen.width = args.Length("WIDTH");
      if (pen.width < 0) args.Fail("WIDTH must not be negative");
      pen.color = args.NextColor();
      if (!args.AtEnd()) pen.style = ParsePenStyle(args, args.Word("STYLE"), pen.dashes);
      args.End();
    }
    pen_ = pen;
    AddState(PenOp{pen});
  }

  // For a named style, dashes is left untouched. In "dash=6pt,3" each comma-separated item goes
  // through ToLength, so it may carry its own unit or use the current one, and it must be
  // positive. An empty item, as in "dash=3,,3", fails as not a number.
  static PenStyle ParsePenStyle(Args& args, std::string_view text, std::vector<double>& dashes) {
    for (const NamedPenStyle& named : kPenStyles)
      if (text == named.name) return named.style;
    if (!text.starts_with("dash=")) {
      args.Fail("unknown pen style " + Quote(text) + " (solid, dash, dot, dashdot, dashdotdot, dash=LENGTH,LENGTH...)");
    }
    std::string_view rest = text.substr(5);
    while (true) {
      const std::size_t comma = rest.find(',');
      const double length = args.ToLength(rest.substr(0, comma), "dash length");
      if (length <= 0) args.Fail("dash lengths must be more than 0");
      dashes.push_back(length);
      // The count is checked after the push, so the item after kMostDashes is the one that fails.
      if (dashes.size() > kMostDashes) args.Fail("at most " + std::to_string(kMostDashes) + " dash lengths");
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    return PenStyle::Custom;
  }

  void SetBrush(Args& args) {
    Brush brush;
    const std::string kind = args.Word("KIND");
    if (kind == "none") {
      brush.kind = BrushKind::None;
    } else if (kind == "solid") {
      brush.kind = BrushKind::Solid;
      brush.color = args.NextColor();
    } else if (kind == "hatch") {
      brush.kind = BrushKind::Hatch;
      const std::string style = args.Word("STYLE");
      const NamedHatch* found = nullptr;
      for (const NamedHatch& named : kHatches)
        if (style == named.name) found = &named;
      if (!found)
        args.Fail("unknown hatch style " + Quote(style) +
                  " (horizontal, vertical, fdiagonal, bdiagonal, cross, diagcross)");
      brush.hatch = found->hatch;
      brush.color = args.NextColor();
    } else if (kind == "pattern") {
      brush.kind = BrushKind::Pattern;
      const std::string hex = args.Word("HEX16");
      // Each pair of hex digits is one row, so "FF00FF00FF00FF00" gives rows 0xFF, 0x00 and so on
      // in turn.
      if (hex.size() != 16) args.Fail("a pattern is 16 hexadecimal digits (8 rows of 8 pixels), not " + Quote(hex));
      for (std::size_t row = 0; row < 8; ++row) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + 2 * row, hex.data() + 2 * row + 2, value, 16);
        // The end check catches a pair whose second character is not a hex digit, which from_chars
        // would otherwise parse as a single digit.
        if (error != std::errc() || end != hex.data() + 2 * row + 2)
          args.Fail("a pattern is 16 hexadecimal digits (8 rows of 8 pixels), not " + Quote(hex));
        brush.pattern[row] = static_cast<std::uint8_t>(value);
      }
      brush.color = args.NextColor();
    } else {
      args.FailWithUsage("unknown brush " + Quote(kind));
    }
    args.End();
    brush_ = brush;
    AddState(BrushOp{brush});
  }

  // The face limit counts UTF-16 code units after conversion, not UTF-8 bytes. Style words may
  // come in any order and may repeat; a second angle= replaces the first, and each angle must lie
  // within -360..360 degrees.
  void SetFont(Args& args) {
    Font font;
    font.face = args.Word("FACE");
    if (font.face.empty()) args.Fail("the face name is empty");
    if (Utf8ToUtf16(font.face).size() > kLongestFace)
      args.Fail("face name " + Quote(font.face) + " is longer than " + std::to_string(kLongestFace) + " characters");
    font.size = args.Positive("SIZE");
    while (!args.AtEnd()) {
      const std::string word = args.Word("STYLE");
      if (word == "bold") {
        font.bold = true;
      } else if (word == "italic") {
        font.italic = true;
      } else if (word.starts_with("angle=")) {
        const auto angle = ParseDouble(std::string_view(word).substr(6));
        if (!angle || *angle < -360 || *angle > 360) args.Fail("angle must be a number of degrees within -360..360");
        font.angle = *angle;
      } else {
        args.FailWithUsage("unexpected " + Quote(word));
      }
    }
    font_ = font;
    AddState(FontOp{font});
  }

  void SetTextColor(Args& args) {
    textColor_ = args.NextColor();
    args.End();
    AddState(TextColorOp{textColor_});
  }

  // ---- Drawing ----
  void Text(Args& args) {
    const Point origin = args.NextPoint();
    const std::string& text = args.Word("TEXT");
    // The text must be a single word, so text with blanks has to be quoted for SplitScriptLine.
    if (!args.AtEnd()) args.Fail("unexpected " + Quote(args.Peek()) + "; put a text that holds blanks in quotes");
    // Stored as UTF-16 and tagged with the script name and the current line number.
    Add(TextOp{origin, Utf8ToUtf16(text), name_ + ":" + std::to_string(lineNumber_)});
  }

  void Line(Args& args) {
    const Point from = args.NextPoint();
    const Point to = args.NextPoint();
    args.End();
    Add(LineOp{from, to});
  }

  // Points reads to the end of the line, so no End call is needed here or in Polygon.
  void Polyline(Args& args) { Add(PolylineOp{args.Points(2)}); }

  void Bezier(Args& args) {
    std::vector<Point> points = args.Points(4);
    // The point count must be 1 + 3k: 4 points make one curve and 7 make two, while 5 fails.
    if ((points.size() - 1) % 3 != 0)
      args.FailWithUsage("needs a start point and three points (two controls and an end) for each curve");
    Add(BezierOp{std::move(points)});
  }

  void Rectangle(Args& args) {
    const Rect rect = args.NextRect();
    args.End();
    Add(RectangleOp{rect});
  }

  void Polygon(Args& args) {
    const FillMode mode = args.NextFillMode();
    Add(PolygonOp{args.Points(3), mode});
  }

  // FILE is joined to the script's directory; an absolute FILE replaces the directory, as
  // std::filesystem's / does. Rasters are cached by the joined path string, so a file is read once
  // and shared by all its ImageOps. A failed read erases the empty entry that operator[] made, so
  // the cache never keeps a null and a later line tries the file again.
  void Image(Args& args) {
    const std::string file = args.Word("FILE");
    const Rect dest = args.NextRect();
    args.End();
    const std::filesystem::path path = base_ / file;
    std::shared_ptr<const Raster>& raster = images_[path.string()];
    if (!raster) {
      try {
        raster = ReadImageFile(path.string());
      } catch (const DocumentError& error) {
        images_.erase(path.string());
        args.Fail(error.what());
      }
    }
    Add(ImageOp{raster, dest});
  }

  // The kinds are "clip none" (reset), "clip rect" (one rectangle) and "clip path", which takes a
  // fill mode and the rest of the line as steps.
  void Clip(Args& args) {
    const std::string kind = args.Word("KIND");
    if (kind == "none") {
      args.End();
      Add(ResetClipOp{});
    } else if (kind == "rect") {
      const Rect rect = args.NextRect();
      args.End();
      Add(ClipRectOp{rect});
    } else if (kind == "path") {
      const FillMode mode = args.NextFillMode();
      Add(ClipPathOp{ParsePath(args), mode});
    } else {
      args.FailWithUsage("unknown clip " + Quote(kind));
    }
  }

  // M opens a figure and Z closes it, while L and C are refused unless a figure is open, so "L 1
  // 2" at the start or right after Z fails. C reads one point for each entry of segment.points.
  // Steps run to the end of the line, and at least one is required.
  static Path ParsePath(Args& args) {
    Path path;
    bool open = false;  // a current point exists
    while (!args.AtEnd()) {
      const std::string verb = args.Word("M, L, C or Z");
      PathSegment segment;
      if (verb == "M") {
        segment.kind = PathSegment::Kind::MoveTo;
        segment.points[0] = args.NextPoint();
        open = true;
      } else if (verb == "L" || verb == "C") {
        if (!open) args.Fail(Quote(verb) + " needs a current point; start the figure with M X Y");
        if (verb == "L") {
          segment.kind = PathSegment::Kind::LineTo;
          segment.points[0] = args.NextPoint();
        } else {
          segment.kind = PathSegment::Kind::BezierTo;
          for (Point& point : segment.points) point = args.NextPoint();
        }
      } else if (verb == "Z") {
        if (!open) args.Fail("'Z' needs an open figure");
        segment.kind = PathSegment::Kind::Close;
        open = false;
      } else {
        args.Fail("unknown path step " + Quote(verb) + " (M X Y, L X Y, C X1 Y1 X2 Y2 X Y, Z)");
      }
      path.push_back(segment);
    }
    if (path.empty()) args.FailWithUsage("the path is empty");
    return path;
  }

  std::string name_;
  int lineNumber_ = 0;  // the line being read
  std::filesystem::path base_;
  Document document_;
  // Starts in points and changes only through the unit command.
  double unit_ = kUnitsPerPoint;
  // The last pen set, kept for StartPage to replay; brush_, font_ and textColor_ are kept the same
  // way.
  Pen pen_;
  Brush brush_;
  Font font_;
  Color textColor_ = kDefaultTextColor;
  // Decoded images keyed by the joined path string, shared by every ImageOp of that file.
  std::map<std::string, std::shared_ptr<const Raster>> images_;
};

}  // namespace

// baseDirectory resolves image file names, and name prefixes each error message.
Document ParsePageScript(std::string_view text, const std::string& name, const std::string& baseDirectory) {
  return ScriptParser(name, baseDirectory).Parse(text);
}

// The script's own directory becomes the base for image paths, and its path names it in messages.
// The text views bytes in place, and bytes lives until the parse has returned.
Document ReadPageScript(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return ParsePageScript(text, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace k460::print
