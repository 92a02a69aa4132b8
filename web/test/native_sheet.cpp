// The sheet of all modes as the page's core draws it natively, for the
// browser test, which compares the page's sheet with it byte for byte: the
// same calls as the page's worker, with the fonts the window reads from the
// desktop where the page carries its own copy of them.
//   native_sheet FILE WIDTH HEIGHT OUTPUT   writes WIDTH x HEIGHT RGBA bytes
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

struct Session;
extern "C" {
Session* rv_session_new();
void rv_session_delete(Session* session);
void rv_set_name(Session* session, const char* name);
void rv_set_file(Session* session, const uint8_t* bytes, size_t size);
int rv_sheet(Session* session, int width, int height);
const uint8_t* rv_out(Session* session);
size_t rv_out_size(Session* session);
}

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: native_sheet FILE WIDTH HEIGHT OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in || bytes.empty()) {
    std::fprintf(stderr, "native_sheet: cannot read %s\n", argv[1]);
    return 1;
  }
  Session* session = rv_session_new();
  const std::string_view path = argv[1];
  rv_set_name(session, std::string(path.substr(path.rfind('/') + 1)).c_str());
  rv_set_file(session, bytes.data(), bytes.size());
  rv_sheet(session, std::atoi(argv[2]), std::atoi(argv[3]));
  std::ofstream out(argv[4], std::ios::binary);
  out.write(reinterpret_cast<const char*>(rv_out(session)), static_cast<std::streamsize>(rv_out_size(session)));
  rv_session_delete(session);
  return out ? 0 : 1;
}
