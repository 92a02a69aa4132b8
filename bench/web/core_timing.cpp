// The page's core timed natively: the same calls the page's worker makes,
// on the same bytes, so that bench/web/run can set the WebAssembly build's
// time beside this one's.
//   core_timing FILE MODE_INDEX ROUNDS   prints one time in milliseconds a round
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

struct Session;
extern "C" {
Session* rv_session_new();
void rv_session_delete(Session* session);
void rv_set_name(Session* session, const char* name);
void rv_set_file(Session* session, const uint8_t* bytes, size_t size);
int rv_screen(Session* session, int mode_index, int* size);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: core_timing FILE MODE_INDEX ROUNDS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int mode = std::atoi(argv[2]), rounds = std::atoi(argv[3]);
  for (int round = 0; round < rounds; ++round) {
    Session* session = rv_session_new();
    rv_set_name(session, "picture");
    const auto start = std::chrono::steady_clock::now();
    rv_set_file(session, bytes.data(), bytes.size());
    int size[2] = {0, 0};
    if (rv_screen(session, mode, size) == 0) return 1;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    rv_session_delete(session);
  }
  return 0;
}
