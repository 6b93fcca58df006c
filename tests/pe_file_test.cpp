// The PE reader on real Windows files, made by the linker (pe_files/), and
// on one of them crafted: what a host reads of a DLL before it runs any of
// it. Every file here reads as a DLL only if the reader finds the PE header
// where the file says it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stripehost/module_file/module_file.h>

namespace {

std::string fixture(const char* name) { return std::string(PE_FILES_DIR) + "/" + name; }

ModuleFile readOrFail(const std::string& path) {
  ModuleFile file;
  std::string error;
  EXPECT_TRUE(readModuleFile(path, file, error)) << path << ": " << error;
  return file;
}

TEST(PeFile, ReadsASmallPe32PlusDll) {
  const ModuleFile file = readOrFail(fixture("record_alone.dll"));
  EXPECT_EQ(file.format, ModuleFile::Pe);
  EXPECT_EQ(file.description, "PE32+ DLL for x86-64");
  EXPECT_EQ(file.exports, std::vector<std::string>{"_mod_descrip"});
  EXPECT_EQ(file.exportsByOrdinalOnly, 0u);
  EXPECT_TRUE(file.importedDlls.empty());
  EXPECT_EQ(file.tlsCallbacks, 0u);
  EXPECT_EQ(windowsModuleMachine(fixture("record_alone.dll")), "PE32+ DLL for x86-64");
}

TEST(PeFile, CountsAnExportByOrdinalAlone) {
  const ModuleFile file = readOrFail(fixture("with_ordinal_only_export.dll"));
  EXPECT_EQ(file.exports, std::vector<std::string>{"_mod_descrip"});
  EXPECT_EQ(file.exportsByOrdinalOnly, 1u);
}

// The export directory begins in its section's data and runs past its end,
// into the next section's bytes: no loader reads it there.
TEST(PeFile, RefusesAnExportDirectoryPastItsSectionsData) {
  std::ifstream in(fixture("record_alone.dll"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 4096u);
  // The export directory's entry in the PE32+ optional header, and the
  // .edata section it names: address 0x5000, 0x200 bytes in the file.
  const size_t exportEntry = 0x108;
  ASSERT_EQ(bytes[exportEntry], 0x00);
  ASSERT_EQ(bytes[exportEntry + 1], 0x50);
  const uint32_t straddling = 0x5000 + 0x200 - 8;
  for (int i = 0; i < 4; ++i) bytes[exportEntry + i] = static_cast<char>(straddling >> (8 * i));
  const std::string path = testing::TempDir() + "export_directory_past_its_section.dll";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  ModuleFile file;
  std::string error;
  EXPECT_FALSE(readModuleFile(path, file, error));
  EXPECT_EQ(error, "export directory outside its section's data in the file");
  std::remove(path.c_str());
}

}  // namespace
