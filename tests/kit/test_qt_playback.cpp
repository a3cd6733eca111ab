// The playback file and the log end to end, through a small program on the Qt kit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

namespace {

struct ProbeRun {
  int status = -1;
  std::vector<std::string> out, log;
};

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string dir(const std::string& name) {
  const char* w = std::getenv("VT_TEST_WORK");
  std::filesystem::path d = std::filesystem::path(w ? w : ".") / name;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

// env: further NAME=VALUE words for the probe's environment.
ProbeRun run(const std::string& name, const std::string& script, const std::string& args = "",
             const std::string& env = "") {
  std::string d = dir(name);
  std::ofstream(d + "/p.play") << script;
  std::string cmd = "cd '" + d + "' && env -u DISPLAY QT_QPA_PLATFORM=offscreen KIT_PLAYBACK=p.play KIT_LOG=log.txt " + env + " '" +
                    std::string(KIT_PROBE) + "' " + args + " > out.txt 2> err.txt";
  ProbeRun r;
  int st = std::system(cmd.c_str());
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  // Layout changes of the window (the status bar set up after opening) may give resize events.
  for (const std::string& l : readLines(d + "/out.txt"))
    if (l.rfind("event 8 ", 0) != 0) r.out.push_back(l);
  r.log = readLines(d + "/log.txt");
  return r;
}

TEST(Playback, ScriptDrivesMenusKeysMouseDialogsAndBoxes) {
  ProbeRun r = run("main",
              "# keys, accelerators, menus, mouse\n"
              "key F10\nkey Ctrl+P\nkey KP-\nkey F2\nmenu 40001\nanswer 3\n"
              "click 50 25 2\nwheel 1 10 10\n"
              "menu 40003\nfield 700 1001 some text\nfield 700 1003 1\npush 700 1\n"
              "menu 40002\nfile /tmp/x.png\nmenu 40002\nfile\n"
              "menu 40001\nmenu 40004\nidle\nshot shot.png\nclose\n");
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> want = {
      "event 2 40027 0 0.0 0.0", "event 2 40070 0 0.0 0.0", "event 1 290 0 0.0 0.0", "event 1 302 0 0.0 0.0",
      "event 2 40001 0 0.0 0.0", "answer 3", "event 4 3 0 50.0 25.0", "event 5 3 0 50.0 25.0",
      "event 4 4 0 10.0 10.0", "event 2 40003 0 0.0 0.0", "dialog 1 some text 1 1.00", "event 2 40002 0 0.0 0.0",
      "file /tmp/x.png", "event 2 40002 0 0.0 0.0", "file (cancelled)", "event 2 40001 0 0.0 0.0", "answer 2",
      "event 2 40004 0 0.0 0.0", "event 9 0 0 0.0 0.0"};
  EXPECT_EQ(r.out, want);
  const std::vector<std::string> log = {"status 1 | hello", "beep", "box Probe | Go on?\\nReally? | 3",
                                        "dialog show 700", "dialog hide 700", "box Probe | Go on?\\nReally? | 2",
                                        "start /bin/true a b c"};
  EXPECT_EQ(r.log, log);
  QImage shot(QString::fromStdString(dir("main_check") + "/../main/shot.png"));
  ASSERT_FALSE(shot.isNull());
  // The blue square drawn before the first event is in the picture.
  bool blue = false;
  for (int y = 0; y < shot.height() && !blue; y += 4)
    for (int x = 0; x < shot.width() && !blue; x += 4) blue = shot.pixel(x, y) == qRgb(0, 0, 255);
  EXPECT_TRUE(blue);
}

// A long drawing that polls between its items: a key line reaches the program while it draws,
// and a shot after `idle` shows every item drawn (the back buffer saved at the end).
TEST(Playback, KeyTakenDuringALongDrawingAndTheShotShowsItAll) {
  constexpr int kItems = 200000;
  ProbeRun r = run("drawing", "wait 20\nkey a\nidle\nshot shot.png\nclose\n", "DRAW " + std::to_string(kItems));
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.out.size(), 3u);
  int at = -1;
  ASSERT_EQ(std::sscanf(r.out[0].c_str(), "event 1 97 0 %*f %*f at item %d", &at), 1) << r.out[0];
  EXPECT_GT(at, 0);
  EXPECT_LT(at, kItems);
  EXPECT_EQ(r.out[1], "drawn " + std::to_string(kItems));
  EXPECT_EQ(r.out[2], "event 9 0 0 0.0 0.0");
  const std::string d = dir("drawing_check") + "/../drawing/";
  QImage shot(QString::fromStdString(d + "shot.png")), area(QString::fromStdString(d + "area.png"));
  ASSERT_FALSE(shot.isNull());
  ASSERT_FALSE(area.isNull());
  auto red = [](const QImage& im) {
    long long n = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) n += im.pixel(x, y) == qRgb(255, 0, 0);
    return n;
  };
  EXPECT_GT(red(area), 10000);
  EXPECT_EQ(red(shot), red(area));
}

// The key of a greyed item does nothing: F9 gives "Start" until F3 greys it.
TEST(Playback, KeysOfGreyedItemsAreNotDelivered) {
  ProbeRun r = run("greyed", "key F9\nkey F3\nkey F9\nmenu 40001\nanswer 1\nclose\n");
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> want = {"event 2 40004 0 0.0 0.0", "event 1 303 0 0.0 0.0",
                                         "event 2 40001 0 0.0 0.0", "answer 1", "event 9 0 0 0.0 0.0"};
  EXPECT_EQ(r.out, want);
}

// Under a comma-decimal locale the resources (a range line), the playback lines, a real field
// and the program's own number output all keep the decimal point.
TEST(Playback, NumbersKeepThePointUnderACommaLocale) {
  const char* locale = "de_DE.UTF-8";
  const std::string was = std::setlocale(LC_ALL, nullptr);
  const bool available = std::setlocale(LC_ALL, locale) != nullptr;
  std::setlocale(LC_ALL, was.c_str());
  if (!available) GTEST_SKIP() << locale << " is not installed (scripts/install-deps makes it)";
  ProbeRun r = run("comma", "click 12.5 40.5\nmenu 40003\nfield 700 1004 1.75\npush 700 1\nclose\n", "",
                   std::string("LC_ALL=") + locale);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> want = {"event 4 1 0 12.5 40.5", "event 5 1 0 12.5 40.5",
                                         "event 2 40003 0 0.0 0.0", "dialog 1  0 1.75", "event 9 0 0 0.0 0.0"};
  EXPECT_EQ(r.out, want);
}

// Numbers as people type them, under the C and a German locale: a comma stands for the point,
// and a text that does not read (or lies outside the range 0.5 to 1000.5) refuses the OK with a
// box that names the field; the dialog stays up with the user's text and the focus on the field,
// until Cancel ends it.
TEST(Playback, NumberFieldsTakeACommaAndRefuseWhatDoesNotRead) {
  struct Case {
    const char* text;
    const char* box;  // nullptr: taken
    const char* value;
  } cases[] = {
      {"2,5", nullptr, "2.500000"},
      {"2.5", nullptr, "2.500000"},
      {"1e3", nullptr, "1000.000000"},
      {"abc", "Scale: \"abc\" is not a number.", "-"},
      {"", "Scale: a number is needed.", "-"},
      {"1,5e4", "Scale: 1,5e4 is outside the range 0.5 to 1000.5.", "-"},
      {"1,234,5", "Scale: \"1,234,5\" is not a number.", "-"},
  };
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    const std::string was = std::setlocale(LC_ALL, nullptr);
    const bool available = std::setlocale(LC_ALL, locale) != nullptr;
    std::setlocale(LC_ALL, was.c_str());
    if (!available) {
      ADD_FAILURE() << locale << " is not installed (scripts/install-deps makes it)";
      continue;
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + " [" + c.text + "]");
      // A refused OK is followed by Cancel; a taken one ends the dialog.
      ProbeRun r = run("numbers", std::string("menu 40005\nfield 700 1004 ") + c.text + "\npush 700 1\n" +
                                      (c.box ? "answer 1\npush 700 2\n" : "") + "close\n",
                       "", std::string("LC_ALL=") + locale);
      EXPECT_EQ(r.status, 0);
      ASSERT_EQ(r.out.size(), 3u);
      EXPECT_EQ(r.out[1], std::string("number ") + (c.box ? "2" : "1") + " [" + c.text + "] " + c.value + " 1004");
      std::vector<std::string> log = {"dialog show 700", "dialog hide 700"};
      if (c.box) log.insert(log.begin() + 1, std::string("box Invalid Number | ") + c.box + " | 1");
      EXPECT_EQ(r.log, log);
    }
  }
}

// The script used up while the program waits for an event, or inside a modal dialog (which is
// torn down in order on the way out): status 3.
TEST(Playback, UsedUpScriptEndsTheProgramWithStatus3) {
  for (const char* script : {"menu 40001\n", "menu 40003\n", "menu 40003\nfield 700 1001 typed\n"}) {
    SCOPED_TRACE(script);
    ProbeRun r = run("ended", script);
    EXPECT_EQ(r.status, 3);
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "playback ended");
  }
}

TEST(Playback, HiddenRootBoxGoesToStandardErrorWithItsDefault) {
  ProbeRun r = run("hidden", "menu 40001\nanswer 1\nclose\n", "HIDDEN");
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.out.size(), 2u);
  EXPECT_EQ(r.out[1], "answer 2");
  std::vector<std::string> err = readLines(std::string(std::getenv("VT_TEST_WORK") ? std::getenv("VT_TEST_WORK") : ".") + "/hidden/err.txt");
  ASSERT_GE(err.size(), 2u);
  EXPECT_EQ(err[0], "Probe: Go on?");
  EXPECT_EQ(err[1], "Really?");
}

}  // namespace
