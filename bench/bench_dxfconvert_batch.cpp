// Batch conversion speed as users meet it: the built program converts a generated plot file of
// plans and sections (1 and 2 million vertices in polylines of 100), beside the limit of reading
// the same file's bytes and writing as many bytes as the DXF holds into a new file, without
// converting. Both run as processes of their own, timed in processor time (user and system),
// repeated in a mixed order; the medians give the ratio (goal: at most 2). The two sizes show
// that the cost per vertex stays the same and the program's peak memory does not grow (ratios of
// about 1 between the sizes). An independent writer, ezdxf, gives the scale of the cost per
// vertex (goal: the program at least 400 times as fast).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dxfconvert/answers.h"
#include "dxfconvert/delvor.h"
#include "kit/record.h"
#include "ratioreporter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {1, 2};   // millions of vertices
constexpr int kVerticesPerLine = 100;  // the start point and 99 draws

struct Fixture {
  std::string folder;
  long long plotBytes = 0;
  long long dxfBytes = 0;
  long long vertices = 0;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double ownCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// Runs the program with the arguments in the folder; its processor time and peak memory.
bool runProgram(const std::string& program, const std::vector<std::string>& args, double& cpu, long& peakKiB) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return false;
  cpu = seconds(u.ru_utime) + seconds(u.ru_stime);
  peakKiB = u.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const fs::path& buildFolder() {
  static const fs::path b = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  return b;
}

std::string delvorProgram() { return (buildFolder() / "bin" / "delvor").string(); }

// Plans and sections of polylines, texts, markers and circles under a few pens, as the family's
// plot writer lays them out; 8 plots. The files are kept between runs (their content never
// changes) and the DXF is made once by the program.
void programEnvironment();

const Fixture& fixture(int millions) {
  static Fixture made[3];
  Fixture& x = made[millions];
  if (!x.folder.empty()) {
    fs::current_path(x.folder);
    return x;
  }
  programEnvironment();
  x.folder = (fs::temp_directory_path() / ("vt_bench_delvor_" + std::to_string(millions) + "m_" +
                                               std::to_string(kVerticesPerLine) + "v_" + std::to_string(::getuid())))
                 .string();
  const long long lines = 1000000LL * millions / kVerticesPerLine;
  x.vertices = lines * kVerticesPerLine;
  if (!fs::exists(x.folder + "/COMPLETE")) {
    fs::remove_all(x.folder);
    fs::create_directories(x.folder);
    std::FILE* fp = std::fopen((x.folder + "/BIG.PLT").c_str(), "wb");
    char line[128];
    long long k = 0;
    for (int plot = 1; plot <= 8; ++plot) {
      const bool section = plot % 2 == 0;
      std::fprintf(fp, "39\n%d.,5000.,%s,%d.,6000.,1200.\n6\n1\n8\n2.5\n", 1000 * plot, section ? "1100." : "1200.",
                   1000 * plot + 1000);
      for (; k < lines * plot / 8; ++k) {
        std::fprintf(fp, "6\n%d\n3\n%.3f,%.3f\n", int(1 + k % 7), 10.0 + double(k % 500), 20.0 + double(k % 300));
        for (int v = 0; v < kVerticesPerLine - 1; ++v) {
          std::snprintf(line, sizeof line, "1\n%.4f,%.4f\n", 51000.0 + double(k % 500) + v * 1.25,
                        123000.0 + double(k % 300) + std::sin(v) * 7);
          std::fputs(line, fp);
        }
        std::fprintf(fp, "4\n%.2f,%.2f\n45.\nBENCH %lld\n5\n%.1f,%.1f\n2.\n0\n43\n%.1f,%.1f\n3.\n0\n", 5.0 + double(k % 90),
                     7.0 + double(k % 80), k, 1.0 + double(k % 70), 2.0 + double(k % 60), 3.0 + double(k % 50),
                     4.0 + double(k % 40));
      }
      std::fputs(plot < 8 ? "7\n" : "9\n", fp);
    }
    std::fclose(fp);
    std::FILE* s = std::fopen((x.folder + "/BIG.SCL").c_str(), "wb");
    std::fputs(" 0. 10000. 0. 10000.\n", s);
    std::fclose(s);
    dxfconvert::ConverterAnswerSet a;
    a.SetNumber = 1;
    dxfconvert::DefaultAnswerSet(a);
    a.PenMode = 1;
    a.SingleDxf = 1;
    std::vector<std::uint8_t> rec(dxfconvert::kAnsRecl);
    dxfconvert::PackAnswerSet(a, rec.data());
    std::FILE* ans = std::fopen((x.folder + "/DELVOR.ANS").c_str(), "wb");
    std::fwrite(rec.data(), 1, rec.size(), ans);
    std::fclose(ans);
    std::fclose(std::fopen((x.folder + "/COMPLETE").c_str(), "wb"));
  }
  fs::current_path(x.folder);
  // One run before the timed ones makes the DXF and brings the files and the program into memory.
  double cpu = 0;
  long peak = 0;
  setenv("APPDATA", (x.folder + "/appdata").c_str(), 1);
  runProgram(delvorProgram(), {"BATCH", "BIG.PLT", "BIG.DXF"}, cpu, peak);
  x.plotBytes = static_cast<long long>(fs::file_size("BIG.PLT"));
  x.dxfBytes = fs::exists("BIG.DXF") ? static_cast<long long>(fs::file_size("BIG.DXF")) : 0;
  return x;
}

void programEnvironment() {
  static const bool set = [] {
    // A batch run on a server: no display, no platform named.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    setenv("PROGRAMDATA", (buildFolder() / "share").c_str(), 1);
    return true;
  }();
  (void)set;
}

// The built program as users run it, timed in its processor time.
void BM_Program(benchmark::State& state) {
  const int millions = int(state.range(0));
  if (!fs::exists(delvorProgram())) {
    state.SkipWithError("the delvor program is not built");
    return;
  }
  programEnvironment();
  const Fixture& f = fixture(millions);
  setenv("APPDATA", (f.folder + "/appdata").c_str(), 1);
  long peak = 0;
  double cpu = 0;
  for (auto _ : state) {
    long p = 0;
    if (!runProgram(delvorProgram(), {"BATCH", "BIG.PLT", "BIG.DXF"}, cpu, p)) {
      state.SkipWithError("conversion failed");
      return;
    }
    state.SetIterationTime(cpu);
    peak = std::max(peak, p);
  }
  state.counters["peak_MiB"] = double(peak) / 1024.0;
  state.counters["ns_per_vertex"] = cpu / double(f.vertices) * 1e9;
  state.counters["Mvertices_per_s"] = double(f.vertices) / cpu / 1e6;
  state.counters["dxf_MB"] = double(f.dxfBytes) / 1e6;
}

// The limit: read the plot file's bytes (its lines counted, so that every byte is looked at) and
// write as many bytes as the conversion writes into a new file, both in blocks of 1 MiB. It runs
// as a process of its own (this program started with kLimitArg), as the program does.
constexpr const char* kLimitArg = "--read-and-write";

int readAndWrite(const char* plot, const char* output, long long outBytes) {
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<char> buf(kBlock);
  std::vector<char> block(kBlock, 'x');
  const int in = ::open(plot, O_RDONLY);
  ::unlink(output);
  const int out = ::open(output, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (in < 0 || out < 0) return 1;
  long long lines = 0, left = outBytes;
  bool ok = true;
  for (ssize_t got; (got = ::read(in, buf.data(), buf.size())) > 0;) {
    for (const char* p = buf.data(), *e = p + got; (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(e - p))));
         ++p)
      ++lines;
  }
  while (left > 0 && ok) {
    const std::size_t k = std::size_t(std::min<long long>(left, static_cast<long long>(kBlock)));
    ok = ::write(out, block.data(), k) == static_cast<ssize_t>(k);
    left -= static_cast<long long>(k);
  }
  ::close(in);
  return ::close(out) == 0 && ok && lines > 0 ? 0 : 1;
}

void BM_ReadAndWriteLimit(benchmark::State& state) {
  const Fixture& f = fixture(int(state.range(0)));
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  for (auto _ : state) {
    double cpu = 0;
    long peak = 0;
    if (!runProgram(self, {kLimitArg, "BIG.PLT", "LIMIT.OUT", std::to_string(f.dxfBytes)}, cpu, peak)) {
      state.SkipWithError("the limit run failed");
      return;
    }
    state.SetIterationTime(cpu);
  }
}

// The conversion inside this process (the recording kit), without the program's start.
void BM_InProcess(benchmark::State& state) {
  const Fixture& f = fixture(int(state.range(0)));
  setenv("APPDATA", (f.folder + "/appdata").c_str(), 1);
  for (auto _ : state) {
    const double before = ownCpu();
    kit::record::reset();
    kit::record::setRootHidden(true);
    if (dxfconvert::RunDelvor({"BATCH", "BIG.PLT", "BIG.DXF"}) != 0) state.SkipWithError("conversion failed");
    state.SetIterationTime(ownCpu() - before);
  }
}

// An independent DXF writer on the same kind of polylines, for scale: ezdxf (the Debian package
// python3-ezdxf) builds and saves R12 polylines of 100 vertices under the program's pens. It
// times itself (building and saving, in processor time), so that the interpreter's start and the
// library's import are not counted.
constexpr const char* kEzdxfPython = "/usr/bin/python3";
constexpr int kEzdxfLines = 500;
constexpr const char* kEzdxfScript = R"(
import math, sys, time
import ezdxf
lines, per, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
t0 = time.process_time()
doc = ezdxf.new("R12")
msp = doc.modelspace()
for k in range(lines):
    pts = [(51000.0 + k % 500 + v * 1.25, 123000.0 + k % 300 + math.sin(v) * 7) for v in range(per)]
    msp.add_polyline2d(pts, dxfattribs={"layer": "PEN%d" % (1 + k % 7)})
doc.saveas(out)
with open(out + ".time", "w") as f:
    f.write(repr(time.process_time() - t0))
)";

bool ezdxfAtHand() {
  static const bool at = [] {
    if (!fs::exists(kEzdxfPython)) return false;
    double cpu = 0;
    long peak = 0;
    return runProgram(kEzdxfPython, {"-c", "import ezdxf"}, cpu, peak);
  }();
  return at;
}

void BM_Ezdxf(benchmark::State& state) {
  if (!ezdxfAtHand()) {
    state.SkipWithError("ezdxf is not installed (python3-ezdxf)");
    return;
  }
  const fs::path folder = fs::temp_directory_path() / ("vt_bench_ezdxf_" + std::to_string(::getuid()));
  fs::create_directories(folder);
  const std::string out = (folder / "EZ.DXF").string();
  double seconds = 0;
  for (auto _ : state) {
    double cpu = 0;
    long peak = 0;
    fs::remove(out + ".time");
    if (!runProgram(kEzdxfPython, {"-c", kEzdxfScript, std::to_string(kEzdxfLines), std::to_string(kVerticesPerLine), out},
                    cpu, peak)) {
      state.SkipWithError("the ezdxf run failed");
      return;
    }
    std::FILE* t = std::fopen((out + ".time").c_str(), "r");
    if (!t || std::fscanf(t, "%lf", &seconds) != 1) seconds = cpu;
    if (t) std::fclose(t);
    state.SetIterationTime(seconds);
  }
  state.counters["ns_per_vertex"] = seconds / double(kEzdxfLines * kVerticesPerLine) * 1e9;
}

// Each repetition is one run, its manual time the processor time it took. A run of a whole
// program varies more than the usual benchmark on a loaded machine: nine repetitions each.
void timed(benchmark::internal::Benchmark* b) {
  b->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->UseManualTime();
}

BENCHMARK(BM_Program)->Apply(timed);
BENCHMARK(BM_ReadAndWriteLimit)->Apply(timed);
BENCHMARK(BM_InProcess)->Apply(timed);
BENCHMARK(BM_Ezdxf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == kLimitArg) return readAndWrite(argv[2], argv[3], std::atoll(argv[4]));
  return benchratio::run(
      argc, argv,
      {{"1M vertices, the program against reading and writing the same bytes", "BM_Program/1", {"BM_ReadAndWriteLimit/1"}, 2},
       {"2M vertices, the program against reading and writing the same bytes", "BM_Program/2", {"BM_ReadAndWriteLimit/2"}, 2},
       {"cost per vertex, 2M against 1M vertices (linear: about 1)", "BM_Program/2", {"BM_Program/1"}, 0, "ns_per_vertex"},
       {"peak memory of the program, 2M against 1M vertices (flat: about 1)", "BM_Program/2", {"BM_Program/1"}, 0,
        "peak_MiB"},
       {"speed-up over ezdxf writing polylines: its cost per vertex against the program's at 2M vertices", "BM_Ezdxf",
        {"BM_Program/2"}, 400, "ns_per_vertex", true}});
}
