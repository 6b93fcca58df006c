/*
 * Lists what an ELF file exports, and separately tells its machine, by copying structures out of
 * the file's bytes after bounds checks. readElfExports loads the file, checks the magic and lets
 * the class byte choose the 32-bit or 64-bit types for readTable. readElfMachine needs only the
 * start of the header, so it works without a section table.
 */
#include "elf_exports.h"

#include <elf.h>

#include <cstddef>
#include <cstring>
#include <iterator>

#include "regular_file.h"

namespace {

// Appends to names without clearing it, and names added before a failure stay there. Failures use
// the comma operator to set error and return false in one statement.
template <class Header, class Section, class Symbol>
bool readTable(const std::vector<char>& file, std::vector<std::string>& names, std::string& error) {
  auto fits = [&](uint64_t offset, uint64_t size) { return offset <= file.size() && size <= file.size() - offset; };
  Header header;
  if (!fits(0, sizeof header)) return error = "truncated ELF header", false;
  std::memcpy(&header, file.data(), sizeof header);
  if (header.e_shentsize != sizeof(Section) || !fits(header.e_shoff, uint64_t{header.e_shnum} * sizeof(Section)))
    return error = "no readable section table", false;
  std::vector<Section> sections(header.e_shnum);
  if (header.e_shnum > 0) std::memcpy(sections.data(), file.data() + header.e_shoff, header.e_shnum * sizeof(Section));
  for (const Section& section : sections) {
    if (section.sh_type != SHT_DYNSYM) continue;
    if (section.sh_link >= sections.size()) return error = "dynamic symbol table without strings", false;
    // For a symbol table, sh_link is the index of the section holding its strings; st_name is an
    // offset into that section.
    const Section& strings = sections[section.sh_link];
    if (!fits(section.sh_offset, section.sh_size) || !fits(strings.sh_offset, strings.sh_size))
      return error = "dynamic symbol table outside the file", false;
    const size_t count = section.sh_size / sizeof(Symbol);
    for (size_t i = 0; i < count; ++i) {
      Symbol symbol;
      std::memcpy(&symbol, file.data() + section.sh_offset + i * sizeof(Symbol), sizeof symbol);
      const unsigned binding = symbol.st_info >> 4;
      // Undefined symbols are imports, and local ones are not open to binding from outside.
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      if (symbol.st_name >= strings.sh_size) return error = "symbol name outside its string table", false;
      const char* name = file.data() + strings.sh_offset + symbol.st_name;
      // The length limit stops a name without a terminating zero at the end of its string table.
      names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
    }
    // The first dynamic symbol table settles the result, even if it exports nothing.
    return true;
  }
  return error = "no dynamic symbol table", false;
}

}  // namespace

bool readElfExports(const std::string& path, std::vector<std::string>& names, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!readRegularFile(path, bytes, error)) return false;
  const std::vector<char> file(bytes.begin(), bytes.end());
  if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
    return error = "not an ELF file", false;
  if (file[EI_CLASS] == ELFCLASS64) return readTable<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file, names, error);
  if (file[EI_CLASS] == ELFCLASS32) return readTable<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file, names, error);
  return error = "unknown ELF class", false;
}

bool readElfMachine(const std::string& path, uint16_t& machine, std::string& error) {
  // e_machine sits at the same offset in both classes.
  Elf64_Ehdr header;
  // That is 18 + 2 = 20 bytes. The rest of header stays unset, so only e_ident and e_machine may
  // be used below.
  const size_t needed = offsetof(Elf64_Ehdr, e_machine) + sizeof header.e_machine;
  std::vector<unsigned char> bytes;
  if (!readRegularFile(path, bytes, error, needed)) return false;
  if (bytes.size() < needed) return error = "not an ELF file", false;
  std::memcpy(&header, bytes.data(), needed);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return error = "not an ELF file", false;
  machine = header.e_machine;
  return true;
}
