// The DXF output file: group lines in their fixed forms, the ENTITIES section and each entity
// of the interpreter in its 2-D and 3-D form, with layer, colour and XDATA groups.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/pending.h"

namespace dxfconvert {

// Growing byte buffer that formatting code writes into in place. Its memory starts on a block
// of the disk, so that whole blocks of it can be written straight to the disk.
class DxfBuffer {
 public:
  static constexpr std::size_t kAlign = rt::PendingFile::kDirectBlock;
  // Memory of 2 MiB or more is asked of the system in its large pages: each page the direct
  // writes take costs the system about as much as its bytes, and a large page holds 512 small.
  static constexpr std::size_t kLargePage = std::size_t(2) << 20;
  // Room for n more bytes at the end; the pointer stays valid until the next call.
  char* extend(std::size_t n) {
    if (len_ + n > cap_) grow(n);
    char* p = data_.get() + len_;
    len_ += n;
    return p;
  }
  void drop(std::size_t n) { len_ -= n; }  // takes back the last n bytes
  void append(std::string_view s) {
    if (!s.empty()) std::memcpy(extend(s.size()), s.data(), s.size());
  }
  // Room for n bytes in all, made at once: a buffer that grows step by step is copied each time
  // into memory the system has to map anew, page by page.
  void reserve(std::size_t n) {
    if (n > cap_) resize(n);
  }
  void clear() { len_ = 0; }
  bool empty() const { return len_ == 0; }
  std::size_t size() const { return len_; }
  std::string_view view() const { return {data_.get(), len_}; }

 private:
  void grow(std::size_t n);
  void resize(std::size_t cap);
  struct Free {
    Free() : align(std::align_val_t(kAlign)) {}
    explicit Free(std::align_val_t a) : align(a) {}
    void operator()(char* p) const { ::operator delete[](p, align); }
    std::align_val_t align;
  };
  std::unique_ptr<char[], Free> data_;  // not cleared: only the bytes written are read
  std::size_t cap_ = 0;
  std::size_t len_ = 0;
};

class DxfFile {
 public:
  DxfFile() = default;
  ~DxfFile();
  DxfFile(const DxfFile&) = delete;
  DxfFile& operator=(const DxfFile&) = delete;

  // Starts the output of a file: it is written under a temporary name and replaces an older
  // file of that name only when close() succeeds. False when it cannot be created.
  bool create(const std::string& path);
  // The null device for plots that are not wanted: written values are not checked.
  bool openNull();
  // Output into memory (tests): text() gives what was written.
  void openMemory();
  // The layer colour script of this output, written the same way and put in place with it.
  bool openScript(const std::string& path);
  bool writeScript(std::string_view text);
  // Flushes and puts the file and its script in place, the two together: both are written and
  // synced under their temporary names before either is renamed, and a DXF file whose script
  // cannot follow it never stands beside an older script. True when both are in place and last;
  // otherwise closed() tells what is on disk. An output destroyed without close() is discarded.
  bool close();
  struct Closed {
    rt::Committed file = rt::Committed::Durable;    // the output (for the null device, its script)
    rt::Committed script = rt::Committed::Durable;  // its script, when it had one
    bool scripted = false;
    std::string fileName, scriptName;
    std::string failed;  // the file that could not be written, when neither was replaced
    int error = 0;       // the system's error number of that failure (0 when it gave none)
    // The output in place without its script: what became of an older script of that name,
    // which belongs to the older output.
    enum class OlderScript { None, Removed, Kept } olderScript = OlderScript::None;
  };
  const Closed& closed() const { return closed_; }
  // The system's error number of a create() that failed.
  int error() const { return pending_.error(); }
  // The same for an openScript() that failed.
  int scriptError() const { return script_.error(); }
  bool isOpen() const { return file_ != nullptr || pending_.isOpen() || memory_; }
  bool isNull() const { return null_; }
  std::string text() const { return std::string(out_.view()); }

  // One line: the text and the line end.
  void line(std::string_view s);
  // Group code lines: 3 columns below 1000, 4 columns from 1000.
  void code(int c);
  // Fixed-point reals of 15 columns with 5 (real) or 10 (direction) decimals. A value that does
  // not fit ends the run with a message (on the null device it is written as asterisks).
  void real(double v);
  void direction(double v);
  void colour(int c);  // two blanks and the integer in 3 columns
  void count(int c);   // the integer in 6 columns
  void shortInt(int v);
  // A group: code line and value line.
  void group(int c, std::string_view text);
  void groupReal(int c, double v);
  // The groups c, c + 10 and c + 20 of a point (c below 970).
  void groupReals3(int c, double x, double y, double z);
  // Whole lines (`head`), then the n real groups of codes c, c + 10, ... (below 1000), in one
  // piece: the groups of an entity and its point.
  void headedRealGroups(std::string_view head, int c, const double* v, int n);
  // Appends text as it stands (whole lines with their line ends).
  void raw(std::string_view text) { put(text); }
  // Room for n bytes of output written in place; commit() after writing them, or cancel(n) to
  // take them back.
  char* reserve(std::size_t n) {
    ++writes_;
    return target_->extend(n);
  }
  void commit() {
    if (target_ == &out_ && !memory_ && out_.size() >= kFlushAt) flushBuffer(false);
  }
  void cancel(std::size_t n) { target_->drop(n); }
  // Whether what is written now goes to the disk from the pending output without being read
  // again here (not a kept polyline, not memory or the null device).
  bool toDisk() const { return target_ == &out_ && pending_.isOpen(); }

  // Entity bookkeeping of the interpreter.
  bool anyEntity() const { return anyEntity_; }
  void entityStart();  // "  0" + kind name follows; ends a kept polyline
  // A polyline whose header is kept apart until the next entity, so that XDATA following the
  // polyline can be attached to the POLYLINE header rather than to its SEQEND.
  void setKeepPolylines(bool keep) { keepPolylines_ = keep; }
  void polylineHeaderStart();
  void polylineHeaderEnd();
  void polylineEnd();         // after the SEQEND
  void xdataStart();          // XDATA groups follow (attached to the last entity)
  // True when nothing was written since the XDATA of the last entity was closed: its closing
  // group is taken back, so that the next string joins the same group.
  bool reopenXdata();
  void closeXdata();          // the closing "1002" "}" group of the entity's XDATA
  void xdataEnd();
  void flushKept();

 private:
  // The output reaches the file in pieces of about 2 MiB, its whole blocks straight to the disk:
  // few large writes cost the system much less than many small ones. With the pieces past it the
  // pending output fills one large page.
  static constexpr std::size_t kOutRoom = DxfBuffer::kLargePage;
  static constexpr std::size_t kFlushAt = kOutRoom - (1 << 16);
  void put(std::string_view s) {
    ++writes_;
    target_->append(s);
    commit();
  }
  // Writes the pending output: all of it, or (not `all`) its whole blocks, the rest kept.
  void flushBuffer(bool all = true);
  // Puts the file and its open script in place (close()), filling closed_.
  bool commitWithScript();
  void realGroups(int c, const double* v, int n) { headedRealGroups({}, c, v, n); }

  rt::PendingFile pending_;  // the real output
  rt::PendingFile script_;   // its layer colour script
  Closed closed_;
  std::FILE* file_ = nullptr;  // the null device
  bool memory_ = false;
  bool null_ = false;
  bool writeFailed_ = false;
  DxfBuffer out_;          // pending output (all of it for a memory file)
  DxfBuffer spare_;        // the buffer of the blocks being written behind
  DxfBuffer head_, body_;  // a kept polyline: header groups, then vertices and SEQEND
  DxfBuffer* target_ = &out_;
  bool keepPolylines_ = false;
  bool kept_ = false;      // a finished polyline is kept in head_ / body_
  bool inHeader_ = false;
  bool anyEntity_ = false;
  // Writes counted, so that the XDATA closed last is known to end the output still.
  unsigned long long writes_ = 0;
  unsigned long long xdataClosedAt_ = 0;
  const DxfBuffer* xdataClosedIn_ = nullptr;
};

// What a run broken off in the current plot leaves, as a sentence or two: its output is not put
// in place, so an older file of that name stays as it was, and the earlier plots' files are kept
// under their numbers.
std::string OutputsLeft();

// ENTITIES section start and the file end.
void WriteEntitiesStart(DxfFile& f);
void WriteDxfEnd(DxfFile& f);

// Entities of the current plot (points are plot coordinates with the plot offsets added).
void WriteDxfLayer(DxfFile& f);  // the "  8" value line and, per-entity colour mode, the colour
void WritePolylineHeader(DxfFile& f);
void WriteVertex(DxfFile& f, double x, double y);
// The vertices of a run of draws as WriteVertex writes them, made for the layer, elevation and
// plot geometry current when it is made (the run keeps them): the groups before the point are
// made once, and a vertex is formatted whole before it goes out in one piece.
class VertexWriter {
 public:
  explicit VertexWriter(DxfFile& f);
  // The vertices at the points (x[k], y[k]) in turn.
  void put(const double* x, const double* y, int n);

 private:
  static constexpr int kBatch = 64;  // vertices made together
  // How plot points become model points: as they are (a plan without a turn, a flat plot, a 2-D
  // form; the third value the same for all), along a section, or the general way.
  enum class Map { Plain, Section, General };
  DxfFile& f_;
  Map map_ = Map::Plain;
  int groups_ = 3;             // the point's groups: 10, 20 and 30, or 10 and 20
  std::string head_;           // the groups before the point and its first code line
  char headCopy_[64] = {};     // its start, for a copy of fixed size
  std::string_view tail_;      // the groups after it: none, or 8 bytes
  std::uint64_t tailWord_ = 0;
  std::size_t size_ = 0;       // of a vertex
  bool zQuick_ = false;        // the third value of a plain map has its field in zText_
  std::uint64_t zText_[2] = {0, 0};
  // A batch's model coordinates, their fields (15 columns and a carriage return) and, per pair
  // of vertices, whether the quick form made them.
  double model_[3][kBatch + 1];
  std::uint64_t fields_[3][kBatch + 1][2];
  bool quick_[3][kBatch / 2 + 1];
  // A batch bound for the disk is made here, then copied to the output past the cache.
  static constexpr std::size_t kStage = 160 * kBatch;
  alignas(64) char stage_[kStage];
  void emit(const char* start, const char* end);
};
// The lanes VertexWriter makes the fields of a point in: SSE2 on every x86-64 processor, AVX2 or
// AVX-512 where the processor has them (the widest at hand is taken). All give the same bytes. Its
// copy of a batch to the output bound for the disk takes AVX-512 with them, else SSE2.
enum class FieldLanes { Sse2, Avx2, Avx512 };  // narrower to wider
bool FieldLanesAtHand(FieldLanes lanes);
void UseFieldLanes(FieldLanes lanes);  // or the widest at hand below them
void WriteSeqend(DxfFile& f);
void WriteDxfLine(DxfFile& f, double x1, double y1, double x2, double y2);
void WriteDxfText(DxfFile& f, double x, double y, double rotation, std::string_view text);
// SOLID with four corners in the order written.
void WriteSolid(DxfFile& f, const double (&x)[4], const double (&y)[4]);
void Write3DFace(DxfFile& f, const double (&x)[4], const double (&y)[4]);
void WriteCircle(DxfFile& f, double x, double y, double radius);
// XDATA string of the last entity; false when the file holds no entity yet (not written). The
// strings of one entity share one "1001" group.
bool WriteXdata(DxfFile& f, std::string_view text);

// A text as a DXF value: each control character (codes 0 to 31) in the caret form DXF readers
// understand, "^" and the character plus 64 ("^M" for a carriage return, "^I" for a tab, "^J"
// for a line feed), DEL (127) as a blank; then without trailing blanks. Text without them is
// returned as it is; otherwise the result is built in `scratch`.
std::string_view DxfTextValue(std::string_view text, std::string& scratch);
// Whether the text holds a character that DxfTextValue writes otherwise (a control character or
// DEL).
bool HoldsDxfControl(std::string_view text);

// The pen colour of a layer in per-entity mode (-1 none).
int LayerColour(std::string_view layer);
void ResetLayerColourCache();

}  // namespace dxfconvert
