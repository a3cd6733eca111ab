/*
 * Entry point passing the command line unchanged to MirraneMain, whose result becomes the exit
 * status.
 */
#include "viewer/mirrane.h"

int main(int argc, char** argv) { return viewer::MirraneMain(argc, argv); }
