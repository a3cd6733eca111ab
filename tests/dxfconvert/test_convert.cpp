// Plot files converted in batch runs: the entities and tables written for small plots, checked
// group by group, and every output read back by the structural check and the independent reader.
#include <gtest/gtest.h>

#include <functional>

#include "dxfcheck.h"
#include "dxfconvert/delvor.h"
#include "common/projectinfo.h"
#include "dxfconvert/tables.h"
#include "kit/record.h"

using namespace dxfconvert;
using namespace dxftest;

namespace {

using SetEdit = std::function<void(ConverterAnswerSet&)>;

// Writes the plot, its scale file, the answer file (one set, current) and, when given, the
// project information; then converts in batch mode. Returns the exit status.
int convert(const std::string& plot, const SetEdit& edit, const common::ProjectInfo* project = nullptr,
            std::vector<std::string> args = {"BATCH", "T.PLT", "OUT.DXF"}) {
  // The plot and its scale file share the stem T that the default arguments name, and the scale
  // file gives the plot an extent of 0 to 100 on both axes.
  writeFile("T.PLT", plot);
  writeFile("T.SCL", " 0. 100. 0. 100.\n");
  // Each case starts from the default set, so an edit changes only the fields it names and every
  // other field stays as in every other case.
  ConverterAnswerSet a = defaultSet();
  if (edit) edit(a);
  // The answer file holds this one set, and set 1 is marked current for the batch run to read.
  writeAnswerFile("DELVOR.ANS", {a}, 1);
  // With a project given, its information file is written from the project's own lines, and beside
  // it five small files with fixed names, each holding the single byte x.
  if (project) {
    std::string text;
    for (const auto& l : common::ProjInfoLines(*project)) text += l + "\n";
    writeFile("PROJINFO.DAT", text);
    for (const char* f : {"SAMP", "SHED", "COMP", "CHED", "DBINFO"}) writeFile(f, "x");
  }
  // The message log is cleared before each run, so kit::record::log() afterwards holds only this
  // run's boxes, and tests can read its last entry as the run's final message.
  kit::record::reset();
  kit::record::setRootHidden(true);
  // The converter runs in this process, in the scratch folder the caller entered. Its exit status
  // is returned for the caller to compare: 0 or 1 in these cases.
  return RunDelvor(args);
}

// "code|value" lines of a DXF text between two markers, values without leading blanks.
std::vector<std::string> groups(const std::string& text, const std::string& fromName, const std::string& toName) {
  std::vector<std::string> l = lines(text);
  std::vector<std::string> out;
  bool on = false;
  // The text is read two lines at a time, a group code and then its value, from the first line on;
  // an odd last line is left out.
  for (std::size_t i = 0; i + 1 < l.size(); i += 2) {
    std::string code = l[i], value = l[i + 1];
    while (!code.empty() && code[0] == ' ') code.erase(0, 1);
    while (!value.empty() && value[0] == ' ') value.erase(0, 1);
    // The order of the steps keeps both markers out. The end marker is tested before a group is
    // kept, and the start marker turns collecting on only after its own group has passed. With
    // ENTITIES to ENDSEC, '2|ENTITIES' starts it, the first group kept is the one after it, and
    // '0|ENDSEC' stops it unkept. A start marker that never appears gives an empty list; a missing
    // end marker keeps groups to the end.
    if (on && code == "0" && value == toName) break;
    if (on) out.push_back(code + "|" + value);
    // The start must be a group with code 2. In the layer-table check below, '2|LAYER' starts it,
    // while the table's entries, '0|LAYER', have code 0 and do not.
    if (code == "2" && value == fromName) on = true;
  }
  return out;
}

// Only the ENTITIES section is taken, so the cases compare entities without the tables that some
// modes write before it.
std::vector<std::string> entities(const std::string& path) { return groups(readFile(path), "ENTITIES", "ENDSEC"); }

// Splits at any blank, so a value holding a blank cannot be written as it stands in an expected
// string; the entity cases write '~' for it.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// A plan plot drawing with pen 1. As the expected entities show, its points land offset by 1000,
// 2000 at elevation 100, so plot point 10,0 becomes 1010, 2000, 100, and code 8 makes its texts
// 2.5 high.
const std::string kPlan = "39\n1000,2000,100,1100,2100,100\n6\n1\n8\n2.5\n";

// One plot converted under one answer set, with the entity groups, exit status and message it must
// give.
struct EntityCase {
  const char* name;
  SetEdit edit;
  std::string plot;
  std::string expected;  // "code|value" words; '~' stands for a blank inside a value
  int status = 0;
  const char* message = "";  // part of the last message box, "" for none
};

// Leaves the default set as it is.
void no(ConverterAnswerSet&) {}
// Forces 2-D output. As the cases show, group 30 and the 70 flags are then left off, unless the
// plot gives an elevation with code 41.
void twoD(ConverterAnswerSet& a) { a.Force2D = 1; }

// Pen 1 writes to layer QVPEN01 in colour 7; in the cases, pen 2 gives QVPEN02 in colour 5.
const std::string kL = "8|QVPEN01 62|7 ";  // layer and colour of pen 1 in per-entity mode

// Each plot ends with code 9. A plot whose records draw nothing, such as a lone draw with no start
// point or a polyfill that is not a rectangle, expects an empty list.
std::vector<EntityCase> entityCases() {
  return {
      {"PolylinePlan3D", no, kPlan + "3\n0,0\n1\n10,0\n1\n10,10\n9\n",
       "0|POLYLINE " + kL + "66|1 70|8 10|0.00000 20|0.00000 30|100.00000 "
       "0|VERTEX " + kL + "70|32 10|1000.00000 20|2000.00000 30|100.00000 "
       "0|VERTEX " + kL + "70|32 10|1010.00000 20|2000.00000 30|100.00000 "
       "0|VERTEX " + kL + "70|32 10|1010.00000 20|2010.00000 30|100.00000 "
       "0|SEQEND " + kL},
      {"Polyline2DNoElevation", twoD, kPlan + "3\n0,0\n1\n10,0\n9\n",
       "0|POLYLINE " + kL + "66|1 10|0.00000 20|0.00000 "
       "0|VERTEX " + kL + "10|1000.00000 20|2000.00000 "
       "0|VERTEX " + kL + "10|1010.00000 20|2000.00000 "
       "0|SEQEND " + kL},
      {"Polyline2DElevation", twoD, kPlan + "41\n55.5\n3\n0,0\n11\n10,0\n9\n",
       "0|POLYLINE " + kL + "66|1 10|0.00000 20|0.00000 30|55.50000 "
       "0|VERTEX " + kL + "10|1000.00000 20|2000.00000 30|55.50000 70|0 "
       "0|VERTEX " + kL + "10|1010.00000 20|2000.00000 30|55.50000 70|0 "
       "0|SEQEND " + kL},
      {"LoneDrawWritesNothing", no, kPlan + "1\n5,5\n9\n", ""},
      {"MoveThenTextWritesOnlyText", no, kPlan + "3\n1,1\n4\n2,3\n45\nHello, \"world\"   \n9\n",
       "0|TEXT " + kL + "10|1002.00000 20|2003.00000 30|100.00000 40|2.50000 50|45.00000 41|0.85714 "
       "7|STANDARD 1|Hello,~\"world\""},
      {"Cross2D", twoD, kPlan + "5\n10,10\n4\n1\n9\n",
       "0|LINE " + kL + "10|1008.00000 20|2010.00000 11|1012.00000 21|2010.00000 "
       "0|LINE " + kL + "10|1010.00000 20|2008.00000 11|1010.00000 21|2012.00000"},
      {"Circle3D", no, kPlan + "43\n10,10\n4\n1\n9\n",
       "0|CIRCLE " + kL + "10|1010.00000 20|2010.00000 30|100.00000 40|2.00000"},
      {"Rectangle3D", no, kPlan + "15\n0,0\n2,1\n9\n",
       "0|SOLID " + kL + "10|1000.00000 20|2000.00000 30|100.00000 11|1000.00000 21|2001.00000 31|100.00000 "
       "12|1002.00000 22|2000.00000 32|100.00000 13|1002.00000 23|2001.00000 33|100.00000"},
      {"Polyfill2D", twoD, kPlan + "16\n4\n0,0\n0,1\n1,1\n1,0\n9\n",
       "0|SOLID " + kL + "10|1000.00000 20|2000.00000 11|1000.00000 21|2001.00000 "
       "12|1001.00000 22|2001.00000 13|1000.00000 23|2001.00000 "
       "0|SOLID " + kL + "10|1000.00000 20|2000.00000 11|1001.00000 21|2001.00000 "
       "12|1001.00000 22|2000.00000 13|1001.00000 23|2001.00000"},
      {"Polyfill3D", no, kPlan + "16\n4\n0,0\n0,1\n1,1\n1,0\n9\n",
       "0|3DFACE " + kL + "10|1000.00000 20|2000.00000 30|100.00000 11|1000.00000 21|2001.00000 31|100.00000 "
       "12|1001.00000 22|2001.00000 32|100.00000 13|1001.00000 23|2000.00000 33|100.00000"},
      {"DiamondAndFivePointPolyfillsWriteNothing", no,
       kPlan + "16\n4\n0,1\n1,0\n2,1\n1,2\n16\n5\n0,0\n0,1\n1,1\n1,0\n0,0\n9\n", ""},
      {"SectionTextDueEast", no, "39\n500,7,0,600,7,100\n6\n1\n8\n2.5\n4\n10,50\n90\nS\n9\n",
       "0|TEXT " + kL + "10|510.00000 20|50.00000 30|-7.00000 40|2.50000 50|0.00000 41|0.85714 7|STANDARD 1|S "
       "210|0.0000000000 220|-1.0000000000 230|0.0000000000"},
      {"SectionLineAlongNorthEast", no, "39\n0,0,0,30,40,100\n6\n1\n3\n0,10\n1\n50,20\n9\n",
       "0|POLYLINE " + kL + "66|1 70|8 10|0.00000 20|0.00000 30|0.00000 "
       "0|VERTEX " + kL + "70|32 10|0.00000 20|0.00000 30|10.00000 "
       "0|VERTEX " + kL + "70|32 10|30.00000 20|40.00000 30|20.00000 "
       "0|SEQEND " + kL},
      {"PenBetweenDrawsKeepsThePolylineOpen", twoD, kPlan + "3\n0,0\n1\n1,0\n6\n2\n1\n2,0\n9\n",
       "0|POLYLINE " + kL + "66|1 10|0.00000 20|0.00000 "
       "0|VERTEX " + kL + "10|1000.00000 20|2000.00000 "
       "0|VERTEX " + kL + "10|1001.00000 20|2000.00000 "
       "0|VERTEX 8|QVPEN02 62|5 10|1002.00000 20|2000.00000 "
       "0|SEQEND 8|QVPEN02 62|5"},
      {"SharedLayerTakesTheHigherPensColour",
       [](ConverterAnswerSet& a) {
         // Pens 3 and 4 share the layer SHARED. The circle, drawn with pen 3, still takes colour
         // 40, that of pen 4, the higher pen.
         a.PenLayerName[3] = "SHARED";
         a.PenLayerName[4] = "SHARED";
         a.PenColour[3] = 30;
         a.PenColour[4] = 40;
       },
       kPlan + "6\n3\n43\n0,0\n2\n1\n9\n",
       "0|CIRCLE 8|SHARED 62|40 10|1000.00000 20|2000.00000 30|100.00000 40|1.00000"},
      {"BlankLayerIsZeroWithoutColour", [](ConverterAnswerSet& a) { a.PenLayerName[1] = ""; },
       kPlan + "43\n0,0\n2\n1\n9\n", "0|CIRCLE 8|0 10|1000.00000 20|2000.00000 30|100.00000 40|1.00000"},
      {"XdataAfterPolylineGoesOnTheHeader", twoD, kPlan + "3\n0,0\n1\n1,0\n44\n0,0\n0\nTAG 1\n9\n",
       "0|POLYLINE " + kL + "66|1 10|0.00000 20|0.00000 1001|_XDATA 1002|{ 1000|TAG~1 1002|} "
       "0|VERTEX " + kL + "10|1000.00000 20|2000.00000 "
       "0|VERTEX " + kL + "10|1001.00000 20|2000.00000 "
       "0|SEQEND " + kL},
      {"XdataAfterCircle", no, kPlan + "43\n0,0\n2\n1\n44\n0,0\n0\nID=7\n9\n",
       "0|CIRCLE " + kL + "10|1000.00000 20|2000.00000 30|100.00000 40|1.00000 "
       "1001|_XDATA 1002|{ 1000|ID=7 1002|}"},
      {"XdataBeforeAnyEntityIsNotWritten", no, kPlan + "44\n0,0\n0\nLOST\n43\n0,0\n2\n1\n9\n",
       "0|CIRCLE " + kL + "10|1000.00000 20|2000.00000 30|100.00000 40|1.00000"},
      {"FlatPlanPlotHasZeroElevation", no, "39\n0,0,-9999,0,0,-9999\n6\n1\n43\n10,10\n2\n1\n9\n",
       "0|CIRCLE " + kL + "10|10.00000 20|10.00000 30|0.00000 40|1.00000"},
      {"TinyValuesBecomeZero", twoD, "39\n0,0,0,0,0,0\n6\n1\n43\n5e-8,-3E-8\n2\n1\n9\n",
       "0|CIRCLE " + kL + "10|0.00000 20|0.00000 40|1.00000"},
      {"RelativeMoveStartsAtTheOffset", twoD, kPlan + "13\n1,1\n11\n1,0\n9\n",
       "0|POLYLINE " + kL + "66|1 10|0.00000 20|0.00000 "
       "0|VERTEX " + kL + "10|1001.00000 20|2001.00000 "
       "0|VERTEX " + kL + "10|1002.00000 20|2001.00000 "
       "0|SEQEND " + kL},
      {"ScaledOffsetAndHeight", [](ConverterAnswerSet& a) { a.Force2D = 1; a.PlotScale = 10; },
       kPlan + "28\n0.5\n34\n1,2\n0\nT\n9\n",
       "0|TEXT " + kL + "10|1010.00000 20|2020.00000 40|5.00000 50|90.00000 41|0.85714 7|STANDARD 1|T"},
      // Control characters reach no value: each is written in caret form. The carriage return
      // of a CRLF line end is the line end, as before.
      {"CarriageReturnInsideATextLine", twoD, kPlan + "4\n0,0\n0\nAB\rCD\r  \r\n9\n",
       "0|TEXT " + kL + "10|1000.00000 20|2000.00000 40|2.50000 50|90.00000 41|0.85714 7|STANDARD 1|AB^MCD^M"},
      {"CarriageReturnInsideAnXdataLine", no, kPlan + "43\n0,0\n2\n1\n44\n0,0\n0\nID\r7\tA\x7f\n9\n",
       "0|CIRCLE " + kL + "10|1000.00000 20|2000.00000 30|100.00000 40|1.00000 "
       "1001|_XDATA 1002|{ 1000|ID^M7^IA 1002|}"},
      // A layer name with a control character is refused: its pen's entities go to layer 0, in
      // the layer table as on the entities, and the run ends with status 1.
      {"CarriageReturnInsideALayerName",
       [](ConverterAnswerSet& a) {
         // Pen mode 1 writes a layer table, so the refused name is kept out of it as well as off
         // the circle. The message shows the carriage return as ^M.
         a.PenLayerName[1] = "A\rB";
         a.PenMode = 1;
       },
       kPlan + "43\n0,0\n2\n1\n9\n", "0|CIRCLE 8|0 10|1000.00000 20|2000.00000 30|100.00000 40|1.00000", 1,
       "WARNING: The layer name \"A^MB\" of pen 1 in DELVOR.ANS holds a control character."},
      {"TabInsideTheLayerRoot",
       [](ConverterAnswerSet& a) {
         // With the root refused, the circle goes to LAYER0001, the name plot 1 takes in the
         // single-file tests that keep the default root.
         a.LayerRoot = "PIT\tA";
         a.SingleDxf = 1;
         a.PenMode = 1;
       },
       kPlan + "43\n0,0\n2\n1\n9\n", "0|CIRCLE 8|LAYER0001 10|1000.00000 20|2000.00000 30|100.00000 40|1.00000", 1,
       "WARNING: The layer root \"PIT^IA\" in DELVOR.ANS holds a control character."},
      // The XDATA strings of one entity share one group; the next entity has its own.
      {"XdataStringsOfOneEntityShareOneGroup", no,
       kPlan + "43\n0,0\n2\n1\n44\n0,0\n0\nA\n6\n2\n44\n0,0\n0\nB\n43\n1,1\n2\n1\n44\n0,0\n0\nC\n9\n",
       "0|CIRCLE " + kL + "10|1000.00000 20|2000.00000 30|100.00000 40|1.00000 "
       "1001|_XDATA 1002|{ 1000|A 1000|B 1002|} "
       "0|CIRCLE 8|QVPEN02 62|5 10|1001.00000 20|2001.00000 30|100.00000 40|1.00000 1001|_XDATA 1002|{ 1000|C 1002|}"},
      {"XdataStringsAfterAPolylineShareTheHeadersGroup", twoD,
       kPlan + "3\n0,0\n1\n1,0\n44\n0,0\n0\nTAG 1\n44\n0,0\n0\nTAG 2\n9\n",
       "0|POLYLINE " + kL + "66|1 10|0.00000 20|0.00000 1001|_XDATA 1002|{ 1000|TAG~1 1000|TAG~2 1002|} "
       "0|VERTEX " + kL + "10|1000.00000 20|2000.00000 "
       "0|VERTEX " + kL + "10|1001.00000 20|2000.00000 "
       "0|SEQEND " + kL},
  };
}

// Runs each entity case in a scratch folder of its own.
class Entities : public ::testing::TestWithParam<EntityCase> {};

TEST_P(Entities, AreWrittenGroupByGroup) {
  const EntityCase& c = GetParam();
  enterScratch(testName());
  // A case that expects status 1 still converts, so its entities are checked below like the
  // others.
  ASSERT_EQ(convert(c.plot, c.edit), c.status);
  // The whole log is searched, not only its last box, so the message may stand in any box of the
  // run.
  if (*c.message) {
    std::string boxes;
    for (const auto& l : kit::record::log()) boxes += l + "\n";
    EXPECT_NE(boxes.find(c.message), std::string::npos) << boxes;
  }
  std::vector<std::string> want = split(c.expected);
  for (auto& w : want) {
    // Every '~' becomes the blank it stands for, after the split that a real blank would have
    // broken: '1|Hello,~"world"' gives the value Hello, "world".
    for (char& ch : w) {
      if (ch == '~') ch = ' ';
    }
  }
  EXPECT_EQ(entities("OUT.DXF"), want);
  // The structural check runs on every case, including those that end with status 1.
  expectValidDxf("OUT.DXF");
}

// Each case's name becomes its test's name, so the names hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Plots, Entities, ::testing::ValuesIn(entityCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExactText, PolylineLinesAsWritten) {
  enterScratch(testName());
  // Pen 7 gives layer QVPEN07 in colour 6. The 39 record's elevation 5 goes to group 30 of the
  // header and of each vertex, while the header itself stands at 0,0.
  ASSERT_EQ(convert("39\n0,0,5,0,0,5\n6\n7\n3\n-1234.5,0.25\n1\n0,0\n9\n", no), 0);
  // The bytes fix the format. Lines end in CRLF and group codes are right-aligned in three
  // columns. Coordinates are right-aligned in fifteen columns with five decimals, as '
  // -1234.50000', and the colour is right-aligned in five. The 66 and 70 flags are unpadded. With
  // no tables in this mode, the file starts at the ENTITIES section and ends with EOF.
  std::string want =
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
      "  0\r\nPOLYLINE\r\n  8\r\nQVPEN07\r\n 62\r\n    6\r\n 66\r\n1\r\n 70\r\n8\r\n"
      " 10\r\n        0.00000\r\n 20\r\n        0.00000\r\n 30\r\n        5.00000\r\n"
      "  0\r\nVERTEX\r\n  8\r\nQVPEN07\r\n 62\r\n    6\r\n 70\r\n32\r\n"
      " 10\r\n    -1234.50000\r\n 20\r\n        0.25000\r\n 30\r\n        5.00000\r\n"
      "  0\r\nVERTEX\r\n  8\r\nQVPEN07\r\n 62\r\n    6\r\n 70\r\n32\r\n"
      " 10\r\n        0.00000\r\n 20\r\n        0.00000\r\n 30\r\n        5.00000\r\n"
      "  0\r\nSEQEND\r\n  8\r\nQVPEN07\r\n 62\r\n    6\r\n"
      "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  EXPECT_EQ(readFile("OUT.DXF"), want);
}

TEST(ExactText, SectionTextExtrusionLines) {
  enterScratch(testName());
  // The section line runs from 0,0 to 0,10. The extrusion values are written with ten decimals in
  // fifteen columns.
  ASSERT_EQ(convert("39\n0,0,0,0,10,100\n6\n1\n4\n0,0\n0\nN\n9\n", no), 0);
  std::string t = readFile("OUT.DXF");
  // A section running due north: azimuth 360, extrusion (1, 0, 0).
  EXPECT_NE(t.find("210\r\n   1.0000000000\r\n220\r\n   0.0000000000\r\n230\r\n   0.0000000000\r\n"), std::string::npos) << t;
}

TEST(RotatedProject, PlanPointsTurnUnlessRotationIsSwitchedOff) {
  common::ProjectInfo p;
  common::DefaultProjInfo(p);
  p.XORIG = 1000;
  p.YORIG = 2000;
  p.ROTATION = 30;
  // The 39 record puts the plan at 0,0 and elevation 100, and code 8 makes texts 1 high. Origin
  // 1000, 2000 and rotation 30 then turn point 10,0 to 1000 + 10 cos 30 = 1008.66025 and 2000 - 10
  // sin 30 = 1995, and the text angle from 90 to 60. With plan rotation off, the point is neither
  // turned nor moved and the angle stays 90.
  const std::string plot = "39\n0,0,100,0,0,100\n6\n1\n8\n1\n4\n10,0\n0\nE\n9\n";
  struct Case {
    SetEdit edit;
    std::string want;
  } cases[] = {
      {no, "0|TEXT " + kL + "10|1008.66025 20|1995.00000 30|100.00000 40|1.00000 50|60.00000 41|0.85714 7|STANDARD 1|E"},
      {[](ConverterAnswerSet& a) { a.NoPlanRotation = 1; },
       "0|TEXT " + kL + "10|10.00000 20|0.00000 30|100.00000 40|1.00000 50|90.00000 41|0.85714 7|STANDARD 1|E"},
  };
  int k = 0;
  for (const auto& c : cases) {
    // Each case gets its own numbered scratch folder, so the two cases share no outputs.
    enterScratch(testName() + std::to_string(k++));
    ASSERT_EQ(convert(plot, c.edit, &p), 0);
    EXPECT_EQ(entities("OUT.DXF"), split(c.want));
  }
}

// Pen modes and XDATA: what stands before the ENTITIES section.
struct TableCase {
  const char* name;
  // As the cases show, 0 writes a layer and colour on each entity, 1 writes a layer table, and 2
  // writes a script beside the DXF.
  int penMode;
  int hasXdata;
  // Whether the plot itself carries an XDATA record.
  bool plotHasXdata;
  std::string tables;  // groups of the TABLES section, "" for none
  std::string script;  // the script's text, "" for none
};

// Three circles drawn with pens 1, 3 and 12 and no end code. The test adds an XDATA record when
// asked, then code 9.
const std::string kTablePlot = "39\n0,0,0,0,0,0\n6\n1\n43\n0,0\n2\n1\n6\n3\n43\n1,1\n2\n1\n6\n12\n43\n2,2\n2\n1\n";

std::vector<TableCase> tableCases() {
  // One LAYER entry for each pen the plot uses, in pen order, with colours 7, 4 and 112.
  const std::string layers =
      "0|LAYER 2|QVPEN01 70|64 62|7 6|CONTINUOUS 0|LAYER 2|QVPEN03 70|64 62|4 6|CONTINUOUS "
      "0|LAYER 2|QVPEN12 70|64 62|112 6|CONTINUOUS ";
  // The APPID table of three entries that XDATA brings into the per-entity and script modes.
  const std::string apps3 = "0|TABLE 2|APPID 70|3 0|APPID 2|ACAD 70|0 0|APPID 2|ADE 70|0 0|APPID 2|_XDATA 70|0 0|ENDTAB";
  // In script mode the XDATA switch alone writes no tables, unlike in per-entity mode, while XDATA
  // in the plot writes them in both modes.
  return {
      {"PerEntityNoXdata", 0, 0, false, "", ""},
      {"PerEntityXdataSwitch", 0, 1, false, "0|TABLE 2|LAYER 0|ENDTAB " + apps3, ""},
      {"PerEntityXdataInPlot", 0, 0, true, "0|TABLE 2|LAYER 0|ENDTAB " + apps3, ""},
      {"LayerTable", 1, 0, false,
       "0|TABLE 2|LAYER 70|6 " + layers + "0|ENDTAB 0|TABLE 2|APPID 70|1 0|APPID 2|ACAD 70|64 0|APPID 2|_XDATA 70|0 0|ENDTAB",
       ""},
      // The layer-table form names _XDATA of its own: XDATA in the plot changes nothing there.
      {"LayerTableXdataInPlot", 1, 0, true,
       "0|TABLE 2|LAYER 70|6 " + layers + "0|ENDTAB 0|TABLE 2|APPID 70|1 0|APPID 2|ACAD 70|64 0|APPID 2|_XDATA 70|0 0|ENDTAB",
       ""},
      {"LayerTableXdataSwitch", 1, 1, true, "0|TABLE 2|LAYER 70|6 " + layers + "0|ENDTAB " + apps3, ""},
      {"Script", 2, 1, false, "",
       "LAYER COLOR 7 QVPEN01\r\n\r\nLAYER COLOR 4 QVPEN03\r\n\r\nLAYER COLOR 112 QVPEN12\r\n\r\n"},
      {"ScriptXdataInPlot", 2, 0, true, "0|TABLE 2|LAYER 0|ENDTAB " + apps3,
       "LAYER COLOR 7 QVPEN01\r\n\r\nLAYER COLOR 4 QVPEN03\r\n\r\nLAYER COLOR 112 QVPEN12\r\n\r\n"},
  };
}

class Tables : public ::testing::TestWithParam<TableCase> {};

TEST_P(Tables, StandBeforeTheEntities) {
  const TableCase& c = GetParam();
  enterScratch(testName());
  // The XDATA record follows the last circle, the one drawn with pen 12.
  std::string plot = kTablePlot + (c.plotHasXdata ? "44\n0,0\n0\nX\n" : "") + "9\n";
  ASSERT_EQ(convert(plot, [&](ConverterAnswerSet& a) { a.PenMode = c.penMode; a.HasXdata = c.hasXdata; }), 0);
  std::string text = readFile("OUT.DXF");
  if (c.tables.empty()) {
    // With no tables expected, the file must begin with the ENTITIES section itself; rfind at 0
    // tests only that prefix.
    EXPECT_EQ(text.rfind("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n", 0), 0u);
  } else {
    EXPECT_EQ(groups(text, "TABLES", "ENDSEC"), split(c.tables));
  }
  if (c.script.empty()) {
    EXPECT_FALSE(exists("OUT.SCR"));
  } else {
    EXPECT_EQ(readFile("OUT.SCR"), c.script);
  }
  expectValidDxf("OUT.DXF");
}

INSTANTIATE_TEST_SUITE_P(PenModes, Tables, ::testing::ValuesIn(tableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Script, WhiteForColourEightAndRefusedNames) {
  enterScratch(testName());
  const std::string plot = "39\n0,0,0,0,0,0\n6\n1\n43\n0,0\n2\n1\n9\n";
  // Colour 8 is written as WHITE rather than a number, and a name made of capitals, digits, $, -
  // and _ passes as it stands.
  ASSERT_EQ(convert(plot, [](ConverterAnswerSet& a) { a.PenMode = 2; a.PenColour[1] = 8; a.PenLayerName[1] = "$A-B_9"; }), 0);
  EXPECT_EQ(readFile("OUT.SCR"), "LAYER COLOR WHITE $A-B_9\r\n\r\n");
  // A name that would add words to the script is refused with the rule, and the run fails
  // leaving nothing under the output names, not even a temporary file.
  for (const char* bad : {"PEN 1", "A;B", "A\"B", "a-b c"}) {
    // The outputs of the run before are removed, so the checks below see only what this failing
    // run leaves.
    std::filesystem::remove("OUT.SCR");
    std::filesystem::remove("OUT.DXF");
    EXPECT_EQ(convert(plot, [&](ConverterAnswerSet& a) { a.PenMode = 2; a.PenLayerName[1] = bad; }), 1) << bad;
    EXPECT_FALSE(exists("OUT.SCR")) << bad;
    EXPECT_FALSE(exists("OUT.DXF")) << bad;
    // Any name starting with '.OUT.' fails the check, so a hidden file left beside the outputs is
    // caught.
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      EXPECT_NE(e.path().filename().string().rfind(".OUT.", 0), 0u) << e.path();
    }
    ASSERT_FALSE(kit::record::log().empty());
    // The last box must state the characters a name may hold.
    EXPECT_NE(kit::record::log().back().find("A-Z, the digits 0-9, $, - and _"), std::string::npos) << kit::record::log().back();
  }
}

// A lower-case name (from an older or upgraded set) is upper-cased, as the pen grid enters it:
// in the script and on the entities alike.
TEST(Script, LowerCaseNamesAreUpperCased) {
  enterScratch(testName());
  const std::string plot = "39\n0,0,0,0,0,0\n6\n1\n43\n0,0\n2\n1\n9\n";
  ASSERT_EQ(convert(plot, [](ConverterAnswerSet& a) { a.PenMode = 2; a.PenLayerName[1] = "crest_1"; }), 0);
  EXPECT_EQ(readFile("OUT.SCR"), "LAYER COLOR 7 CREST_1\r\n\r\n");
  EXPECT_NE(readFile("OUT.DXF").find("  8\r\nCREST_1\r\n"), std::string::npos);
}

TEST(Script, NamedAfterEachNumberedOutput) {
  enterScratch(testName());
  // Three plots, each ended by code 7. The first draws with pen 1, the second switches to pen 3,
  // and the third keeps pen 3.
  const std::string plot = "39\n0,0,0,0,0,0\n6\n1\n43\n0,0\n2\n1\n7\n6\n3\n43\n0,0\n2\n1\n7\n43\n0,0\n2\n1\n9\n";
  ASSERT_EQ(convert(plot, [](ConverterAnswerSet& a) { a.PenMode = 2; }), 0);
  const std::string pens = "LAYER COLOR 7 QVPEN01\r\n\r\nLAYER COLOR 4 QVPEN03\r\n\r\n";
  // Every script lists pens 1 and 3, even the first plot's, though that plot draws only with pen
  // 1. The first plot's script takes the bare output name, and later ones a _000n suffix.
  for (const char* f : {"OUT.SCR", "OUT_0002.SCR", "OUT_0003.SCR"}) EXPECT_EQ(readFile(f), pens) << f;
  EXPECT_FALSE(exists("OUT_0001.SCR"));
  // All plots in one file: one script, still naming each pen's own layer.
  enterScratch(testName() + "_single");
  ASSERT_EQ(convert(plot, [](ConverterAnswerSet& a) { a.PenMode = 2; a.SingleDxf = 1; }), 0);
  EXPECT_EQ(readFile("OUT.SCR"), pens);
  EXPECT_FALSE(exists("OUT_0002.SCR"));
  // Short output names.
  EXPECT_EQ(ScriptName("ABC"), "SCR");
  EXPECT_EQ(ScriptName("AB  "), "SCR");
  EXPECT_EQ(ScriptName("A.DXF"), "A.SCR");
}

TEST(SingleFile, ColourOnlyForAPlotLayerSomePenIsNamedAfter) {
  enterScratch(testName());
  // Two plots of one circle each, both drawn with pen 1. In a single file, each plot's entities go
  // to a layer of their own, LAYER0001 and LAYER0002.
  const std::string plot = "39\n0,0,0,0,0,0\n6\n1\n43\n0,0\n2\n1\n7\n43\n1,1\n2\n1\n9\n";
  ASSERT_EQ(convert(plot, [](ConverterAnswerSet& a) {
              a.SingleDxf = 1;
              // Pen 40 is named after plot 2's layer, so only that plot's circle takes a colour
              // group, 33 from pen 40; plot 1's circle has none.
              a.PenLayerName[40] = "LAYER0002";
              a.PenColour[40] = 33;
            }), 0);
  std::vector<std::string> layers;
  // Only the layer and colour groups are kept, in entity order.
  for (const auto& g : entities("OUT.DXF")) {
    if (g.rfind("8|", 0) == 0 || g.rfind("62|", 0) == 0) layers.push_back(g);
  }
  EXPECT_EQ(layers, (std::vector<std::string>{"8|LAYER0001", "8|LAYER0002", "62|33"}));
}

TEST(RotatedProject, FlatPlanPlotSwitchesTheRotationOffForLaterPlots) {
  common::ProjectInfo p;
  common::DefaultProjInfo(p);
  p.XORIG = 1000;
  p.YORIG = 2000;
  p.ROTATION = 30;
  enterScratch(testName());
  // The first plot is flat, at elevation -9999. The second, placed at 0,0 and elevation 100, keeps
  // point 10,0 and angle 90, where the project would otherwise turn it to 1008.66025, 1995 and 60.
  ASSERT_EQ(convert("39\n0,0,-9999,0,0,-9999\n6\n1\n7\n39\n0,0,100,0,0,100\n8\n1\n4\n10,0\n0\nE\n9\n", no, &p), 0);
  EXPECT_EQ(entities("OUT_0002.DXF"),
            split("0|TEXT " + kL + "10|10.00000 20|0.00000 30|100.00000 40|1.00000 50|90.00000 41|0.85714 7|STANDARD 1|E"));
}

// A colour too wide for its columns (from a damaged answer set) fails the run like a real does.
TEST(ExactText, TooWideColourEndsTheRun) {
  const std::string plot = "39\n0,0,0,0,0,0\n6\n1\n43\n0,0\n2\n1\n9\n";
  struct Case {
    int penMode, colour;
  } cases[] = {{0, 1000}, {0, -100}, {1, 1234567}};
  int k = 0;
  for (const auto& c : cases) {
    enterScratch(testName() + std::to_string(k++));
    // Each case must end with status 1 and a last box naming the too-large field, and whatever
    // OUT.DXF holds must carry no '*'.
    EXPECT_EQ(convert(plot, [&](ConverterAnswerSet& a) { a.PenMode = c.penMode; a.PenColour[1] = c.colour; }), 1)
        << c.colour;
    ASSERT_FALSE(kit::record::log().empty());
    EXPECT_NE(kit::record::log().back().find("is too large for its DXF field"), std::string::npos)
        << kit::record::log().back();
    EXPECT_EQ(readFile("OUT.DXF").find('*'), std::string::npos) << c.colour;
  }
}

TEST(SingleFile, EachPlotHasItsOwnLayerOnceInTheTable) {
  enterScratch(testName());
  // Three plots in one file: the first uses pen 2, the second pen 3, and the third has no pen
  // record.
  const std::string plot = "39\n0,0,0,0,0,0\n6\n2\n43\n0,0\n2\n1\n7\n39\n0,0,0,0,0,0\n6\n3\n43\n1,1\n2\n1\n7\n"
                           "39\n0,0,0,0,0,0\n43\n2,2\n2\n1\n9\n";
  ASSERT_EQ(convert(plot, [](ConverterAnswerSet& a) { a.SingleDxf = 1; a.PenMode = 1; }), 0);
  std::string text = readFile("OUT.DXF");
  // The LAYER table lists one entry per plot, LAYER0001 to LAYER0003, each only once.
  EXPECT_EQ(groups(text, "LAYER", "ENDTAB"),
            split("70|6 0|LAYER 2|LAYER0001 70|64 62|5 6|CONTINUOUS 0|LAYER 2|LAYER0002 70|64 62|5 6|CONTINUOUS "
                  "0|LAYER 2|LAYER0003 70|64 62|5 6|CONTINUOUS"));
  std::vector<std::string> e = entities("OUT.DXF");
  std::vector<std::string> layersUsed;
  for (const auto& g : e) {
    // Each circle's layer, in file order.
    if (g.rfind("8|", 0) == 0) layersUsed.push_back(g.substr(2));
  }
  EXPECT_EQ(layersUsed, (std::vector<std::string>{"LAYER0001", "LAYER0002", "LAYER0003"}));
  // All plots go to OUT.DXF, so no numbered file is written.
  EXPECT_FALSE(exists("OUT_0001.DXF"));
  expectValidDxf("OUT.DXF");
}
}  // namespace
