// Binding the network command library by ordinal, as the network monitor
// loads it at run time (the monitors never link it).
#include "monitors/common/device_commands.h"
#include "platform/module/module.h"
#include "platform/outside/qtxnpxml/qtxnpxml.h"

namespace k460::command {
namespace {

// Binds each function slot of the record by its ordinal; the && chain stops at the first
// BindOrdinal that answers false, so the slots after it are left null and the whole bind counts as
// failed.
bool BindAll(CommandLibrary& l) {
  HMODULE m = l.module.get();
  return BindOrdinal(m, ORD_McmdCreateCommandObject, &l.McmdCreateCommandObject) &&
         BindOrdinal(m, ORD_McmdDeleteCommandObject, &l.McmdDeleteCommandObject) &&
         BindOrdinal(m, ORD_McmdClear, &l.McmdClear) && BindOrdinal(m, ORD_McmdAttachFile, &l.McmdAttachFile) &&
         BindOrdinal(m, ORD_McmdSetMode, &l.McmdSetMode) &&
         BindOrdinal(m, ORD_McmdAddParamString, &l.McmdAddParamString) &&
         BindOrdinal(m, ORD_McmdAddParamNumber, &l.McmdAddParamNumber) &&
         BindOrdinal(m, ORD_McmdAddParamHex, &l.McmdAddParamHex) &&
         BindOrdinal(m, ORD_McmdBeginElement, &l.McmdBeginElement) &&
         BindOrdinal(m, ORD_McmdEndElement, &l.McmdEndElement) &&
         BindOrdinal(m, ORD_McmdAddString, &l.McmdAddString) && BindOrdinal(m, ORD_McmdAddNumber, &l.McmdAddNumber) &&
         BindOrdinal(m, ORD_McmdAddHex, &l.McmdAddHex) && BindOrdinal(m, ORD_McmdGetAnswer, &l.McmdGetAnswer) &&
         BindOrdinal(m, ORD_McmdStringToNumber, &l.McmdStringToNumber) &&
         BindOrdinal(m, ORD_McmdHexToNumber, &l.McmdHexToNumber) &&
         BindOrdinal(m, ORD_MnetCreateNetworkObject, &l.MnetCreateNetworkObject) &&
         BindOrdinal(m, ORD_MnetDeleteNetworkObject, &l.MnetDeleteNetworkObject) &&
         BindOrdinal(m, ORD_MnetGetLastError, &l.MnetGetLastError) && BindOrdinal(m, ORD_MnetPostFile, &l.MnetPostFile);
}

}  // namespace

// Answers nothing when the DLL cannot be loaded or any bind fails. The record owns the module, so
// returning nullopt lets the local record go and frees the library again.
std::optional<CommandLibrary> LoadNetworkCommandLibrary() {
  CommandLibrary library;
  library.module.reset(LoadLibraryW(u"qtxnpxml.dll"));
  // The module is tested first, so BindAll never runs against a null module handle.
  if (!library.module || !BindAll(library)) return std::nullopt;
  // On success the caller holds the loaded library for as long as it keeps the record.
  return library;
}

}  // namespace k460::command
