// The demo project's displays behind the edited map: the design sets of pit design (title lines
// only; the pit-design data fills them) and the block-grade display of the demo grid with its
// cutoff scheme.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "demo/demo.h"

namespace {

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  demo::closeWritten(out, file.filename().string());
}

// Slope templates 1 and 2 of the current folder.
void writeDesignSets(const std::filesystem::path& dir) {
  writeText(dir / "EXPSLP01.PCF", "Uniform slope template\n");
  writeText(dir / "EXPSLP01.DAT", "Uniform slope template\n");
  writeText(dir / "EXPSLP02.PCF", "Two-zone slope template\n");
  writeText(dir / "EXPSLP02.DAT", "Two-zone slope template\n");
}

// The block grades of the project's grid: an ore body around the pit's centre whose grade falls
// off outwards and with depth. Codes 1 to 4 (pens deep red, pink, teal, magenta), code 0 (waste)
// not drawn; squares for ore, diamonds for the low grade rim.
void writeGrades(const std::filesystem::path& dir) {
  const common::ProjectParams& p = common::gProjectParams;
  auto world = [&p](double u, double v, double& x, double& y) {
    double z = 0;
    x = u;
    y = v;
    common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, z);
  };
  double p1x, p1y, p2x, p2y, p3x, p3y;
  world(0, 0, p1x, p1y);
  world(0, p.ProjNY * p.ProjDY, p2x, p2y);
  world(p.ProjNX * p.ProjDX, 0, p3x, p3y);
  char buf[256];
  std::string pcf = "Harrow Creek block grades\n";
  std::snprintf(buf, sizeof buf, "%5d%5d%5d\n%12.2f%12.2f%12.2f\n", p.ProjNX, p.ProjNY, p.ProjNZ, p.ProjZ0,
                p.ProjZ0 + p.ProjNZ * p.ProjDZ, 0.6 * p.ProjDX);
  pcf += buf;
  std::snprintf(buf, sizeof buf, "%12.2f%12.2f%12.2f%12.2f%12.2f%12.2f\n", p1x, p1y, p2x, p2y, p3x, p3y);
  pcf += buf;
  const int pens[44] = {0, 17, 14, 15, 5};
  for (int k = 0; k < 44; ++k) pcf += std::to_string(pens[k]) + (k % 11 == 10 ? "\n" : ", ");
  writeText(dir / "DEMOGRAD.PCF", pcf);

  std::string data;
  for (int b = 1; b <= p.ProjNZ; ++b)
    for (int r = 1; r <= p.ProjNY; ++r) {
      std::string codes, symbols;
      for (int c = 1; c <= p.ProjNX; ++c) {
        const double du = ((c - 0.5) * p.ProjDX - 600) / 260, dv = ((r - 0.5) * p.ProjDY - 450) / 200;
        const double g = 4.6 - 3.5 * std::sqrt(du * du + dv * dv) - 0.08 * std::abs(b - 8);
        const int code = g < 1 ? 0 : std::min(int(g), 4);
        codes += char(code);
        symbols += char(code == 1 ? 2 : 0);
      }
      data += codes + symbols;
    }
  writeText(dir / "DEMOGRAD.DAT", data);

  writeText(dir / "JQGRADE.TXT",
            "Harrow Creek grade block cutoff scheme\n"
            "\n"
            "Code  Grade (g/t Au)     Pen\n"
            "  0   below 0.5          not shown (waste)\n"
            "  1   0.5 - 1.0          Deep Red  (diamond)\n"
            "  2   1.0 - 2.0          Pink      (square)\n"
            "  3   2.0 - 4.0          Teal      (square)\n"
            "  4   above 4.0          Magenta   (square)\n");
}

}  // namespace

void demo::writeDisplays(const std::string& folder) {
  const std::filesystem::path dir(folder);
  writeDesignSets(dir);
  writeGrades(dir);
}
