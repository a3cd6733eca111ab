// The converter's answer file "DELVOR.ANS": the check of its header, the upgrade of an older
// layout, and every record of the result taken apart.
#include <vector>

#include "dxfconvert/answers.h"
#include "fuzzing.h"
#include "runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dxfconvert;
  fuzzing::begin();
  std::remove("DELVORV1.ANS");
  std::remove("DELVORV2.ANS");
  fuzzing::writeFile("DELVOR.ANS", data, size);
  int status = 0, recl = 0;
  CheckAnsFile("DELVOR.ANS", status, recl);
  if (status == 0) {
    std::array<rt::Text<12>, 5> backups = {rt::Text<12>("DELVORV1.ANS"), rt::Text<12>("DELVORV2.ANS"), {}, {}, {}};
    UpdateVn("DELVOR", "DELVOR.ANS", recl, backups, {kAnsReclV1, kAnsReclV2, -1, -1, -1}, kAnsRecl);
  }
  const int u = rt::firstFreeUnit(10);
  if (rt::openUnit(u, "DELVOR.ANS", rt::FileStatus::Old, rt::Access::Direct, kAnsRecl) == rt::kOk) {
    std::vector<std::uint8_t> rec(kAnsRecl);
    for (long long k = 1; k <= 100 && rt::readRecord(u, k, rec.data()) == rt::kOk; ++k) {
      ConverterAnswerSet a;
      UnpackAnswerSet(rec.data(), a);
    }
  }
  fuzzing::end();
  return 0;
}
