#include "compile_command.h"

int main(int argc, char **argv) { return jelvi::driver::native_main(argc, argv); }
