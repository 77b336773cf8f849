#include "compile_command.h"

#ifdef JELVI_WITH_MIMALLOC
#include <mimalloc.h>
#endif

int main(int argc, char **argv) {
#ifdef JELVI_WITH_MIMALLOC
  // A compile's memory (parse trees, syntax trees, records) is written once and read throughout, so
  // the cost of taking it from the system shows: with 2 MiB pages, where the system offers them on
  // request, a large project takes a fraction of the page faults for a few per cent more peak
  // memory. Freed memory goes back to the system after mimalloc's usual short delay, so memory
  // freed and soon taken again (a module's syntax tree, then the next one's) is not faulted in anew.
  mi_option_enable(mi_option_large_os_pages);
#endif
  return jelvi::driver::native_main(argc, argv);
}
