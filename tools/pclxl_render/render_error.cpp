// The names of the renderer's errors.
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {

// Maps each XlError to its enumerator's own spelling; RenderError puts this name before the
// message, so a failure reads "FontUndefined: ...".
std::string_view XlErrorName(XlError error) {
  // With no default label, compilers that warn on unhandled enumerators flag an XlError added to
  // the enum but not here.
  switch (error) {
    // Every returned view points at a string literal, which lives for the whole program, so
    // callers may keep it.
    case XlError::UnsupportedProtocol: return "UnsupportedProtocol";
    case XlError::IllegalTag: return "IllegalTag";
    case XlError::IllegalAttribute: return "IllegalAttribute";
    // Operators used out of order raise this, e.g. BeginSession inside an open session or EndPage
    // with no page.
    case XlError::IllegalOperatorSequence: return "IllegalOperatorSequence";
    case XlError::MissingAttribute: return "MissingAttribute";
    case XlError::IllegalAttributeDataType: return "IllegalAttributeDataType";
    // SetPageScale raises this for a zero factor, and the units reader for a non-positive
    // UnitsPerMeasure.
    case XlError::IllegalAttributeValue: return "IllegalAttributeValue";
    case XlError::IllegalArraySize: return "IllegalArraySize";
    case XlError::MissingData: return "MissingData";
    case XlError::ExtraData: return "ExtraData";
    // OpenDataSource raises DataSourceNotClosed when a source is already open, CloseDataSource
    // raises DataSourceNotOpen when none is.
    case XlError::DataSourceNotOpen: return "DataSourceNotOpen";
    case XlError::DataSourceNotClosed: return "DataSourceNotClosed";
    case XlError::IllegalMediaSize: return "IllegalMediaSize";
    // Thrown by PopGS when nothing was pushed.
    case XlError::GraphicsStateStackEmpty: return "GraphicsStateStackEmpty";
    case XlError::RasterPatternUndefined: return "RasterPatternUndefined";
    case XlError::PaletteUndefined: return "PaletteUndefined";
    case XlError::ColorSpaceMismatch: return "ColorSpaceMismatch";
    case XlError::FontUndefined: return "FontUndefined";
    case XlError::FontNameAlreadyExists: return "FontNameAlreadyExists";
    case XlError::IllegalFontName: return "IllegalFontName";
    case XlError::IllegalFontData: return "IllegalFontData";
    case XlError::IllegalFontHeaderFields: return "IllegalFontHeaderFields";
    case XlError::IllegalFontSegment: return "IllegalFontSegment";
    case XlError::IllegalNullSegmentSize: return "IllegalNullSegmentSize";
    case XlError::IllegalGlobalTrueTypeSegment: return "IllegalGlobalTrueTypeSegment";
    case XlError::IllegalBitmapResolutionSegment: return "IllegalBitmapResolutionSegment";
    case XlError::MissingRequiredSegment: return "MissingRequiredSegment";
    case XlError::UnsupportedCharacterFormat: return "UnsupportedCharacterFormat";
    case XlError::UnsupportedCharacterClass: return "UnsupportedCharacterClass";
    case XlError::IllegalCharacterData: return "IllegalCharacterData";
    case XlError::CharacterUndefined: return "CharacterUndefined";
    case XlError::FSTMismatch: return "FSTMismatch";
    case XlError::UndefinedFontNotRemoved: return "UndefinedFontNotRemoved";
    case XlError::InternalFontNotRemoved: return "InternalFontNotRemoved";
    case XlError::NoCurrentFont: return "NoCurrentFont";
    case XlError::SymbolSetRemapUndefined: return "SymbolSetRemapUndefined";
    case XlError::InsufficientMemory: return "InsufficientMemory";
    case XlError::InternalOverflow: return "InternalOverflow";
    case XlError::NotRendered: return "NotRendered";
  }
  // Reached only by a value outside the enumerators, such as one cast from an out-of-range
  // integer.
  return "UnknownError";
}

}  // namespace k460::pclxl_render
