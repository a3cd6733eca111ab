// Unit-numbered files: statuses, direct access, sequential text, case-blind names, folders.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "runtime/codec.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace fs = std::filesystem;

namespace {

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(std::getenv("VT_TEST_WORK") ? std::getenv("VT_TEST_WORK") : "/tmp") /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { rt::closeAllUnits(); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  fs::path dir_;
};

// A unit opened for reading only: a missing file is not made, and a write fails and leaves
// the file as it was.
TEST_F(Units, ReadOnlyUnitsNeverWrite) {
  EXPECT_EQ(rt::openUnit(10, path("A.DAT"), rt::FileStatus::Unknown, rt::Access::Direct, 4, rt::Action::Read),
            rt::kNotFound);
  EXPECT_FALSE(fs::exists(path("A.DAT")));
  {
    std::ofstream(path("A.DAT"), std::ios::binary) << "abcdefgh";
  }
  ASSERT_EQ(rt::openUnit(10, path("a.dat"), rt::FileStatus::Old, rt::Access::Direct, 4, rt::Action::Read), rt::kOk);
  std::uint8_t rec[4] = {'x', 'y', 'z', 'w'};
  EXPECT_NE(rt::writeRecord(10, 1, rec), rt::kOk);
  rt::flushUnit(10);
  ASSERT_EQ(rt::readRecord(10, 2, rec), rt::kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 4), "efgh");
  rt::closeUnit(10);
  EXPECT_EQ(slurp(path("A.DAT")), "abcdefgh");
}

TEST_F(Units, OpenStatuses) {
  EXPECT_EQ(rt::openUnit(10, path("A.DAT"), rt::FileStatus::Old), rt::kNotFound);
  EXPECT_FALSE(rt::unitOpen(10));
  ASSERT_EQ(rt::openUnit(10, path("A.DAT"), rt::FileStatus::New), rt::kOk);
  rt::closeUnit(10);
  EXPECT_EQ(rt::openUnit(10, path("A.DAT"), rt::FileStatus::New), rt::kExists);
  EXPECT_EQ(rt::openUnit(10, path("a.dat"), rt::FileStatus::New), rt::kExists);  // case-blind
  EXPECT_EQ(rt::openUnit(10, path("A.DAT"), rt::FileStatus::Unknown), rt::kOk);
  rt::closeUnit(10, true);
  EXPECT_FALSE(fs::exists(path("A.DAT")));
  EXPECT_EQ(rt::openUnit(-1, path("B.DAT"), rt::FileStatus::Unknown), rt::kBadUnit);
}

TEST_F(Units, DirectAccessAppendRewriteAndShortRecord) {
  ASSERT_EQ(rt::openUnit(7, path("T.TR2"), rt::FileStatus::Unknown, rt::Access::Direct, 16), rt::kOk);
  rt::Bytes rec(16);
  for (int k = 1; k <= 3; ++k) {
    rt::putText(rec, 0, 16, "REC" + std::to_string(k));
    ASSERT_EQ(rt::writeRecord(7, k, rec.data()), rt::kOk);
  }
  rt::putText(rec, 0, 16, "NEW2");
  ASSERT_EQ(rt::writeRecord(7, 2, rec.data()), rt::kOk);  // rewrite in place
  EXPECT_EQ(rt::recordCount(7), 3);
  ASSERT_EQ(rt::readRecord(7, 2, rec.data()), rt::kOk);
  EXPECT_EQ(rt::getText(rec, 0, 16), "NEW2            ");
  ASSERT_EQ(rt::readRecord(7, 3, rec.data()), rt::kOk);
  EXPECT_EQ(rt::getText(rec, 0, 4), "REC3");
  EXPECT_EQ(rt::readRecord(7, 4, rec.data()), rt::kEof);
  EXPECT_EQ(rt::readRecord(7, 0, rec.data()), rt::kBadRecord);
  rt::closeUnit(7);
  EXPECT_EQ(fs::file_size(path("T.TR2")), 48u);
  // A file whose last record is cut short: that record reads as a failure.
  { std::ofstream f(path("T.TR2"), std::ios::app | std::ios::binary); f << "tail"; }
  ASSERT_EQ(rt::openUnit(7, path("T.TR2"), rt::FileStatus::Old, rt::Access::Direct, 16), rt::kOk);
  EXPECT_EQ(rt::recordCount(7), 3);
  EXPECT_EQ(rt::readRecord(7, 4, rec.data()), rt::kShortRecord);
  EXPECT_EQ(rt::readRecord(7, 1, rec.data()), rt::kOk);
  std::string line;
  EXPECT_EQ(rt::readLine(7, line), rt::kWrongAccess);
}

// Runs of records read and written in one call meet the single-record calls byte for byte,
// also at the end of the file and where the last record is cut short.
TEST_F(Units, RecordRunsInOneCall) {
  ASSERT_EQ(rt::openUnit(8, path("R.DAT"), rt::FileStatus::Unknown, rt::Access::Direct, 4), rt::kOk);
  const std::string five = "AAAABBBBCCCCDDDDEEEE";
  ASSERT_EQ(rt::writeRecords(8, 1, 5, reinterpret_cast<const std::uint8_t*>(five.data())), rt::kOk);
  ASSERT_EQ(rt::writeRecords(8, 2, 2, reinterpret_cast<const std::uint8_t*>("bbbbcccc")), rt::kOk);
  ASSERT_EQ(rt::writeRecord(8, 4, reinterpret_cast<const std::uint8_t*>("dddd")), rt::kOk);
  EXPECT_EQ(rt::writeRecords(8, 0, 1, reinterpret_cast<const std::uint8_t*>("xxxx")), rt::kBadRecord);
  std::uint8_t buf[32] = {};
  long long got = -1;
  EXPECT_EQ(rt::readRecords(8, 1, 5, buf, got), rt::kOk);
  EXPECT_EQ(got, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 20), "AAAAbbbbccccddddEEEE");
  ASSERT_EQ(rt::readRecord(8, 3, buf), rt::kOk);  // a single read after a run
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "cccc");
  EXPECT_EQ(rt::readRecords(8, 4, 5, buf, got), rt::kEof);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), "ddddEEEE");
  EXPECT_EQ(rt::readRecords(8, 6, 1, buf, got), rt::kEof);
  EXPECT_EQ(got, 0);
  rt::closeUnit(8);
  { std::ofstream f(path("R.DAT"), std::ios::app | std::ios::binary); f << "FF"; }
  ASSERT_EQ(rt::openUnit(8, path("R.DAT"), rt::FileStatus::Old, rt::Access::Direct, 4), rt::kOk);
  EXPECT_EQ(rt::readRecords(8, 5, 2, buf, got), rt::kEof);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(slurp(path("R.DAT")), "AAAAbbbbccccddddEEEEFF");
}

TEST_F(Units, SequentialTextWithCrLfAndAppend) {
  { std::ofstream f(path("IN.TXT"), std::ios::binary); f << "one\r\ntwo\r\n3 4\r\n"; }
  ASSERT_EQ(rt::openUnit(15, path("in.txt"), rt::FileStatus::Old), rt::kOk);  // case-blind lookup
  std::string l;
  ASSERT_EQ(rt::readLine(15, l), rt::kOk);
  EXPECT_EQ(l, "one");
  ASSERT_EQ(rt::readLine(15, l), rt::kOk);
  EXPECT_EQ(l, "two");
  int a = 0, b = 0;
  ASSERT_EQ(rt::readFree(15, {a, b}), rt::kOk);
  EXPECT_EQ(a + b, 7);
  EXPECT_EQ(rt::readLine(15, l), rt::kEof);
  rt::closeUnit(15);

  ASSERT_EQ(rt::openUnit(16, path("OUT.TXT"), rt::FileStatus::Unknown, rt::Access::Append), rt::kOk);
  ASSERT_EQ(rt::writeFormatted(16, "(I3)", {1}), rt::kOk);
  rt::closeUnit(16);
  ASSERT_EQ(rt::openUnit(16, path("OUT.TXT"), rt::FileStatus::Unknown, rt::Access::Append), rt::kOk);
  ASSERT_EQ(rt::writeLine(16, "more"), rt::kOk);
  rt::closeUnit(16);
  EXPECT_EQ(slurp(path("OUT.TXT")), "  1\nmore\n");
}

TEST_F(Units, SequentialWriteReplacesTheOldContents) {
  { std::ofstream f(path("S.TXT")); f << "a long old first line\nold second\n"; }
  ASSERT_EQ(rt::openUnit(20, path("S.TXT"), rt::FileStatus::Unknown), rt::kOk);
  ASSERT_EQ(rt::writeLine(20, "new"), rt::kOk);
  rt::closeUnit(20);
  EXPECT_EQ(slurp(path("S.TXT")), "new\n");
}

TEST_F(Units, ScratchFilesVanishAndFreeUnitsAreFound) {
  ASSERT_EQ(rt::openUnit(101, "", rt::FileStatus::Scratch, rt::Access::Direct, 18), rt::kOk);
  rt::Bytes rec(18, 7);
  ASSERT_EQ(rt::writeRecord(101, 5, rec.data()), rt::kOk);
  EXPECT_EQ(rt::recordCount(101), 5);  // the gap fills with zero records
  ASSERT_EQ(rt::readRecord(101, 2, rec.data()), rt::kOk);
  EXPECT_EQ(rec[0], 0);
  EXPECT_EQ(rt::unitPath(101), "");
  ASSERT_EQ(rt::openUnit(10, path("X"), rt::FileStatus::Unknown), rt::kOk);
  EXPECT_EQ(rt::firstFreeUnit(10), 11);
  rt::closeAllUnits();
  EXPECT_FALSE(rt::unitOpen(101));
  EXPECT_EQ(rt::firstFreeUnit(10), 10);
}

// A FIFO in place of a file would keep its reader waiting for a writer, and its writer for a
// reader; a memory device reads as nothing or as zeros without end: every open refuses them at
// once, whatever the status and access, also through a link and found case-blind, and leaves
// them as they are. What reads as a file - a file, a folder - is not refused.
TEST_F(Units, WhatAReadWouldWaitOnIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(path("PIPE.PCF").c_str(), 0644), 0);
  fs::create_symlink(path("PIPE.PCF"), path("LINK.NMS"));
  fs::create_symlink("/dev/null", path("NULL.TR1"));
  fs::create_symlink("/dev/zero", path("ZERO.PCF"));
  fs::create_symlink("/dev/full", path("FULL.DAT"));
  std::ofstream(path("A.DAT")) << "x\n";
  fs::create_directory(path("FOLDER"));
  // A socket's address holds some hundred bytes: it is bound by its name in the folder, which
  // may lie deeper than that.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, "SOCKET", sizeof addr.sun_path - 1);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  const int bound = bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  fs::current_path(cwd);
  ASSERT_EQ(bound, 0);

  alarm(10);  // an open that waits ends the test program here, instead of hanging it
  struct Open {
    rt::FileStatus status;
    rt::Access access;
    rt::Action action;
  } opens[] = {{rt::FileStatus::Old, rt::Access::Sequential, rt::Action::ReadWrite},
               {rt::FileStatus::Old, rt::Access::Direct, rt::Action::ReadWrite},
               {rt::FileStatus::Old, rt::Access::Direct, rt::Action::Read},
               {rt::FileStatus::Unknown, rt::Access::Sequential, rt::Action::ReadWrite},
               {rt::FileStatus::Unknown, rt::Access::Append, rt::Action::ReadWrite}};
  for (const char* name : {"PIPE.PCF", "pipe.pcf", "LINK.NMS", "NULL.TR1", "zero.pcf", "FULL.DAT"})
    for (const Open& o : opens) {
      EXPECT_EQ(rt::openUnit(10, path(name), o.status, o.access, 180, o.action), rt::kNotAFile) << name;
      EXPECT_FALSE(rt::unitOpen(10));
    }
  bool refused = false;
  for (const char* mode : {"rb", "r+", "w", "wb", "a", "a+"}) {
    EXPECT_EQ(rt::openFile(path("PIPE.PCF"), mode, &refused), nullptr) << mode;
    EXPECT_TRUE(refused) << mode;
    EXPECT_EQ(rt::openFile(path("ZERO.PCF"), mode, &refused), nullptr) << mode;
    EXPECT_TRUE(refused) << mode;
  }
  alarm(0);
  EXPECT_TRUE(fs::is_fifo(path("PIPE.PCF")));
  EXPECT_EQ(fs::read_symlink(path("ZERO.PCF")), "/dev/zero");

  struct Kind {
    std::string path;
    bool readsAtOnce;
    std::string what;  // notAFile
  } kinds[] = {{path("PIPE.PCF"), false, "a FIFO, not a file"},
               {path("LINK.NMS"), false, "a FIFO, not a file"},
               {path("SOCKET"), false, "a socket, not a file"},
               {path("NULL.TR1"), false, "the device /dev/null, not a file"},
               {path("ZERO.PCF"), false, "the device /dev/zero, not a file"},
               {path("FULL.DAT"), false, "the device /dev/full, not a file"},
               {"/dev/full", false, "the device /dev/full, not a file"},
               {path("A.DAT"), true, ""},
               {path("FOLDER"), true, "Is a directory"},
               {path("MISSING"), true, ""}};
  for (const Kind& k : kinds) {
    EXPECT_EQ(rt::readsWithoutWaiting(k.path), k.readsAtOnce) << k.path;
    EXPECT_EQ(rt::notAFile(k.path), k.what) << k.path;
    EXPECT_EQ(rt::whyNotOpened(rt::kNotAFile, k.path, EINVAL), k.what.empty() ? "Invalid argument" : k.what) << k.path;
  }
  std::FILE* f = rt::openFile(path("A.DAT"), "r", &refused);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(refused);
  EXPECT_EQ(std::fgetc(f), 'x');
  std::fclose(f);
  close(sock);
}

// The stored programs' device name opens the null device itself (the only device a unit
// opens): what is written there is discarded, and closing it for deletion leaves it.
TEST_F(Units, NullDevice) {
  for (const char* name : {"nul", "NUL", "Nul:"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(rt::openUnit(30, name, rt::FileStatus::Unknown), rt::kOk);
    EXPECT_EQ(rt::writeLine(30, "discarded"), rt::kOk);
    EXPECT_EQ(rt::unitPath(30), "/dev/null");
    rt::closeUnit(30, true);
    EXPECT_TRUE(fs::exists("/dev/null"));
  }
}

// A text line is taken up to kMaxLineLength characters, a CR before its end not counted: a
// longer one is no record of any file the programs read. Its read fails, and the program is
// told the file and the line's number, also for a file of a terabyte of zeros, which would
// otherwise grow the line as long as the file goes on.
TEST_F(Units, TextLinesAreBounded) {
  static std::vector<std::pair<std::string, long long>> told;
  rt::gLineTooLong = [](const std::string& p, long long line, std::size_t limit) {
    EXPECT_EQ(limit, rt::kMaxLineLength);
    told.emplace_back(p, line);
  };
  const std::size_t max = rt::kMaxLineLength;
  struct Read {
    int status;
    std::size_t length;  // of the line read (the end of the file leaves the line as it was)
  };
  struct Case {
    const char* name;
    std::string text;       // "" with sparse: a sparse file of that many bytes
    std::uintmax_t sparse;
    std::vector<Read> reads;
    long long toldLine;     // 0: not told
  } cases[] = {
      {"longest line", "a\n" + std::string(max, 'x') + "\nb\n", 0,
       {{rt::kOk, 1}, {rt::kOk, max}, {rt::kOk, 1}, {rt::kEof, 0}}, 0},
      {"longest line with CR LF", std::string(max, 'x') + "\r\n", 0, {{rt::kOk, max}, {rt::kEof, 0}}, 0},
      {"longest line without a line end", std::string(max, 'x'), 0, {{rt::kOk, max}, {rt::kEof, 0}}, 0},
      {"one character more", "a\nb\n" + std::string(max + 1, 'x') + "\n", 0,
       {{rt::kOk, 1}, {rt::kOk, 1}, {rt::kLineTooLong, 0}}, 3},
      {"one more before a CR LF", std::string(max + 1, 'x') + "\r\n", 0, {{rt::kLineTooLong, 0}}, 1},
      {"a CR too many", std::string(max, 'x') + "\r\r\n", 0, {{rt::kLineTooLong, 0}}, 1},
      {"a terabyte of zeros", "", std::uintmax_t(1) << 40, {{rt::kLineTooLong, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    std::ofstream(path("T.TXT"), std::ios::binary | std::ios::trunc) << c.text;
    if (c.sparse) {
      std::error_code ec;
      fs::resize_file(path("T.TXT"), c.sparse, ec);
      if (ec) GTEST_SKIP() << "the file system holds no sparse file of a terabyte: " << ec.message();
    }
    ASSERT_EQ(rt::openUnit(10, path("T.TXT"), rt::FileStatus::Old), rt::kOk);
    std::string line = "before";
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      EXPECT_EQ(rt::readLine(10, line), c.reads[i].status) << i;
      if (c.reads[i].status != rt::kEof) EXPECT_EQ(line.size(), c.reads[i].length) << i;
    }
    if (c.toldLine) {
      EXPECT_EQ(told, (std::vector<std::pair<std::string, long long>>{{path("T.TXT"), c.toldLine}}));
    } else {
      EXPECT_TRUE(told.empty());
    }
    rt::closeUnit(10);
  }
  rt::gLineTooLong = nullptr;
}

TEST_F(Units, CaseBlindLookupAlsoInFolders) {
  fs::create_directories(dir_ / "Proj" / "Sub");
  { std::ofstream f(dir_ / "Proj" / "Sub" / "vk6x0001.tr1"); }
  std::string stored = (dir_ / "PROJ" / "SUB" / "VK6X0001.TR1").string();
  EXPECT_EQ(rt::resolveExisting(stored), (dir_ / "Proj" / "Sub" / "vk6x0001.tr1").string());
  EXPECT_TRUE(rt::pathExists(stored));
  EXPECT_FALSE(rt::pathExists((dir_ / "PROJ" / "NONE.TR1").string()));
  EXPECT_EQ(rt::toSlashes("SUB\\MAP.PLT"), "SUB/MAP.PLT");
}

TEST(Folders, ProgramDataAndAppData) {
  std::string saved = rt::envVar("PROGRAMDATA");
  setenv("PROGRAMDATA", "/opt/data", 1);
  EXPECT_EQ(rt::programDataFolder(), "/opt/data");
  setenv("PROGRAMDATA", "  ", 1);  // blank counts as unset: the share folder beside bin/
  fs::path expect = fs::path(rt::programFolder()).parent_path().parent_path() / "share";
  EXPECT_EQ(rt::programDataFolder(), expect.string());
  setenv("PROGRAMDATA", saved.c_str(), 1);
  setenv("APPDATA", "C:\\Users\\me", 1);
  EXPECT_EQ(rt::appDataFolder(), "C:/Users/me");
  unsetenv("APPDATA");
  setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
  EXPECT_EQ(rt::appDataFolder(), "/x/cfg");
  EXPECT_EQ(rt::programFolder().back(), '/');
}

}  // namespace
