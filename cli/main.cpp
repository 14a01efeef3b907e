#include <cstdio>

int main() {
  std::puts("corvane-cli: batch video converter (under construction)");
  return 0;
}
