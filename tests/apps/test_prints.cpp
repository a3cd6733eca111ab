// The prints and pictures of TILK and MIRRANE as a user's disk meets them, on the demo project:
// a print to the name of one of the project's files asks first and, unanswered, leaves it byte
// for byte as it was, while an earlier print is replaced unasked; a FIFO in place of an output
// gets a box naming the file, and the session goes on; a file whose writes fail (/dev/full) gets
// the box with the system's reason, on every device.
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "tilkrun.h"

using namespace tilkrun;

namespace {

// A hang would last for ever: a run still going after this long has failed.
constexpr int kBound = 120;

const char* const kDeviceFile[] = {"", "PDF", "SVG", "PNG", "BMP"};

const std::map<int, std::string> kMagic = {{1, "%PDF-"}, {2, "<?xml"}, {3, "\x89PNG"}, {4, "BM"}};

class Prints : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program-data folder of the test's own (a short path: the font file's name has a length
    // limit), where the print options are written.
    share_ = fs::temp_directory_path() / ("vtpr" + std::to_string(getpid()));
    fs::remove_all(share_);
    fs::create_directories(share_ / "VANTEROS");
    fs::copy(fs::path(binDir()) / ".." / "share" / "VANTEROS" / "General", share_ / "VANTEROS" / "General",
             fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(share_); }

  void options(int device, const std::string& file) {
    writeFile(share_ / "VANTEROS" / "General" / "HARDCOPY.ANS",
              "device=" + std::to_string(device) + "\nfile=" + file + "\nlandscape=1\npaper=Letter\ndpi=30\n");
  }
  // Runs the program in the folder under the playback script: its status and its log.
  std::pair<int, std::string> run(const fs::path& d, const std::string& program, const std::string& play) {
    if (program == "tilk") {
      const TilkRun r = tilk(d, play, {}, {"PROGRAMDATA=" + share_.string()}, kBound);
      std::string log;
      for (const auto& l : r.log) log += l + "\n";
      return {r.status, log};
    }
    writeFile(d / "m.play", play);
    fs::remove(d / "m.log");
    const int status = vt_test::runIn(d, binDir() + "/mirrane", {"FN=DEMOPLOT", "PREVIEW"},
                                      {"KIT_PLAYBACK=m.play", "KIT_LOG=m.log", "PROGRAMDATA=" + share_.string(),
                                       "QT_QPA_PLATFORM=offscreen"},
                                      {}, kBound);
    return {status, readFile(d / "m.log")};
  }
  // The print of each program under playback: the options as they are (no answer line: OK),
  // MIRRANE's every-plot question answered by its default (all plots), then `answers` for the
  // boxes that follow.
  static std::string printScript(const std::string& program, const std::string& answers = "") {
    return program == "tilk" ? "idle\nkey F9\nanswer 1\n" + answers + "idle\nanswer 1\nclose\n"
                             : "idle\nmenu 40003\nanswer 1\nanswer 1\n" + answers + "idle\nclose\n";
  }
  // The files of the folder whose names start with a dot: what a write left behind.
  static std::vector<std::string> hidden(const fs::path& d) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().filename().string().front() == '.') out.push_back(e.path().filename().string());
    return out;
  }
  fs::path share_;
};

std::string title(const std::string& program) { return program == "tilk" ? "TILK" : "MIRRANE"; }

// A print (F9 in TILK, Print Screen To Fit in MIRRANE, which prints both plots of the demo's
// plan file, a file a page on the SVG, PNG and BMP devices) to the name of a file of the project
// asks whether to replace it, with No the default: unanswered, the file stays byte for byte as
// it was, and no page of the print is written (one file kept keeps the print from every page:
// the question is not asked again). Answered Yes it is replaced; an earlier print of the
// device's own format is replaced without a question, as are its further pages.
TEST_F(Prints, APrintReplacesNoFileOfTheProjectUnasked) {
  const struct Case {
    const char* program;
    int device;
    const char* file;
    std::vector<std::string> there;  // files made before the print: "NAME=BYTES" ("" a project file)
    std::string answers;             // for the questions
    std::vector<std::string> asked;  // the files the print asks about
    bool written;                    // the print's pages are written
  } cases[] = {
      {"tilk", 1, "VK6X0000.NMS", {}, "", {"VK6X0000.NMS"}, false},
      {"tilk", 2, "PLYDIG.ANS", {}, "", {"PLYDIG.ANS"}, false},
      {"tilk", 3, "VK6X0000.PCF", {}, "", {"VK6X0000.PCF"}, false},
      {"tilk", 4, "VK6X0001.TR1", {}, "", {"VK6X0001.TR1"}, false},
      {"tilk", 3, "DEMOPLOT.PLT", {}, "answer 1\n", {"DEMOPLOT.PLT"}, true},
      {"tilk", 1, "HARDCOPY.PDF", {"HARDCOPY.PDF=%PDF-1.4\n% an earlier print\n"}, "", {}, true},
      {"tilk", 3, "NOTES.TXT", {"NOTES.TXT="}, "", {"NOTES.TXT"}, false},
      {"mirrane", 1, "DEMOPLOT.PLT", {}, "", {"DEMOPLOT.PLT"}, false},
      {"mirrane", 2, "VK6X0000.NMS", {}, "", {"VK6X0000.NMS"}, false},
      {"mirrane", 3, "DELVOR.ANS", {}, "", {"DELVOR.ANS"}, false},
      {"mirrane", 4, "PROJINFO.DAT", {}, "", {"PROJINFO.DAT"}, false},
      {"mirrane", 3, "HARDCOPY.PNG", {"HARDCOPY_2.PNG=my notes\n"}, "", {"HARDCOPY_2.PNG"}, false},
      {"mirrane", 4, "HARDCOPY.BMP", {"HARDCOPY.BMP=BM\n", "HARDCOPY_2.BMP=BM\n"}, "", {"HARDCOPY.BMP"}, false},
      {"mirrane", 2, "HARDCOPY.SVG",
       {"HARDCOPY.SVG=<?xml version=\"1.0\"?>\n<svg/>\n", "HARDCOPY_2.SVG=<?xml version=\"1.0\"?>\n<svg/>\n"}, "", {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + kDeviceFile[c.device] + " to " + c.file);
    const fs::path d = demoFolder("_" + std::to_string(&c - cases));
    for (const std::string& t : c.there) writeFile(d / t.substr(0, t.find('=')), t.substr(t.find('=') + 1));
    // The file and its further pages, as they were.
    const std::string stem = fs::path(c.file).stem().string(), ext = fs::path(c.file).extension().string();
    const std::vector<fs::path> pages = {d / c.file, d / (stem + "_2" + ext)};
    std::map<fs::path, std::string> before;
    for (const fs::path& p : pages)
      if (fs::exists(p)) before[p] = readFile(p);
    options(c.device, c.file);
    const auto [status, log] = run(d, c.program, printScript(c.program, c.answers));
    EXPECT_EQ(status, 0) << log;
    std::string questions;
    for (std::size_t k = 0; k < c.asked.size(); ++k)
      questions += "box " + title(c.program) + ": Print | " + c.asked[k] +
                   " already exists.\\nDo you want to replace it? | " + (c.answers.empty() || k > 0 ? "2" : "1") + "\n";
    std::string seen;
    for (std::size_t at = log.find("box "); at != std::string::npos; at = log.find("box ", at + 1))
      if (log.compare(at, 8 + title(c.program).size(), "box " + title(c.program) + ": Pr") == 0)
        seen += log.substr(at, log.find('\n', at) + 1 - at);
    EXPECT_EQ(seen, questions) << "the questions, and no print error";
    for (const fs::path& p : pages) {
      // TILK prints one page; MIRRANE's two plots take two files on the devices of a page a file.
      const bool page = p == pages[0] || (std::string(c.program) == "mirrane" && c.device != 1);
      if (c.written && page) {
        EXPECT_EQ(readFile(p).substr(0, kMagic.at(c.device).size()), kMagic.at(c.device)) << p;
      } else if (before.count(p)) {
        EXPECT_TRUE(readFile(p) == before[p]) << p << " is not as it was";
      } else {
        EXPECT_FALSE(fs::exists(p)) << p;
      }
    }
    EXPECT_EQ(hidden(d), std::vector<std::string>{}) << "a temporary file is left";
  }
}

// Every output of a print or a picture a FIFO: the open would wait for a reader for ever. A box
// names the file and what stands there, nothing is written, and the session goes on to its end
// (a run that hangs is stopped at the bound and fails).
TEST_F(Prints, AFifoInPlaceOfAnOutputGetsABox) {
  struct Case {
    const char* what;
    const char* program;
    int device;          // of the print options, 0: none written
    std::string fifo;    // the name made a FIFO
    std::string play;    // @F@: the FIFO's path
    std::string box;     // @F@ the FIFO's path, @D@ the folder
    const char* written; // a file the run still writes, or nullptr
  };
  const std::string printError = " | The print could not be made: the output file @F@ could not be opened or "
                                 "written.\\nReason: a FIFO, not a file\\nFolder: @D@ | 1";
  std::vector<Case> cases;
  for (int device = 1; device <= 4; ++device) {
    for (const char* program : {"tilk", "mirrane"})
      cases.push_back({kDeviceFile[device], program, device, std::string("HARDCOPY.") + kDeviceFile[device],
                       printScript(program), "box " + title(program) + ": Print Error" + printError, nullptr});
  }
  cases.push_back({"the second page", "mirrane", 3, "HARDCOPY_2.PNG", printScript("mirrane"),
                   "box MIRRANE: Print Error" + printError, nullptr});
  cases.push_back({"MIRRANE's Save Image", "mirrane", 0, "MSHOT.BMP", "idle\nmenu 40023\nfile @F@\nidle\nclose\n",
                   "box MIRRANE: Save Image Error | Could not write the image file @F@\\nReason: a FIFO, not a file | 1",
                   nullptr});
  cases.push_back({"MIRRANE's screen before F9", "mirrane", 1, "DEL.BMP", "idle\nkey F9\nanswer 1\nidle\nclose\n",
                   "box MIRRANE: Save Image Error | The screen could not be saved in DEL.BMP before the print.\\n"
                   "Reason: a FIFO, not a file\\nFolder: @D@ | 1",
                   "HARDCOPY.PDF"});
  cases.push_back({"TILK's Save Picture", "tilk", 0, "PLOT.BMP", "idle\nmenu 40124\nfile @F@\nidle\nanswer 1\nclose\n",
                   "box FILE Error | The picture could not be saved in\\n@F@\\nReason: a FIFO, not a file | 1", nullptr});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.what);
    const fs::path d = demoFolder("_" + std::to_string(&c - cases.data()));
    const fs::path fifo = d / c.fifo;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The print goes to the FIFO, or to its first page; the image saves to it.
    const std::string out = c.fifo == "HARDCOPY_2.PNG" ? "HARDCOPY.PNG" : c.fifo;
    if (c.device != 0) options(c.device, c.fifo == "DEL.BMP" ? "HARDCOPY.PDF" : out);
    auto with = [&](std::string s) {
      for (const auto& [mark, text] : {std::pair<std::string, std::string>{"@F@", c.device ? c.fifo : fifo.string()},
                                       {"@D@", d.string()}})
        for (std::size_t p; (p = s.find(mark)) != std::string::npos;) s.replace(p, mark.size(), text);
      return s;
    };
    const auto [status, log] = run(d, c.program, with(c.play));
    EXPECT_EQ(status, 0) << "the session goes on to its end\n" << log;
    EXPECT_NE(log.find(with(c.box)), std::string::npos) << log;
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays";
    if (c.device != 0 && out != c.fifo) {
      EXPECT_FALSE(fs::exists(d / out)) << "no page of the print is written";
    }
    if (c.written) {
      EXPECT_EQ(readFile(d / c.written).substr(0, 5), "%PDF-") << log;
    }
    EXPECT_EQ(hidden(d), std::vector<std::string>{}) << "a temporary file is left";
  }
}

// A print to a file whose writes fail (/dev/full: "No space left on device") is told in the box
// with the system's reason, on every device of both programs, and a picture so too.
TEST_F(Prints, AFileThatCannotBeWrittenIsToldWithItsReason) {
  // The reason as the system gives it in the language of the programs' environment.
  const locale_t messages = newlocale(LC_ALL_MASK, "", locale_t(nullptr));
  const std::string full = messages ? strerror_l(ENOSPC, messages) : std::strerror(ENOSPC);
  if (messages) freelocale(messages);
  for (const char* program : {"tilk", "mirrane"}) {
    for (int device = 1; device <= 4; ++device) {
      SCOPED_TRACE(std::string(program) + " " + kDeviceFile[device]);
      const fs::path d = demoFolder(std::string("_") + program + std::to_string(device));
      options(device, "/dev/full");
      const auto [status, log] = run(d, program, printScript(program));
      EXPECT_EQ(status, 0) << log;
      EXPECT_NE(log.find("box " + title(program) +
                         ": Print Error | The print could not be made: the output file /dev/full could not be opened "
                         "or written.\\nReason: " +
                         full + "\\nFolder: /dev | 1"),
                std::string::npos)
          << log;
    }
  }
  // The picture's name says its format: a link of that name stands for the device.
  const fs::path d = demoFolder("_image");
  fs::create_symlink("/dev/full", d / "FULL.PNG");
  const auto [status, log] = run(d, "mirrane", "idle\nmenu 40023\nfile " + (d / "FULL.PNG").string() + "\nidle\nclose\n");
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find("box MIRRANE: Save Image Error | Could not write the image file " + (d / "FULL.PNG").string() +
                     "\\nReason: " + full + " | 1"),
            std::string::npos)
      << log;
}

}  // namespace
