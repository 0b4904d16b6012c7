// Program entry: parses the command line and runs the game in a window or headless.
#include <cstdio>

int main(int argc, char** argv) {
  std::puts("MERIWEN");
  return 0;
}
