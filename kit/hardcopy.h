// Hardcopy: printer (through the system's print support) or a file (PDF, SVG, PNG, BMP).
// Between beginHardcopy and finishHardcopy every graphics.h call draws on the current page,
// with the drawing area and user units mapped onto the page. A page is white paper: clear()
// fills it white, and a figure in white is drawn in black so that it shows.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kit {

enum HardcopyDevice : int { DevicePrinter = 0, DevicePdf = 1, DeviceSvg = 2, DevicePng = 3, DeviceBmp = 4 };

struct HardcopyOptions {
  int device = DevicePdf;
  std::string file = "HARDCOPY.PDF";  // output file of the file devices
  std::string printer;                // printer name, "" the default printer
  bool landscape = true;
  std::string paper = "Letter";       // Letter, Legal, A4, A3, Tabloid
  int dpi = 150;                      // bitmap devices
};

HardcopyOptions& hardcopyOptions();
// The extension of a file device's files (".PDF", ".SVG", ".PNG", ".BMP"); "" for the printer.
std::string_view hardcopyExtension(int device);
// The file name made to fit the device: an extension of another file device (or none) becomes
// the device's, in the case of the name's own extension; any other extension is kept and the
// device's added. The printer keeps the name as it is.
std::string hardcopyFileFor(int device, std::string_view file);
// Why the file name does not fit the device ("" when it does): its extension is that of another
// file device, so the file would hold another format than its name says.
std::string hardcopyFileMismatch(int device, std::string_view file);
// Options file: a small "key=value" text file of the kit's own. Missing or unreadable keys keep
// their values; a file name whose extension is another device's is given the device's. Save
// returns false when the file cannot be written.
bool loadHardcopyOptions(std::string_view path);
bool saveHardcopyOptions(std::string_view path);
// The options dialog; dialogInfo(InfoExitButton) is 1 after OK, 2 after Cancel. Returns true on OK.
bool hardcopyDialog();

enum HardcopyInfo : int {
  HcAspect = 32,        // page width / height x 100
  HcPageWidth = 101,    // page width in 1/72 inch
  HcPageHeight = 102,   // page height in 1/72 inch
};
int hardcopyInfo(HardcopyInfo code);

// Opens the device and the first page; false when the device cannot be opened.
bool beginHardcopy();
void endPage();  // the next drawing goes on a new page
// Closes the device. A file device's pages are written under temporary names and go in place of
// their files only once every page is written whole: false, with every older file as it was,
// when writing failed. A page's file that is there and holds something else than this device
// writes (a file of the project under the print's name; a print of the device's own format may
// be replaced) is replaced only when `replace`, asked with its name, says so; when it does not
// (or there is no `replace`), no page is written and the result is false with hardcopyError()
// "".
bool finishHardcopy(const std::function<bool(const std::string& file)>& replace = {});
// Why the last beginHardcopy or finishHardcopy that failed could not open or write its file, as
// the system says it ("Permission denied", "No space left on device", "a FIFO, not a file");
// "" after one that did not fail, for the printer, and when no page was written because a file
// was kept.
std::string hardcopyError();
// The file that reason is about: the options' file, or the page's own (HARDCOPY_2.PNG).
std::string hardcopyErrorFile();
// The file of page `page` of a print to `file` on a device of one page per file: page 1 `file`
// itself, page n FILE_n (HARDCOPY_2.PNG).
std::string hardcopyPageFile(std::string_view file, int page);

}  // namespace kit
