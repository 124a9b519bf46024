// pxchem: the administrators' command-line tool over the suite's chemistry library.
#include "tools/pxchem.h"

int main(int argc, char** argv) { return pxchem::run(argc, argv); }
