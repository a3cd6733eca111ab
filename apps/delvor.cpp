/*
 * Entry point passing the command line unchanged to DelvorMain, whose result becomes the exit
 * status.
 */
#include "dxfconvert/delvor.h"

int main(int argc, char** argv) { return dxfconvert::DelvorMain(argc, argv); }
