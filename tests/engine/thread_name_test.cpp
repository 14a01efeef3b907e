// Thread names as the system shows them.
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <thread>

#include "engine/run/thread_name.h"

namespace {

std::string this_thread_name() {
  char name[16] = {};
  // Linux keeps at most 15 bytes of a thread name plus the closing zero, hence the 16-byte buffer.
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(ThreadName, LongNamesAreCutAndAScopeGivesTheOldNameBack) {
  // The renaming runs on a thread of its own, so the test runner keeps its name.
  std::thread([] {
    corvane::name_this_thread("before");
    {
      const corvane::ThreadNameScope scope("a name longer than fifteen bytes");
      EXPECT_EQ(this_thread_name(), "a name longer t");
    }
    EXPECT_EQ(this_thread_name(), "before");
  }).join();
}

}  // namespace
