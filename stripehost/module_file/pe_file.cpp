/*
 * Reads a Windows image's headers and tables from its bytes, without loading it, into a PeFile.
 * readPeFile moves the whole file into an Image, follows the MZ header to the PE header and adds
 * the sections before it reads a table, because tables are found by virtual addresses that only
 * the section list turns into file offsets. The version, export, import and TLS readers then share
 * that Image. A bad version resource is ignored; trouble in the other three fails the read, and
 * what pe already received stays in it.
 */
#include "pe_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "regular_file.h"

namespace {

// The image as the loader maps it: a relative virtual address is found
// through the section table; every read is bounded by the file.
class Image {
 public:
  explicit Image(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  // Written as a subtraction because offset + size could wrap around and pass; the first test
  // keeps the subtraction itself from wrapping.
  bool fits(uint64_t offset, uint64_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }

  // Takes a file offset, not a virtual address, and leaves value alone when the read would pass
  // the end of the file.
  template <class Value>
  bool read(uint64_t offset, Value& value) const {
    if (!fits(offset, sizeof value)) return false;
    value = 0;
    // Assembles little-endian bytes whatever the host's own order: 4D 5A becomes 0x4D + (0x5A <<
    // 8) = 0x5A4D. Each byte is widened to Value before the shift, so 64-bit values keep their
    // high bytes.
    for (size_t i = 0; i < sizeof value; ++i) value |= static_cast<Value>(Value{bytes_[static_cast<size_t>(offset + i)]} << (8 * i));
    return true;
  }

  struct Section {
    uint32_t address, virtualSize, fileOffset, fileSize;
  };
  void addSection(Section section) { sections_.push_back(section); }

  // File offset of the size bytes at a virtual address, or false unless
  // one section's data in the file holds them all: what lies past a
  // section's data is another section's, or nothing the loader maps there.
  bool offsetOf(uint32_t rva, uint64_t& offset, uint64_t size = 1) const {
    uint64_t available = 0;
    return dataAt(rva, offset, available) && size <= available;
  }

  // Reads a zero-terminated string that must end within its section's data and hold at most 4095
  // characters. When no end is found the result is false, and value holds the part read.
  bool text(uint32_t rva, std::string& value) const {
    uint64_t offset = 0, available = 0;
    if (!dataAt(rva, offset, available)) return false;
    value.clear();
    for (uint64_t at = offset; at < offset + available && value.size() < 4096; ++at) {
      if (bytes_[static_cast<size_t>(at)] == 0) return true;
      value += static_cast<char>(bytes_[static_cast<size_t>(at)]);
    }
    return false;
  }

 private:
  // The file offset of a virtual address and how many bytes of its
  // section's data, within the file, follow it.
  bool dataAt(uint32_t rva, uint64_t& offset, uint64_t& available) const {
    for (const Section& section : sections_) {
      // A section may be larger in memory than in the file or the other way round, so the larger
      // size decides whether an address belongs to it.
      const uint32_t span = section.virtualSize > section.fileSize ? section.virtualSize : section.fileSize;
      if (rva >= section.address && rva - section.address < span) {
        const uint32_t into = rva - section.address;
        // Past the file data lies memory the loader fills with zeros, with no bytes here to read.
        // For a section at 0x2000 with 0x200 bytes at file offset 0x400, address 0x2010 gives
        // offset 0x410 with 0x1F0 bytes available, while 0x2300 fails here even if the virtual
        // size covers it.
        if (into >= section.fileSize) return false;
        offset = uint64_t{section.fileOffset} + into;
        if (offset >= bytes_.size()) return false;
        // The section table may promise more data than the file has, so the smaller amount counts.
        available = std::min<uint64_t>(section.fileSize - into, bytes_.size() - offset);
        return true;
      }
    }
    return false;
  }

  std::vector<unsigned char> bytes_;
  // In table order; the first section that covers an address decides, even when the lookup then
  // fails.
  std::vector<Section> sections_;
};

// The fixed parts of the tables read.
constexpr uint64_t kExportDirectorySize = 40, kImportDescriptorSize = 20;

// Indexes into the optional header's data directories.
constexpr uint32_t kExportDirectory = 0, kImportDirectory = 1, kResourceDirectory = 2, kTlsDirectory = 9;

// The resource tree: type, then name, then language; RT_VERSION's first
// name and language hold the version information.
constexpr uint32_t kVersionResource = 16;
// The top bit of an entry's target marks another directory; the other bits are the offset.
constexpr uint32_t kSubdirectory = 0x80000000u;
// VS_VERSIONINFO: three words and the key L"VS_VERSION_INFO" (32 bytes),
// aligned to 4, then VS_FIXEDFILEINFO with its signature.
constexpr uint64_t kFixedInfoOffset = 40;
constexpr uint32_t kFixedInfoSignature = 0xfeef04bdu;

// The target of a resource directory's entry with the given id, or of its
// first entry with firstOne; false when there is none. Targets are offsets
// from the tree's root.
bool resourceEntry(const Image& image, uint64_t directory, bool firstOne, uint32_t id, uint32_t& target) {
  // The directory header is 16 bytes, with the counts of named and numbered entries at 12 and 14,
  // and 8-byte entries follow it.
  uint16_t named = 0, numbered = 0;
  if (!image.read(directory + 12, named) || !image.read(directory + 14, numbered)) return false;
  for (uint32_t i = 0; i < uint32_t{named} + numbered; ++i) {
    uint32_t name = 0;
    const uint64_t entry = directory + 16 + 8ull * i;
    if (!image.read(entry, name) || !image.read(entry + 4, target)) return false;
    // Named entries come first, and their name field locates a string, so an id is compared only
    // from index named on.
    if (firstOne || (i >= named && name == id)) return true;
  }
  return false;
}

// Empty when the file has no readable version resource: it is optional.
std::string readFileVersion(const Image& image, uint32_t rva) {
  uint64_t root = 0;
  if (!image.offsetOf(rva, root)) return "";
  uint64_t directory = root;
  uint32_t target = 0;
  for (int level = 0; level < 3; ++level) {
    // Only the type level looks for an id; the name and language levels take whatever comes first.
    if (!resourceEntry(image, directory, level > 0, kVersionResource, target)) return "";
    const bool isDirectory = (target & kSubdirectory) != 0;
    // The first two levels must lead to directories and the third to a data entry. Anything else
    // is treated as no version.
    if (isDirectory != (level < 2)) return "";
    directory = root + (target & ~kSubdirectory);
  }
  uint32_t dataRva = 0, size = 0, signature = 0, major = 0, minor = 0;
  uint64_t data = 0;
  // After the loop, directory is the offset of the data entry, whose first field is a virtual
  // address rather than an offset from the root. The size must reach 40 + 16 = 56 bytes, the end
  // of the last field read here.
  if (!image.read(directory, dataRva) || !image.read(directory + 4, size) || size < kFixedInfoOffset + 16 ||
      !image.offsetOf(dataRva, data) || !image.read(data + kFixedInfoOffset, signature) ||
      signature != kFixedInfoSignature || !image.read(data + kFixedInfoOffset + 8, major) ||
      !image.read(data + kFixedInfoOffset + 12, minor))
    return "";
  return std::to_string(major >> 16) + "." + std::to_string(major & 0xffff) + "." + std::to_string(minor >> 16) + "." +
         std::to_string(minor & 0xffff);
}

bool readExports(const Image& image, uint32_t rva, PeFile& pe, std::string& error) {
  uint64_t at = 0;
  uint32_t functionCount = 0, nameCount = 0, namesRva = 0;
  if (!image.offsetOf(rva, at, kExportDirectorySize) || !image.read(at + 20, functionCount) || !image.read(at + 24, nameCount) ||
      !image.read(at + 32, namesRva))
    return error = "export directory outside its section's data in the file", false;
  // Bounds the loop below, and the names kept, when the counts are corrupt.
  if (nameCount > 65536 || functionCount > 65536) return error = "export table too large", false;
  uint64_t names = 0;
  // Skipped without names, since a DLL that exports by ordinal alone may have no name table
  // address.
  if (nameCount > 0 && !image.offsetOf(namesRva, names, 4ull * nameCount))
    return error = "export names outside their section's data in the file", false;
  for (uint32_t i = 0; i < nameCount; ++i) {
    uint32_t nameRva = 0;
    std::string name;
    if (!image.read(names + 4ull * i, nameRva) || !image.text(nameRva, name))
      return error = "export name outside the file", false;
    pe.exports.push_back(name);
  }
  // 10 functions with 7 names give 3. The comparison keeps the unsigned difference from wrapping
  // when several names share a function.
  pe.exportsByOrdinalOnly = functionCount > nameCount ? functionCount - nameCount : 0;
  return true;
}

bool readImports(const Image& image, uint32_t rva, PeFile& pe, std::string& error) {
  uint64_t at = 0;
  // Only the first descriptor is checked against its section; later ones are bounded by the file's
  // end and the loop's limit.
  if (!image.offsetOf(rva, at, kImportDescriptorSize)) return error = "import directory outside the file", false;
  // One 20-byte descriptor per DLL, ended by an all-zero one.
  for (int i = 0; i < 4096; ++i, at += 20) {
    uint32_t lookup = 0, nameRva = 0, thunks = 0;
    if (!image.read(at, lookup) || !image.read(at + 12, nameRva) || !image.read(at + 16, thunks))
      return error = "import table outside the file", false;
    // The end is recognised by these three fields; the two between them are not looked at.
    if (lookup == 0 && nameRva == 0 && thunks == 0) return true;
    std::string name;
    if (!image.text(nameRva, name)) return error = "imported DLL name outside the file", false;
    pe.importedDlls.push_back(name);
  }
  return error = "import table without an end", false;
}

// Needs pe.isPe32Plus already set, as it decides the width of the pointers. Adds to
// pe.tlsCallbacks without resetting it.
bool readTlsCallbacks(const Image& image, uint32_t rva, uint64_t imageBase, PeFile& pe, std::string& error) {
  uint64_t at = 0;
  if (!image.offsetOf(rva, at)) return error = "TLS directory outside the file", false;
  // AddressOfCallBacks is the fourth pointer-sized field, a virtual address.
  const size_t pointer = pe.isPe32Plus ? 8 : 4;
  uint64_t callbacks = 0;
  if (pe.isPe32Plus) {
    if (!image.read(at + 3 * pointer, callbacks)) return error = "TLS directory outside the file", false;
  } else {
    uint32_t value = 0;
    if (!image.read(at + 3 * pointer, value)) return error = "TLS directory outside the file", false;
    callbacks = value;
  }
  // A TLS directory without a callback list is valid and adds nothing.
  if (callbacks == 0) return true;
  uint64_t list = 0;
  // The list's address includes the preferred image base: 0x180003000 with base 0x180000000 gives
  // relative address 0x3000. The range tests come first so that the subtraction cannot wrap and
  // the cast cannot drop high bits.
  if (callbacks < imageBase || callbacks - imageBase > UINT32_MAX ||
      !image.offsetOf(static_cast<uint32_t>(callbacks - imageBase), list))
    return error = "TLS callback list outside the file", false;
  for (uint32_t i = 0; i < 4096; ++i) {
    uint64_t entry = 0;
    bool read;
    if (pe.isPe32Plus) {
      read = image.read(list + 8ull * i, entry);
    } else {
      uint32_t value = 0;
      read = image.read(list + 4ull * i, value);
      entry = value;
    }
    if (!read) return error = "TLS callback list outside the file", false;
    // A zero pointer ends the list and is not counted.
    if (entry == 0) return true;
    ++pe.tlsCallbacks;
  }
  return error = "TLS callback list without an end", false;
}

}  // namespace

uint16_t hostPeMachine() {
#if defined(__x86_64__) || defined(_M_X64)
  return kPeMachineAmd64;
#elif defined(__i386__) || defined(_M_IX86)
  return kPeMachineI386;
#else
  return 0;
#endif
}

bool looksLikePeFile(const std::string& path) {
  std::vector<unsigned char> magic;
  std::string error;
  // A file that cannot be read counts as not PE, and the reason is dropped here.
  if (!readRegularFile(path, magic, error, 2)) return false;
  return magic.size() == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

bool readPeFile(const std::string& path, PeFile& pe, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!readRegularFile(path, bytes, error)) return false;
  Image image(std::move(bytes));
  uint16_t mz = 0;
  uint32_t header = 0, signature = 0;
  if (!image.read(0, mz) || mz != 0x5a4d) return error = "not a Windows executable image (no MZ header)", false;
  // The field at 0x3c holds the file offset of the PE header, which starts with the bytes "PE" and
  // two zeros, 0x4550 as a little-endian number.
  if (!image.read(0x3c, header) || !image.read(header, signature) || signature != 0x4550)
    return error = "no PE header", false;
  uint16_t sectionCount = 0, optionalSize = 0, characteristics = 0, magic = 0;
  // The signature takes 4 bytes and the file header 20, so a PE header at 0x80 has its optional
  // header at 0x98. Widening to 64 bits first keeps a huge header offset from wrapping.
  const uint64_t fileHeader = uint64_t{header} + 4, optional = fileHeader + 20;
  if (!image.read(fileHeader, pe.machine) || !image.read(fileHeader + 2, sectionCount) ||
      !image.read(fileHeader + 16, optionalSize) || !image.read(fileHeader + 18, characteristics) ||
      !image.read(optional, magic))
    return error = "truncated PE header", false;
  if (magic != 0x10b && magic != 0x20b) return error = "unknown optional header", false;
  // The magic, not the machine, settles the layout of everything below: 0x20b has 64-bit fields
  // where 0x10b has 32-bit ones.
  pe.isPe32Plus = magic == 0x20b;
  pe.isDll = (characteristics & 0x2000) != 0;

  uint64_t imageBase = 0;
  uint32_t directoryCount = 0;
  // The directories start later in PE32+ because its image base and its stack and heap sizes are 8
  // bytes each. Their count is the 4 bytes just before them.
  const uint64_t directories = optional + (pe.isPe32Plus ? 112 : 96);
  bool readBase;
  if (pe.isPe32Plus) {
    readBase = image.read(optional + 24, imageBase);
  } else {
    uint32_t base = 0;
    readBase = image.read(optional + 28, base);
    imageBase = base;
  }
  if (!readBase || !image.read(directories - 4, directoryCount)) return error = "truncated optional header", false;
  // The section table follows the optional header at the size the file states, which varies with
  // the number of directories.
  const uint64_t sections = optional + optionalSize;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    Image::Section section{};
    const uint64_t at = sections + 40ull * i;
    if (!image.read(at + 8, section.virtualSize) || !image.read(at + 12, section.address) ||
        !image.read(at + 16, section.fileSize) || !image.read(at + 20, section.fileOffset))
      return error = "truncated section table", false;
    image.addSection(section);
  }
  auto directory = [&](uint32_t index, uint32_t& rva) {
    uint32_t size = 0;
    rva = 0;
    // An index past the count is an absent directory, not an error: rva stays 0 and the matching
    // reader is skipped. The size is read only to require that the whole entry lies in the file.
    return index >= directoryCount ||
           (image.read(directories + 8ull * index, rva) && image.read(directories + 8ull * index + 4, size));
  };
  uint32_t exports = 0, imports = 0, resources = 0, tls = 0;
  if (!directory(kExportDirectory, exports) || !directory(kImportDirectory, imports) ||
      !directory(kResourceDirectory, resources) || !directory(kTlsDirectory, tls))
    return error = "truncated data directories", false;
  // Runs before the readers that can fail, so the version is kept even when a later table is bad.
  if (resources != 0) pe.fileVersion = readFileVersion(image, resources);
  if (exports != 0 && !readExports(image, exports, pe, error)) return false;
  if (imports != 0 && !readImports(image, imports, pe, error)) return false;
  if (tls != 0 && !readTlsCallbacks(image, tls, imageBase, pe, error)) return false;
  return true;
}

std::string peMachineName(uint16_t machine) {
  switch (machine) {
    case kPeMachineI386: return "i386";
    case kPeMachineAmd64: return "x86-64";
    case 0xaa64: return "ARM64";
    case 0x1c4: return "ARM";
    default: break;
  }
  // Unknown machines are shown by number, so 0x0200 reads "machine 0x0200".
  char text[32];
  std::snprintf(text, sizeof text, "machine 0x%04x", static_cast<unsigned>(machine));
  return text;
}

std::string describePeFile(const PeFile& pe) {
  return std::string(pe.isPe32Plus ? "PE32+ " : "PE32 ") + (pe.isDll ? "DLL" : "executable") + " for " +
         peMachineName(pe.machine);
}
