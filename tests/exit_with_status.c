/* Ends with the status its one argument names: a Windows program whose
   failure the cross trees' wine wrapper must hand on to the test runner. */
#include <stdlib.h>

int main(int argc, char** argv) { return argc > 1 ? atoi(argv[1]) : 0; }
