#include "demo/demo.h"

void demo::writeProject(const std::string&) {}
