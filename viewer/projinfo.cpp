/*
 * READPROJINFO fills the shared project block common::gProjectInfo from one of three sources,
 * tried in order: the text file PROJINFO.DAT, then an older single-record unformatted PROJINFO
 * that is converted and written back, and otherwise defaults that are written at once. GETPROJINFO
 * picks this reader or common::ReadProjInfo by the title's first two characters. It then copies
 * the block to the caller and replaces the title with the project title.
 */
#include "viewer/projinfo.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/projectinfo.h"
#include "common/settings.h"
#include "common/ui.h"
#include "runtime/codec.h"
#include "runtime/iostat.h"
#include "runtime/paths.h"
#include "runtime/units.h"
#include "viewer/stop.h"
#include "viewer/ui.h"

namespace viewer {

namespace {
constexpr const char* kDatName = "PROJINFO.DAT";
constexpr const char* kOldName = "PROJINFO";
constexpr const char* kOldRenamed = "PROJINFO.V40";
}  // namespace

void READPROJINFO() {
  common::ProjectInfo& p = common::gProjectInfo;
  if (rt::pathExists(kDatName)) {
    int u = rt::firstFreeUnit(10);
    // A failed open returns at once, so the block keeps whatever it held before and nothing is
    // written.
    if (rt::openUnit(u, kDatName, rt::FileStatus::Old) != rt::kOk) return;
    common::ParseProjInfo(rt::unitLines(u), p);  // a short or damaged file is not reported
    rt::closeUnit(u);
    return;
  }
  if (rt::pathExists(kOldName)) {
    // One unformatted sequential record: its byte count, the record, the byte count again.
    std::string old = rt::resolveExisting(kOldName);
    // The buffer takes the record's four-byte leading count plus the record itself. A count
    // smaller than the record size ends the run before any conversion.
    std::vector<std::uint8_t> buf(4 + common::kOldProjInfoBytes);
    if (!common::ui::ReadFileHead(old, buf.data(), buf.size()) ||
        rt::getI4(buf.data(), 0) < static_cast<int>(common::kOldProjInfoBytes)) {
      WarnBox("Unexpected error reading project information file " + old, "PLOT FILE Error");
      StopProgram(1);
    }
    // The rename is skipped when PROJINFO.V40 already exists, so a copy converted earlier is not
    // overwritten.
    if (!rt::pathExists(kOldRenamed)) common::ui::RenameFile(old, kOldRenamed);
    common::FromOldProjInfo(buf.data() + 4, p);
    p.IPAR2 = 1;
    common::WriteProjInfo();
    return;
  }
  common::DefaultProjInfo(p);
  common::WriteProjInfo();
}

void GETPROJINFO(rt::Text<64>& title, common::ProjectInfo& out) {
  if (title.view().substr(0, 2) == "NP")
    READPROJINFO();
  else if (common::ReadProjInfo() == 1)
    StopProgram(1);  // an older file that cannot be read ends the run
  common::CheckMinCurveFlag();
  out = common::gProjectInfo;
  title = out.PROJTITLE;
}

}  // namespace viewer
