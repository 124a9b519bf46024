// Writes what the build makes from pxchem's table of commands: "man" the manual page,
// "completion" the bash completion script, to the file named.
// Usage: pxchem_docs man|completion PATH
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/commands.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "man") != 0 && std::strcmp(argv[1], "completion") != 0)) {
    std::fputs("usage: pxchem_docs man|completion PATH\n", stderr);
    return 2;
  }
  const std::string text = std::strcmp(argv[1], "man") == 0 ? pxchem::man_page(PXCHEM_VERSION)
                                                            : pxchem::bash_completion();
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
