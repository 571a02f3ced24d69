// The clip region: the current path (replacing or intersected, interior or
// exterior, by the clip mode's fill rule), a rectangle, or the whole page.
#include "tools/pclxl_render/path_shapes.h"
#include "tools/pclxl_render/render_context.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

bool Interior(OperatorArgs& args) { return args.Enum(attr::ClipRegion, 0, 1) == 0; }

void SetClipReplace(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  c.gs.clip = ClipRegion::FromPath(c.gs.path, c.gs.clipRule, Interior(args), c.PageRect());
}

void SetClipIntersect(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  c.gs.clip = c.gs.clip.IntersectPath(c.gs.path, c.gs.clipRule, Interior(args));
}

// The rectangle replaces the clip region; the current path stays.
void SetClipRectangle(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  GraphicsState scratch;
  scratch.ctm = c.gs.ctm;
  AddRectangle(scratch, args.Box(attr::BoundingBox));
  c.gs.clip = ClipRegion::FromPath(scratch.path, CAIRO_FILL_RULE_WINDING, Interior(args), c.PageRect());
}

void SetClipToPage(RenderContext& c, OperatorArgs&) {
  c.RequirePage();
  c.gs.clip = ClipRegion::WholeArea(c.PageRect());
}

}  // namespace

void AddClipOperators(OperatorTable& t) {
  t[0x62] = SetClipReplace;
  t[0x67] = SetClipIntersect;
  t[0x68] = SetClipRectangle;
  t[0x69] = SetClipToPage;
}

}  // namespace k460::pclxl_render
