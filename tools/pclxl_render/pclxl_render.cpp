// Rendering a job: the reader's operators go one by one to their handlers;
// the first that cannot be rendered ends the job with its offset and name.
#include "tools/pclxl_render/pclxl_render.h"

#include <new>

#include "tools/pclxl_reader/pclxl_reader.h"
#include "tools/pclxl_render/render_context.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

const OperatorTable& Handlers() {
  // The table is built once, on the first call, and later calls share it. If two groups set the
  // same code, the later one wins. Empty entries mark operators that are not rendered.
  static const OperatorTable table = [] {
    OperatorTable t{};
    AddSessionOperators(t);
    AddStateOperators(t);
    AddClipOperators(t);
    AddPathOperators(t);
    AddPaintOperators(t);
    AddImageOperators(t);
    AddPatternOperators(t);
    AddFontOperators(t);
    AddTextOperators(t);
    return t;
  }();
  return table;
}

// The name a device gives a fault the reader found in the stream's bytes.
std::string_view ParseErrorName(pclxl::ErrorKind kind) {
  using K = pclxl::ErrorKind;
  switch (kind) {
    case K::UnknownTag: return "IllegalTag";
    case K::UnknownAttribute: return "IllegalAttribute";
    case K::BadArrayLength: return "IllegalArraySize";
    case K::TruncatedValue:
    case K::DataPastEnd: return "MissingData";
    case K::AttributeWithoutValue:
    case K::ValueWithoutAttribute:
    case K::AttributesWithoutOperator:
    case K::DataWithoutOperator: return "IllegalOperatorSequence";
    case K::BadHeader:
    case K::UnexpectedText: return "IllegalStreamHeader";
    case K::UnsupportedBinding: return "UnsupportedBinding";
  }
  // Reached only for a value outside the listed enumerators.
  return "IllegalTag";
}

// For example, "byte 1234, SetFont: ". An unnamed code gives "operator 200" in place of the name.
std::string OperatorLabel(const pclxl::Operator& op) {
  std::string_view name = pclxl::OperatorName(op.code);
  return "byte " + std::to_string(op.offset) + ", " +
         (name.empty() ? "operator " + std::to_string(op.code) : std::string(name)) + ": ";
}

void Run(RenderContext& c, const pclxl::Operator& op, std::string_view job) {
  const OperatorHandler handler = Handlers()[op.code];
  // An operator without a handler fails before any sequence check.
  if (!handler) Fail(XlError::NotRendered, "this operator is not rendered");
  // Between the begin and end of an image or pattern only its blocks come.
  // Between the begin and end of a font header or of characters only their
  // blocks come.
  if (c.fontHeader && op.code != 0x50 && op.code != 0x51) {
    Fail(XlError::IllegalOperatorSequence, "inside a font header (BeginFontHeader without EndFontHeader)");
  }
  if (c.charDownload && op.code != 0x53 && op.code != 0x54) {
    Fail(XlError::IllegalOperatorSequence, "inside a character download (BeginChar without EndChar)");
  }
  // 0xB1 and 0xB2 are the only operators let through inside an image, as the checks above let only
  // 0x50/0x51 and 0x53/0x54 through in font downloads.
  if (c.image && op.code != 0xB1 && op.code != 0xB2) Fail(XlError::IllegalOperatorSequence, "inside an image (BeginImage without EndImage)");
  if (c.patternDefinition && op.code != 0xB4 && op.code != 0xB5) {
    Fail(XlError::IllegalOperatorSequence, "inside a raster pattern (BeginRastPattern without EndRastPattern)");
  }
  OperatorArgs args(op, job);
  handler(c, args);
  // This runs after the handler, so any attribute the handler never took is refused.
  args.CheckAllTaken();
}

std::string CheckHeader(const pclxl::StreamHeader& header) {
  // Class 1 at any revision passes, as do 2.0 and 2.1. Class 2.2 and class 3 and above are
  // refused.
  if (header.protocolClass > 2 || (header.protocolClass == 2 && header.revision > 1)) {
    return "byte " + std::to_string(header.offset) + ": UnsupportedProtocol: protocol class " + std::to_string(header.protocolClass) + "." +
           std::to_string(header.revision) + " is not rendered (classes up to 2.1 are)";
  }
  return {};
}

}  // namespace

std::string RenderJob(std::string_view job, const RenderOptions& options, const std::function<bool(Page&&)>& onPage) {
  RenderContext c;
  c.options = options;
  c.onPage = onPage;
  std::string error;
  pclxl::JobReader reader([&](pclxl::Item item) {
    // After the first error, or once onPage has stopped the job, the reader still parses but every
    // later item is ignored.
    if (!error.empty() || c.stopped) return;
    // A header error is recorded here. The header is not an operator, so the callback then
    // returns.
    if (const auto* header = std::get_if<pclxl::StreamHeader>(&item)) error = CheckHeader(*header);
    const auto* op = std::get_if<pclxl::Operator>(&item);
    if (!op) return;
    try {
      Run(c, *op, job);
    } catch (const RenderError& e) {
      error = OperatorLabel(*op) + e.what();
    } catch (const std::bad_alloc&) {
      error = OperatorLabel(*op) + "InsufficientMemory: out of memory";
    }
  });
  reader.Feed(job);
  reader.Finish();
  // An operator error takes precedence over a parse error. A job stopped by onPage without an
  // error returns empty.
  if (!error.empty() || c.stopped) return error;
  if (const auto& parseError = reader.Error()) {
    return "byte " + std::to_string(parseError->offset) + ": " + std::string(ParseErrorName(parseError->kind)) + ": " +
           std::string(pclxl::ErrorKindName(parseError->kind)) + ": " + parseError->message;
  }
  // An open page is reported before an open session. Both are placed at the job's end offset.
  if (c.inPage) return "byte " + std::to_string(job.size()) + ": MissingData: the job ends inside a page (no EndPage)";
  if (c.inSession) return "byte " + std::to_string(job.size()) + ": MissingData: the job ends inside a session (no EndSession)";
  return {};
}

RenderedJob RenderJobPages(std::string_view job, const RenderOptions& options) {
  RenderedJob rendered;
  // The callback always answers true, so the job is never stopped early and every page finished
  // before any error is kept.
  rendered.error = RenderJob(job, options, [&](Page&& page) {
    rendered.pages.push_back(std::move(page));
    return true;
  });
  return rendered;
}

}  // namespace k460::pclxl_render
