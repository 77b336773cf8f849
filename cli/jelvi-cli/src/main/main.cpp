#include "compile_command.h"

#ifdef JELVI_WITH_MIMALLOC
#include <mimalloc.h>
#endif

int main(int argc, char **argv) {
#ifdef JELVI_WITH_MIMALLOC
  // Memory freed in bulk (parse trees, a module's syntax tree) goes back to the system at once
  // rather than after a delay, so the peak resident size stays near the data that is alive.
  mi_option_set(mi_option_decommit_delay, 0);
#endif
  return jelvi::driver::native_main(argc, argv);
}
