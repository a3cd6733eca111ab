// "Save Image as Bitmap" and "Convert Current Plot to DXF": the picture of the drawing area to an
// image file, and DELVOR started on the plot shown.
#include <string>
#include <vector>

#include "kit/dialog.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/os.h"
#include "kit/window.h"
#include "runtime/fmt.h"
#include "runtime/paths.h"
#include "viewer/mirrane.h"
#include "viewer/output.h"

namespace viewer {

namespace {

// Six digits with leading zeros; a position they cannot hold becomes -1, the kit's default.
std::string PositionText(int value) {
  if (value < 0 || value > 999999) return "-1";
  return rt::format("(I6.6)", {value});
}

}  // namespace

std::vector<std::string> ConverterArguments(std::string_view FILEDAT, int plot, bool vk, int left, int top) {
  std::string_view name = rt::trimRight(FILEDAT);
  std::string root(name.size() > 4 ? name.substr(0, name.size() - 4) : std::string_view());
  std::vector<std::string> args;
  args.push_back("FN=" + root);
  args.push_back("NU=" + rt::format("(I4.4)", {plot}));
  if (vk) args.push_back("VK=VKPCFINF.DAT");
  args.push_back("IX=" + PositionText(left));
  args.push_back("IY=" + PositionText(top));
  return args;
}

void ConvertCurrentPlot(int plot) {
  std::vector<std::string> args =
      ConverterArguments(gMainState.FILEDAT.view(), plot, gMainState.VK,
                         kit::windowInfo(kit::InfoLeft), kit::windowInfo(kit::InfoTop));
  // Each argument travels whole, whatever blanks or shell characters the plot path holds.
  kit::startProgram(rt::programFolder() + "delvor", args);
}

void SaveImageAsBitmap() {
  kit::pause(100);
  std::string path = "PLOT.PNG";
  if (!kit::selectFile(kit::FileSave | kit::FileKeepFilter, path,
                       "Windows PNG File (*.PNG)|*.PNG|Windows Bitmap File (*.BMP)|*.BMP|All Files|*.*|",
                       "Select Graphic Output File"))
    return;
  if (!kit::saveImage(path)) {
    const std::string why = kit::imageSaveError();
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    "Could not write the image file " + path + (why.empty() ? std::string() : "\rReason: " + why),
                    "MIRRANE: Save Image Error");
  }
}

}  // namespace viewer
