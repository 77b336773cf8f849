#include "compile_command.h"

#ifdef JELVI_INPUT_SIZED_ALLOCATOR
#include "input_sized_allocator.h"
#include "source_reading.h"
#endif

int main(int argc, char **argv) {
#ifdef JELVI_INPUT_SIZED_ALLOCATOR
  jelvi::driver::set_source_size_observer(jelvi::allocator::note_source_bytes);
#endif
  return jelvi::driver::native_main(argc, argv);
}
