// TILK's answer set: one 14,276-byte record of "PLYDIG.ANS" (plain digitizing) or "PITDIG.ANS"
// (pit design and tie mode) holding every lasting setting of the editor. The record is kept as
// read (Raw) and the named fields are laid over it, so that writing the set back returns every
// byte TILK does not change exactly as it was: the unused stretches at 1996, 2064..3031 and
// 3060..3831, and the three bytes after PlotTextHidden.
//
// Arrays are 1-based: element k is [k] (index 0 unused), stored at the field's offset + (k - 1)
// times the element width.
#pragma once
#include <array>
#include <cstdint>

#include "runtime/text.h"

namespace editor {

constexpr int kAnswerRecl = 14276;
constexpr int kDxfLayers = 200;

struct AnswerSet {
  std::array<std::uint8_t, kAnswerRecl> Raw{};  // the record as read

  // Header (the same in every answer file): record 1 names the current set.
  int SetNumber = 0;         //     0
  rt::Text<64> SetTitle;     //     4
  int RecordLength = kAnswerRecl;  // 68

  int DigitizerInUse = 0;    //    72
  int TabletMenusInUse = 0;  //    76
  int CurMap = 1;            //    80
  int CurLevel = 1;          //    84
  rt::Text<16> CurTraceName; //    88
  rt::Text<16> CurLocName;   //   104
  float NameInterval = 0;    //   120
  rt::Text<512> PlotFileName;  // 124
  int PlotEnabled = 0;       //   636
  int ShowPlot = 0;          //   640
  int PlotShowGrids = 0;     //   644
  int PlotShowLegend = 0;    //   648
  int PlotShowFrame = 0;     //   652
  int PlotShowTitleBlock = 0;  // 656
  int PlotShowScaleBar = 0;  //   660
  float PlotTitleScale = 0;  //   664
  int LevelsAbove = 0;       //   668
  int LevelsBelow = 0;       //   672
  int LevelLimitsOn = 0;     //   676
  int SingleLevelView = 0;   //   680
  int LineTypeAbove = 1;     //   684
  int LineTypeBelow = 1;     //   688
  int LabelAbove = 0;        //   692
  int LabelBelow = 0;        //   696
  rt::Text<512> GradeFile;   //   700
  rt::Text<512> GradePcf;    //  1212
  int GradeBlocksSet = 0;    //  1724
  int ShowGradeBlocks = 0;   //  1728
  int ExpandCount = 0;       //  1732
  int SlopeTemplate = 1;     //  1736
  int UseTemplate = 0;       //  1740
  float ExpandAngle = 0;     //  1744
  float OffsetDistance = 0;  //  1748
  int DoOffset = 0;          //  1752
  float ExpandInterval = 0;  //  1756
  int RoadExpansion = 0;     //  1760
  std::array<float, 4> RoadGrade{};  // 1764, 3 reals
  int CurrentDumpPair = 1;   //  1776
  int CurrentReserveSetup = 1;  // 1780
  float CloseSize = 0;       //  1784
  // 1788: one byte; true when its lowest bit is set. Kept as the byte read, whatever its value.
  std::uint8_t PlotTextHidden = 0;
  float CharSizeLocation = 0;  // 1792
  float CharSizeTrace = 0;   //  1796
  int Bullseye = 0;          //  1800
  int BullsOn1 = 0;          //  1804
  int BullsOn2 = 0;          //  1808
  float BullsRadius1 = 0;    //  1812
  float BullsRadius2 = 0;    //  1816
  int ColorErase = 0;        //  1820
  int ColorTrace = 0;        //  1824
  int ColorLocation = 0;     //  1828
  int ColorHilite = 0;       //  1832
  int ColorHiliteRoad = 0;   //  1836
  int ColorInput = 0;        //  1840
  int ColorRubberBand = 0;   //  1844
  int ColorRectangle = 0;    //  1848
  int LabelPercent = 0;      //  1852
  int ZoomFact = 0;          //  1856
  int PanFact = 0;           //  1860
  std::array<int, 4> PhaseColor{};      // 1864
  std::array<int, 4> PhaseMap{};        // 1876
  int ShowPhase1 = 0;        //  1888
  int ShowPhase2 = 0;        //  1892
  int ShowPhase3 = 0;        //  1896
  std::array<float, 4> PhaseOffset{};   // 1900
  std::array<int, 4> PhaseLineAbove{};  // 1912
  std::array<int, 4> PhaseLineCurrent{};  // 1924
  std::array<int, 4> PhaseLineBelow{};  // 1936
  std::array<int, 4> PhaseLabel{};      // 1948
  int ShowPhases = 0;        //  1960
  int Densify = 0;           //  1964
  float DensifyInterval = 0; //  1968
  float LastLength = 0;      //  1972
  float AspectFactor = 1;    //  1976
  int AspectGiven = 0;       //  1980
  int OrderSections = 0;     //  1984
  int TieSet = 1;            //  1988
  int NeighbourColor = 0;    //  1992
  rt::Text<16> TieNameAns;   //  2000
  float CapDistance = 0;     //  2016
  int CapPercent = 0;        //  2020
  int ColorStartEnd = 0;     //  2024
  float StartEndSize = 0;    //  2028
  rt::Text<32> AcadLayer;    //  2032
  int RampOption = 1;        //  3032
  int ShowRamp = 0;          //  3036
  int RampColor = 0;         //  3040
  int RampLineType = 1;      //  3044
  int RampLabel = 0;         //  3048
  int SnapOnExtend = 0;      //  3052
  int ShowDistance = 0;      //  3056
  int DxfMapSet = 0;         //  3832
  int ShowDXF = 0;           //  3836
  int DxfMap = 0;            //  3840
  std::array<int, kDxfLayers + 1> DxfTreatAsElev{};          //  3844
  std::array<rt::Text<32>, kDxfLayers + 1> DxfLayerName{};   //  4644
  std::array<int, kDxfLayers + 1> DxfLayerVisible{};         // 11044
  std::array<int, kDxfLayers + 1> DxfLayerColor{};           // 11844
  std::array<int, kDxfLayers + 1> DxfLineType{};             // 12644
  std::array<int, kDxfLayers + 1> DxfLayerLabel{};           // 13444
  int ShowMid = 0;           // 14244
  int ShowCrest = 0;         // 14248
  int MidColor = 0;          // 14252
  int CrestColor = 0;        // 14256
  int MidLineType = 1;       // 14260
  int CrestLineType = 1;     // 14264
  int MidLabel = 0;          // 14268
  int CrestLabel = 0;        // 14272

  // Show flag of background phase (or partner) k = 1..3: ShowPhase1..ShowPhase3.
  int& ShowPhase(int k) { return k == 1 ? ShowPhase1 : k == 2 ? ShowPhase2 : ShowPhase3; }
  int ShowPhase(int k) const { return k == 1 ? ShowPhase1 : k == 2 ? ShowPhase2 : ShowPhase3; }
  bool PlotTextHiddenOn() const { return (PlotTextHidden & 1) != 0; }
};

// The current set, read at start-up and written back at shutdown.
inline AnswerSet gAnswerSet;
// Shorthand for code that reads the set throughout (`using editor::A;` outside the editor).
inline AnswerSet& A() { return gAnswerSet; }

// The record (kAnswerRecl bytes) into the block: Raw takes the bytes, every field its value;
// a line type outside 1 to 4 is taken as the nearest of them.
void UnpackAnswerSet(const std::uint8_t* rec, AnswerSet& a);
// The block as a record: Raw with every named field written over it.
void PackAnswerSet(const AnswerSet& a, std::uint8_t* rec);

}  // namespace editor
