// The demo project generator: writes a small open-pit project with the project's own routines.
#pragma once
#include <cstdio>
#include <fstream>
#include <string>

namespace demo {

void writeProject(const std::string& folder);  // control file, map catalogue, trace pairs
void writePlots(const std::string& folder);    // plot files and their scale files
void writeConverterAnswers(const std::string& folder);  // DELVOR's answer file
void writeDisplays(const std::string& folder);  // design sets and TILK's background displays
void writePitDesignTest(const std::string& folder);     // the pit design test map and slope templates
void writeBackgroundPlot(const std::string& folder);    // TILK's background plot "DEMOBKG.PLT"
void writePhases(const std::string& folder);  // phase 2 of pit design and a location beside a phase line
void writeSwitchbackRoad(const std::string& folder);    // a road for switchbacks on the pit design test map
void writeDumpDesignTest(const std::string& folder);    // the dump design test map and dump pairs
void writeDxfMap(const std::string& folder);            // the DXF display map "DXF survey"

void writeReserveSetups(const std::string& folder);     // reserve design files and block models
void writeReserveContours(const std::string& folder);   // reserve contours on the pit design test map

// The files the demo writes itself, closed: a write that failed (a disk that filled up) is kept
// with the file's name and the system's reason, as the unit layer keeps those of its files
// (rt::firstWriteFailure), for the one message of the run. False when it failed.
bool closeWritten(std::FILE* f, const std::string& name);
bool closeWritten(std::ofstream& out, const std::string& name);

}  // namespace demo
