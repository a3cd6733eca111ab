// The TABLES section of a DXF output (LAYER and APPID tables) or, in script mode, the AutoCAD
// layer colour script beside it.
#pragma once
#include <string>
#include <string_view>

namespace dxfconvert {

class DxfFile;

// Called at each opening of a DXF output, before the ENTITIES section.
void WriteDxfTables(DxfFile& f);

// The script name for a DXF name: its last three characters replaced by "SCR".
std::string ScriptName(std::string_view dxfName);
// True when a layer name may stand in the script: A-Z, 0-9, '$', '-' and '_' only.
bool ScriptLayerNameOk(std::string_view name);
// The command line of one pen in the layer colour script.
std::string ScriptLine(int colour, std::string_view layer);

}  // namespace dxfconvert
