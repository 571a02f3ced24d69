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
  static const OperatorTable table = [] {
    OperatorTable t{};
    AddSessionOperators(t);
    AddStateOperators(t);
    AddClipOperators(t);
    AddPathOperators(t);
    AddPaintOperators(t);
    AddImageOperators(t);
    AddPatternOperators(t);
    return t;
  }();
  return table;
}

bool IsTextOperator(std::uint8_t code) {
  return (code >= 0x4F && code <= 0x56) || (code >= 0x64 && code <= 0x66) || code == 0x6F || code == 0x7D ||
         code == 0x81 || code == 0xA8 || code == 0xA9;
}

std::string OperatorLabel(const pclxl::Operator& op) {
  std::string_view name = pclxl::OperatorName(op.code);
  return "byte " + std::to_string(op.offset) + ", " +
         (name.empty() ? "operator " + std::to_string(op.code) : std::string(name)) + ": ";
}

void Run(RenderContext& c, const pclxl::Operator& op, std::string_view job) {
  const OperatorHandler handler = Handlers()[op.code];
  if (IsTextOperator(op.code)) Fail("text is not rendered");
  if (!handler) Fail("this operator is not rendered");
  // Between the begin and end of an image or pattern only its blocks come.
  if (c.image && op.code != 0xB1 && op.code != 0xB2) Fail("inside an image (BeginImage without EndImage)");
  if (c.patternDefinition && op.code != 0xB4 && op.code != 0xB5) {
    Fail("inside a raster pattern (BeginRastPattern without EndRastPattern)");
  }
  OperatorArgs args(op, job);
  handler(c, args);
  args.CheckAllTaken();
}

std::string CheckHeader(const pclxl::StreamHeader& header) {
  if (header.protocolClass > 2 || (header.protocolClass == 2 && header.revision > 1)) {
    return "byte " + std::to_string(header.offset) + ": protocol class " + std::to_string(header.protocolClass) + "." +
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
    if (!error.empty() || c.stopped) return;
    if (const auto* header = std::get_if<pclxl::StreamHeader>(&item)) error = CheckHeader(*header);
    const auto* op = std::get_if<pclxl::Operator>(&item);
    if (!op) return;
    try {
      Run(c, *op, job);
    } catch (const RenderError& e) {
      error = OperatorLabel(*op) + e.what();
    } catch (const std::bad_alloc&) {
      error = OperatorLabel(*op) + "out of memory";
    }
  });
  reader.Feed(job);
  reader.Finish();
  if (!error.empty() || c.stopped) return error;
  if (const auto& parseError = reader.Error()) {
    return "byte " + std::to_string(parseError->offset) + ": " + std::string(pclxl::ErrorKindName(parseError->kind)) +
           ": " + parseError->message;
  }
  if (c.inPage) return "byte " + std::to_string(job.size()) + ": the job ends inside a page (no EndPage)";
  if (c.inSession) return "byte " + std::to_string(job.size()) + ": the job ends inside a session (no EndSession)";
  return {};
}

RenderedJob RenderJobPages(std::string_view job, const RenderOptions& options) {
  RenderedJob rendered;
  rendered.error = RenderJob(job, options, [&](Page&& page) {
    rendered.pages.push_back(std::move(page));
    return true;
  });
  return rendered;
}

}  // namespace k460::pclxl_render
