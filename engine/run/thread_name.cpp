/*
 * Names the calling thread, for good or for a scope that saves the old name first and puts it back
 * at its end.
 */
#include "engine/run/thread_name.h"

#include <pthread.h>

namespace corvane {
namespace {

constexpr size_t kNameBytes = 15;

}  // namespace

void name_this_thread(const std::string& name) {
  // Cut beforehand because pthread_setname_np refuses a longer name.
  pthread_setname_np(pthread_self(), name.substr(0, kNameBytes).c_str());
}

ThreadNameScope::ThreadNameScope(const std::string& name) {
  pthread_getname_np(pthread_self(), before_, sizeof before_);
  name_this_thread(name);
}

ThreadNameScope::~ThreadNameScope() { pthread_setname_np(pthread_self(), before_); }

}  // namespace corvane
