// A message about a file that cannot be written names that file (or says why its name cannot be
// used): the print error and the polyline file of TILK, and DELVOR's output name.
#include <unistd.h>

#include "tilkrun.h"

using namespace tilkrun;

namespace {

struct MessageCase {
  const char* what;
  const char* program;                   // "tilk" or "delvor"
  const char* hardcopy;                  // the print options file, or nullptr
  std::string play;                      // TILK's playback (@OUT@: the file), or DELVOR's arguments
  std::string said;                      // in the box or on standard error (@OUT@: the file)
};

std::string with(std::string s, const std::string& out) {
  for (std::size_t p; (p = s.find("@OUT@")) != std::string::npos;) s.replace(p, 5, out);
  return s;
}

TEST(NamedMessages, EveryBoxNamesItsFile) {
  const std::string longName = std::string(290, 'p') + ".DXF";
  const MessageCase cases[] = {
      {"print to PNG", "tilk", "device=3", "idle\nkey F9\nidle\nanswer 1\nclose\n",
       "box TILK: Print Error | The print could not be made: the output file @OUT@ could not be opened or written."},
      {"print to PDF", "tilk", "device=1", "idle\nkey F9\nidle\nanswer 1\nclose\n",
       "box TILK: Print Error | The print could not be made: the output file @OUT@ could not be opened or written."},
      {"polyline file", "tilk", nullptr, "idle\nmenu 40034\nfile @OUT@\nidle\nanswer 1\nclose\n",
       "box ASCII File Open Error | ERROR: Could not open specified file @OUT@"},
      {"DXF name too long", "delvor", nullptr, longName,
       "ERROR: The file name " + longName + " is too long: 294 characters, at most 256.  Nothing was written."},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder(std::string("_") + c.program + std::to_string(&c - cases));
    const fs::path missing = d / "no such folder";
    const std::string ext = c.hardcopy && std::string(c.hardcopy) == "device=1" ? ".PDF" : ".PNG";
    const std::string out = (missing / ("P" + ext)).string();
    // A program-data folder of the run's own (a short path: the font file's name has a length limit).
    const fs::path share = fs::temp_directory_path() / ("vtnm" + std::to_string(getpid()));
    fs::remove_all(share);
    fs::create_directories(share / "VANTEROS");
    fs::copy(fs::path(binDir()) / ".." / "share" / "VANTEROS" / "General", share / "VANTEROS" / "General",
             fs::copy_options::recursive);
    if (c.hardcopy)
      writeFile(share / "VANTEROS" / "General" / "HARDCOPY.ANS",
                std::string(c.hardcopy) + "\nfile=" + out + "\nlandscape=1\npaper=Letter\ndpi=30\n");
    std::string said;
    if (std::string(c.program) == "tilk") {
      TilkRun r = tilk(d, with(c.play, out), {}, {"PROGRAMDATA=" + share.string()});
      EXPECT_EQ(r.status, 0);
      for (const auto& l : r.log) said += l + "\n";
    } else {
      EXPECT_EQ(vt_test::runIn(d, binDir() + "/delvor", {"BATCH", "DEMOPLOT.PLT", c.play}, {}, d / "err.txt"), 1);
      said = readFile(d / "err.txt");
      for (const auto& e : fs::directory_iterator(d)) EXPECT_NE(e.path().extension(), ".DXF") << e.path();
    }
    fs::remove_all(share);
    EXPECT_NE(said.find(with(c.said, out)), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(missing)) << "nothing is written";
  }
}

}  // namespace
