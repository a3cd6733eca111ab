// Reading plot files: one record at a time, a code line and that code's data lines.
//
// A plot file is a text file of records. Each record is an integer plot code (1 to 46) read
// free-format from its own line (anything after the first value is ignored), followed by the
// code's data groups. Every data group starts on a new line:
//   - a free-format group (a pair X Y, one real, one integer, the six reals of code 39, ...) is
//     one list-directed read: values separated by blanks or commas, read across line ends as
//     needed (blank lines are skipped); what is left of its last line is dropped;
//   - a text group is the whole next line, cut or blank-padded to 100 characters (32 for the
//     section name of code 45); it may hold commas, quotes and blanks;
//   - the item tag of code 46 is the whole next line read as one integer.
// Code 10 is an indirection: its one value is itself a code, read and carried out at once with
// that code's own data groups.
//
// The reader only reads; what a code means (drawing, scaling, which codes end the file) is left
// to each program. Typical use:
//
//   common::PlotStream in;
//   if (in.open(path) != common::PlotStatus::Ok) ...;
//   common::PlotRecord rec;
//   for (;;) {
//     common::PlotStatus st = common::readPlotRecord(in, rec);
//     if (st == common::PlotStatus::End) break;      // clean end of the file
//     if (st != common::PlotStatus::Ok) ...;          // rec.failedGroup says where
//     switch (rec.code) { case 1: draw(rec.x(), rec.y()); ... }
//   }
//
// A reader whose rules go on after a failed data group (the failed values stay unset, the rest
// of the record is read) calls resumePlotRecord: it reads the groups after the failed one.
// Readers with special needs can walk plotCodeLayout() themselves with the PlotStream
// primitives. The stream reads the file in large blocks; nothing is allocated per record once
// the buffers have grown.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/plotcodes.h"

namespace common {

enum class PlotStatus {
  Ok = 0,
  End,        // end of the file where a code line was expected (no record read)
  Truncated,  // end of the file inside a record's data (record holds what was read)
  BadValue,   // a value that is present but does not read as its type
  BadCode,    // a code outside 1 to 46 (rec.code holds it; no data read)
  OpenFailed, // PlotStream::open: the file does not exist or cannot be read
};

// Kinds of data groups.
enum class PlotGroup : std::uint8_t {
  Pair,     // X Y: two reals, one free-format read
  Real,     // one real (angle, size, height, elevation)
  Int,      // one integer (pen, marker integer)
  Two,      // two reals, one read (code 42)
  Six,      // six reals, one read (code 39)
  Text100,  // the next line as a 100-character text
  Text32,   // the next line as a 32-character text (code 45)
  IntLine,  // the next line as one integer (code 46)
  Count,    // one integer N, then N Pair groups (code 16)
  Code,     // one integer that is itself a plot code (code 10)
};

// Data groups of one code, in file order. Codes without data (7, 9, 17-20, 24-27, 29, 30,
// 35-38, 40) have none; codes outside 1 to 46 have none either.
struct PlotLayout {
  std::array<PlotGroup, 4> groups{};
  int n = 0;
};
const PlotLayout& plotCodeLayout(int code);

struct PlotPoint {
  double x = 0, y = 0;
};

// One record as read. Values are stored in file order:
//   reals: every real of the record's free-format groups: 1-3, 11-13, 21-23, 31-33: X Y;
//          4, 14, 34, 44: X Y angle; 5, 43: X Y size; 8, 28, 41: the value; 15: X1 Y1 X2 Y2;
//          39: X1 Y1 Z1 X2 Y2 Z2; 42: the two values.
//   ints:  6: pen; 5, 43: the integer; 16: N; 46: the tag.
//   text:  4, 14, 34, 44: the text line (100 characters); 45: the name (32 characters).
//   points: 16: the points read (N of them when N > 0, none otherwise); a point whose read
//          failed is included, its unread values 0.
// Values not read (a failed or cut-off group) are 0. A null value (two commas with nothing
// between them) or a "/" in a free-format group leaves its value 0 and its given bit clear.
struct PlotRecord {
  int code = 0;        // the code carried out (after any code-10 indirection)
  int indirect = 0;    // how many code-10 records led to it (0: the code stood on its own)
  std::array<double, 6> reals{};
  int nReals = 0;      // reals stored so far (including null values)
  std::uint32_t given = 0;  // bit k set when reals[k] was read from the file
  std::array<long long, 2> ints{};
  int nInts = 0;
  std::array<char, 100> textBuf{};  // blank-padded
  int textWidth = 0;   // 100 or 32 when the record has a text, else 0
  std::vector<PlotPoint> points;

  // Where reading stopped: the index into plotCodeLayout(code).groups of the group that
  // failed (Truncated or BadValue), or -1 for the code line itself. For code 16, failedPoint is
  // the index of the point whose read failed (-1 when the count failed).
  int failedGroup = -1;
  int failedPoint = -1;
  int nextGroup = 0;   // internal: the group resumePlotRecord reads next
  int pointCount = 0;  // internal: N of code 16 as read

  double x() const { return reals[0]; }
  double y() const { return reals[1]; }
  std::string_view text() const { return {textBuf.data(), std::size_t(textWidth)}; }
  std::string_view textTrimmed() const;  // without trailing blanks
  long long lineNo = 0;  // line of the file where the record's code stood (1-based)
};

class PlotStream;
PlotStatus readPlotRecord(PlotStream& in, PlotRecord& rec);

// A plot file's line is taken whole however long, up to this many characters: its texts are cut to
// their width, but a line past the limit is no plot record, but a file without line ends whose
// line would take as much memory as the file is long.
constexpr std::size_t kMaxPlotLine = std::size_t(1) << 24;

// A plot file (or an in-memory text) read line by line from large blocks.
class PlotStream {
 public:
  PlotStream() = default;
  ~PlotStream();
  PlotStream(const PlotStream&) = delete;
  PlotStream& operator=(const PlotStream&) = delete;

  // Opens a file for reading (a name that does not exist as given is matched case-blind); a FIFO
  // or device in its place is refused unread (OpenFailed).
  PlotStatus open(std::string_view path);
  // Reads from a text held in memory (tests, generated plots).
  void openText(std::string text);
  void close();
  bool isOpen() const { return file_ != nullptr || memory_; }
  // Back to the first line.
  void rewind();

  // Steps over the records that follow whose code is a move or draw (codes 1-3, 11-13, 21-23,
  // 31-33) in the form the plot writer gives them, each checked to read as readPlotRecord reads
  // it, but without converting its values: for a reader that looks only at the other records.
  // Stops before the first record of another code or form and where the block read ends;
  // returns how many records it passed.
  long long skipPlainPairs();
  // Takes the records that follow, at most n, while their code is one that `codes` marks among
  // those of skipPlainPairs and they are in that form: each one's code and pair as readPlotRecord
  // gives them (reals[0] and reals[1]) into out. Returns how many it took; it stops before any
  // other record (readPlotRecord reads it then) and where the block read ends.
  struct PlainPair {
    int code;
    double x, y;
  };
  int takePlainPairs(const bool (&codes)[47], PlainPair* out, int n);

  // The next line (line end and a trailing CR dropped); false at the end of the file. The view
  // stays valid until the next call. A line longer than kMaxPlotLine ends the file there:
  // rt::gLineTooLong is told its number (once for the file, not again after a rewind), and the
  // buffer does not grow with it.
  bool nextLine(std::string_view& line);
  long long lineNo() const { return lineNo_; }  // lines taken so far
  // The system's error number of a read of the file that failed (the stream ends there, as at
  // the end of the file), 0 when none did; cleared by open and rewind.
  int readError() const { return readError_; }

  // One list-directed read of n values (n at most 6), starting on the next line. ints[k] tells
  // whether value k is an integer (else a real). Stores into iv or rv by kind; sets bit k of
  // *given for each value read from the file. Returns Ok, Truncated (end of file before every
  // value was filled; *filled says how many were) or BadValue.
  PlotStatus readValues(int n, const bool* isInt, long long* iv, double* rv, std::uint32_t* given,
                        int* filled);
  PlotStatus readReals(int n, double* rv, std::uint32_t* given = nullptr, int* filled = nullptr);
  PlotStatus readInt(long long& v);  // one free-format integer
  // The next line as a text of the given width (cut or blank-padded) into out.
  PlotStatus readText(char* out, int width);
  // The next line as one integer (blanks around it allowed).
  PlotStatus readIntLine(long long& v);

 private:
  friend PlotStatus readPlotRecord(PlotStream& in, PlotRecord& rec);
  bool fill();  // moves the unread rest to the front and reads more; false when nothing came
  // Reads a record in the form the plot writer gives it (the code alone on its line, each data
  // group on a line of its own in plain decimals) straight from the buffer, as the general read
  // would; false, with nothing taken, for any other form or a record the buffer does not hold.
  bool readPlain(PlotRecord& rec);

  std::FILE* file_ = nullptr;
  bool memory_ = false;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false;  // the file has nothing more to give
  long long lineNo_ = 0;
  int readError_ = 0;
  std::string path_;  // the file read, for a line too long
  bool toldTooLong_ = false;  // told once for the file, not again after a rewind
};

// Reads the next record. Returns Ok, End, Truncated, BadValue or BadCode. A code 10 is followed
// to the code it names (rec.indirect counts the steps); a bad or cut-off code after code 10 is
// reported as for any code line, with rec.indirect > 0.
PlotStatus readPlotRecord(PlotStream& in, PlotRecord& rec);
// After Truncated or BadValue in a data group: reads the groups after the failed one (for code
// 16, the points after the failed one). Returns as readPlotRecord; Ok when nothing was left.
PlotStatus resumePlotRecord(PlotStream& in, PlotRecord& rec);

// The lanes the quick steps over moves and draws (skipPlainPairs, takePlainPairs) find the kinds
// of bytes in: SSE2 on every x86-64 processor, AVX-512 where the processor has it (taken when at
// hand). Both take the same records and give the same values.
enum class PlotScanLanes { Sse2, Avx512 };
bool plotScanLanesAtHand(PlotScanLanes lanes);
void usePlotScanLanes(PlotScanLanes lanes);  // SSE2 when the lanes asked for are not at hand

// Fast Fortran-style number parsing of one real token (no blanks inside): "1", "1.", ".5",
// "-2.5E3", "1D3", "+2". Integers are read by rt::parseInt.
bool parsePlotReal(std::string_view s, double& v);

}  // namespace common
