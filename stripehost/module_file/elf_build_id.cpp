/*
 * Finds the GNU build id by loading the whole file and walking the notes of its SHT_NOTE sections.
 * The ELF class byte picks the header types for one shared template. An unreadable or malformed
 * file gives an empty string, just like one without an id.
 */
#include "elf_build_id.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Notes are padded to 4 bytes in both classes.
uint64_t padded(uint64_t size) { return (size + 3) & ~uint64_t{3}; }

template <class Header, class Section, class Note>
std::string buildIdOf(const std::vector<char>& file) {
  // Compares by subtraction because offset + size, both taken from the file, could wrap around 64
  // bits and pass.
  auto fits = [&](uint64_t offset, uint64_t size) { return offset <= file.size() && size <= file.size() - offset; };
  Header header;
  if (!fits(0, sizeof header)) return "";
  std::memcpy(&header, file.data(), sizeof header);
  if (header.e_shentsize != sizeof(Section) || !fits(header.e_shoff, uint64_t{header.e_shnum} * sizeof(Section)))
    return "";
  for (uint64_t i = 0; i < header.e_shnum; ++i) {
    Section section;
    std::memcpy(&section, file.data() + header.e_shoff + i * sizeof(Section), sizeof section);
    // A note section that reaches outside the file is skipped, so a later one can still supply the
    // id.
    if (section.sh_type != SHT_NOTE || !fits(section.sh_offset, section.sh_size)) continue;
    for (uint64_t at = section.sh_offset; at + sizeof(Note) <= section.sh_offset + section.sh_size;) {
      Note note;
      std::memcpy(&note, file.data() + at, sizeof note);
      // The name follows the 12-byte note header, so a 4-byte name puts the descriptor at at + 16,
      // and a 5-byte one, padded to 8, at at + 20.
      const uint64_t name = at + sizeof note, desc = name + padded(note.n_namesz);
      if (!fits(name, padded(note.n_namesz)) || !fits(desc, note.n_descsz)) break;
      // The name size of 4 includes the terminating zero, which memcmp compares too.
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(file.data() + name, "GNU", 4) == 0) {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (uint64_t byte = 0; byte < note.n_descsz; ++byte) {
          const auto value = static_cast<unsigned char>(file[desc + byte]);
          hex += digits[value >> 4];
          hex += digits[value & 15];
        }
        return hex;
      }
      // Moves on by at least the note header, so even empty notes cannot stall the loop.
      at = desc + padded(note.n_descsz);
    }
  }
  return "";
}

}  // namespace

std::string readElfBuildId(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) return "";
  if (file[EI_CLASS] == ELFCLASS64) return buildIdOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Nhdr>(file);
  if (file[EI_CLASS] == ELFCLASS32) return buildIdOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Nhdr>(file);
  return "";
}
