/*
 * Process entry: tunes the allocator when built with it, then runs the driver.
 */
#include "compile_command.h"

#ifdef JELVI_PROCESS_ALLOCATOR
#include "process_allocator.h"
#endif

int main(int argc, char **argv) {
#ifdef JELVI_PROCESS_ALLOCATOR
  jelvi::allocator::tune_for_compile();
#endif
  return jelvi::driver::native_main(argc, argv);
}
