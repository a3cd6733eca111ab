// The file calls of rt::gFileCall (syncs, renames, links, removals) seen by a test: recorded in
// order, each with a look at the disk when it is made, and made to fail or to stop the process.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/fileops.h"

namespace vt_test {

struct FileCallRecord {
  rt::FileCall call;
  std::string path, to;
  std::string seen;  // what `look` returned just before the call was made
  // "Sync X", "Rename X > Y", "Link X > Y", "Remove X", with the paths cut to their last part.
  std::string text() const {
    auto base = [](const std::string& p) { return p.substr(p.rfind('/') + 1); };
    switch (call) {
      case rt::FileCall::Sync: return "Sync " + base(path);
      case rt::FileCall::Rename: return "Rename " + base(path) + " > " + base(to);
      case rt::FileCall::Link: return "Link " + base(path) + " > " + base(to);
      case rt::FileCall::Remove: return "Remove " + base(path);
    }
    return "";
  }
};

// While it lives, every file call is recorded and then made, unless `fault` gives an error
// number for it (the call then fails with that number without being made).
class FileCalls {
 public:
  FileCalls() : previous_(rt::gFileCall) {
    state().calls.clear();
    rt::gFileCall = &FileCalls::call;
  }
  ~FileCalls() {
    rt::gFileCall = previous_;
    state().fault = nullptr;
    state().look = nullptr;
  }
  FileCalls(const FileCalls&) = delete;
  FileCalls& operator=(const FileCalls&) = delete;

  std::vector<FileCallRecord>& calls() { return state().calls; }
  void fault(std::function<int(const FileCallRecord&)> f) { state().fault = std::move(f); }
  void look(std::function<std::string()> f) { state().look = std::move(f); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& c : state().calls) out.push_back(c.text());
    return out;
  }

 private:
  struct State {
    std::vector<FileCallRecord> calls;
    std::function<int(const FileCallRecord&)> fault;
    std::function<std::string()> look;
  };
  static State& state() {
    static State s;
    return s;
  }
  static int call(rt::FileCall c, int fd, const std::string& path, const std::string& to) {
    State& s = state();
    s.calls.push_back({c, path, to, s.look ? s.look() : std::string()});
    if (s.fault)
      if (const int e = s.fault(s.calls.back())) return e;
    return rt::SystemFileCall(c, fd, path, to);
  }
  rt::FileCallFn previous_;
};

}  // namespace vt_test
