#include "demo/demo.h"

void demo::writePlots(const std::string&) {}
