// Batch conversion speed: a generated plot file of more than a million plot records (about
// 50 MB) converted to DXF, beside the limit of reading the same file and writing as many output
// bytes without converting.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dxfconvert/answers.h"
#include "dxfconvert/delvor.h"
#include "kit/record.h"
#include "ratioreporter.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  std::string folder;
  long long plotBytes = 0;
  long long records = 0;
};

// Plans and sections of polylines, texts, markers and circles under a few pens, as the
// family's plot writer lays them out.
const Fixture& fixture() {
  static Fixture f = [] {
    Fixture x;
    x.folder = (fs::temp_directory_path() / ("vt_bench_delvor_" + std::to_string(::getuid()))).string();
    // The generated files are kept between runs (the content never changes).
    if (std::FILE* done = std::fopen((x.folder + "/COMPLETE").c_str(), "rb")) {
      if (std::fscanf(done, "%lld", &x.records) != 1) x.records = 0;
      std::fclose(done);
      x.plotBytes = static_cast<long long>(fs::file_size(x.folder + "/BIG.PLT"));
      setenv("APPDATA", (x.folder + "/appdata").c_str(), 1);
      return x;
    }
    fs::remove_all(x.folder);
    fs::create_directories(x.folder);
    std::FILE* fp = std::fopen((x.folder + "/BIG.PLT").c_str(), "wb");
    long long n = 0;
    char line[128];
    for (int plot = 1; plot <= 8; ++plot) {
      bool section = plot % 2 == 0;
      std::fprintf(fp, "39\n%d.,5000.,%s,%d.,6000.,1200.\n6\n1\n8\n2.5\n", 1000 * plot, section ? "1100." : "1200.",
                   1000 * plot + 1000);
      n += 3;
      for (int k = 0; n < 250000LL * plot; ++k) {
        int pen = 1 + k % 7;
        std::fprintf(fp, "6\n%d\n3\n%.3f,%.3f\n", pen, 10.0 + k % 500, 20.0 + k % 300);
        n += 2;
        for (int v = 0; v < 40; ++v) {
          std::snprintf(line, sizeof line, "1\n%.4f,%.4f\n", 51000.0 + k % 500 + v * 1.25, 123000.0 + k % 300 + std::sin(v) * 7);
          std::fputs(line, fp);
        }
        n += 40;
        std::fprintf(fp, "4\n%.2f,%.2f\n45.\nBENCH %d\n5\n%.1f,%.1f\n2.\n0\n43\n%.1f,%.1f\n3.\n0\n", 5.0 + k % 90,
                     7.0 + k % 80, k, 1.0 + k % 70, 2.0 + k % 60, 3.0 + k % 50, 4.0 + k % 40);
        n += 3;
      }
      std::fputs(plot < 8 ? "7\n" : "9\n", fp);
      ++n;
    }
    std::fclose(fp);
    x.records = n;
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
    x.plotBytes = static_cast<long long>(fs::file_size(x.folder + "/BIG.PLT"));
    std::FILE* done = std::fopen((x.folder + "/COMPLETE").c_str(), "wb");
    std::fprintf(done, "%lld\n", n);
    std::fclose(done);
    setenv("APPDATA", (x.folder + "/appdata").c_str(), 1);
    return x;
  }();
  return f;
}

void BM_BatchConversion(benchmark::State& state) {
  const Fixture& f = fixture();
  fs::current_path(f.folder);
  for (auto _ : state) {
    kit::record::reset();
    kit::record::setRootHidden(true);
    int rc = dxfconvert::RunDelvor({"BATCH", "BIG.PLT", "BIG.DXF"});
    if (rc != 0) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(state.iterations() * f.plotBytes);
  state.counters["plot_records"] = double(f.records);
  state.counters["dxf_MB"] = double(fs::file_size(f.folder + "/BIG.DXF")) / 1e6;
}

// The same conversion by the built program, started as a process with its GUI kit (offscreen),
// as users run it: what the kit's libraries do to the process shows here, not in the run above.
void BM_BatchProgram(benchmark::State& state) {
  const Fixture& f = fixture();
  fs::current_path(f.folder);
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path build = self.parent_path().parent_path();
  const std::string program = (build / "bin" / "delvor").string();
  if (!fs::exists(program)) {
    state.SkipWithError("the delvor program is not built");
    return;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("PROGRAMDATA", (build / "share").c_str(), 1);
  std::vector<std::string> args = {program, "BATCH", "BIG.PLT", "BIG.DXF"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the program");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(state.iterations() * f.plotBytes);
}

// The limit: read the plot file line by line and write as many bytes as the conversion writes.
void BM_ReadAndWriteLimit(benchmark::State& state) {
  const Fixture& f = fixture();
  fs::current_path(f.folder);
  if (!fs::exists("BIG.DXF")) {
    kit::record::reset();
    kit::record::setRootHidden(true);
    dxfconvert::RunDelvor({"BATCH", "BIG.PLT", "BIG.DXF"});
  }
  const long long outBytes = static_cast<long long>(fs::file_size("BIG.DXF"));
  std::vector<char> buf(1 << 20);
  std::string block(1 << 16, 'x');
  for (auto _ : state) {
    std::FILE* in = std::fopen("BIG.PLT", "rb");
    std::FILE* out = std::fopen("LIMIT.OUT", "wb");
    long long lines = 0, written = 0;
    std::size_t got;
    while ((got = std::fread(buf.data(), 1, buf.size(), in)) > 0) {
      for (std::size_t i = 0; i < got; ++i) lines += buf[i] == '\n';
      long long share = outBytes * static_cast<long long>(got) / f.plotBytes;
      while (share > 0) {
        std::size_t k = std::size_t(std::min<long long>(share, static_cast<long long>(block.size())));
        written += static_cast<long long>(std::fwrite(block.data(), 1, k, out));
        share -= static_cast<long long>(k);
      }
    }
    std::fclose(in);
    std::fclose(out);
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(state.iterations() * f.plotBytes);
}

}  // namespace

BENCHMARK(BM_BatchConversion)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BatchProgram)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ReadAndWriteLimit)->Unit(benchmark::kMillisecond)->Iterations(2);
int main(int argc, char** argv) { return benchratio::run(argc, argv, {}); }
