// What the renderer's operators throw when they cannot render what the job
// asks for: the error's name as a PCL XL device prints it on its error page
// and what went wrong. The dispatcher adds the byte offset and the
// operator's name: "byte 1234, SetFont: FontUndefined: ...".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace k460::pclxl_render {

enum class XlError {
  // The stream and its operators.
  UnsupportedProtocol,
  IllegalTag,
  IllegalAttribute,
  IllegalOperatorSequence,
  MissingAttribute,
  IllegalAttributeDataType,
  IllegalAttributeValue,
  IllegalArraySize,
  MissingData,
  ExtraData,
  DataSourceNotOpen,
  DataSourceNotClosed,
  IllegalMediaSize,
  GraphicsStateStackEmpty,
  RasterPatternUndefined,
  PaletteUndefined,
  ColorSpaceMismatch,
  // Fonts and characters.
  FontUndefined,
  FontNameAlreadyExists,
  IllegalFontName,
  IllegalFontData,
  IllegalFontHeaderFields,
  IllegalFontSegment,
  IllegalNullSegmentSize,
  IllegalGlobalTrueTypeSegment,
  IllegalBitmapResolutionSegment,
  MissingRequiredSegment,
  UnsupportedCharacterFormat,
  UnsupportedCharacterClass,
  IllegalCharacterData,
  CharacterUndefined,
  FSTMismatch,
  UndefinedFontNotRemoved,
  InternalFontNotRemoved,
  NoCurrentFont,
  SymbolSetRemapUndefined,
  // Limits of the renderer.
  InsufficientMemory,
  InternalOverflow,
  // What a device would print but this renderer does not draw.
  NotRendered,
};

std::string_view XlErrorName(XlError error);

class RenderError : public std::runtime_error {
 public:
  RenderError(XlError error, const std::string& message)
      : std::runtime_error(std::string(XlErrorName(error)) + ": " + message), error_(error) {}
  XlError Error() const { return error_; }

 private:
  XlError error_;
};

[[noreturn]] inline void Fail(XlError error, const std::string& message) { throw RenderError(error, message); }

}  // namespace k460::pclxl_render
