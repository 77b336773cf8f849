/*
 * Runs a callback on a new POSIX thread with a chosen stack size, passing the callback and its
 * result through a ThreadCall in the caller's frame. Falls back to the calling thread when the
 * thread cannot be set up.
 */
#include "platform/deep_stack_thread.h"

#include <pthread.h>

namespace jelvi {
namespace {

struct ThreadCall {
  const std::function<int()> *body;
  int result = 0;
};

extern "C" void *run_thread_call(void *argument) {
  auto *call = static_cast<ThreadCall *>(argument);
  call->result = (*call->body)();
  return nullptr;
}

}  // namespace

int run_on_deep_stack(std::size_t stack_bytes, const std::function<int()> &body) {
  // std::thread cannot choose its stack size; POSIX threads can.
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return body();
  ThreadCall call{&body};
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, run_thread_call, &call) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return body();
  // Joining first keeps `call` alive while the thread writes into it.
  pthread_join(thread, nullptr);
  return call.result;
}

}  // namespace jelvi
