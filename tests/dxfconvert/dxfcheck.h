// Helpers of the converter tests: a scratch folder per test, fixture files, answer files, and
// the two checks every DXF output gets (our structural check and the independent reader).
#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dxfconvert/answers.h"
#include "testfiles.h"

namespace dxftest {

namespace fs = std::filesystem;

// Makes and enters an empty folder of the test's own below $VT_TEST_WORK.
inline std::string enterScratch(const std::string& name) {
  const char* base = std::getenv("VT_TEST_WORK");
  fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  // Per-user settings go to the scratch folder too.
  setenv("APPDATA", (dir / "appdata").c_str(), 1);
  return dir.string();
}

inline std::string testName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string n = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : n) {
    if (c == '/') c = '_';
  }
  return n;
}

using vt_test::readFile;
using vt_test::writeFile;

inline bool exists(const std::string& path) { return fs::exists(path); }

// The files of the current folder (folders aside) are exactly these: nothing half-written or
// temporary is left beside them.
inline void expectOnlyFiles(const std::set<std::string>& names) {
  std::set<std::string> found;
  for (const auto& e : fs::directory_iterator(".")) {
    if (!e.is_directory()) found.insert(e.path().filename().string());
  }
  EXPECT_EQ(found, names);
}

// Writes an answer file of the given sets; record 1's set number names `current`.
inline void writeAnswerFile(const std::string& path, std::vector<dxfconvert::ConverterAnswerSet> sets, int current) {
  std::string bytes;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (i == 0) sets[i].SetNumber = current;
    std::vector<std::uint8_t> rec(dxfconvert::kAnsRecl);
    dxfconvert::PackAnswerSet(sets[i], rec.data());
    bytes.append(reinterpret_cast<const char*>(rec.data()), rec.size());
  }
  writeFile(path, bytes);
}

inline dxfconvert::ConverterAnswerSet defaultSet() {
  dxfconvert::ConverterAnswerSet a;
  dxfconvert::DefaultAnswerSet(a);
  return a;
}

// Group code / value pairs of a DXF text (CR LF line ends).
struct Group {
  int code;
  std::string value;
};

inline std::vector<std::string> lines(const std::string& text, bool crlf = true) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t e = text.find('\n', pos);
    if (e == std::string::npos) e = text.size();
    std::string l = text.substr(pos, e - pos);
    if (crlf) {
      EXPECT_TRUE(!l.empty() && l.back() == '\r') << "line without CR LF: " << l;
      if (!l.empty() && l.back() == '\r') l.pop_back();
    }
    out.push_back(l);
    pos = e + 1;
  }
  return out;
}

// Structural check of a DXF text; returns the problems found ("" when none): no line holds a
// control character (a reader takes a carriage return for a line end), group codes are
// integers, every real parses, every layer an entity uses is in the LAYER table when the file
// has entries there, every APPID an entity uses is registered, and the file ends with EOF.
inline std::string structureProblems(const std::string& text) {
  std::vector<std::string> l = lines(text);
  std::ostringstream bad;
  for (std::size_t i = 0; i < l.size(); ++i) {
    for (char ch : l[i]) {
      if (static_cast<unsigned char>(ch) < 32 || ch == 127) {
        bad << "line " << i + 1 << ": control character " << int(static_cast<unsigned char>(ch)) << "\n";
        break;
      }
    }
  }
  if (l.size() % 2 != 0) bad << "odd number of lines\n";
  std::vector<Group> g;
  for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
    char* end = nullptr;
    long c = std::strtol(l[i].c_str(), &end, 10);
    if (end == l[i].c_str() || *end != 0) {
      bad << "line " << i + 1 << ": group code '" << l[i] << "'\n";
      return bad.str();
    }
    g.push_back({int(c), l[i + 1]});
  }
  std::set<std::string> layers{"0"}, appids;
  std::size_t layerEntries = 0;
  std::vector<std::string> usedLayers, usedApps;
  std::string section, table, entity;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const Group& x = g[i];
    bool realCode = (x.code >= 10 && x.code <= 59) || (x.code >= 210 && x.code <= 239);
    if (realCode) {
      char* end = nullptr;
      std::strtod(x.value.c_str(), &end);
      if (end == x.value.c_str() || *end != 0 || x.value.find('*') != std::string::npos)
        bad << "group " << x.code << ": real '" << x.value << "'\n";
    }
    if (x.code == 0 && x.value == "SECTION" && i + 1 < g.size()) section = g[i + 1].value;
    if (x.code == 0 && x.value == "TABLE" && i + 1 < g.size()) table = g[i + 1].value;
    if (x.code == 0) entity = x.value;
    if (section == "TABLES" && x.code == 2 && entity == "LAYER" && table == "LAYER") {
      layers.insert(x.value);
      ++layerEntries;
    }
    if (section == "TABLES" && x.code == 2 && entity == "APPID") appids.insert(x.value);
    if (section == "ENTITIES" && x.code == 8) usedLayers.push_back(x.value);
    if (section == "ENTITIES" && x.code == 1001) usedApps.push_back(x.value);
  }
  if (layerEntries > 0) {
    for (const auto& n : usedLayers) {
      if (!layers.count(n)) bad << "layer " << n << " not in the LAYER table\n";
    }
  }
  for (const auto& n : usedApps) {
    if (!appids.count(n)) bad << "APPID " << n << " not registered\n";
  }
  if (g.empty() || g.back().code != 0 || g.back().value != "EOF") bad << "no EOF at the end\n";
  return bad.str();
}

// The independent reader: ezdxf reads every file and its audit reports no errors. Where ezdxf
// (or Python) is not installed the check is skipped.
inline std::string ezdxfProblems(const std::vector<std::string>& paths) {
  const char* src = std::getenv("VT_SOURCE_DIR");
  std::string cmd = "/usr/bin/python3 '" + std::string(src ? src : ".") + "/tests/dxfconvert/check_dxf.py'";
  for (const auto& p : paths) cmd += " '" + p + "'";
  cmd += " > ezdxf.out 2>&1";
  int rc = std::system(cmd.c_str());
  if (rc == 0) return "";
  if (WIFEXITED(rc) && (WEXITSTATUS(rc) == 77 || WEXITSTATUS(rc) == 127)) {
    static bool told = false;
    if (!told) std::fprintf(stderr, "%s", readFile("ezdxf.out").c_str());
    told = true;
    return "";
  }
  return "ezdxf: " + readFile("ezdxf.out");
}

// Both checks on one output file.
inline void expectValidDxf(const std::string& path) {
  ASSERT_TRUE(exists(path)) << path;
  EXPECT_EQ(structureProblems(readFile(path)), "") << path;
  EXPECT_EQ(ezdxfProblems({path}), "") << path;
}

}  // namespace dxftest
