// The release script and the updater agree: what the script packs and signs
// verifies with the key it prints and unpacks to the same files and modes.

#include "release_signature.h"
#include "update_archive.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace kasvel {
namespace {

namespace fs = std::filesystem;

// Runs a command and returns what it printed; fails the test on an error.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

TEST(SignRelease, TheScriptsArchiveVerifiesAndUnpacksAsPacked) {
  const fs::path root = fs::temp_directory_path() / ("kasvel_release_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "stage/lib");
  test::write_bytes(root / "stage/kasvel", "#!/bin/sh\necho till\n");
  ::chmod((root / "stage/kasvel").c_str(), 0755);
  test::write_bytes(root / "stage/lib/libkasvel_core.so", "library");
  ::chmod((root / "stage/lib/libkasvel_core.so").c_str(), 0644);
  // A name that is not ASCII is installed under itself.
  fs::create_directories(root / "stage/docs");
  test::write_bytes(root / "stage/docs/说明.txt", "说明");

  const std::string script = std::string("sh ") + KASVEL_SOURCE_DIR + "/scripts/sign_release.sh";
  const fs::path key = root / "maker.pem";
  const std::string printed = run(script + " --new-key " + key.string());
  struct stat info {};
  ASSERT_EQ(::stat(key.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(run(script + " --from " + (root / "stage").string() + " " + key.string() + " " +
                (root / "out").string()),
            printed);

  const auto public_key = parse_public_key(printed);
  ASSERT_TRUE(public_key.has_value()) << printed;
  const std::string signature = test::read_bytes(root / "out/kasvel.zip.sig");
  EXPECT_TRUE(file_signature_valid(root / "out/kasvel.zip", signature, *public_key));

  fs::create_directories(root / "run");
  const UnpackResult result = unpack_update(root / "out/kasvel.zip", root / "run");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(test::tree(root / "run"), test::tree(root / "stage"));
  EXPECT_EQ(test::read_bytes(root / "run/kasvel"), "#!/bin/sh\necho till\n");
  EXPECT_EQ(test::read_bytes(root / "run/docs/说明.txt"), "说明");
  ASSERT_EQ(::stat((root / "run/kasvel").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  fs::remove_all(root);
}

}  // namespace
}  // namespace kasvel
