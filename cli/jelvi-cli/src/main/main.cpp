#include "compile_command.h"

#ifdef JELVI_WITH_MIMALLOC
#include <mimalloc.h>
#endif

int main(int argc, char **argv) {
#ifdef JELVI_WITH_MIMALLOC
  // A compile's memory (parse trees, syntax trees, records) is written once and read throughout, so
  // what it costs to take it from the system shows, most of all on a busy machine. Each thread's
  // memory is committed whole from the start and asks for 2 MiB pages, where the system offers them
  // on request: a large project then takes a few hundred page faults instead of tens of thousands,
  // for a few per cent more peak memory. Freed memory is kept for the next allocations rather than
  // given back to the system while the compile runs: what is freed (one module's syntax tree) is
  // soon taken again (the next one's), and the process ends soon after its peak anyway.
  mi_option_set(mi_option_eager_commit_delay, 0);
  mi_option_enable(mi_option_large_os_pages);
  mi_option_disable(mi_option_allow_decommit);
#endif
  return jelvi::driver::native_main(argc, argv);
}
