// The built TILK in pit design on the demo project, a polyline added: every text viewer and help
// page it opens is closed by its own close request and the session goes on (no question, no exit),
// takes a second polyline and keeps both at Exit and Save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tilkrun.h"

namespace {

using namespace tilkrun;

TEST(TilkViewers, EachViewerClosedByItsOwnCloseRequestLeavesTheSessionGoingOn) {
  struct Case {
    const char* what;
    int map;              // the map edited ("Bench 1235", "Pit design test", "Dump design test")
    const char* opens;    // what opens the viewer
    const char* title;    // of the text viewer; "" for a help page, which closes by itself
    const char* clicks[2];  // of each polyline, in view coordinates of the map
  } cases[] = {
      {"grade block cutoffs", 3, "menu 40089\n", "Grade Block Parameters", {"click 500 350\nclick 520 380\n", "click 540 350\nclick 560 380\n"}},
      {"reserve report", 12, "menu 40052\nclick 1050 570\nkey F1\n", "Reserve Calculation Summary (Velkrin)",
       {"click 600 300\nclick 620 330\n", "click 640 300\nclick 660 330\n"}},
      {"dump volume report", 13, "menu 40056\nclick 80 450\nkey F1\n", "Dump Volume Summary (Velkrin)",
       {"click 600 300\nclick 620 330\n", "click 640 300\nclick 660 330\n"}},
      {"help page", 3, "menu 40117\n", "", {"click 500 350\nclick 520 380\n", "click 540 350\nclick 560 380\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = demoFolder("_" + std::to_string(&c - cases));
    patchAnswers(d / "PITDIG.ANS", {{80, c.map}});
    char stem[16];
    std::snprintf(stem, sizeof stem, "VK6X%04d", c.map);
    const std::vector<Trace> before = liveTraces(d, stem);
    const std::string polyline[2] = {std::string("key Ctrl+P\n") + c.clicks[0] + "key End\nkey F1\nidle\n",
                                     std::string("key Ctrl+P\n") + c.clicks[1] + "key End\nkey F1\nidle\n"};
    const TilkRun r = tilk(d, "idle\n" + polyline[0] + c.opens + "idle\nclosechild\nidle\n" + polyline[1] + "menu 40032\n",
                           {"FL=DOPITS"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.hasStart("box Confirm EXIT")) << "a viewer's close request is no close request of the main window";
    EXPECT_FALSE(r.hasStart("playback ended"));
    if (*c.title) {
      const std::size_t open = r.find("viewer open ");
      ASSERT_LT(open, r.log.size());
      const std::string handle = r.log[open].substr(12, r.log[open].find(' ', 12) - 12);
      EXPECT_EQ(r.log[open].rfind("viewer open " + handle + " | " + c.title, 0), 0u) << r.log[open];
      EXPECT_LT(r.find("viewer close " + handle, open), r.log.size());
    } else {
      EXPECT_FALSE(r.hasStart("viewer open "));
      EXPECT_FALSE(r.hasStart("box "));
    }
    // Both polylines are in the map, after every trace it held.
    const std::vector<Trace> after = liveTraces(d, stem);
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(after[after.size() - 2].pts.size(), 2u);
    EXPECT_EQ(after.back().pts.size(), 2u);
  }
}

}  // namespace
